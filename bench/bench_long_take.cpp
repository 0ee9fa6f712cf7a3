// A two-hour take's input events in bounded memory: 864,000 events (240
// moves a second half of the time, with clicks and keys among them) go
// through the input-event recorder into the take's journal, at a thousand
// times the pace of a real take, and the stop then writes events.json from
// the journal. Printed: the resident growth during the take, the peak at
// the stop above the take's resident size, and the stop's time, against
// the goals (20 MB, 50 MB, 2 s). The reference is the same events held in
// memory and written as one JSON tree, as a take used to end (skipped with
// --no-reference).
//
//   bench_long_take [events] [--no-reference]

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "capture/input_event_recorder.h"
#include "capture/recording_finishing.h"
#include "model/journal_event_log.h"
#include "model/recording_bundle.h"
#include "model/take_journal.h"
#include "platform/regular_file.h"

namespace {

using namespace brimlet;
using Clock = std::chrono::steady_clock;

// The recorder's events come from the benchmark, not from the desktop.
class SilentMonitor final : public platform::InputMonitor {
 public:
  bool start(Handler) override { return true; }
  void stop() override {}
};

// A field of /proc/self/status in megabytes.
double statusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::stod(line.substr(length + 1)) / 1024;
  }
  return 0;
}
double residentMegabytes() { return statusMegabytes("VmRSS"); }
double peakMegabytes() { return statusMegabytes("VmHWM"); }
// From here on the peak is measured anew.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

InputEvent eventNumber(std::int64_t i) {
  InputEvent event;
  event.t = 1000 + static_cast<double>(i) / 240;
  event.x = static_cast<double>(i % 1920);
  event.y = static_cast<double>((i * 7) % 1080);
  if (i % 500 == 0) {
    event.kind = InputEvent::Kind::mouseDown;
    event.button = 0;
    event.clickCount = 1;
  } else if (i % 97 == 0) {
    event.kind = InputEvent::Kind::keyDown;
    event.keyCode = i % 50;
    event.flags = 0x100;
  } else {
    event.kind = InputEvent::Kind::move;
  }
  return event;
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::int64_t count = 864'000;
  bool reference = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-reference") == 0) {
      reference = false;
    } else {
      count = std::stoll(argv[i]);
    }
  }
  char pattern[] = "/tmp/brimlet-long-take-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path root = pattern;
  const RecordingBundle bundle = RecordingBundle::create(root, "Long take");

  double takeResident = 0;
  double growth = 0;
  double stopPeak = 0;
  double stopSeconds = 0;
  std::size_t written = 0;
  {
    std::shared_ptr<TakeJournal> journal = TakeJournal::create(bundle.folder);
    InputEventRecorder recorder(std::make_unique<SilentMonitor>());
    recorder.start([journal](const InputEvent& event) { journal->recordEvent(event); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double before = residentMegabytes();
    // A thousand times a real take's pace: 240,000 events a second.
    constexpr std::int64_t kPerBatch = 2400;
    const Clock::time_point start = Clock::now();
    double highest = before;
    for (std::int64_t i = 0; i < count; ++i) {
      recorder.append(eventNumber(i));
      if ((i + 1) % kPerBatch == 0) {
        const auto due = start + std::chrono::microseconds((i + 1) * 1'000'000 / 240'000);
        std::this_thread::sleep_until(due);
        if ((i + 1) % (kPerBatch * 50) == 0) highest = std::max(highest, residentMegabytes());
      }
    }
    recorder.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    takeResident = residentMegabytes();
    growth = std::max(highest, takeResident) - before;

    // The stop, as the finishing runs it.
    resetPeak();
    const Clock::time_point stopping = Clock::now();
    journal->finish();
    JournalEventLog log(journal->file(), [count](const InputEvent& event) {
      return !isStopShortcutKey(event, 1000 + count / 240.0, 0.3);
    });
    log.write(bundle, 1000);
    written = log.size();
    stopSeconds = seconds(stopping);
    stopPeak = peakMegabytes() - takeResident;
    journal->remove();
  }
  std::printf(
      "long take of %lld events (%zu written): resident growth during the take %.1f MB "
      "(goal: at most 20), peak at the stop %.1f MB above the take's (goal: at most 50), "
      "stop %.2f s (goal: at most 2)\n",
      static_cast<long long>(count), written, growth, stopPeak, stopSeconds);

  if (reference) {
    const std::string streamed = platform::readRegularFile(bundle.eventsFile(), UINT64_MAX);
    resetPeak();
    const double base = residentMegabytes();
    std::vector<InputEvent> events;
    for (std::int64_t i = 0; i < count; ++i) events.push_back(eventNumber(i));
    const double held = residentMegabytes() - base;
    const Clock::time_point stopping = Clock::now();
    std::vector<InputEvent> sorted = events;
    sortEventsByTime(sorted);
    for (InputEvent& event : sorted) event.t -= 1000;
    bundle.writeEvents(EventLog{1, std::move(sorted)});
    const double refSeconds = seconds(stopping);
    const double refPeak = peakMegabytes() - base - held;
    const bool same = platform::readRegularFile(bundle.eventsFile(), UINT64_MAX) == streamed;
    std::printf(
        "reference (events in memory, one JSON tree): held during the take %.1f MB, peak "
        "at the stop %.1f MB above it, stop %.2f s; ratios journal/reference: growth "
        "%.2f, peak %.2f, time %.2f; events.json %s\n",
        held, refPeak, refSeconds, growth / held, stopPeak / refPeak, stopSeconds / refSeconds,
        same ? "byte for byte the same" : "DIFFERS");
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
