// The timeline's stills and peaks: which times and values they hold, made off the main thread.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThreadPool>

#include <cstdint>
#include <vector>
#include "base/work_pools.h"
#include "support/event_loop_wait.h"

#include "editor-ui/timeline/timeline_media.h"
#include "editor-ui/timeline/waveform.h"
#include "media/caf_file_writer.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "support/stall_watchdog.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

constexpr int kRate = 48000;

// A 48 kHz stereo CAF of stretches of a square wave: each stretch a length in seconds and the
// left and right levels (full scale 1).
struct Stretch {
  double seconds;
  double left;
  double right;
};

void writeLevels(const std::filesystem::path& file, const std::vector<Stretch>& stretches) {
  media::CafFileWriter writer(file, kRate, 2);
  std::vector<std::int16_t> samples;
  for (const Stretch& stretch : stretches) {
    const auto frames = std::int64_t(stretch.seconds * kRate);
    for (std::int64_t i = 0; i < frames; ++i) {
      const int sign = i % 2 == 0 ? 1 : -1;
      samples.push_back(std::int16_t(sign * std::lround(stretch.left * 32768)));
      samples.push_back(std::int16_t(sign * std::lround(stretch.right * 32768)));
    }
  }
  writer.write(samples.data(), std::int64_t(samples.size() / 2));
  writer.finish();
}

bool waitFor(const std::function<bool()>& done) { return testing::runEventLoopUntil(done, 30); }

class TimelineMediaTest : public ::testing::Test {
 protected:
  ~TimelineMediaTest() override {
    const testing::StallWatchdogPause pause;
    workPool(WorkPoolName::timeline).waitForDone();
    QCoreApplication::processEvents();
  }

  // The test's own set-up, no stall of the code under test.
  static RecordingBundle writeTake(const std::filesystem::path& folder,
                                   const fixtures::FixtureRecording& recording) {
    const testing::StallWatchdogPause pause;
    return fixtures::writeFixtureRecording(folder, recording);
  }

  testing::TempDir dir;
};

TEST_F(TimelineMediaTest, StillsAreAskedForAtTheMiddleOfEachTwentieth) {
  const std::vector<double> times = TimelineMedia::thumbnailTimes(60);
  ASSERT_EQ(times.size(), 20U);
  EXPECT_DOUBLE_EQ(times.front(), 1.5);
  EXPECT_DOUBLE_EQ(times[1], 4.5);
  EXPECT_DOUBLE_EQ(times.back(), 58.5);
}

TEST_F(TimelineMediaTest, PeaksAreTheLoudestSliceLiftedByASquareRoot) {
  const auto file = dir.path() / "system.caf";
  // Over 4 s: a quarter of full scale, silence, a quarter of that (louder on the right), silence.
  writeLevels(file, {{1, 0.25, 0.25}, {1, 0, 0}, {1, 0.03125, 0.0625}, {1, 0, 0}});
  const std::vector<float> peaks = TimelineMedia::computePeaks({{file, 0}}, 600, 4);
  ASSERT_EQ(peaks.size(), 600U);
  EXPECT_NEAR(peaks[0], 1, 1e-4);
  EXPECT_NEAR(peaks[149], 1, 1e-4);
  EXPECT_EQ(peaks[160], 0);
  EXPECT_NEAR(peaks[320], 0.5, 1e-3);
  EXPECT_EQ(peaks[599], 0);
  // A quarter of the loudest slice's level draws at half the lane's height.
  const auto bars = Waveform{peaks}.bars(QRectF(0, 0, 600, 22));
  EXPECT_NEAR(bars[320].height(), 11, 0.05);
  EXPECT_EQ(bars[200].height(), 1);

  // Shifted by the track's offset: the first quarter second stays silent, and what would fall
  // at or after the duration is dropped.
  const std::vector<float> late = TimelineMedia::computePeaks({{file, 0.25}}, 600, 1);
  EXPECT_EQ(late[0], 0);
  EXPECT_EQ(late[149], 0);
  EXPECT_NEAR(late[150], 1, 1e-4);
  EXPECT_NEAR(late[599], 1, 1e-4);
}

TEST_F(TimelineMediaTest, SilenceOrAnUnreadableFileGivesZeros) {
  const auto silent = dir.path() / "microphone.caf";
  writeLevels(silent, {{0.5, 0, 0}});
  EXPECT_EQ(TimelineMedia::computePeaks({{silent, 0}}, 600, 2), std::vector<float>(600, 0.0F));
  const auto broken = dir.path() / "broken.caf";
  platform::writeFileAtomically(broken, "not a sound file");
  EXPECT_EQ(TimelineMedia::computePeaks({{broken, 0}, {dir.path() / "missing.caf", 0}}, 600, 2),
            std::vector<float>(600, 0.0F));
}

TEST_F(TimelineMediaTest, StillsOfAVideoAndOfAFolderWithoutOne) {
  // The test makes its take and then, on its own thread, the stills a load
  // makes on a worker.
  const testing::StallWatchdogPause pause;
  fixtures::FixtureRecording recording;
  recording.screen = {320, 180, 10, 40};  // 4 s
  const RecordingBundle bundle =
      fixtures::writeFixtureRecording(dir.path() / "a.brimlet", recording);
  const TimelineMedia::Thumbnails stills = TimelineMedia::makeThumbnails(bundle.folder, 4);
  ASSERT_EQ(stills.size(), 20U);
  for (std::size_t i = 0; i < stills.size(); ++i) {
    ASSERT_TRUE(stills[i].has_value()) << i;
    EXPECT_EQ(stills[i]->size(), QSize(160, 90));
    // Each still lies within half a second of the middle of its twentieth.
    const std::optional<int> number = fixtures::readFrameNumber(stills[i]->scaled(320, 180));
    ASSERT_TRUE(number.has_value()) << i;
    EXPECT_NEAR(*number / 10.0, (double(i) + 0.5) / 20 * 4, 0.5 + 1e-9) << i;
  }
  const TimelineMedia::Thumbnails none = TimelineMedia::makeThumbnails(dir.path() / "none", 4);
  ASSERT_EQ(none.size(), 20U);
  for (const auto& still : none) EXPECT_FALSE(still.has_value());
}

TEST_F(TimelineMediaTest, LoadPublishesEachTracksPeaksThenTheStills) {
  fixtures::FixtureRecording recording;
  recording.screen = {160, 90, 10, 20};
  const RecordingBundle bundle = writeTake(dir.path() / "b.brimlet", recording);
  writeLevels(bundle.audioFile(AudioTrack::Kind::system), {{2, 0.5, 0.5}});
  writeLevels(bundle.audioFile(AudioTrack::Kind::microphone), {{1, 0.1, 0.1}});
  auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  meta.audio =
      std::vector<AudioTrack>{{AudioTrack::Kind::system, 0}, {AudioTrack::Kind::microphone, 0}};
  platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));

  TimelineMedia media;
  std::vector<std::string> order;
  QObject::connect(&media, &TimelineMedia::peaksChanged, [&] {
    order.push_back(media.peaks().size() == 1 ? "first peaks" : "second peaks");
  });
  QObject::connect(&media, &TimelineMedia::thumbnailsChanged, [&] { order.push_back("stills"); });
  media.load(bundle.folder, 2);
  ASSERT_TRUE(waitFor([&] { return !media.isLoading(); }));
  EXPECT_EQ(order, (std::vector<std::string>{"first peaks", "second peaks", "stills"}));
  ASSERT_EQ(media.peaks().count(AudioTrack::Kind::microphone), 1U);
  EXPECT_NEAR(media.peaks().at(AudioTrack::Kind::microphone)[0], 1, 1e-4);
  EXPECT_EQ(media.thumbnails().size(), 20U);

  // A later load supersedes a running one; a duration of 0 reads nothing and keeps what is there.
  media.load(bundle.folder, 2);
  media.load(dir.path() / "none", 0);
  EXPECT_FALSE(media.isLoading());
  workPool(WorkPoolName::timeline).waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(media.thumbnails().size(), 20U);
  EXPECT_EQ(media.peaks().size(), 2U);
}

TEST_F(TimelineMediaTest, LoadsDoNotWaitForTheGlobalPool) {
  fixtures::FixtureRecording recording;
  recording.screen = {160, 90, 10, 20};
  const RecordingBundle bundle = writeTake(dir.path() / "b.brimlet", recording);
  // Every thread of the global pool busy, as on one CPU while the raster engine waits there.
  QThreadPool& global = qtRasterPool();
  const int threads = global.maxThreadCount();
  global.setMaxThreadCount(1);
  QSemaphore release;
  global.start([&release] { release.acquire(); });

  TimelineMedia media;
  media.load(bundle.folder, 2);
  const bool loaded = waitFor([&] { return !media.isLoading(); });
  release.release();
  global.waitForDone();
  global.setMaxThreadCount(threads);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(media.thumbnails().size(), 20U);
}

}  // namespace
}  // namespace brimlet
