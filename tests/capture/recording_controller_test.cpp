#include "capture/recording_controller.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <algorithm>
#include <fstream>

#include "capture/pause_clock.h"
#include "capture/recording_error.h"
#include "capture/recording_finishing.h"
#include "controller_fixture.h"

namespace brimlet::testing {
namespace {

namespace fs = std::filesystem;

using RecordingControllerTest = ControllerTest;

TEST_F(RecordingControllerTest, StartsTheRecordersInOrderAtAnEvenPixelSize) {
  recorders->takeCalls();
  controller->setCameraID("cam-1");
  record(windowSource());
  EXPECT_EQ(recorders->takeCalls(),
            (std::vector<std::string>{"setOnUnexpectedStop", "windowBounds", "startWebcam",
                                      "startInput", "startCursorTracker", "startWindowTracker",
                                      "startAudio", "startScreen"}));
  // 755.5 × 400.25 points at scale 2: 1511 × 800.5 → 1510 × 800.
  EXPECT_EQ(recorders->screenWidth, 1510);
  EXPECT_EQ(recorders->screenHeight, 800);
  ASSERT_EQ(takes().size(), 1u);
  EXPECT_TRUE(fs::exists(takes()[0] / "cursors"));
  EXPECT_TRUE(fs::exists(takes()[0] / "webcam.mov"));
  EXPECT_FALSE(controller->errorMessage());
}

TEST_F(RecordingControllerTest, DisplayTakesTrackNoWindowAndWriteNoWebcamWithoutCamera) {
  recorders->takeCalls();
  record(displaySource());
  const auto calls = recorders->takeCalls();
  EXPECT_EQ(calls.at(1), "displayBounds");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "startWindowTracker"), 0);
  EXPECT_EQ(recorders->screenWidth, 2880);
  EXPECT_EQ(recorders->screenHeight, 1800);
  ASSERT_EQ(takes().size(), 1u);
  EXPECT_FALSE(fs::exists(takes()[0] / "webcam.mov"));
}

// Every failing step: the folder is gone, the message is the step's, the
// controller is idle, the source stays picked (except when it is gone), and
// what had started is stopped.
TEST_F(RecordingControllerTest, AFailingStartStepCleansUp) {
  struct Row {
    std::string failing;
    std::string message;
    bool sourceKept;
  };
  const std::vector<Row> rows = {
      {"capture",
       brimlet::describe(
           std::make_exception_ptr(RecordingError(RecordingError::Case::noSystemAudio))),
       true},
      {"window",
       brimlet::describe(std::make_exception_ptr(RecordingError(RecordingError::Case::sourceGone))),
       false},
      {"startWebcam", "startWebcam failed", true},
      {"startInput", "startInput failed", true},
      {"startAudio", "startAudio failed", true},
      {"startScreen", "startScreen failed", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.failing);
    {
      const std::scoped_lock guard(recorders->lock);
      recorders->failing = {row.failing};
      recorders->window =
          row.failing == "window" ? std::nullopt : std::optional<Rect>(Rect{0, 0, 800, 600});
    }
    controller->setRecordsSystemAudio(true);
    controller->setCameraID("cam-1");
    controller->sourcePicked(windowSource());
    recorders->takeCalls();
    ASSERT_TRUE(run(controller->start()));
    EXPECT_TRUE(controller->state().is(Case::idle));
    EXPECT_EQ(controller->errorMessage(), row.message);
    EXPECT_EQ(controller->pickedSource().has_value(), row.sourceKept);
    EXPECT_TRUE(takes().empty());
    const auto calls = recorders->takeCalls();
    for (const char* stopped :
         {"stopInput", "stopCursorTracker", "stopWindowTracker", "stopAudio", "stopWebcam"}) {
      EXPECT_NE(std::find(calls.begin(), calls.end(), stopped), calls.end()) << stopped;
    }
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "stopScreen"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "startScreen") != calls.end(),
              row.failing == "startScreen");
  }
}

TEST_F(RecordingControllerTest, AFolderThatCannotBeMadeSaysWhereAndWhatToDo) {
  // A file where the recordings folder should be: the folder cannot be made
  // (permissions would not stop a test that runs as root).
  std::filesystem::create_directories(temp.path());
  { std::ofstream(temp / "a file") << "x"; }
  const fs::path folder = temp / "a file" / "Recordings";
  settings.setRecordingsFolder(folder);
  controller->sourcePicked(displaySource());
  recorders->takeCalls();
  ASSERT_TRUE(run(controller->start()));
  EXPECT_TRUE(controller->state().is(Case::idle));
  EXPECT_EQ(controller->errorMessage(),
            "The recording folder could not be created in " + folder.string() +
                ": Not a directory. Choose another folder for recordings in Settings.");
  EXPECT_TRUE(controller->pickedSource());
  EXPECT_FALSE(recorders->called("startWebcam"));
}

TEST_F(RecordingControllerTest, AStopDuringTheCountdownCreatesNothing) {
  settings.setCountdown(3);
  controller->sourcePicked(displaySource());
  Task<void> started = controller->start();
  ASSERT_TRUE(controller->state().is(Case::countingDown));
  spin(1);
  ASSERT_TRUE(run(controller->stop()));
  EXPECT_TRUE(controller->state().is(Case::idle));
  ASSERT_TRUE(run(started, 5));
  EXPECT_TRUE(controller->state().is(Case::idle));
  EXPECT_TRUE(takes().empty());
  EXPECT_FALSE(recorders->called("startWebcam"));
  EXPECT_FALSE(controller->errorMessage());
}

// Stop and Record again within the first countdown: when the first
// countdown's wait ends it finds a countdown, but not its own.
TEST_F(RecordingControllerTest, AStartAfterACancelledCountdownWaitsForItsOwnCountdown) {
  settings.setCountdown(2);
  controller->sourcePicked(displaySource());
  Task<void> first = controller->start();
  spin(0.3);
  controller->stop();
  spin(0.5);
  Task<void> second = controller->start();
  const RecordingState secondCountdown = controller->state();
  ASSERT_TRUE(run(first, 5));
  EXPECT_EQ(controller->state(), secondCountdown);
  EXPECT_FALSE(recorders->called("startWebcam"));
  ASSERT_TRUE(run(second, 5));
  EXPECT_TRUE(controller->state().is(Case::recording));
}

TEST_F(RecordingControllerTest, StartDoesNothingOutsideIdleOrWithoutASource) {
  ASSERT_TRUE(run(controller->start()));
  EXPECT_TRUE(controller->state().is(Case::idle));
  EXPECT_FALSE(recorders->called("startInput"));

  recorders->holdScreenStart = true;
  controller->sourcePicked(displaySource());
  Task<void> starting = controller->start();
  ASSERT_TRUE(waitUntil([&] { return recorders->called("startScreen"); }));
  recorders->takeCalls();
  ASSERT_TRUE(run(controller->start()));  // a second press
  ASSERT_TRUE(run(controller->stop()));   // not queued
  recorders->holdScreenStart = false;
  ASSERT_TRUE(run(starting));
  EXPECT_TRUE(controller->state().is(Case::recording));
  EXPECT_EQ(recorders->takeCalls(), std::vector<std::string>{});
}

TEST_F(RecordingControllerTest, ATypedNameSurvivesTheStartAndAnAutomaticOneFollowsTheClock) {
  controller->editRecordingName("  Demo  ");
  record(displaySource());
  EXPECT_EQ(controller->recordingName(), "  Demo  ");
  ASSERT_EQ(takes().size(), 1u);
  EXPECT_EQ(takes()[0].filename().string(), "Demo.brimlet");
  const auto before = std::chrono::system_clock::now();
  ASSERT_TRUE(run(controller->stop()));
  const auto after = std::chrono::system_clock::now();
  EXPECT_FALSE(controller->nameIsCustom());
  // Named at some moment of the stop, whose seconds a loaded machine can
  // carry over.
  std::vector<std::string> names;
  for (auto t = before; t < after + std::chrono::seconds(1); t += std::chrono::seconds(1)) {
    names.push_back(settings.makeRecordingName(std::min(t, after)));
  }
  EXPECT_NE(std::find(names.begin(), names.end(), controller->recordingName()), names.end())
      << controller->recordingName();
}

TEST_F(RecordingControllerTest, TheAutomaticNameShownFollowsTheClockUntilTheTakeStarts) {
  using std::chrono::system_clock;
  // The page shows the name from the moment it appears; a take started
  // later is named after its own second, and the name shown must be it.
  const std::string first = controller->recordingName();
  ASSERT_TRUE(testing::waitUntil([&] { return controller->recordingName() != first; }, 3))
      << "the name stood still at " << first;
  const auto shownAt = system_clock::now();
  EXPECT_TRUE(controller->recordingName() == settings.makeRecordingName(shownAt) ||
              controller->recordingName() ==
                  settings.makeRecordingName(shownAt - std::chrono::seconds(1)))
      << controller->recordingName();

  // A typed name stays as typed; clearing it follows the clock again.
  controller->editRecordingName("Mine");
  testing::spin(1.2);
  EXPECT_EQ(controller->recordingName(), "Mine");
  controller->editRecordingName("");
  const std::string cleared = controller->recordingName();
  ASSERT_TRUE(testing::waitUntil([&] { return controller->recordingName() != cleared; }, 3));

  // While the take records its name holds.
  record(displaySource());
  const std::string recording = controller->recordingName();
  ASSERT_EQ(takes().size(), 1u);
  EXPECT_EQ(takes()[0].filename().string(), recording + ".brimlet");
  testing::spin(1.2);
  EXPECT_EQ(controller->recordingName(), recording);
  ASSERT_TRUE(run(controller->stop()));
}

TEST_F(RecordingControllerTest, PauseAndResumeKeepTheElapsedTimeAndReportThePointer) {
  record(displaySource());
  const Date since = controller->state().date;
  controller->pause();
  const Date pausedAt = *controller->pausedAt();
  controller->pause();  // only the first acts
  EXPECT_EQ(*controller->pausedAt(), pausedAt);
  EXPECT_TRUE(controller->isPaused());
  const double atPause = controller->elapsed(pausedAt);
  EXPECT_DOUBLE_EQ(controller->elapsed(pausedAt + std::chrono::seconds(5)), atPause);
  spin(0.2);
  recorders->takeCalls();
  controller->resume();
  controller->resume();
  EXPECT_FALSE(controller->isPaused());
  EXPECT_GT(controller->state().date, since);
  EXPECT_EQ(recorders->clock->state().pauses.size(), 1u);
  EXPECT_EQ(recorders->takeCalls(), std::vector<std::string>{"forgetTrackedState"});
  ASSERT_EQ(recorders->appended.size(), 1u);
  EXPECT_EQ(recorders->appended[0].kind, InputEvent::Kind::move);
  EXPECT_EQ(recorders->appended[0].x, 5);
  EXPECT_EQ(recorders->appended[0].y, 6);
  const Date later = std::chrono::system_clock::now();
  EXPECT_NEAR(controller->elapsed(later),
              std::chrono::duration<double>(later - controller->state().date).count(), 1e-6);
  EXPECT_EQ(controller->elapsed(controller->state().date - std::chrono::seconds(1)), 0);
}

TEST_F(RecordingControllerTest, PauseOutsideATakeDoesNothing) {
  controller->pause();
  EXPECT_FALSE(controller->isPaused());
  EXPECT_EQ(controller->elapsed(std::chrono::system_clock::now()), 0);
}

TEST_F(RecordingControllerTest, StoringTheSameStateNotifiesNothingButStillStoresIt) {
  QSignalSpy changed(controller.get(), &RecordingController::stateChanged);
  QSignalSpy stored(controller.get(), &RecordingController::stateStored);
  controller->setState(RecordingState::idle());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(stored.count(), 1);
  const Date until = std::chrono::system_clock::now() + std::chrono::seconds(3);
  controller->setState(RecordingState::countingDown(until));
  controller->setState(RecordingState::countingDown(until));
  EXPECT_EQ(changed.count(), 1);
  controller->setState(RecordingState::countingDown(until + std::chrono::seconds(1)));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(stored.count(), 4);
  controller->setState(RecordingState::idle());
}

TEST_F(RecordingControllerTest, TheClockTicksOnlyWhileCountingDownOrRecording) {
  QSignalSpy ticks(controller.get(), &RecordingController::clockChanged);
  spin(1.2);
  EXPECT_EQ(ticks.count(), 0);
  controller->setState(RecordingState::recording(std::chrono::system_clock::now()));
  controller->setState(RecordingState::recording(std::chrono::system_clock::now()));
  ticks.clear();
  spin(2.3);
  // One timer, however often the state was stored: two ticks, not four.
  EXPECT_GE(ticks.count(), 1);
  EXPECT_LE(ticks.count(), 3);
  controller->setState(RecordingState::stopping());
  ticks.clear();
  spin(1.2);
  EXPECT_EQ(ticks.count(), 0);
  controller->setState(RecordingState::idle());
}

TEST_F(RecordingControllerTest, ToggleChoosesASourceFirstAndIgnoresBusyStates) {
  QSignalSpy picker(controller.get(), &RecordingController::isPickerOpenChanged);
  controller->toggleRecording();
  ASSERT_TRUE(waitUntil([&] { return controller->errorMessage().has_value(); }));
  // The test has no picker window: choosing tells why and closes again.
  EXPECT_EQ(controller->errorMessage()->rfind("The source picker could not open: ", 0), 0u);
  EXPECT_FALSE(controller->isPickerOpen());
  EXPECT_EQ(picker.count(), 2);
  EXPECT_TRUE(controller->state().is(Case::idle));

  controller->sourcePicked(displaySource());
  EXPECT_FALSE(controller->errorMessage());
  controller->toggleRecording();
  ASSERT_TRUE(waitUntil([&] { return controller->state().is(Case::recording); }));
  controller->sourcePicked(windowSource());  // ignored while a take runs
  EXPECT_EQ(controller->pickedSource()->title, "Display");
  controller->toggleRecording();
  EXPECT_TRUE(controller->state().is(Case::stopping));
  controller->toggleRecording();
  ASSERT_TRUE(waitUntil([&] { return controller->state().is(Case::idle); }));
  EXPECT_EQ(takes().size(), 1u);
}

TEST_F(RecordingControllerTest, EveryStoreOfThePickedSourceNotifies) {
  QSignalSpy picked(controller.get(), &RecordingController::pickedSourceChanged);
  controller->sourcePicked(displaySource());
  controller->sourcePicked(displaySource());
  EXPECT_EQ(picked.count(), 2);
}

TEST_F(RecordingControllerTest, FinishingWhateverRunsWaitsForAStartAndSavesItsTake) {
  recorders->holdScreenStart = true;
  controller->sourcePicked(displaySource());
  controller->start();
  ASSERT_TRUE(waitUntil([&] { return recorders->called("startScreen"); }));
  Task<void> finishing = controller->finishWhateverRuns();
  spin(0.1);
  EXPECT_FALSE(finishing.isDone());
  recorders->holdScreenStart = false;
  ASSERT_TRUE(run(finishing));
  EXPECT_TRUE(controller->state().is(Case::idle));
  ASSERT_EQ(takes().size(), 1u);
  EXPECT_TRUE(fs::exists(takes()[0] / "meta.json"));

  settings.setCountdown(3);
  controller->start();
  ASSERT_TRUE(run(controller->finishWhateverRuns(), 1));
  EXPECT_TRUE(controller->state().is(Case::idle));
}

// A controller that goes away while its sequences wait: they are given up
// without touching it.
TEST_F(RecordingControllerTest, SequencesOfAControllerThatIsGoneAreAbandoned) {
  recorders->holdScreenStart = true;
  controller->sourcePicked(displaySource());
  Task<void> starting = controller->start();
  ASSERT_TRUE(waitUntil([&] { return recorders->called("startScreen"); }));
  Task<void> finishing = controller->finishWhateverRuns();
  controller.reset();
  recorders->holdScreenStart = false;
  ASSERT_TRUE(waitUntil([&] { return starting.isAbandoned() && finishing.isAbandoned(); }));
  EXPECT_FALSE(starting.isDone());

  makeController();
  settings.setCountdown(1);
  controller->sourcePicked(displaySource());
  Task<void> counting = controller->start();
  controller.reset();
  ASSERT_TRUE(waitUntil([&] { return counting.isAbandoned(); }, 5));
}

}  // namespace
}  // namespace brimlet::testing
