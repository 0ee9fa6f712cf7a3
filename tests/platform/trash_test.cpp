#include "platform/trash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

// The user's data folder, and with it the Trash, inside a temporary folder.
class TrashTest : public ::testing::Test {
 protected:
  TrashTest() {
    if (const char* data = std::getenv("XDG_DATA_HOME")) saved_ = data;
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  ~TrashTest() override {
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }

  TempDir dir;
  fs::path trash = dir / "data" / "Trash";

 private:
  std::optional<std::string> saved_;
};

TEST_F(TrashTest, AFolderWhoseNameIsNotUtf8GoesToTheTrashAsItIs) {
  const std::string name = "take \xff\xfe.brimlet";
  const fs::path folder = dir / "Videos" / name;
  fs::create_directories(folder);
  writeFile(folder / "meta.json", "{}");
  moveToTrash(folder);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(readFile(trash / "files" / name / "meta.json"), "{}");
  const std::string info = readFile(trash / "info" / (name + ".trashinfo"));
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + (dir / "Videos").string() +
                           "/take%20%FF%FE.brimlet\nDeletionDate=",
                       0),
            0u)
      << info;
}

TEST_F(TrashTest, ASecondItemOfTheSameNameGetsANameOfItsOwn) {
  for (int i = 0; i < 2; ++i) {
    fs::create_directories(dir / "Videos" / "demo.brimlet");
    writeFile(dir / "Videos" / "demo.brimlet" / "meta.json", std::to_string(i));
    moveToTrash(dir / "Videos" / "demo.brimlet");
  }
  EXPECT_EQ(readFile(trash / "files" / "demo.brimlet" / "meta.json"), "0");
  EXPECT_EQ(readFile(trash / "files" / "demo 2.brimlet" / "meta.json"), "1");
  EXPECT_TRUE(fs::exists(trash / "info" / "demo 2.brimlet.trashinfo"));
}

TEST_F(TrashTest, AMissingItemFailsWithItsReasonAndLeavesNoInfo) {
  try {
    moveToTrash(dir / "Videos" / "gone.brimlet");
    ADD_FAILURE() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_FALSE(fs::exists(trash / "info" / "gone.brimlet.trashinfo"));
}

}  // namespace
}  // namespace brimlet::platform
