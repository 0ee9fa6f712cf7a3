#include "ui/app_updates.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

namespace brimlet {
namespace {

TEST(AppUpdates, WithoutAnUpdaterTheCheckItemsStayDisabled) {
  AppUpdates updates(makePlatformUpdater());
  EXPECT_FALSE(updates.canCheck());
  updates.start();
  updates.setAutomaticallyChecksForUpdates(true);
  EXPECT_FALSE(updates.canCheck());
  EXPECT_FALSE(updates.lastUpdateCheckDate());

  QObject owner;
  QAction* check = updates.makeCheckAction(&owner);
  EXPECT_EQ(check->text(), "Check for Updates…");
  EXPECT_FALSE(check->isEnabled());
  EXPECT_FALSE(AppUpdates::shared().canCheck());
  EXPECT_FALSE(AppUpdates::shared().makeCheckAction(&owner)->isEnabled());
}

// An updater whose readiness the test sets, reporting from any thread.
class FakeUpdater final : public Updater {
 public:
  bool canCheckForUpdates() const override { return ready; }
  void setCanCheckChanged(std::function<void()> changed) override { report = std::move(changed); }
  bool automaticallyChecksForUpdates() const override { return checks; }
  void setAutomaticallyChecksForUpdates(bool value) override {
    checks = value;
    ready = value;
  }
  bool automaticallyDownloadsUpdates() const override { return false; }
  void setAutomaticallyDownloadsUpdates(bool) override {}
  std::optional<QDateTime> lastUpdateCheckDate() const override { return std::nullopt; }
  void start() override { ++starts; }
  void checkForUpdates() override { ++checksAsked; }

  std::atomic<bool> ready = false;
  bool checks = false;
  int starts = 0;
  int checksAsked = 0;
  std::function<void()> report;
};

TEST(AppUpdates, FollowsTheUpdaterReportsOnTheMainThread) {
  auto owned = std::make_unique<FakeUpdater>();
  FakeUpdater& updater = *owned;
  AppUpdates updates(std::move(owned));
  QObject owner;
  QAction* check = updates.makeCheckAction(&owner);
  QSignalSpy changes(&updates, &AppUpdates::canCheckChanged);

  check->trigger();
  EXPECT_EQ(updater.checksAsked, 0);

  std::thread reporter([&] {
    updater.ready = true;
    updater.report();
    updater.report();
  });
  reporter.join();
  EXPECT_FALSE(updates.canCheck());  // not until the main thread takes the report
  EXPECT_TRUE(QTest::qWaitFor([&] { return updates.canCheck(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(check->isEnabled());
  check->trigger();
  EXPECT_EQ(updater.checksAsked, 1);

  // Setting a flag reads the readiness again at once.
  updates.setAutomaticallyChecksForUpdates(false);
  EXPECT_FALSE(updates.canCheck());
  EXPECT_FALSE(check->isEnabled());
  EXPECT_EQ(changes.count(), 2);

  updates.start();
  updates.start();
  EXPECT_EQ(updater.starts, 1);
}

}  // namespace
}  // namespace brimlet
