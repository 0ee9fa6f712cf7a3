#include "editor/preview_composition.h"

#include <gtest/gtest.h>

#include "export/export_error.h"
#include "preview_test_support.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using editor_testing::PreviewTake;
using editor_testing::writePreviewTake;

TEST(PreviewCompositionTest, ACutShortensThePreviewAndMapsFramesPastIt) {
  TempDir dir;
  PreviewTake take;
  take.screen.frameCount = 200;  // 20 s at 10 fps
  const RecordingBundle bundle = writePreviewTake(dir / "take.brimlet", take);
  RecordingEdit edit;
  edit.speedSpans = std::vector<SpeedSpan>{SpeedSpan{QUuid::createUuid(), 5, 8, 0, std::nullopt}};
  const PreviewComposition preview = PreviewComposition::make(bundle, edit);
  EXPECT_NEAR(preview.duration(), 17, 1e-6);
  EXPECT_NEAR(preview.instruction.timeMap.sourceTime(6), 9, 1e-9);
  EXPECT_NEAR(*videoSourceTime(preview.screenTrack(), 6), 9, 1e-4);
  EXPECT_NEAR(*videoSourceTime(preview.screenTrack(), 4), 4, 1e-4);
  EXPECT_FALSE(preview.webcamTrack());
  EXPECT_EQ(preview.instruction.requiredSourceTrackIDs,
            std::vector<std::int32_t>{preview.instruction.screenTrackID});
  // Neither sound files nor clicks: no mixer, no mix.
  EXPECT_FALSE(preview.mixer);
  EXPECT_FALSE(preview.audioMix);
}

TEST(PreviewCompositionTest, AVideoThatEndsEarlyHoldsItsLastPicture) {
  TempDir dir;
  PreviewTake take;
  take.screen.frameCount = 95;  // 9.5 s
  take.duration = 10;
  const RecordingBundle bundle = writePreviewTake(dir / "take.brimlet", take);
  const PreviewComposition preview = PreviewComposition::make(bundle, RecordingEdit());
  EXPECT_NEAR(preview.duration(), 10, 1e-6);
  // The last picture of the file starts at 9.4 s and shows until the end.
  for (double t : {9.45, 9.6, 9.99, 10.0}) {
    const double source = *videoSourceTime(preview.screenTrack(), t);
    EXPECT_GE(source, 9.4 - 1e-6) << t;
    EXPECT_LT(source, 9.5) << t;
  }
  EXPECT_NEAR(*videoSourceTime(preview.screenTrack(), 5), 5, 1e-4);
}

struct WebcamCase {
  double offset;
  double webcamSeconds;
  std::optional<std::pair<double, double>> placed;  // composition start and end
  double sourceAtStart;
};

TEST(PreviewCompositionTest, TheWebcamIsPlacedByItsOffsetInsideTheTake) {
  const WebcamCase cases[] = {
      {-2, 30, std::pair{0.0, 20.0}, 2},
      {3, 5, std::pair{3.0, 8.0}, 0},
      {25, 5, std::nullopt, 0},
      {-40, 30, std::nullopt, 0},
  };
  TempDir dir;
  PreviewTake take;
  take.screen.frameCount = 200;
  take.webcam = fixtures::FixtureVideo{64, 64, 10, 300};
  const RecordingBundle bundle = writePreviewTake(dir / "take.brimlet", take);
  for (const WebcamCase& c : cases) {
    fixtures::writeFixtureVideo(bundle.webcamVideoFile(),
                                {64, 64, 10, static_cast<int>(c.webcamSeconds * 10)});
    media::Composition composition;
    const auto id = addWebcamTrack(c.offset, bundle.webcamVideoFile(), composition, 20);
    ASSERT_EQ(id.has_value(), c.placed.has_value()) << c.offset;
    if (!id) continue;
    const media::CompositionTrack& track = composition.tracks().back();
    EXPECT_NEAR(media::secondsFromTicks(track.duration()), c.placed->second, 1e-4);
    EXPECT_NEAR(*videoSourceTime(track, c.placed->first), c.sourceAtStart, 1e-4);
    EXPECT_FALSE(videoSourceTime(track, c.placed->first - 0.5) && c.placed->first > 0);
  }
  media::Composition none;
  EXPECT_FALSE(addWebcamTrack(std::nullopt, bundle.webcamVideoFile(), none, 20));
  EXPECT_TRUE(none.tracks().empty());
}

TEST(PreviewCompositionTest, AWebcamOutsideTheTakeLeavesOnlyTheScreenTrack) {
  TempDir dir;
  PreviewTake take;
  take.screen.frameCount = 200;
  take.webcam = fixtures::FixtureVideo{64, 64, 10, 50};
  take.webcamOffset = 25;
  const PreviewComposition preview =
      PreviewComposition::make(writePreviewTake(dir / "take.brimlet", take), RecordingEdit());
  EXPECT_FALSE(preview.instruction.webcamTrackID);
  EXPECT_EQ(preview.instruction.requiredSourceTrackIDs.size(), 1u);
}

TEST(PreviewCompositionTest, ARecordingWithoutVideoFails) {
  TempDir dir;
  const RecordingBundle bundle = writePreviewTake(dir / "take.brimlet", PreviewTake());
  testing::writeToneCaf(bundle.screenVideoFile(), testing::Tone{});
  try {
    PreviewComposition::make(bundle, RecordingEdit());
    FAIL() << "a preview without video was built";
  } catch (const ExportError& error) {
    EXPECT_STREQ(error.what(), "The recording has no video track.");
  }
}

}  // namespace
}  // namespace brimlet
