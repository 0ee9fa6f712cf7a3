// A take that its program left unfinished, a capture that ends while the
// take starts, lost input and a full disk: what the folder holds afterwards
// and what the person is told.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>

#include "capture/take_recovery.h"
#include "controller_fixture.h"
#include "model/take_journal.h"
#include "platform/atomic_file.h"
#include "tools/recording_fixture.h"

namespace brimlet::testing {
namespace {

namespace fs = std::filesystem;
using K = InputEvent::Kind;

InputEvent event(K kind, double t, double x = 0, double y = 0) {
  InputEvent e;
  e.kind = kind;
  e.t = t;
  e.x = x;
  e.y = y;
  return e;
}

void writeMovie(const fs::path& file) {
  fixtures::FixtureVideo video;
  video.frameCount = 90;  // 1.5 s
  fixtures::writeFixtureVideo(file, video);
}

std::string read(const fs::path& file) { return platform::readFile(file); }

Task<void> recoverInto(RecordingController& controller, fs::path folder,
                       std::optional<std::string>& failure) {
  Task<std::optional<std::string>> recovered = controller.recoverTake(std::move(folder));
  failure = co_await recovered;
}

class TakeRecoveryTest : public ControllerTest {
 protected:
  TakeRecoveryTest() {
    const std::scoped_lock guard(recorders->lock);
    recorders->makeMovie = writeMovie;
    recorders->screen = {100.0, 1.5};
    recorders->firstFrameSoFar = 100.0;
    recorders->audio = {{AudioTrack::Kind::system, 99.75}};
    recorders->cursorList = {{0, "cursor-0.png", 1, 2, 16, 16}};
    recorders->images = {{0, "arrow png"}};
  }

  // A take whose program went away in the middle: everything the journal
  // was given reached it, and nothing of the stop ran.
  fs::path crashedTake() {
    record(displaySource());
    recorders->onCursorChange(0);
    recorders->appendEvent(event(K::mouseDown, 100.5, 40, 30));
    recorders->appendEvent(event(K::keyDown, 101.0));
    recorders->appendEvent(event(K::move, 99.5, 10, 10));
    spin(0.7);  // the statistics tick puts the first frame's time in the journal
    const fs::path folder = takes().at(0);
    writeFile(RecordingBundle{folder}.audioFile(AudioTrack::Kind::system), "caf");
    controller.reset();
    // What the dead program held goes with it.
    const std::scoped_lock guard(recorders->lock);
    recorders->sink = nullptr;
    return folder;
  }
};

TEST_F(TakeRecoveryTest, ACrashedTakeIsCompletedAtLaunchAsTheStopWouldHave) {
  const fs::path folder = crashedTake();
  const RecordingBundle bundle{folder};
  ASSERT_FALSE(fs::exists(bundle.metaFile()));
  makeController();
  ASSERT_TRUE(run(controller->recoverUnfinishedTakes()));

  const RecordingMeta meta = bundle.readMeta();
  EXPECT_EQ(meta.source.kind, RecordingMeta::Source::Kind::display);
  EXPECT_EQ(meta.source.displayID, 7u);
  EXPECT_EQ(meta.pointPixelScale, 2);
  EXPECT_EQ(meta.videoStartHostTime, 100.0);
  EXPECT_NEAR(meta.duration, 1.5, 1.0 / 60 + 1e-9);
  ASSERT_TRUE(meta.audio);
  EXPECT_EQ(*meta.audio, (std::vector<AudioTrack>{{AudioTrack::Kind::system, -0.25}}));
  const std::vector<InputEvent> events = bundle.readEvents().events;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], event(K::move, -0.5, 10, 10));
  EXPECT_EQ(events[1], event(K::mouseDown, 0.5, 40, 30));
  EXPECT_EQ(events[2].t, 1.0);
  EXPECT_EQ(events[3].kind, K::cursor);  // stamped by the host clock itself
  EXPECT_EQ(bundle.readCursorList(), recorders->cursors());
  EXPECT_EQ(read(bundle.cursorsFolder() / "cursor-0.png"), "arrow png");
  // Typing after the first frame: the first edit has the keystroke look.
  EXPECT_TRUE(RecordingEdit::readEditOrNone(bundle)->keys);
  EXPECT_FALSE(fs::exists(takeJournalFile(folder)));
  EXPECT_EQ(controller->errorMessage(),
            "Recovered \u201c" + folder.stem().string() +
                "\u201d: Brimlet ended before the take was finished; everything up to 0:01 was "
                "saved.");
  ASSERT_TRUE(waitUntil([&] { return controller->recents().size() == 1; }));
  EXPECT_EQ(controller->recents()[0].duration, meta.duration);

  // Once complete, it is a recording like any other: nothing more is done.
  controller->setErrorMessage(std::nullopt);
  ASSERT_TRUE(run(controller->recoverUnfinishedTakes()));
  EXPECT_FALSE(controller->errorMessage());
}

TEST_F(TakeRecoveryTest, ARecoveryCutShortIsCompletedByTheNextOne) {
  const fs::path folder = crashedTake();
  const fs::path copy = temp / "Copy.brimlet";
  fs::copy(folder, copy, fs::copy_options::recursive);
  const FirstEditRecipe recipe{OutputFormat::wide, std::nullopt, &looks};
  ASSERT_EQ(completeUnfinishedTake(folder, recipe).kind, TakeRecoveryOutcome::Kind::recovered);
  // The copy crashed again after writing events.json and edit.json, with a
  // temporary file of meta.json left behind.
  const RecordingBundle done{folder};
  const RecordingBundle cut{copy};
  fs::copy_file(done.eventsFile(), cut.eventsFile());
  fs::copy_file(done.editFile(), cut.editFile());
  writeFile(copy / ".meta.json.tmp-abcdefgh", "{\"vers");
  ASSERT_EQ(completeUnfinishedTake(copy, recipe).kind, TakeRecoveryOutcome::Kind::recovered);
  for (const auto& file :
       {done.metaFile(), done.eventsFile(), done.cursorsFile(), done.editFile()}) {
    EXPECT_EQ(read(copy / fs::relative(file, folder)), read(file)) << file;
  }
  EXPECT_FALSE(fs::exists(takeJournalFile(copy)));
}

TEST_F(TakeRecoveryTest, TheTakeBeingRecordedIsLeftAlone) {
  record(displaySource());
  const fs::path folder = takes().at(0);
  EXPECT_EQ(completeUnfinishedTake(folder, controller->firstEditRecipe()).kind,
            TakeRecoveryOutcome::Kind::beingRecorded);
  ASSERT_TRUE(run(controller->recoverUnfinishedTakes()));
  EXPECT_FALSE(fs::exists(RecordingBundle{folder}.metaFile()));
  EXPECT_FALSE(controller->errorMessage());
  ASSERT_TRUE(run(controller->stop()));
  EXPECT_TRUE(fs::exists(RecordingBundle{folder}.metaFile()));
  EXPECT_FALSE(fs::exists(takeJournalFile(folder)));
}

TEST_F(TakeRecoveryTest, ATakeWithoutAPictureKeepsItsFilesAndSaysWhy) {
  {
    const std::scoped_lock guard(recorders->lock);
    recorders->makeMovie = nullptr;  // a few bytes that decode as nothing
  }
  const fs::path folder = crashedTake();
  const std::string journal = read(takeJournalFile(folder));
  makeController();
  ASSERT_TRUE(run(controller->recoverUnfinishedTakes()));
  EXPECT_FALSE(fs::exists(RecordingBundle{folder}.metaFile()));
  EXPECT_EQ(read(takeJournalFile(folder)), journal);
  EXPECT_EQ(read(RecordingBundle{folder}.screenVideoFile()), "movie");
  const std::string said = controller->errorMessage().value_or("");
  EXPECT_EQ(said.rfind("\u201c" + folder.stem().string() + "\u201d could not be recovered: ", 0),
            0u)
      << said;
  EXPECT_NE(said.find("Its files are kept in its folder."), std::string::npos);
  // Opened, it says the same.
  std::optional<std::string> failure;
  ASSERT_TRUE(run(recoverInto(*controller, folder, failure)));
  EXPECT_EQ(failure, said);
}

// A video of an earlier build's crash, without a journal: the take is the
// video alone.
TEST_F(TakeRecoveryTest, AVideoWithoutAJournalBecomesARecordingOfItsPicture) {
  const fs::path folder = recordings / "Old.brimlet";
  fs::create_directories(folder / "cursors");
  writeMovie(RecordingBundle{folder}.screenVideoFile());
  ASSERT_TRUE(run(controller->recoverUnfinishedTakes()));
  const RecordingMeta meta = RecordingBundle{folder}.readMeta();
  EXPECT_EQ(meta.videoWidth, 320);
  EXPECT_EQ(meta.captureRect, (Rect{0, 0, 320, 180}));
  EXPECT_FALSE(meta.videoStartHostTime);
  EXPECT_TRUE(RecordingBundle{folder}.readEvents().events.empty());
}

// The capture may end at any step of the start: the take then ends as it
// would once started, with what it has and the capture's message.
class StartRaceTest : public ControllerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartRaceTest, ACaptureEndingWhileTheTakeStartsEndsTheTake) {
  {
    const std::scoped_lock guard(recorders->lock);
    recorders->endCaptureDuring = GetParam();
    recorders->makeMovie = writeMovie;
  }
  controller->sourcePicked(displaySource());
  ASSERT_TRUE(run(controller->start()));
  ASSERT_TRUE(waitUntil([&] { return controller->state().is(Case::idle); }));
  EXPECT_EQ(controller->errorMessage(),
            std::string("Recording stopped: The capture ended during ") + GetParam() + ".");
  ASSERT_EQ(takes().size(), 1u);
  EXPECT_TRUE(fs::exists(RecordingBundle{takes()[0]}.metaFile()));
  EXPECT_FALSE(fs::exists(takeJournalFile(takes()[0])));
  // The screen is not started after the capture ended.
  const std::vector<std::string> calls = recorders->takeCalls();
  if (std::string(GetParam()) != "startScreen") {
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "startScreen"), calls.end());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, StartRaceTest,
                         ::testing::Values("startWebcam", "startInput", "startAudio",
                                           "startScreen"));

TEST_F(TakeRecoveryTest, LostInputIsToldAndTheTakeGoesOn) {
  {
    const std::scoped_lock guard(recorders->lock);
    recorders->inputLost = 163.4;
  }
  record(displaySource());
  ASSERT_TRUE(run(controller->stop()));
  EXPECT_EQ(controller->errorMessage(),
            "Clicks and keys stopped being recorded at 1:03: the connection to the desktop's "
            "input was lost. The picture was recorded to the end.");
  EXPECT_TRUE(fs::exists(RecordingBundle{takes().at(0)}.metaFile()));
}

// A small disk of the test's own, filled while the take runs.
class FullDiskTest : public TakeRecoveryTest {
 protected:
  void SetUp() override {
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0) {
      GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    }
    mounted = true;
    recordings = disk / "Recordings";
    settings.setRecordingsFolder(recordings);
    makeController();
  }
  void TearDown() override {
    controller.reset();
    if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
  }

  fs::path disk = temp / "disk";
  bool mounted = false;
};

TEST_F(FullDiskTest, TheMessageSaysWhatWasSavedAndTheTakeIsCompletedOnceThereIsRoom) {
  record(displaySource());
  const fs::path folder = takes().at(0);
  for (int i = 0; i < 20000; ++i) {
    recorders->appendEvent(event(K::move, 100 + i * 0.004, i % 1000, i % 700));
  }
  spin(0.6);  // into the journal
  // Everything but a few kilobytes goes.
  const fs::path filler = disk / "filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), block.size())) {
    }
  }
  fs::resize_file(filler, fs::file_size(filler) - 16 * 1024);
  ASSERT_TRUE(run(controller->stop()));
  const std::string said = controller->errorMessage().value_or("");
  EXPECT_NE(said.find("Not saved: the clicks and keys (events.json)"), std::string::npos) << said;
  EXPECT_NE(said.find("the take's description (meta.json) (No space left on device)."),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Saved: the video (recording.mov), the system sound (system.caf)."),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("sound is incomplete"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(RecordingBundle{folder}.metaFile()));
  EXPECT_TRUE(fs::exists(takeJournalFile(folder)));
  EXPECT_FALSE(controller->lastRecordedFolder());

  fs::remove(filler);
  std::optional<std::string> failure;
  ASSERT_TRUE(run(recoverInto(*controller, folder, failure)));
  EXPECT_FALSE(failure) << *failure;
  EXPECT_EQ(RecordingBundle{folder}.readEvents().events.size(), 20000u);
  EXPECT_TRUE(fs::exists(RecordingBundle{folder}.metaFile()));
  EXPECT_FALSE(fs::exists(takeJournalFile(folder)));
}

}  // namespace
}  // namespace brimlet::testing
