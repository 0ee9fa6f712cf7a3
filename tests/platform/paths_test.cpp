#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>

#include "platform/bookmarks.h"
#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

using brimlet::testing::TempDir;
namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_mode;
}

TEST(PrivateFolder, IsMadeWithModeSevenHundredEvenUnderALaxUmask) {
  TempDir dir;
  const mode_t old = ::umask(0);
  const fs::path folder = privateFolderIn(dir.path(), "private");
  ::umask(old);
  EXPECT_EQ(folder, dir / "private");
  EXPECT_TRUE(S_ISDIR(modeOf(folder)));
  EXPECT_EQ(modeOf(folder) & 07777, 0700u);
  testing::writeFile(folder / "kept", "x");
  EXPECT_EQ(privateFolderIn(dir.path(), "private"), folder);
  EXPECT_TRUE(fs::exists(folder / "kept"));
}

TEST(PrivateFolder, AnUntrustworthyEntryIsReplacedByAFreshFolder) {
  TempDir dir;
  fs::create_directory(dir / "elsewhere");
  testing::writeFile(dir / "elsewhere" / "theirs", "x");
  struct Case {
    const char* what;
    void (*make)(const fs::path& entry, const fs::path& elsewhere);
  };
  const Case cases[] = {
      {"open folder",
       [](const fs::path& entry, const fs::path&) {
         fs::create_directory(entry);
         fs::permissions(entry, fs::perms::owner_all | fs::perms::others_all);
         testing::writeFile(entry / "planted", "x");
       }},
      {"link", [](const fs::path& entry,
                  const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, entry); }},
      {"file", [](const fs::path& entry, const fs::path&) { testing::writeFile(entry, "x"); }},
  };
  for (const Case& c : cases) {
    const fs::path entry = dir / c.what;
    c.make(entry, dir / "elsewhere");
    const fs::path folder = privateFolderIn(dir.path(), c.what);
    EXPECT_EQ(folder, entry) << c.what;
    EXPECT_TRUE(S_ISDIR(modeOf(folder))) << c.what;
    EXPECT_EQ(modeOf(folder) & 07777, 0700u) << c.what;
    EXPECT_TRUE(fs::is_empty(folder)) << c.what;
  }
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "theirs"));
}

class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("XDG_CONFIG_HOME")
                 ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME"))
                 : std::nullopt;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  TempDir dir;

 private:
  std::optional<std::string> saved_;
};

TEST_F(UserFolders, FollowTheXdgFolders) {
  EXPECT_EQ(defaultsFile(), dir / "config" / "Brimlet" / "defaults.json");
  EXPECT_EQ(autostartFolder(), dir / "config" / "autostart");
  EXPECT_EQ(presetsFolder().filename(), "Presets");
  EXPECT_EQ(presetsFolder().parent_path().filename(), "Brimlet");
}

TEST_F(UserFolders, TheRecordingsFolderIsInTheVideosFolderWithLinksResolved) {
  fs::create_directories(dir / "real videos");
  fs::create_directory_symlink(dir / "real videos", dir / "videos");
  fs::create_directories(dir / "config");
  testing::writeFile(dir / "config" / "user-dirs.dirs",
                     "XDG_VIDEOS_DIR=\"" + (dir / "videos").string() + "\"\n");
  EXPECT_EQ(moviesFolder(), fs::canonical(dir / "real videos"));
  EXPECT_EQ(defaultRecordingsFolder(), fs::canonical(dir / "real videos") / "Brimlet");
}

TEST(Bookmarks, ResolveWhileThePathExists) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  const std::optional<std::string> bookmark = makeBookmark(dir / "folder");
  ASSERT_TRUE(bookmark);
  EXPECT_EQ(resolveBookmark(*bookmark), dir / "folder");
  fs::remove(dir / "folder");
  EXPECT_FALSE(resolveBookmark(*bookmark));
  EXPECT_FALSE(makeBookmark(dir / "missing"));
  // A name that is not UTF-8 (Latin-1 "café") comes back by its bytes.
  const fs::path latin = dir / "caf\xe9.brimlet";
  fs::create_directory(latin);
  const std::optional<std::string> latinBookmark = makeBookmark(latin);
  ASSERT_TRUE(latinBookmark);
  EXPECT_EQ(resolveBookmark(*latinBookmark), latin);
  for (const char* bytes : {"", "not json", "[]", R"({"path": 3})", R"({"path": "relative"})",
                            R"({"pathBytes": "!!"})", R"({"pathBytes": "cmVsYXRpdmU="})"}) {
    EXPECT_FALSE(resolveBookmark(bytes)) << bytes;
  }
}

}  // namespace
}  // namespace brimlet::platform
