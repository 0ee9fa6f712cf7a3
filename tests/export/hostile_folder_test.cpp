// Recording folders written by other programs: whatever stands in place of
// one of their files, an export ends, with a message that names the file, or
// without the optional file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "export/exporter.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "sound_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

// A short take with every file a recording folder may hold: both videos,
// both sound files and one cursor picture.
RecordingBundle writeFullTake(const fs::path& folder) {
  fixtures::FixtureRecording recording;
  recording.screen = {320, 180, 30, 12};
  recording.webcam = fixtures::FixtureVideo{160, 90, 30, 12};
  recording.clickTimes = {0.1};
  const RecordingBundle bundle = fixtures::writeFixtureRecording(folder, recording);
  RecordingMeta meta = bundle.readMeta();
  meta.audio =
      std::vector<AudioTrack>{{AudioTrack::Kind::system, 0}, {AudioTrack::Kind::microphone, 0}};
  platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
  testing::writeToneCaf(bundle.audioFile(AudioTrack::Kind::system), {.seconds = 0.5});
  testing::writeToneCaf(bundle.audioFile(AudioTrack::Kind::microphone), {.seconds = 0.5});
  QImage cursor(8, 8, QImage::Format_ARGB32);
  cursor.fill(Qt::black);
  EXPECT_TRUE(cursor.save(QString::fromStdString((folder / "cursor.png").string())));
  bundle.writeCursors({{0, "cursor-0.png", 0, 0, 8, 8}},
                      {{0, platform::readFile(folder / "cursor.png")}});
  fs::remove(folder / "cursor.png");
  return bundle;
}

// The export's message, "" when it succeeded, or no value when it did not
// end within half a minute.
std::optional<std::string> exportWithin(const RecordingBundle& bundle, const fs::path& output) {
  auto outcome = std::make_shared<std::promise<std::string>>();
  std::future<std::string> done = outcome->get_future();
  std::thread([bundle, output, outcome] {
    try {
      Exporter::exportFile(bundle, output, {});
      outcome->set_value("");
    } catch (const std::exception& error) {
      outcome->set_value(error.what());
    }
  }).detach();
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return std::nullopt;
  return done.get();
}

TEST(HostileFolder, APipeOrADeviceInPlaceOfAnyFileEndsTheExport) {
  const struct {
    const char* file;
    // The message; "" when the export goes on without the file.
    const char* message;
  } cases[] = {
      {"meta.json", "meta.json: not a regular file"},
      {"events.json", "events.json: not a regular file"},
      {"edit.json", "edit.json cannot be read: not a regular file"},
      {"cursors/cursors.json", ""},
      {"cursors/cursor-0.png", ""},
      {"recording.mov", "Export failed: recording.mov: not a regular file"},
      {"webcam.mov", "Export failed: webcam.mov: not a regular file"},
      {"system.caf", "Export failed: system.caf: not a regular file"},
      {"microphone.caf", "Export failed: microphone.caf: not a regular file"},
  };
  TempDir dir;
  const RecordingBundle take = writeFullTake(dir / "take.brimlet");
  ASSERT_EQ(exportWithin(take, dir / "whole.mp4"), "");
  int n = 0;
  for (const auto& c : cases) {
    for (const bool pipe : {true, false}) {
      SCOPED_TRACE(std::string(c.file) + (pipe ? " as a named pipe" : " as /dev/zero"));
      const fs::path folder = dir / ("copy" + std::to_string(n++) + ".brimlet");
      fs::copy(take.folder, folder, fs::copy_options::recursive);
      const fs::path file = folder / c.file;
      fs::remove(file);
      if (pipe) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      } else {
        fs::create_symlink("/dev/zero", file);
      }
      const fs::path output = dir / "out.mp4";
      const std::optional<std::string> message = exportWithin(RecordingBundle{folder}, output);
      ASSERT_TRUE(message) << "the export did not end";
      EXPECT_EQ(*message, c.message);
      EXPECT_EQ(fs::exists(output), std::string(c.message).empty());
      fs::remove(output);
    }
  }
}

TEST(HostileFolder, OversizedJsonFilesAreRefusedWithTheirLimit) {
  TempDir dir;
  const RecordingBundle take = writeFullTake(dir / "take.brimlet");
  const struct {
    fs::path file;
    std::uint64_t bytes;
    const char* message;
  } cases[] = {
      {take.editFile(), platform::RecordingFileLimits::editJson + 1,
       "edit.json cannot be read: larger than 8 MB"},
      {take.metaFile(), platform::RecordingFileLimits::metaJson + 1, "meta.json: larger than 1 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    const std::string kept = fs::exists(c.file) ? platform::readFile(c.file) : std::string();
    // Spaces are valid JSON around a value: only the size is wrong.
    writeFile(c.file, "{}" + std::string(c.bytes, ' '));
    EXPECT_EQ(exportWithin(take, dir / "out.mp4"), c.message);
    if (kept.empty()) {
      fs::remove(c.file);
    } else {
      writeFile(c.file, kept);
    }
  }
  // events.json is refused by its size before a byte of it is read.
  ::truncate(take.eventsFile().c_str(),
             static_cast<off_t>(platform::RecordingFileLimits::eventsJson + 1));
  EXPECT_EQ(exportWithin(take, dir / "out.mp4"), "events.json: larger than 256 MB");
}

}  // namespace
}  // namespace brimlet
