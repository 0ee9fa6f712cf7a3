#include <gtest/gtest.h>
#include <QSignalSpy>

#include "controller_fixture.h"
#include "model/recent_recording.h"

namespace brimlet::testing {
namespace {

namespace fs = std::filesystem;

using RecordingFilesTest = ControllerTest;

fs::path makeRecordingFolder(const fs::path& path) {
  fs::create_directories(path / "cursors");
  writeFile(path / "meta.json", "{}");
  return path;
}

TEST_F(RecordingFilesTest, NameEditsKeepTheTypedTextAndBlankReturnsToTheAutomaticName) {
  const std::string automatic = settings.makeRecordingName(std::chrono::system_clock::now());
  controller->editRecordingName(" \t ");
  EXPECT_FALSE(controller->nameIsCustom());
  EXPECT_EQ(controller->recordingName(), automatic);
  controller->editRecordingName(" Demo ");
  EXPECT_TRUE(controller->nameIsCustom());
  EXPECT_EQ(controller->recordingName(), " Demo ");
  controller->editRecordingName("");
  EXPECT_FALSE(controller->nameIsCustom());
}

TEST_F(RecordingFilesTest, RefreshDuringATakeTouchesOnlyThePermissions) {
  record(displaySource());
  makeRecordingFolder(recordings / "Old.brimlet");
  controller->editRecordingName("Other");  // ignored outside idle
  QSignalSpy recents(controller.get(), &RecordingController::recentsChanged);
  const std::string name = controller->recordingName();
  controller->refresh();
  spin(0.2);
  EXPECT_EQ(recents.count(), 0);
  EXPECT_EQ(controller->recordingName(), name);
  ASSERT_TRUE(run(controller->stop()));
  controller->refresh();
  ASSERT_TRUE(waitUntil([&] { return controller->recents().size() == 2; }));
  QSignalSpy again(controller.get(), &RecordingController::recentsChanged);
  controller->setRecents(controller->recents());
  EXPECT_EQ(again.count(), 0);
}

TEST_F(RecordingFilesTest, OpeningAFolderListsItAndRefusesOtherFiles) {
  const fs::path desktop = temp / "Desktop";
  const fs::path take = makeRecordingFolder(desktop / "Talk.brimlet");
  openPanelChoice = desktop / "movie.mp4";
  EXPECT_EQ(controller->openRecording(), std::nullopt);
  EXPECT_EQ(controller->errorMessage(), "Pick a .brimlet recording folder.");
  EXPECT_EQ(openPanelStarts, std::vector<fs::path>{settings.recordingsFolder()});

  openPanelChoice = std::nullopt;
  EXPECT_EQ(controller->openRecording(), std::nullopt);
  EXPECT_EQ(controller->errorMessage(), "Pick a .brimlet recording folder.");

  openPanelChoice = take;
  EXPECT_EQ(controller->openRecording(), take);
  EXPECT_FALSE(controller->errorMessage());
  EXPECT_EQ(controller->lastBundleFolder(), take);
  EXPECT_TRUE(controller->isOpenedRecording(desktop / "." / "x" / ".." / "Talk.brimlet"));
  EXPECT_FALSE(controller->isOpenedRecording(desktop / "Other.brimlet"));
  ASSERT_TRUE(waitUntil([&] { return controller->recents().size() == 1; }));
  EXPECT_EQ(controller->recents()[0].name, "Talk");
}

TEST_F(RecordingFilesTest, TrashingForgetsTheFolderAndTellsAFailure) {
  const fs::path first = makeRecordingFolder(temp / "Desktop" / "A.brimlet");
  const fs::path second = makeRecordingFolder(temp / "Desktop" / "B.brimlet");
  openPanelChoice = first;
  controller->openRecording();
  openPanelChoice = second;
  controller->openRecording();

  controller->moveToTrash(first);  // not the last opened one
  EXPECT_EQ(controller->lastBundleFolder(), second);
  EXPECT_FALSE(controller->isOpenedRecording(first));
  controller->moveToTrash(second);
  EXPECT_FALSE(controller->lastBundleFolder());

  const fs::path third = makeRecordingFolder(recordings / "C.brimlet");
  trashFails = true;
  controller->moveToTrash(third);
  EXPECT_EQ(controller->errorMessage(), "Could not move it to the Trash: The Trash is full.");
  EXPECT_TRUE(fs::exists(third));
  ASSERT_TRUE(waitUntil([&] { return controller->recents().size() == 1; }));
}

// The system's own Trash, for a folder whose name is bytes that are no UTF-8 text.
TEST_F(RecordingFilesTest, AFolderNamedInAnyEncodingGoesToTheTrash) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> savedData =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
  RecordingController::Services services;
  services.recorders = recorders;
  services.looks = &looks;
  RecordingController systemTrash(settings, std::move(services));
  const fs::path folder = makeRecordingFolder(recordings / "D\xe9mo.brimlet");
  EXPECT_TRUE(systemTrash.moveToTrash(folder));
  EXPECT_FALSE(systemTrash.errorMessage());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(temp / "data" / "Trash" / "files" / "D\xe9mo.brimlet" / "meta.json"));
  if (savedData) {
    ::setenv("XDG_DATA_HOME", savedData->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

TEST_F(RecordingFilesTest, TheFolderOfTheRunningTakeIsNotTrashed) {
  record(displaySource());
  ASSERT_EQ(takes().size(), 1u);
  const fs::path running = takes()[0];
  controller->moveToTrash(running);
  EXPECT_TRUE(fs::exists(running));
  EXPECT_EQ(controller->errorMessage()->rfind("Could not move it to the Trash: ", 0), 0u);
  ASSERT_TRUE(run(controller->stop()));
  controller->moveToTrash(running);
  EXPECT_FALSE(fs::exists(running));
}

}  // namespace
}  // namespace brimlet::testing
