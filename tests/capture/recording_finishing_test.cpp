#include "capture/recording_finishing.h"

#include <gtest/gtest.h>

#include "capture/pause_clock.h"
#include "capture/recording_error.h"
#include "controller_fixture.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"

namespace brimlet::testing {
namespace {

namespace fs = std::filesystem;

InputEvent event(InputEvent::Kind kind, double t, std::optional<std::uint64_t> flags = {}) {
  InputEvent made;
  made.kind = kind;
  made.t = t;
  made.flags = flags;
  return made;
}

constexpr std::uint64_t kCommand = 0x100000;
constexpr std::uint64_t kOption = 0x80000;
constexpr std::uint64_t kControl = 0x40000;
constexpr std::uint64_t kShift = 0x20000;

TEST(RemoveStopShortcutKeys, RemovesOnlyModifiedKeysOfTheLastMoment) {
  using K = InputEvent::Kind;
  struct Row {
    InputEvent event;
    bool kept;
  };
  const std::vector<Row> rows = {
      {event(K::keyDown, 9.8, kCommand), false},
      {event(K::keyUp, 9.75, kOption | kShift), false},
      {event(K::keyDown, 9.9, kControl), false},
      {event(K::keyDown, 10.2, kCommand), false},  // after the request
      {event(K::keyDown, 9.69, kCommand), true},   // 0.31 s before
      {event(K::keyDown, 9.9, kShift), true},
      {event(K::keyDown, 9.9), true},
      {event(K::flags, 9.9, kCommand), true},
      {event(K::mouseDown, 9.9, kCommand), true},
  };
  std::vector<InputEvent> events;
  std::vector<InputEvent> expected;
  for (const Row& row : rows) {
    events.push_back(row.event);
    if (row.kept) expected.push_back(row.event);
  }
  EXPECT_EQ(removeStopShortcutKeys(events, 10.0, 0.3), expected);
  EXPECT_EQ(removeStopShortcutKeys(events, std::nullopt, 0.3), events);
}

TEST(FirstEdit, FollowsTheDefaultFormatTheLookAndTheTyping) {
  LookPreset withKeys;
  withKeys.keys = KeystrokeStyle{};
  withKeys.keys->fontSize = 40;
  LookPreset withoutKeys;
  const auto apply = [](const LookPreset& look, const RecordingEdit& edit) {
    RecordingEdit applied = edit;
    applied.keys = look.keys;
    applied.frame = look.frame;
    return applied;
  };
  const auto throwing = [](const LookPreset&, const RecordingEdit&) -> RecordingEdit {
    throw ImageCopyError("no image");
  };

  RecordingEdit plain;
  plain.motionBlur = 0.35;
  EXPECT_EQ(makeFirstEdit(OutputFormat::wide, std::nullopt, apply, false), plain);
  EXPECT_FALSE(isEmptyEdit(plain));

  RecordingEdit square = plain;
  square.format = OutputFormat::square;
  EXPECT_EQ(makeFirstEdit(OutputFormat::square, std::nullopt, apply, false), square);

  EXPECT_FALSE(makeFirstEdit(OutputFormat::wide, withKeys, apply, false).keys);
  EXPECT_EQ(makeFirstEdit(OutputFormat::wide, withKeys, apply, true).keys, withKeys.keys);
  EXPECT_EQ(makeFirstEdit(OutputFormat::wide, withoutKeys, apply, true).keys, KeystrokeStyle{});
  EXPECT_EQ(makeFirstEdit(OutputFormat::wide, withKeys, throwing, false), plain);

  const auto emptying = [](const LookPreset&, const RecordingEdit&) { return RecordingEdit{}; };
  EXPECT_TRUE(isEmptyEdit(makeFirstEdit(OutputFormat::wide, withKeys, emptying, false)));
}

TEST(FirstEdit, ALookWhosePictureCannotBeCopiedIsWornWithoutIt) {
  LookPreset photo;
  photo.name = "Photo";
  photo.frame.fill = FrameStyle::Fill::image("preset-1.png");
  photo.frame.padding = 0.12;
  const auto apply = [](const LookPreset& look, const RecordingEdit& edit) {
    if (look.frame.fill != FrameStyle().fill) throw ImageCopyError("The image is too large.");
    RecordingEdit applied = edit;
    applied.frame = look.frame;
    return applied;
  };
  std::string problem;
  const RecordingEdit edit = makeFirstEdit(OutputFormat::wide, photo, apply, false, &problem);
  ASSERT_TRUE(edit.frame);
  EXPECT_EQ(edit.frame->fill, FrameStyle().fill);
  EXPECT_EQ(edit.frame->padding, 0.12);
  EXPECT_EQ(problem,
            "The take wears the look \u201CPhoto\u201D without its background picture. The image "
            "is too large.");
}

TEST(TakeOutcome, JoinsEveryFailureScreenFirst) {
  const auto error = [](const char* text) {
    return std::make_exception_ptr(std::runtime_error(text));
  };
  using Kind = RecordingMeta::Source::Kind;
  EXPECT_EQ(takeOutcomeMessage(nullptr, Kind::display, nullptr, nullptr, {}), std::nullopt);
  TakeSaving saving;
  saving.sound = {AudioTrack::Kind::microphone, AudioTrack::Kind::system};
  saving.webcam = true;
  saving.inputLostAt = 83.7;
  saving.unwritten = {{"the first edit (edit.json)", "disk full"},
                      {"the take's description (meta.json)", "disk full"}};
  saving.waitsForRoom = true;
  EXPECT_EQ(takeOutcomeMessage(std::make_exception_ptr(platform::CaptureError(
                                   platform::CaptureError::Case::sourceGone,
                                   platform::CaptureError::Step::other, "gone")),
                               Kind::window, error("a"), error("w"), saving),
            "Recording stopped because the window is no longer available. Everything up to that "
            "point was saved.\n"
            "The video was saved, but sound is incomplete: a\n"
            "The video was saved, but the webcam is incomplete: w\n"
            "Clicks and keys stopped being recorded at 1:23: the connection to the desktop's "
            "input was lost. The picture was recorded to the end.\n"
            "Not saved: the first edit (edit.json), the take's description (meta.json) (disk "
            "full). Saved: the video (recording.mov), the microphone (microphone.caf), the system "
            "sound (system.caf), the webcam (webcam.mov). Free some space on the disk: the take is "
            "completed the next time Brimlet starts or opens it.");
  EXPECT_EQ(
      takeOutcomeMessage(std::make_exception_ptr(RecordingError(RecordingError::Case::noFrames)),
                         Kind::display, nullptr, nullptr, {}),
      "Recording stopped: The recording has no picture: the source sent no frames.");
}

// A full disk that the first frame met: nothing of the take is said to be
// saved that was not.
TEST(TakeOutcome, AFullDiskSaysWhatWasSavedAndWhatWasNot) {
  TakeSaving saving;
  saving.video = false;
  saving.unwritten = {{"the clicks and keys (events.json)", "No space left on device"},
                      {"the take's description (meta.json)", "No space left on device"}};
  saving.waitsForRoom = true;
  EXPECT_EQ(
      takeOutcomeMessage(std::make_exception_ptr(RecordingError(RecordingError::Case::writeFailed)),
                         RecordingMeta::Source::Kind::display,
                         std::make_exception_ptr(std::runtime_error("No space left on device")),
                         nullptr, saving),
      "Recording stopped: The picture could not be written to the recording file.\n"
      "The sound is incomplete: No space left on device\n"
      "Not saved: the clicks and keys (events.json), the take's description (meta.json) "
      "(No space left on device). Free some space on the disk: the take is completed the "
      "next time Brimlet starts or opens it.");
}

using FinishingTest = ControllerTest;

TEST_F(FinishingTest, StopsInOrderAndMeasuresEverythingFromTheFirstFrame) {
  using K = InputEvent::Kind;
  {
    const std::scoped_lock guard(recorders->lock);
    recorders->screen = {100.0, 3.0};
    recorders->audio = {{AudioTrack::Kind::microphone, 99.5}, {AudioTrack::Kind::system, 100.25}};
    recorders->webcamStart = 100.5;
    recorders->events = {event(K::mouseDown, 99.0), event(K::keyDown, 101.0),
                         event(K::keyDown, 1e9, kCommand)};
    recorders->cursorList = {{0, "0.png", 1, 2, 16, 16}};
    recorders->images = {{0, "png bytes"}};
  }
  record(windowSource());
  recorders->takeCalls();
  ASSERT_TRUE(run(controller->stop()));
  EXPECT_EQ(recorders->takeCalls(),
            (std::vector<std::string>{"stopScreen", "stopCursorTracker", "stopWindowTracker",
                                      "stopInput", "stopAudio", "stopWebcam", "movieDuration"}));
  EXPECT_TRUE(controller->state().is(Case::idle));
  ASSERT_EQ(takes().size(), 1u);
  const RecordingBundle bundle{takes()[0]};

  const auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  EXPECT_EQ(meta.videoStartHostTime, 100.0);
  EXPECT_EQ(meta.duration, 3.25);
  EXPECT_EQ(meta.videoWidth, 1510);
  EXPECT_EQ(meta.frameRate, 60);
  EXPECT_EQ(meta.source, windowSource().source);
  EXPECT_EQ(meta.audio, (std::vector<AudioTrack>{{AudioTrack::Kind::microphone, -0.5},
                                                 {AudioTrack::Kind::system, 0.25}}));
  EXPECT_EQ(meta.webcam, WebcamTrack{0.5});

  const auto log = decodeRecordingJson<EventLog>(platform::readFile(bundle.eventsFile()));
  // The stop shortcut is gone; the click before the first frame is kept.
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[0].t, -1.0);
  EXPECT_EQ(log.events[1].t, 1.0);
  EXPECT_EQ(platform::readFile(bundle.cursorsFolder() / "0.png"), "png bytes");
  EXPECT_TRUE(fs::exists(bundle.cursorsFile()));

  const RecordingEdit edit = RecordingEdit::decodeJSON(platform::readFile(bundle.editFile()));
  EXPECT_EQ(edit.motionBlur, 0.35);
  EXPECT_EQ(edit.keys, KeystrokeStyle{});

  EXPECT_EQ(controller->lastRecordedFolder(), bundle.folder);
  EXPECT_EQ(controller->lastBundleFolder(), bundle.folder);
  EXPECT_FALSE(controller->errorMessage());
  ASSERT_EQ(controller->recents().size(), 1u);
  EXPECT_EQ(controller->recents()[0].folder, bundle.folder);
}

TEST_F(FinishingTest, ATakeWithoutFramesIsMeasuredFromItsFirstEvent) {
  {
    const std::scoped_lock guard(recorders->lock);
    recorders->failing = {"stopScreen"};
    recorders->duration = std::nullopt;
    recorders->events = {event(InputEvent::Kind::mouseDown, 50), event(InputEvent::Kind::move, 51)};
  }
  record(displaySource());
  ASSERT_TRUE(run(controller->stop()));
  ASSERT_EQ(takes().size(), 1u);
  const RecordingBundle bundle{takes()[0]};
  const auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  EXPECT_FALSE(meta.videoStartHostTime);
  EXPECT_EQ(meta.duration, 0);
  const auto log = decodeRecordingJson<EventLog>(platform::readFile(bundle.eventsFile()));
  EXPECT_EQ(log.events[0].t, 0);
  EXPECT_EQ(controller->errorMessage(), "Recording stopped: stopScreen failed");
  // Without typing and with the wide format the first edit still has its
  // motion blur.
  EXPECT_EQ(RecordingEdit::decodeJSON(platform::readFile(bundle.editFile())).keys, std::nullopt);
}

// A capture that ends by itself is finished like a stop, once; sound and
// webcam failures are told with it, and one file that cannot be written
// keeps neither meta.json nor the other files from being written.
TEST_F(FinishingTest, AForcedStopTellsEveryFailureAndWritesWhatItCan) {
  {
    const std::scoped_lock guard(recorders->lock);
    recorders->failing = {"stopAudio", "stopWebcam"};
    recorders->cursorList = {{0, "../outside.png", 0, 0, 16, 16}};
    recorders->images = {{0, "png"}};
    recorders->events = {event(InputEvent::Kind::keyDown, 101.0, kCommand)};
  }
  record(windowSource());
  const platform::CaptureError gone(platform::CaptureError::Case::sourceGone,
                                    platform::CaptureError::Step::other, "window destroyed");
  recorders->unexpectedStop(gone);
  recorders->unexpectedStop(gone);
  ASSERT_TRUE(waitUntil([&] { return controller->state().is(Case::stopping); }));
  ASSERT_TRUE(waitUntil([&] { return controller->state().is(Case::idle); }));
  spin(0.1);
  const auto calls = recorders->takeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stopScreen"), 1);

  ASSERT_EQ(takes().size(), 1u);
  const RecordingBundle bundle{takes()[0]};
  EXPECT_TRUE(fs::exists(bundle.metaFile()));
  EXPECT_TRUE(fs::exists(bundle.eventsFile()));
  EXPECT_TRUE(fs::exists(bundle.editFile()));
  EXPECT_FALSE(fs::exists(temp / "Recordings" / "outside.png"));
  // No stop request: the command key stays.
  EXPECT_EQ(decodeRecordingJson<EventLog>(platform::readFile(bundle.eventsFile())).events.size(),
            1u);
  ASSERT_TRUE(controller->errorMessage());
  const std::string message = *controller->errorMessage();
  EXPECT_EQ(message.rfind("Recording stopped because the window is no longer available.", 0), 0u)
      << message;
  EXPECT_NE(message.find("\nThe video was saved, but sound is incomplete: the sound server went "
                         "away\nThe video was saved, but the webcam is incomplete: the camera "
                         "went away\n"),
            std::string::npos)
      << message;
  EXPECT_FALSE(controller->pickedSource());
  EXPECT_EQ(controller->lastRecordedFolder(), bundle.folder);
}

TEST_F(FinishingTest, ALookPictureOverTheReadLimitIsNotCopiedAndTheStopSaysWhy) {
  const fs::path picture = temp / "Presets" / "preset-huge.png";
  fs::create_directories(picture.parent_path());
  platform::writeFileAtomically(picture, "");
  // Sparse: large for the limit, nothing on the disk.
  fs::resize_file(picture, platform::RecordingFileLimits::backgroundImageFile + 1);
  LookPreset photo;
  photo.id = QUuid::createUuid();
  photo.name = "Photo";
  photo.frame.fill = FrameStyle::Fill::image("preset-huge.png");
  photo.frame.padding = 0.12;
  looks.setPresets({photo});
  looks.setDefaultID(photo.id);

  record(displaySource());
  ASSERT_TRUE(run(controller->stop()));
  ASSERT_EQ(takes().size(), 1u);
  const RecordingBundle bundle{takes()[0]};
  const RecordingEdit edit = RecordingEdit::decodeJSON(platform::readFile(bundle.editFile()));
  ASSERT_TRUE(edit.frame);
  EXPECT_EQ(edit.frame->fill, FrameStyle().fill);
  EXPECT_EQ(edit.frame->padding, 0.12);
  for (const auto& entry : fs::directory_iterator(bundle.folder)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("background")) << entry.path();
  }
  const std::string message = controller->errorMessage().value_or("");
  EXPECT_NE(message.find("without its background picture"), std::string::npos) << message;
  EXPECT_NE(message.find("larger than 64 MB"), std::string::npos) << message;
}

TEST_F(FinishingTest, StoppingWhilePausedPutsTheRequestAtThePause) {
  record(displaySource());
  controller->pause();
  const double pausedSince = *recorders->clock->state().openSince;
  spin(0.3);
  {
    const std::scoped_lock guard(recorders->lock);
    // A shortcut pressed just before the pause is cut; one long before it
    // stays.
    recorders->events = {event(InputEvent::Kind::keyDown, pausedSince - 0.2, kControl),
                         event(InputEvent::Kind::keyDown, pausedSince - 0.5, kControl)};
    recorders->screen = {pausedSince - 1, 1};
  }
  ASSERT_TRUE(run(controller->stop()));
  EXPECT_FALSE(controller->isPaused());
  const RecordingBundle bundle{takes()[0]};
  const auto log = decodeRecordingJson<EventLog>(platform::readFile(bundle.eventsFile()));
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_NEAR(log.events[0].t, 0.5, 1e-9);
}

}  // namespace
}  // namespace brimlet::testing
