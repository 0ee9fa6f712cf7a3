#include "ui/app_updates.h"

#include <QAction>
#include <QMetaObject>

#include "platform/app_presence.h"

namespace brimlet {

namespace {

class NoUpdater final : public Updater {
 public:
  bool canCheckForUpdates() const override { return false; }
  void setCanCheckChanged(std::function<void()>) override {}
  bool automaticallyChecksForUpdates() const override { return false; }
  void setAutomaticallyChecksForUpdates(bool) override {}
  bool automaticallyDownloadsUpdates() const override { return false; }
  void setAutomaticallyDownloadsUpdates(bool) override {}
  std::optional<QDateTime> lastUpdateCheckDate() const override { return std::nullopt; }
  void start() override {}
  void checkForUpdates() override {}
};

}  // namespace

std::unique_ptr<Updater> makePlatformUpdater() { return std::make_unique<NoUpdater>(); }

AppUpdates::AppUpdates(std::unique_ptr<Updater> updater, QObject* parent)
    : QObject(parent), updater_(std::move(updater)) {
  // Reports may come from the updater's threads; the value is read again on
  // the main thread, so a late report never stores a stale value. The
  // updater dies with this object, so it never reports to a dead one; a
  // report still queued then is dropped with the object.
  updater_->setCanCheckChanged([this] {
    QMetaObject::invokeMethod(
        this, [this] { refreshCanCheck(); }, Qt::QueuedConnection);
  });
  refreshCanCheck();
}

AppUpdates& AppUpdates::shared() {
  static AppUpdates* const instance = new AppUpdates(makePlatformUpdater());
  return *instance;
}

bool AppUpdates::automaticallyChecksForUpdates() const {
  return updater_->automaticallyChecksForUpdates();
}

void AppUpdates::setAutomaticallyChecksForUpdates(bool checks) {
  updater_->setAutomaticallyChecksForUpdates(checks);
  refreshCanCheck();
}

bool AppUpdates::automaticallyDownloadsUpdates() const {
  return updater_->automaticallyDownloadsUpdates();
}

void AppUpdates::setAutomaticallyDownloadsUpdates(bool downloads) {
  updater_->setAutomaticallyDownloadsUpdates(downloads);
  refreshCanCheck();
}

std::optional<QDateTime> AppUpdates::lastUpdateCheckDate() const {
  return updater_->lastUpdateCheckDate();
}

void AppUpdates::start() {
  if (started_) return;
  started_ = true;
  updater_->start();
}

void AppUpdates::checkForUpdates() {
  if (!canCheck_) return;
  platform::DesktopAppPresence::shared().activate();
  updater_->checkForUpdates();
}

QAction* AppUpdates::makeCheckAction(QObject* parent) {
  auto* action = new QAction(QStringLiteral("Check for Updates…"), parent);
  action->setEnabled(canCheck_);
  connect(this, &AppUpdates::canCheckChanged, action, &QAction::setEnabled);
  connect(action, &QAction::triggered, this, &AppUpdates::checkForUpdates);
  return action;
}

void AppUpdates::refreshCanCheck() {
  const bool can = updater_->canCheckForUpdates();
  if (can == canCheck_) return;
  canCheck_ = can;
  emit canCheckChanged(can);
}

}  // namespace brimlet
