#include "desktop_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>

#include "capture/source_picker.h"
#include "platform/shareable_content.h"
#include "support/event_loop_wait.h"
#include "support/stall_watchdog.h"

namespace brimlet::testing {

bool xdotool(const QStringList& arguments) {
  // The test's own wait for a tool, no stall of the windows'.
  const StallWatchdogPause pause;
  QProcess process;
  process.start("xdotool", arguments);
  return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

bool waitUntil(const std::function<bool()>& done, double seconds) {
  return testing::runEventLoopUntil(done, seconds);
}

void spin(double seconds) { testing::runEventLoopFor(seconds); }

bool haveDisplay() { return std::getenv("DISPLAY") != nullptr; }

std::optional<PickedSource> firstDisplaySource() {
  const auto content = platform::shareableContent();
  if (!content || content->displays.empty()) return std::nullopt;
  platform::ContentFilter filter;
  filter.style = platform::ContentFilter::Style::display;
  filter.displayID = content->displays.front().displayID;
  return SourcePicker::makePickedSource(filter, *content);
}

}  // namespace brimlet::testing
