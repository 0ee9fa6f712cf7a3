#include "model/take_journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "model/journal_event_log.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

InputEvent event(double t, InputEvent::Kind kind) {
  InputEvent e;
  e.t = t;
  e.kind = kind;
  e.x = 10.5;
  e.y = -3;
  return e;
}

// A take's events of every kind and field, out of time order as the
// recorders append them, with equal times, values that are not finite and
// text that the JSON writer escapes nowhere (there is none in events).
std::vector<InputEvent> takeEvents() {
  std::vector<InputEvent> events;
  InputEvent down = event(101.25, InputEvent::Kind::mouseDown);
  down.button = 0;
  down.clickCount = 2;
  events.push_back(down);
  InputEvent key = event(100.5, InputEvent::Kind::keyDown);
  key.keyCode = 36;
  key.flags = 0x100000ull | (1ull << 63);
  events.push_back(key);
  InputEvent scroll = event(100.5, InputEvent::Kind::scroll);
  scroll.scrollX = 0;
  scroll.scrollY = -7;
  events.push_back(scroll);
  InputEvent cursor = event(99.0, InputEvent::Kind::cursor);
  cursor.cursorID = 3;
  events.push_back(cursor);
  InputEvent window = event(102, InputEvent::Kind::window);
  window.width = 800.25;
  window.height = std::numeric_limits<double>::infinity();
  events.push_back(window);
  events.push_back(event(std::nan(""), InputEvent::Kind::move));
  InputEvent bare;
  bare.t = 103;
  bare.kind = InputEvent::Kind::flags;
  events.push_back(bare);
  return events;
}

class TakeJournalTest : public ::testing::Test {
 protected:
  testing::TempDir temp;
  RecordingBundle bundle = RecordingBundle::create(temp.path(), "Take");
};

TEST_F(TakeJournalTest, KeepsWhatTheStopNeedsAndGivesItBack) {
  RecordingMeta meta;
  meta.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1700000000));
  meta.source.kind = RecordingMeta::Source::Kind::window;
  meta.source.windowID = 9;
  meta.source.title = "a/b \"c\"";
  meta.captureRect = {1, 2, 640, 480};
  meta.pointPixelScale = 2;
  meta.videoWidth = 1280;
  meta.videoHeight = 960;
  meta.frameRate = 60;
  CursorImageInfo arrow{0, "cursor-0.png", 1, 2, 16, 16};
  CursorImageInfo beam{1, "cursor-1.png", 4, 8, 9, 18};
  {
    auto journal = TakeJournal::create(bundle.folder);
    journal->recordTake(meta);
    journal->recordCursor(arrow, "PNG0");
    for (const InputEvent& e : takeEvents()) journal->recordEvent(e);
    journal->recordScreenStart(100.25);
    journal->recordAudioStart(AudioTrack::Kind::microphone, 100.75);
    journal->recordAudioStart(AudioTrack::Kind::system, 99.5);
    journal->recordWebcamStart(100.0);
    journal->recordCursor(beam, "PNG1");
    EXPECT_FALSE(journal->finish());
  }
  std::vector<InputEvent> read;
  TakeJournalReader reader(takeJournalFile(bundle.folder));
  const TakeJournalRecords records =
      reader.readAll([&](const InputEvent& e, TakeJournalReader::EventPlace place) {
        read.push_back(e);
        EXPECT_EQ(reader.eventAt(place).kind, e.kind);
      });
  EXPECT_FALSE(records.torn);
  ASSERT_TRUE(records.take);
  meta.duration = 0;
  EXPECT_EQ(*records.take, meta);
  EXPECT_EQ(records.screenStart, 100.25);
  EXPECT_EQ(records.audio, (std::vector<JournalAudioStart>{{AudioTrack::Kind::microphone, 100.75},
                                                           {AudioTrack::Kind::system, 99.5}}));
  EXPECT_EQ(records.webcamStart, 100.0);
  EXPECT_EQ(records.cursors, (std::vector<CursorImageInfo>{arrow, beam}));
  EXPECT_EQ(platform::readFile(bundle.cursorsFolder() / "cursor-1.png"), "PNG1");
  const std::vector<InputEvent> written = takeEvents();
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (std::isnan(written[i].t)) {
      EXPECT_TRUE(std::isnan(read[i].t));
    } else {
      EXPECT_EQ(read[i], written[i]) << i;
    }
  }
}

TEST_F(TakeJournalTest, EventsJsonFromTheJournalIsByteForByteTheStopsFile) {
  std::vector<InputEvent> events = takeEvents();
  {
    auto journal = TakeJournal::create(bundle.folder);
    for (const InputEvent& e : events) journal->recordEvent(e);
  }
  JournalEventLog log(takeJournalFile(bundle.folder));
  ASSERT_EQ(log.firstTime(), 99.0);
  EXPECT_TRUE(log.write(bundle, 100));
  const std::string streamed = platform::readFile(bundle.eventsFile());

  // The events as the stop wrote them from memory: sorted, from the origin.
  sortEventsByTime(events);
  for (InputEvent& e : events) e.t -= 100;
  bundle.writeEvents(EventLog{1, events});
  EXPECT_EQ(streamed, platform::readFile(bundle.eventsFile()));
}

TEST_F(TakeJournalTest, TheFilterLeavesEventsOutAndTypingCountsFromTheOrigin) {
  {
    auto journal = TakeJournal::create(bundle.folder);
    for (const InputEvent& e : takeEvents()) journal->recordEvent(e);
  }
  JournalEventLog noKeys(takeJournalFile(bundle.folder),
                         [](const InputEvent& e) { return e.kind != InputEvent::Kind::keyDown; });
  EXPECT_FALSE(noKeys.write(bundle, 100));
  EXPECT_EQ(bundle.readEvents().events.size(), 5u);
  JournalEventLog all(takeJournalFile(bundle.folder));
  // The key went down before the origin: no typing.
  EXPECT_FALSE(all.write(bundle, 101));
}

TEST_F(TakeJournalTest, AJournalCutAnywhereReadsUpToItsLastWholeRecord) {
  {
    auto journal = TakeJournal::create(bundle.folder);
    for (int i = 0; i < 20; ++i) journal->recordEvent(event(i, InputEvent::Kind::move));
  }
  const fs::path file = takeJournalFile(bundle.folder);
  const std::string whole = platform::readFile(file);
  const std::size_t record = (whole.size() - 8) / 20;
  for (std::size_t cut = 0; cut <= whole.size(); cut += 7) {
    platform::writeFileAtomically(file, whole.substr(0, cut));
    TakeJournalReader reader(file);
    const TakeJournalRecords records = reader.readAll();
    const std::size_t complete = cut < 8 ? 0 : (cut - 8) / record;
    EXPECT_EQ(records.events, complete) << cut;
    EXPECT_EQ(records.torn, cut != whole.size() && cut != 8 + complete * record) << cut;
  }
  // A damaged byte ends the journal at the record it is in.
  std::string damaged = whole;
  damaged[8 + 5 * record + 7] ^= 0x40;
  platform::writeFileAtomically(file, damaged);
  TakeJournalReader reader(file);
  const TakeJournalRecords records = reader.readAll();
  EXPECT_EQ(records.events, 5u);
  EXPECT_TRUE(records.torn);
}

TEST_F(TakeJournalTest, ItsLockTellsATakeUnderWayFromOneLeftBehind) {
  const fs::path file = takeJournalFile(bundle.folder);
  EXPECT_FALSE(isUnfinishedTake(bundle.folder));
  {
    auto journal = TakeJournal::create(bundle.folder);
    EXPECT_TRUE(isUnfinishedTake(bundle.folder));
    EXPECT_FALSE(lockLeftJournal(file));
    EXPECT_THROW(TakeJournal::create(bundle.folder), std::system_error);
  }
  EXPECT_TRUE(lockLeftJournal(file));
  testing::writeFile(bundle.metaFile(), "{}");
  // Its removal was cut short: still to be cleared away.
  EXPECT_TRUE(isUnfinishedTake(bundle.folder));
  fs::remove(file);
  EXPECT_FALSE(isUnfinishedTake(bundle.folder));
  fs::remove(bundle.metaFile());
  testing::writeFile(bundle.screenVideoFile(), "movie");
  EXPECT_TRUE(isUnfinishedTake(bundle.folder));
}

}  // namespace
}  // namespace brimlet
