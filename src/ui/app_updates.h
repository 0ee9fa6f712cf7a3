#pragma once

// Software updates. Linux packages update the application, so the updater
// here has no backend: a check can never start and the "Check for Updates…"
// items stay disabled. The interface is kept so that a build that brings its
// own updater only has to supply an Updater.

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QAction;

namespace brimlet {

// An updater that finds, downloads and installs new versions and keeps its
// own settings. Main thread only, except that the change callback may be
// called from any thread.
class Updater {
 public:
  virtual ~Updater() = default;
  // Whether a user-initiated check can start now.
  virtual bool canCheckForUpdates() const = 0;
  // Called, on any thread, whenever canCheckForUpdates() may have changed.
  virtual void setCanCheckChanged(std::function<void()> changed) = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
  virtual bool automaticallyDownloadsUpdates() const = 0;
  virtual void setAutomaticallyDownloadsUpdates(bool downloads) = 0;
  virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
  // Starts checking on the updater's own schedule.
  virtual void start() = 0;
  // A check at the user's request; the updater shows its own windows.
  virtual void checkForUpdates() = 0;
};

// The updater of this platform: none. It can never check, its flags read
// false and keep no value, and it has never checked.
std::unique_ptr<Updater> makePlatformUpdater();

// The one observable face of the updater for the menus and the settings.
// Main thread only.
class AppUpdates : public QObject {
  Q_OBJECT

 public:
  explicit AppUpdates(std::unique_ptr<Updater> updater, QObject* parent = nullptr);

  // The process-wide instance over makePlatformUpdater(), made on first use.
  static AppUpdates& shared();

  // False at creation, then as the updater reports. Notifies only on a
  // change.
  bool canCheck() const { return canCheck_; }

  // The updater's own flags and date, read from it on every call. Setting a
  // flag refreshes canCheck() from the updater at once.
  bool automaticallyChecksForUpdates() const;
  void setAutomaticallyChecksForUpdates(bool checks);
  bool automaticallyDownloadsUpdates() const;
  void setAutomaticallyDownloadsUpdates(bool downloads);
  std::optional<QDateTime> lastUpdateCheckDate() const;

  // Starts the updater; only the first call does anything. The application
  // calls it once after launch.
  void start();

  // Brings the application to the front and asks the updater for a check.
  // Does nothing while canCheck() is false.
  void checkForUpdates();

  // "Check for Updates…": triggers checkForUpdates() and is enabled exactly
  // while canCheck() is true. Owned by `parent`.
  QAction* makeCheckAction(QObject* parent);

 signals:
  void canCheckChanged(bool canCheck);

 private:
  void refreshCanCheck();

  std::unique_ptr<Updater> updater_;
  bool canCheck_ = false;
  bool started_ = false;
};

}  // namespace brimlet
