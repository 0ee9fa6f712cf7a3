#include "model/recording_bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <regex>
#include <set>
#include <thread>

#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(RecordingBundleCreate, TakesTheFirstFreeName) {
  struct Case {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::vector<std::string> danglingLinks;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {{}, {}, {}, "Demo", "Demo.brimlet"},
      {{"Demo.brimlet", "Demo 2.brimlet"}, {}, {}, "Demo", "Demo 3.brimlet"},
      {{"Demo 2.brimlet"}, {}, {}, "Demo", "Demo.brimlet"},
      {{}, {"Demo.brimlet"}, {}, "Demo", "Demo 2.brimlet"},
      {{}, {}, {"Demo.brimlet"}, "Demo", "Demo 2.brimlet"},
      {{"Demo 2.brimlet", "Demo 2 2.brimlet"}, {}, {}, "Demo 2", "Demo 2 3.brimlet"},
      {{}, {}, {}, "Demo: part 1/2", "Demo- part 1-2.brimlet"},
      {{}, {}, {}, "My take.BRIMLET", "My take.brimlet"},
      {{}, {}, {}, "My take.brimlet ", "My take.brimlet.brimlet"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& name : c.folders) fs::create_directory(dir / name);
    for (const auto& name : c.files) writeFile(dir / name, "x");
    for (const auto& name : c.danglingLinks) fs::create_symlink(dir / "nowhere", dir / name);
    const std::set<std::string> before = entries(dir.path());

    const RecordingBundle bundle = RecordingBundle::create(dir.path(), c.name);
    EXPECT_EQ(bundle.folder, dir / c.expected) << c.name;
    EXPECT_TRUE(fs::is_directory(bundle.cursorsFolder())) << c.name;
    std::set<std::string> after = entries(dir.path());
    after.erase(c.expected);
    EXPECT_EQ(after, before) << c.name;
    EXPECT_EQ(entries(bundle.folder), std::set<std::string>{"cursors"});
  }
}

TEST(RecordingBundleCreate, EmptyNameUsesTheBuiltInTemplate) {
  TempDir dir;
  const std::regex builtIn(R"(Brimlet \d{4}-\d{2}-\d{2} \d{2}\.\d{2}\.\d{2}\.brimlet)");
  for (const char* name : {"", "...", "  \n "}) {
    const RecordingBundle bundle = RecordingBundle::create(dir.path(), name);
    const std::string folder = bundle.folder.filename();
    // A second take in the same second gets " 2" and so on after the name.
    const std::string plain =
        std::regex_replace(folder, std::regex(R"( \d+\.brimlet$)"), ".brimlet");
    EXPECT_TRUE(std::regex_match(plain, builtIn)) << folder;
  }
}

TEST(RecordingBundleCreate, MakesMissingParentFolders) {
  TempDir dir;
  const RecordingBundle bundle = RecordingBundle::create(dir / "a" / "b", "Take");
  EXPECT_EQ(bundle.folder, dir / "a" / "b" / "Take.brimlet");
  EXPECT_TRUE(fs::is_directory(bundle.cursorsFolder()));
}

TEST(RecordingBundleCreate, TakesStartedTogetherNeverShareAFolder) {
  TempDir dir;
  constexpr int threads = 8;
  constexpr int takesPerThread = 12;
  std::vector<std::vector<fs::path>> made(threads);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&, i] {
      for (int take = 0; take < takesPerThread; ++take) {
        made[i].push_back(RecordingBundle::create(dir.path(), "Race").folder);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::set<fs::path> distinct;
  for (const auto& list : made) distinct.insert(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threads * takesPerThread));
  EXPECT_TRUE(distinct.count(dir / "Race.brimlet"));
  EXPECT_TRUE(
      distinct.count(dir / ("Race " + std::to_string(threads * takesPerThread) + ".brimlet")));
}

TEST(RecordingBundleCreate, PassesOnFileSystemErrors) {
  TempDir dir;
  writeFile(dir / "file", "x");
  EXPECT_THROW(RecordingBundle::create(dir / "file", "Take"), fs::filesystem_error);
  EXPECT_THROW(RecordingBundle::create(dir / "file" / "sub", "Take"), fs::filesystem_error);
  // A folder in which nothing can be made (even by the superuser): the error
  // names the recording folder, and no other name is tried.
  try {
    RecordingBundle::create("/proc/self", "Take");
    ADD_FAILURE() << "created a folder in /proc/self";
  } catch (const fs::filesystem_error& error) {
    EXPECT_NE(error.code(), std::errc::file_exists);
    EXPECT_EQ(error.path1(), fs::path("/proc/self/Take.brimlet"));
  }
}

TEST(RecordingBundleCreate, ReadOnlyFolderFails) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir dir;
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  try {
    RecordingBundle::create(dir / "locked", "Take");
    ADD_FAILURE() << "created a folder in a read-only folder";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::permission_denied);
    EXPECT_EQ(error.path1(), dir / "locked" / "Take.brimlet");
  }
  EXPECT_TRUE(entries(dir / "locked").empty());
}

class RecordingBundleWrite : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingBundle bundle = RecordingBundle::create(dir.path(), "Take");
};

TEST_F(RecordingBundleWrite, EventsGoldenBytes) {
  EventLog log;
  log.events = {
      {.t = -0.5, .kind = InputEvent::Kind::move, .x = 3, .y = 4},
      {.t = 0, .kind = InputEvent::Kind::mouseDown, .x = 3, .y = 4, .button = 0, .clickCount = 1}};
  bundle.writeEvents(log);
  EXPECT_EQ(readFile(bundle.folder / "events.json"),
            R"({"events":[{"kind":"move","t":-0.5,"x":3,"y":4},)"
            R"({"button":0,"clickCount":1,"kind":"mouseDown","t":0,"x":3,"y":4}],"version":1})");
  EXPECT_EQ(decodeRecordingJson<EventLog>(readFile(bundle.eventsFile())), log);
}

TEST_F(RecordingBundleWrite, NonFiniteValuesDoNotCostTheFile) {
  // A bad reading loses only itself: the event without a time, or the one
  // value, goes; the rest of the log is written and reads back.
  EventLog log;
  log.events = {{.t = 1, .kind = InputEvent::Kind::move, .x = std::nan(""), .y = 4},
                {.t = std::nan(""), .kind = InputEvent::Kind::move, .x = 1, .y = 1},
                {.t = 2,
                 .kind = InputEvent::Kind::scroll,
                 .x = 5,
                 .y = 6,
                 .scrollX = INFINITY,
                 .scrollY = -3},
                {.t = INFINITY, .kind = InputEvent::Kind::keyDown, .keyCode = 0}};
  bundle.writeEvents(log);
  EXPECT_EQ(readFile(bundle.eventsFile()),
            R"({"events":[{"kind":"move","t":1,"y":4},)"
            R"({"kind":"scroll","scrollY":-3,"t":2,"x":5,"y":6}],"version":1})");
  // The encoder itself still refuses them.
  EXPECT_THROW(encodeRecordingJson(log), JsonEncodingError);
}

TEST_F(RecordingBundleWrite, EventsWriteErrorIsPassedOn) {
  const RecordingBundle gone{dir / "missing.brimlet"};
  EXPECT_THROW(gone.writeEvents(EventLog{}), std::system_error);
}

TEST_F(RecordingBundleWrite, CursorsWithAndWithoutImages) {
  const std::vector<CursorImageInfo> cursors{
      {0, "cursor-0.png", 1, 2, 16, 16},
      {1, "cursor-1.png", 0, 0, 24, 24},
      {2, "cursor-2.png", 3.5, 4.5, 32, 32},
  };
  bundle.writeCursors(cursors, {{0, "PNG0"}, {2, "PNG2"}, {7, "unlisted"}});
  EXPECT_EQ(entries(bundle.cursorsFolder()),
            (std::set<std::string>{"cursor-0.png", "cursor-2.png", "cursors.json"}));
  EXPECT_EQ(readFile(bundle.cursorsFolder() / "cursor-2.png"), "PNG2");
  EXPECT_EQ(
      readFile(bundle.cursorsFile()),
      R"([{"file":"cursor-0.png","height":16,"hotSpotX":1,"hotSpotY":2,"id":0,"width":16},)"
      R"({"file":"cursor-1.png","height":24,"hotSpotX":0,"hotSpotY":0,"id":1,"width":24},)"
      R"({"file":"cursor-2.png","height":32,"hotSpotX":3.5,"hotSpotY":4.5,"id":2,"width":32}])");
}

TEST_F(RecordingBundleWrite, NoCursorsWriteAnEmptyArray) {
  bundle.writeCursors({}, {});
  EXPECT_EQ(readFile(bundle.cursorsFile()), "[]");
}

TEST_F(RecordingBundleWrite, FirstFailingCursorWriteEndsTheSeries) {
  // A folder in the way of the second PNG makes its write fail.
  fs::create_directory(bundle.cursorsFolder() / "cursor-1.png");
  fs::create_directory(bundle.cursorsFolder() / "cursor-1.png" / "keep");
  const std::vector<CursorImageInfo> cursors{
      {0, "cursor-0.png", 0, 0, 16, 16},
      {1, "cursor-1.png", 0, 0, 16, 16},
      {2, "cursor-2.png", 0, 0, 16, 16},
  };
  EXPECT_THROW(bundle.writeCursors(cursors, {{0, "A"}, {1, "B"}, {2, "C"}}), std::system_error);
  EXPECT_EQ(entries(bundle.cursorsFolder()),
            (std::set<std::string>{"cursor-0.png", "cursor-1.png"}));
  EXPECT_EQ(readFile(bundle.cursorsFolder() / "cursor-0.png"), "A");
}

TEST_F(RecordingBundleWrite, CursorFileNamesStayInsideTheCursorsFolder) {
  for (const char* name : {"../meta.json", "", "..", "sub/cursor.png"}) {
    const std::vector<CursorImageInfo> cursors{{0, name, 0, 0, 16, 16}};
    try {
      bundle.writeCursors(cursors, {{0, "X"}});
      ADD_FAILURE() << "wrote " << name;
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(error.code(), std::errc::invalid_argument) << name;
    }
  }
  EXPECT_EQ(entries(bundle.folder), std::set<std::string>{"cursors"});
  EXPECT_TRUE(entries(bundle.cursorsFolder()).empty());
}

TEST(RecordingBundleLayout, FixedNames) {
  const RecordingBundle bundle{"/r/Take.brimlet"};
  EXPECT_EQ(bundle.metaFile(), "/r/Take.brimlet/meta.json");
  EXPECT_EQ(bundle.cursorsFile(), "/r/Take.brimlet/cursors/cursors.json");
  EXPECT_EQ(bundle.audioFile(AudioTrack::Kind::system), "/r/Take.brimlet/system.caf");
  EXPECT_EQ(bundle.audioFile(AudioTrack::Kind::microphone), "/r/Take.brimlet/microphone.caf");
  EXPECT_EQ(bundle.screenVideoFile(), "/r/Take.brimlet/recording.mov");
  EXPECT_EQ(bundle.webcamVideoFile(), "/r/Take.brimlet/webcam.mov");
  EXPECT_EQ(bundle.audioDiagnosticsFile(), "/r/Take.brimlet/audio-diagnostics.json");
}

}  // namespace
}  // namespace brimlet
