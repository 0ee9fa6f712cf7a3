#include <gtest/gtest.h>

#include <QRegularExpression>

#include "editor_test_support.h"
#include "model/look_preset_store.h"

namespace brimlet::editor_testing {
namespace {

class LooksTest : public EditorModelTest {
 protected:
  LooksTest() : EditorModelTest(60) {}
};

// Key presses every 0.5 s from 10 s to 14 s, and two lone ones at 30 s and 31.5 s.
std::vector<InputEvent> typing() {
  std::vector<InputEvent> events;
  for (double t = 10; t <= 14; t += 0.5) events.push_back(keyDown(t));
  events.push_back(keyDown(30));
  events.push_back(keyDown(31.5));
  return events;
}

class SpeedLaneTest : public EditorModelTest {
 protected:
  SpeedLaneTest() : EditorModelTest(60, typing()) {}
};

TEST(BackgroundImageTest, CopiesAreNamedWithALowerCaseExtension) {
  const QUuid id("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(backgroundImageFileName("/home/me/Photo.JPG", id), "background-E621E1F8.jpg");
  EXPECT_EQ(backgroundImageFileName("/home/me/backdrop", id), "background-E621E1F8.png");
}

TEST_F(LooksTest, AChosenImageIsCopiedAndBecomesTheBackground) {
  const std::filesystem::path pictures = recording.dir.path() / "Pictures";
  std::filesystem::create_directories(pictures);
  testing::writeFile(pictures / "Photo.JPG", "not really a picture");
  std::optional<std::filesystem::path> chosen = pictures / "Photo.JPG";
  std::vector<std::optional<std::filesystem::path>> startFolders;
  PreviewModelServices services;
  services.factory = factory;
  services.defaults = &defaults;
  services.chooseImage = [&](const QString& message,
                             const std::optional<std::filesystem::path>& folder) {
    EXPECT_EQ(message, "Choose a background image. Brimlet keeps a copy inside the recording.");
    startFolders.push_back(folder);
    return chosen;
  };
  model = std::make_unique<PreviewModel>(recording.bundle.folder, std::move(services));
  model->load();
  waitUntil([&] { return !model->isLoading(); });

  model->chooseBackgroundImage();
  const std::optional<FrameStyle> frame = editOnDisk()->frame;
  ASSERT_TRUE(frame);
  const auto* image = std::get_if<FrameStyle::Fill::ImageFill>(&frame->fill.value);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(QRegularExpression("^background-[0-9A-F]{8}\\.jpg$")
                  .match(QString::fromStdString(image->file))
                  .hasMatch())
      << image->file;
  EXPECT_EQ(testing::readFile(recording.bundle.folder / image->file), "not really a picture");
  EXPECT_EQ(frame->padding, FrameStyle().padding);
  EXPECT_EQ(frame->cornerRadius, FrameStyle().cornerRadius);
  EXPECT_EQ(frame->shadow, FrameStyle().shadow);
  EXPECT_EQ(model->backgroundImageFile(), recording.bundle.folder / image->file);

  // A file that cannot be copied is reported; its folder is remembered all the same.
  chosen = recording.dir.path() / "Elsewhere" / "gone.png";
  model->chooseBackgroundImage();
  ASSERT_TRUE(model->editError());
  EXPECT_EQ(model->editError()->rfind("The image could not be copied into the recording: ", 0), 0u);
  EXPECT_EQ(model->edit().frame, frame);
  model->chooseBackgroundImage();
  ASSERT_EQ(startFolders.size(), 3u);
  EXPECT_EQ(startFolders[0], std::nullopt);
  EXPECT_EQ(startFolders[1], pictures);
  EXPECT_EQ(startFolders[2], recording.dir.path() / "Elsewhere");
}

TEST_F(LooksTest, AnImageNameOutsideTheRecordingIsNotShown) {
  RecordingEdit edit;
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::image("../../etc/passwd");
  edit.frame = frame;
  recording.writeEdit(edit);
  EXPECT_EQ(loaded().backgroundImageFile(), std::nullopt);
}

TEST_F(LooksTest, TheOutputLengthCountsCutsAndSpeedUps) {
  PreviewModel& editor = loaded();
  EXPECT_EQ(editor.outputDuration(), 60);
  EXPECT_EQ(editor.keystrokeStyle(), KeystrokeStyle());
  RecordingEdit edit = editor.edit();
  edit.speedSpans = {speedSpan(10, 12, 0)};
  editor.applyLive(edit);
  EXPECT_EQ(editor.outputDuration(), 58);
  edit.speedSpans = {speedSpan(20, 24, 4)};
  edit.trimEnd = 30;
  editor.applyLive(edit);
  EXPECT_EQ(editor.outputDuration(), 27);
}

TEST_F(LooksTest, AGradientBackToTheDefaultRemovesTheFrame) {
  PreviewModel& editor = loaded();
  const FrameStyle::Fill standard = FrameStyle().fill;
  editor.changeFrameColor(
      [](const RecordingEdit&, const RGBColor& c) { return FrameStyle::Fill::color(c); }, 1, 0, 0);
  EXPECT_TRUE(editor.edit().frame);
  editor.changeFrameColor([&](const RecordingEdit&, const RGBColor&) { return standard; }, 0, 0, 0);
  EXPECT_FALSE(editor.edit().frame);
  editor.endInteraction();
  EXPECT_EQ(undoStack.count(), 0);
}

TEST_F(LooksTest, TheSharedWebcamLookAndABlocksOverrides) {
  PreviewModel& editor = loaded();
  editor.setWebcamSize(false, 0.3);
  editor.setWebcamSize(false, 0.25);
  editor.endInteraction();
  EXPECT_FALSE(editor.edit().webcam);
  EXPECT_EQ(undoStack.count(), 0);

  editor.seek(30);
  editor.splitWebcamSpan();
  const QUuid right = *editor.selectedSpanID();
  struct Case {
    double size;
    std::optional<double> stored;
  };
  for (const Case c : {Case{0.8, 0.5}, Case{0.05, 0.1}, Case{0.25, std::nullopt}}) {
    editor.setWebcamSize(false, c.size);
    editor.endInteraction();
    EXPECT_EQ(editor.selectedWebcamSpan()->size, c.stored) << c.size;
  }
  editor.setWebcamShape(true, WebcamStyle::Shape::squircle);
  EXPECT_EQ(editor.selectedWebcamSpan()->shape, WebcamStyle::Shape::squircle);
  EXPECT_EQ(editor.selectedWebcamStyle().shape, WebcamStyle::Shape::squircle);
  editor.setWebcamShape(true, WebcamStyle::Shape::circle);
  EXPECT_FALSE(editor.selectedWebcamSpan()->shape);
  editor.setWebcamCorner(true, WebcamStyle::Corner::topLeft);
  EXPECT_EQ(editor.webcamSpans()[1].corner, WebcamStyle::Corner::topLeft);
  EXPECT_FALSE(editor.webcamSpans()[0].corner);
  EXPECT_FALSE(editor.edit().webcam);

  editor.resetWebcamSpanLook();
  EXPECT_FALSE(editor.selectedWebcamSpan()->corner);
  editor.setWebcamSize(true, 0.4);
  editor.useWebcamLookForAll();
  EXPECT_EQ(editOnDisk()->webcam->size, 0.4);
  EXPECT_EQ(editOnDisk()->webcam->shape, WebcamStyle().shape);
  for (const WebcamSpan& span : editor.webcamSpans()) EXPECT_FALSE(span.size);
  EXPECT_EQ(editor.selectedSpanID(), right);

  // One whole-take block left is stored as absent.
  editor.deleteWebcamSpan();
  editor.setSelectedSpanID(PreviewModel::defaultSpanID());
  editor.setWebcamSize(true, 0.45);
  RecordingEdit whole = editor.edit();
  whole.webcamSpans->front().end = 60;
  editor.commit(whole);
  editor.useWebcamLookForAll();
  EXPECT_FALSE(editOnDisk()->webcamSpans);
  EXPECT_EQ(editOnDisk()->webcam->size, 0.45);
}

TEST_F(LooksTest, APresetWhoseImageIsMissingChangesNothing) {
  LookPresetStore store(defaults, recording.dir.path() / "Presets");
  PreviewModelServices services;
  services.factory = factory;
  services.defaults = &defaults;
  services.presets = &store;
  model = std::make_unique<PreviewModel>(recording.bundle.folder, std::move(services));
  model->setUndoStack(&undoStack);
  model->load();
  waitUntil([&] { return !model->isLoading(); });

  LookPreset preset("Mine", RecordingEdit());
  preset.frame.fill = FrameStyle::Fill::image("missing.png");
  model->applyPreset(preset);
  ASSERT_TRUE(model->editError());
  EXPECT_EQ(model->editError()->rfind("The preset could not be applied: ", 0), 0u);
  EXPECT_EQ(model->edit(), RecordingEdit());

  LookPreset square("Square", RecordingEdit());
  square.format = OutputFormat::square;
  model->applyPreset(square);
  EXPECT_EQ(editOnDisk()->format, OutputFormat::square);
  EXPECT_FALSE(model->editError());
  model->saveLookAsPreset("  Saved  ");
  ASSERT_EQ(store.presets().size(), 1u);
  EXPECT_EQ(store.presets()[0].name, "Saved");
  EXPECT_EQ(store.presets()[0].format, OutputFormat::square);
}

TEST_F(SpeedLaneTest, BlocksAreAddedSplitAndRemoved) {
  PreviewModel& editor = loaded();
  editor.seek(5);
  editor.addSpeedSpan();
  ASSERT_TRUE(editOnDisk()->speedSpans);
  const SpeedSpan added = editOnDisk()->speedSpans->front();
  EXPECT_EQ(added.start, 5);
  EXPECT_EQ(added.end, 7);
  EXPECT_EQ(added.speed, 0);
  EXPECT_EQ(editor.selectedSpeedSpanID(), added.id);

  editor.setSelectedSpeed(20);
  EXPECT_EQ(editor.selectedSpeedSpan()->speed, 20);
  editor.setSelectedSpeedMutesSound(false);
  EXPECT_EQ(editor.selectedSpeedSpan()->mutesSound, false);
  editor.setSelectedSpeedMutesSound(true);
  EXPECT_EQ(editor.selectedSpeedSpan()->mutesSound, std::nullopt);
  editor.deleteSpeedSpan();
  EXPECT_FALSE(editOnDisk()->speedSpans);

  RecordingEdit edit = editor.edit();
  edit.speedSpans = {speedSpan(10, 20, 4, false)};
  editor.commit(edit);
  editor.seek(15);
  editor.splitSpeedSpan();
  const std::vector<SpeedSpan> split = *editOnDisk()->speedSpans;
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].end, 15);
  EXPECT_EQ(split[1].start, 15);
  EXPECT_EQ(split[1].speed, 4);
  EXPECT_EQ(split[1].mutesSound, false);
  EXPECT_EQ(editor.selectedSpeedSpanID(), split[1].id);
}

TEST_F(SpeedLaneTest, ACommitTidiesOverlapsFromOutside) {
  PreviewModel& editor = loaded();
  editor.commitSpeedSpans({speedSpan(3, 8, 2), speedSpan(0, 5, 0), speedSpan(70, 80, 2)});
  const std::vector<SpeedSpan> stored = *editOnDisk()->speedSpans;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].end, 5);
  EXPECT_EQ(stored[1].start, 5);
  EXPECT_EQ(stored[1].end, 8);
  editor.changeSpeedSpansLive([](std::vector<SpeedSpan>& spans) { spans.clear(); });
  EXPECT_FALSE(editor.edit().speedSpans);
}

TEST_F(SpeedLaneTest, ContinuousTypingIsSpedUp) {
  PreviewModel& editor = loaded();
  EXPECT_EQ(editor.speedUpTyping(), 1);
  const std::vector<SpeedSpan> stored = *editOnDisk()->speedSpans;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_DOUBLE_EQ(stored[0].start, 10.3);
  EXPECT_DOUBLE_EQ(stored[0].end, 13.8);
  EXPECT_EQ(stored[0].speed, 4);
  EXPECT_EQ(stored[0].mutesSound, true);
  EXPECT_FALSE(editor.selectedSpeedSpanID());
  // Found again, it overlaps the block it made: nothing more, no undo step.
  EXPECT_EQ(editor.speedUpTyping(), 0);
  EXPECT_EQ(undoStack.count(), 1);
}

TEST_F(LooksTest, ATakeWithoutKeyPressesHasNothingToSpeedUp) {
  EXPECT_EQ(loaded().speedUpTyping(), 0);
  EXPECT_EQ(undoStack.count(), 0);
  EXPECT_FALSE(model->hasKeys());
}

}  // namespace
}  // namespace brimlet::editor_testing
