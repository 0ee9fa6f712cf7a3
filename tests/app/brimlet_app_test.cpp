// The application's windows by scene and its quit, which saves a running
// take first.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>
#include <filesystem>

#include "../capture/controller_fixture.h"
#include "app/brimlet_app.h"
#include "app/window_scenes.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::waitUntil;

TEST(WindowScenesTest, OneEditorWindowPerFolderHoweverItIsWritten) {
  TempDir temp;
  fs::create_directories(temp / "x" / "y.brimlet");
  fs::create_directory_symlink(temp / "x" / "y.brimlet", temp / "link.brimlet");
  WindowScenes scenes;
  std::vector<fs::path> made;
  scenes.setPreviewFactory([&made](const fs::path& folder) {
    made.push_back(folder);
    return new QWidget();
  });

  QWidget* first = scenes.openPreview(temp.path() / "x" / "." / "y.brimlet");
  QWidget* second = scenes.openPreview(fs::path((temp / "x" / "y.brimlet").string() + "/"));
  QWidget* third = scenes.openPreview(temp / "link.brimlet");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, first);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], fs::canonical(temp / "x" / "y.brimlet"));
  EXPECT_EQ(first->size(),
            QSize(WindowScenes::previewDefaultWidth, WindowScenes::previewDefaultHeight));

  QWidget* other = scenes.openPreview(temp / "x");
  EXPECT_NE(other, first);
  EXPECT_EQ(scenes.previewWindows().size(), 2u);

  // Closing a window forgets it: the next open makes a new one.
  first->close();
  EXPECT_TRUE(waitUntil([&] { return scenes.previewWindows().size() == 1u; }));
  EXPECT_NE(scenes.openPreview(temp / "link.brimlet"), nullptr);
  EXPECT_EQ(made.size(), 3u);
}

TEST(WindowScenesTest, OneMainWindowThatClosingOnlyHides) {
  WindowScenes scenes;
  QWidget* main = scenes.openMain();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->windowTitle(), "Brimlet");
  EXPECT_TRUE(main->isVisible());
  main->close();
  EXPECT_EQ(scenes.openMain(), main);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(scenes.previewWindows().size(), 0u) << "no editor without a registered factory";
  EXPECT_EQ(scenes.openPreview("/tmp"), nullptr);
}

class BrimletAppTest : public testing::ControllerTest {
 protected:
  BrimletAppTest() {
    RecordingController::Services services;
    services.recorders = recorders;
    services.looks = &looks;
    app = std::make_unique<BrimletApp>(defaults, std::make_unique<testing::FakeLoginItem>(),
                                       std::move(services));
    app->settings().setRecordingsFolder(recordings);
  }

  RecordingController& appController() { return app->controller(); }

  void recordInApp() {
    appController().sourcePicked(displaySource());
    Task<void> starting = appController().start();
    ASSERT_TRUE(run(std::move(starting)));
    ASSERT_TRUE(appController().state().is(Case::recording))
        << appController().errorMessage().value_or("");
  }

  // The one finished take in the recordings folder.
  fs::path onlyTake() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(app->settings().recordingsFolder())) {
      if (entry.path().extension() == ".brimlet") found.push_back(entry.path());
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
  }

  std::unique_ptr<BrimletApp> app;
};

TEST_F(BrimletAppTest, QuitWhileIdleQuitsAtOnce) {
  EXPECT_EQ(BrimletApp::current(), app.get());
  QSignalSpy quitting(app.get(), &BrimletApp::quitting);
  app->requestQuit();
  EXPECT_EQ(quitting.count(), 1);
  app->requestQuit();
  EXPECT_EQ(quitting.count(), 1) << "a second request while quitting changes nothing";
}

TEST_F(BrimletAppTest, QuitWhileRecordingSavesTheTakeFirst) {
  recordInApp();
  appController().pause();
  QSignalSpy quitting(app.get(), &BrimletApp::quitting);
  app->requestQuit();
  EXPECT_EQ(quitting.count(), 0) << "not before the take is written";
  ASSERT_TRUE(waitUntil([&] { return quitting.count() == 1; }));
  EXPECT_TRUE(appController().state().is(Case::idle));
  EXPECT_TRUE(fs::exists(onlyTake() / "meta.json"));
}

TEST_F(BrimletAppTest, QuitWhileStartingWaitsAndSavesTheTake) {
  recorders->holdScreenStart = true;
  appController().sourcePicked(displaySource());
  Task<void> starting = appController().start();
  ASSERT_TRUE(waitUntil([&] { return appController().state().is(Case::starting); }));
  QSignalSpy quitting(app.get(), &BrimletApp::quitting);
  app->requestQuit();
  testing::spin(0.05);
  EXPECT_EQ(quitting.count(), 0) << "the start is left to finish";
  recorders->holdScreenStart = false;
  ASSERT_TRUE(waitUntil([&] { return quitting.count() == 1; }));
  EXPECT_TRUE(appController().state().is(Case::idle));
  EXPECT_TRUE(fs::exists(onlyTake() / "meta.json"));
}

}  // namespace
}  // namespace brimlet
