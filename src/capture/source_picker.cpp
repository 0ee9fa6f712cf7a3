#include "capture/source_picker.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWindow>

namespace brimlet {
namespace {

Q_LOGGING_CATEGORY(pickerLog, "brimlet.picker")

// The application's own windows that exist on the display server.
std::vector<std::uint32_t> ownWindows() {
  std::vector<std::uint32_t> ids;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return ids;
  for (QWindow* window : QGuiApplication::allWindows()) {
    if (window->handle() != nullptr && window->winId() != 0) {
      ids.push_back(static_cast<std::uint32_t>(window->winId()));
    }
  }
  return ids;
}

}  // namespace

SourcePicker::SourcePicker(std::unique_ptr<SourcePickerPresenter> presenter, QObject* parent)
    : QObject(parent), presenter_(std::move(presenter)) {}

SourcePicker::~SourcePicker() = default;

void SourcePicker::present() {
  if (presenting_) {
    presenter_->raise();
    return;
  }
  presenting_ = true;
  const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
  qCInfo(pickerLog, "Presenting the source picker, active: %d", active ? 1 : 0);
  // The outcome is handled in a later turn of the event loop, as a task of
  // its own, so that a handler may present the picker again.
  presenter_->present(ownWindows(), [self = QPointer(this)](SourcePickerOutcome outcome) {
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, outcome = std::move(outcome)]() mutable {
          if (self) self->finish(std::move(outcome));
        },
        Qt::QueuedConnection);
  });
}

void SourcePicker::finish(SourcePickerOutcome outcome) {
  presenting_ = false;
  switch (outcome.kind) {
    case SourcePickerOutcome::Kind::picked:
      if (std::optional<PickedSource> picked = makePickedSource(outcome.filter, outcome.content)) {
        if (picked->title.empty() && outcome.fallbackTitle) picked->title = *outcome.fallbackTitle;
        if (onPick) onPick(*picked);
      }
      break;
    case SourcePickerOutcome::Kind::cancelled:
      break;
    case SourcePickerOutcome::Kind::failed:
      if (onError) onError(outcome.error);
      break;
  }
  if (onClose) onClose();
}

std::optional<PickedSource> SourcePicker::makePickedSource(
    const platform::ContentFilter& filter, const platform::ShareableContent& content) {
  using Style = platform::ContentFilter::Style;
  PickedSource picked;
  picked.filter = filter;
  if (filter.style == Style::window) {
    const auto window = std::find_if(
        content.windows.begin(), content.windows.end(),
        [&](const platform::ShareableWindow& w) { return w.windowID == filter.windowID; });
    if (window == content.windows.end()) return std::nullopt;
    std::string title;
    if (window->appName) title = *window->appName;
    if (window->title && !window->title->empty()) {
      if (!title.empty()) title += ": ";
      title += *window->title;
    }
    picked.title = std::move(title);
    picked.source.kind = RecordingMeta::Source::Kind::window;
    picked.source.windowID = filter.windowID;
    picked.source.title = window->title;
    picked.source.appName = window->appName;
    return picked;
  }
  if (filter.style == Style::display) {
    picked.title = "Display";
    for (const platform::ShareableDisplay& display : content.displays) {
      if (display.displayID == filter.displayID && display.name && !display.name->empty()) {
        picked.title = *display.name;
        break;
      }
    }
    picked.source.kind = RecordingMeta::Source::Kind::display;
    picked.source.displayID = filter.displayID;
    return picked;
  }
  return std::nullopt;
}

}  // namespace brimlet
