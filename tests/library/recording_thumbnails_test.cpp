#include "library/recording_thumbnails.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTest>
#include <QTransform>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "support/stall_watchdog.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

// Outlives every request of these tests.
QObject context;

std::optional<QImage> result(Task<std::optional<QImage>>& task);

// The test's own set-up, no stall of the code under test.
void writeMovie(const fs::path& file, const fixtures::FixtureVideo& video) {
  const testing::StallWatchdogPause pause;
  fixtures::writeFixtureVideo(file, video);
}

// The picture of a request, once made (the task's result is had by awaiting it).
std::optional<QImage> wait(Task<std::optional<QImage>> task) {
  const bool done = QTest::qWaitFor([&] { return task.isDone(); }, 20000);
  EXPECT_TRUE(done) << "no thumbnail within 20 s";
  return done ? result(task) : std::nullopt;
}

Task<void> take(Task<std::optional<QImage>>& task, std::optional<QImage>* out) {
  *out = co_await task;
}

std::optional<QImage> result(Task<std::optional<QImage>>& task) {
  std::optional<QImage> out;
  take(task, &out);
  return out;
}

TEST(RecordingThumbnails, PicturesHalfTheTakeButNoLaterThanOneSecond) {
  EXPECT_EQ(thumbnailTime(1.5), 0.75);
  EXPECT_EQ(thumbnailTime(10), 1.0);
  EXPECT_EQ(thumbnailTime(2), 1.0);

  testing::TempDir dir;
  struct Case {
    fixtures::FixtureVideo video;
    int frame;
  };
  const Case cases[] = {
      {{320, 180, 60, 90}, 45},   // 1.5 s: at 0.75 s
      {{320, 180, 10, 100}, 10},  // 10 s: at 1 s
      {{320, 180, 30, 1}, 0},     // one frame
  };
  RecordingThumbnails thumbnails;
  int index = 0;
  for (const Case& c : cases) {
    const fs::path folder = dir / ("take " + std::to_string(index++) + ".brimlet");
    fs::create_directories(folder);
    writeMovie(folder / "recording.mov", c.video);
    // Twice 160 × 90 is the movie's own size: not scaled, so the frame's bar
    // code stays readable.
    const std::optional<QImage> image = wait(thumbnails.thumbnail(&context, folder, 160, 90));
    ASSERT_TRUE(image) << folder;
    EXPECT_EQ(image->size(), QSize(320, 180));
    EXPECT_EQ(fixtures::readFrameNumber(*image), c.frame) << folder;
  }
}

TEST(RecordingThumbnails, ScalesDownIntoTwiceTheAskedSizeKeepingTheShape) {
  testing::TempDir dir;
  const fs::path folder = dir / "wide.brimlet";
  fs::create_directories(folder);
  writeMovie(folder / "recording.mov", {640, 360, 30, 6});
  RecordingThumbnails thumbnails;
  EXPECT_EQ(wait(thumbnails.thumbnail(&context, folder, 56, 32))->size(), QSize(112, 63));
  EXPECT_EQ(wait(thumbnails.thumbnail(&context, folder, 180, 101))->size(), QSize(359, 202));
  EXPECT_EQ(thumbnails.cacheSize(), 2U);
}

// A generator that counts its calls and fails for the movies it is told to.
struct CountingGenerator {
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> fails = std::make_shared<std::atomic<bool>>(false);

  RecordingThumbnails::Generator generator() const {
    return [calls = calls, fails = fails](const fs::path&, QSize size) -> std::optional<QImage> {
      ++*calls;
      if (*fails) return std::nullopt;
      QImage image(size, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::darkCyan);
      return image;
    };
  }
};

TEST(RecordingThumbnails, TurnsATrackUprightAsItsDisplayMatrixAsks) {
  testing::TempDir dir;
  const fs::path plain = dir / "plain.mov";
  writeMovie(plain, {320, 180, 30, 6});
  const fs::path folder = dir / "turned.brimlet";
  fs::create_directories(folder);
  // The test's own wait for a tool, no stall of the code under test.
  std::optional<testing::StallWatchdogPause> pause(std::in_place);
  const int exitCode =
      QProcess::execute("ffmpeg", {"-v", "error", "-i", QString::fromStdString(plain.string()),
                                   "-c", "copy", "-metadata:s:v:0", "rotate=90",
                                   QString::fromStdString((folder / "recording.mov").string())});
  pause.reset();
  if (exitCode < 0) GTEST_SKIP() << "no ffmpeg program to write a turned track";
  ASSERT_EQ(exitCode, 0);
  RecordingThumbnails thumbnails;
  const std::optional<QImage> image = wait(thumbnails.thumbnail(&context, folder, 90, 160));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->size(), QSize(180, 320));
  // The matrix that ffmpeg writes for this tag turns the picture a quarter
  // counter-clockwise, as ffmpeg's own player shows it: turned back, the
  // frame's bar code reads.
  EXPECT_EQ(fixtures::readFrameNumber(image->transformed(QTransform().rotate(90))), 3);
}

TEST(RecordingThumbnails, CachedByStandardisedFolderAndWidthOnly) {
  EXPECT_EQ(RecordingThumbnails::cacheKey("/v/x.brimlet", 56), "/v/x.brimlet|56");
  EXPECT_EQ(RecordingThumbnails::cacheKey("/v/x.brimlet/", 56.9), "/v/x.brimlet|56");
  EXPECT_EQ(RecordingThumbnails::cacheKey("/v/./y/../x.brimlet", 180), "/v/x.brimlet|180");

  CountingGenerator counting;
  RecordingThumbnails thumbnails(counting.generator());
  const std::optional<QImage> row = wait(thumbnails.thumbnail(&context, "/v/x.brimlet", 56, 32));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->size(), QSize(112, 64));
  EXPECT_EQ(*counting.calls, 1);
  // "x/" and "x" are one folder; another height shares the entry, at once.
  Task<std::optional<QImage>> again = thumbnails.thumbnail(&context, "/v/x.brimlet/", 56, 90);
  EXPECT_TRUE(again.isDone());
  EXPECT_EQ(result(again)->size(), QSize(112, 64));
  EXPECT_EQ(*counting.calls, 1);
  // The card's width is an entry of its own.
  EXPECT_EQ(wait(thumbnails.thumbnail(&context, "/v/x.brimlet", 180, 101))->size(),
            QSize(360, 202));
  EXPECT_EQ(*counting.calls, 2);
  EXPECT_EQ(thumbnails.cacheSize(), 2U);
}

TEST(RecordingThumbnails, AFailureIsNotKeptAndIsTriedAgain) {
  CountingGenerator counting;
  *counting.fails = true;
  RecordingThumbnails thumbnails(counting.generator());
  EXPECT_FALSE(wait(thumbnails.thumbnail(&context, "/v/late.brimlet", 56, 32)));
  EXPECT_FALSE(wait(thumbnails.thumbnail(&context, "/v/late.brimlet", 56, 32)));
  EXPECT_EQ(*counting.calls, 2);
  EXPECT_EQ(thumbnails.cacheSize(), 0U);
  *counting.fails = false;
  EXPECT_TRUE(wait(thumbnails.thumbnail(&context, "/v/late.brimlet", 56, 32)));
  EXPECT_EQ(thumbnails.cacheSize(), 1U);
}

TEST(RecordingThumbnails, NoPictureForMoviesThatHaveNone) {
  testing::TempDir dir;
  const fs::path missing = dir / "missing.brimlet";
  fs::create_directories(missing);
  const fs::path empty = dir / "empty.brimlet";
  fs::create_directories(empty);
  testing::writeFile(empty / "recording.mov", "");
  const fs::path garbage = dir / "garbage.brimlet";
  fs::create_directories(garbage);
  testing::writeFile(garbage / "recording.mov", std::string(4096, 'x'));
  const fs::path folderMovie = dir / "folder.brimlet";
  fs::create_directories(folderMovie / "recording.mov");
  RecordingThumbnails thumbnails;
  for (const fs::path& folder : {missing, empty, garbage, folderMovie}) {
    EXPECT_FALSE(wait(thumbnails.thumbnail(&context, folder, 56, 32))) << folder;
    EXPECT_FALSE(wait(thumbnails.thumbnail(&context, folder, 56, 32))) << folder;
  }
  EXPECT_EQ(thumbnails.cacheSize(), 0U);
}

TEST(RecordingThumbnails, MadeOffTheMainThreadAndDroppedWithTheirCaller) {
  std::shared_ptr<std::atomic<bool>> onMain = std::make_shared<std::atomic<bool>>(false);
  RecordingThumbnails thumbnails([onMain](const fs::path&, QSize size) -> std::optional<QImage> {
    *onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
  });
  EXPECT_TRUE(wait(thumbnails.thumbnail(&context, "/v/z.brimlet", 56, 32)));
  EXPECT_FALSE(*onMain);

  // A caller gone before its picture comes is not resumed.
  auto receiver = std::make_unique<QObject>();
  Task<std::optional<QImage>> late = thumbnails.thumbnail(receiver.get(), "/v/w.brimlet", 56, 32);
  receiver.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return late.isAbandoned(); }, 20000));
}

}  // namespace
}  // namespace brimlet
