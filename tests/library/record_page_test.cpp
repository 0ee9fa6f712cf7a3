#include "library/record_page.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "ui/abbreviated_path.h"

#include "library/folder_picker_dialog.h"
#include "library/recent_list_view.h"
#include "library/record_controls.h"
#include "library/record_setup.h"
#include "ui/hover_hint.h"
#include "ui/plain_hand_button.h"
#include "ui/wide_button.h"
#include "window_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using Case = RecordingState::Case;

class RecordPageTest : public testing::WindowTest {
 protected:
  std::unique_ptr<RecordPage> makePage() {
    return std::make_unique<RecordPage>(
        *controller,
        [this](std::optional<SettingsPage> page) {
          settingsOpened.push_back(page.value_or(SettingsPage::general));
        },
        [](const fs::path&) {}, RecordPage::Stores{looks, shortcuts, loggedChoices()});
  }

  static std::vector<QString> menuTexts(QMenu* menu) {
    std::vector<QString> out;
    for (QAction* action : menu->actions()) {
      // As the menu shows it: "&&" reads "&", a lone "&" marks a shortcut letter.
      out.push_back(action->iconText() + (action->isChecked() ? QStringLiteral(" *") : QString()));
    }
    return out;
  }

  std::vector<SettingsPage> settingsOpened;
};

TEST(PermissionProblem, FirstRuleThatHoldsNamesTheMissingPermission) {
  const QString screen =
      "Nothing can be recorded: the display server does not let Brimlet read the screen.";
  const QString keys = "Keys are not recorded without the Input Monitoring permission.";
  struct Row {
    bool systemAudio, screenRecording, inputMonitoring;
    std::optional<QString> text;
  };
  const Row rows[] = {
      {true, false, false, screen}, {true, false, true, screen}, {false, false, true, std::nullopt},
      {false, false, false, keys},  {true, true, false, keys},   {true, true, true, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(permissionProblem(row.systemAudio, row.screenRecording, row.inputMonitoring),
              row.text)
        << row.systemAudio << row.screenRecording << row.inputMonitoring;
  }
}

TEST(DeviceMenu, LabelShowsTheChoiceOrTheEmptyTextAndAVanishedDeviceAsOn) {
  const DeviceMenuKind menuKind{"No microphone", "mic.fill", "mic.slash"};
  const DeviceList devices{{"usb", "USB Microphone"}, {"hdmi", "Monitor"}};
  EXPECT_EQ(deviceMenuLabel(menuKind, devices, std::nullopt),
            (ControlLabelLook{"No microphone", "mic.slash", false}));
  EXPECT_EQ(deviceMenuLabel(menuKind, devices, "usb"),
            (ControlLabelLook{"USB Microphone", "mic.fill", true}));
  EXPECT_EQ(deviceMenuLabel(menuKind, devices, "gone"),
            (ControlLabelLook{"No microphone", "mic.fill", true}));
  EXPECT_EQ(deviceMenuEmptyRow(menuKind), "No microphone");
  EXPECT_EQ(deviceMenuEmptyRow({"no camera", "", ""}), "No camera");
  EXPECT_EQ(deviceMenuHint(menuKind, devices, "hdmi"), "Monitor");
  EXPECT_EQ(deviceMenuHint(menuKind, devices, "gone"), "No microphone");
}

TEST_F(RecordPageTest, WithoutASourceOnlyTheRecordAreaAndTheFolderShow) {
  controller->setHasInputMonitoring(true);
  auto page = makePage();
  EXPECT_EQ(page->sourceField(), nullptr);
  EXPECT_EQ(page->previewCard(), nullptr);
  EXPECT_EQ(page->nameField(), nullptr);
  EXPECT_EQ(page->deviceControls(), nullptr);
  EXPECT_EQ(page->status(), nullptr);
  EXPECT_TRUE(page->banner()->isHidden());
  EXPECT_TRUE(page->errorLine()->isHidden());
  EXPECT_TRUE(page->lastRecordingField()->isHidden());
  EXPECT_EQ(page->recordArea()->primary()->text(), "Choose a Source\u2026");

  // Missing Input Monitoring brings the banner, whose Fix… opens Permissions.
  controller->setHasInputMonitoring(false);
  EXPECT_FALSE(page->banner()->isHidden());
  EXPECT_EQ(page->banner()->text(),
            "Keys are not recorded without the Input Monitoring permission.");
  page->banner()->fixButton()->click();
  EXPECT_EQ(settingsOpened, std::vector<SettingsPage>{SettingsPage::permissions});

  controller->setErrorMessage("The source picker could not open: no display");
  EXPECT_FALSE(page->errorLine()->isHidden());
  EXPECT_EQ(page->errorLine()->text(), "The source picker could not open: no display");
}

TEST_F(RecordPageTest, ASourceBringsTheSetupAndATakeReplacesItByTheStatus) {
  settings.setShowsLivePreview(false);
  controller->setHasInputMonitoring(false);
  auto page = makePage();
  controller->sourcePicked(windowSource());
  ASSERT_NE(page->sourceField(), nullptr);
  EXPECT_EQ(page->sourceField()->titleText(), "Editor: Plan");
  EXPECT_EQ(page->sourceField()->actionText(), "Change\u2026");
  EXPECT_EQ(sourceSymbol(*controller), "macwindow");
  ASSERT_NE(page->nameField(), nullptr);
  ASSERT_NE(page->deviceControls(), nullptr);

  settings.setShowsLivePreview(true);
  EXPECT_EQ(page->sourceField(), nullptr);
  ASSERT_NE(page->previewCard(), nullptr);

  controller->setState(RecordingState::countingDown(Date{} + std::chrono::hours(500'000)));
  EXPECT_EQ(page->previewCard(), nullptr);
  EXPECT_EQ(page->nameField(), nullptr);
  ASSERT_NE(page->status(), nullptr);
  EXPECT_TRUE(page->banner()->isHidden());
  EXPECT_EQ(page->status()->captionText(), "STARTING IN");
  EXPECT_EQ(page->status()->sourceText(), "Editor: Plan");

  controller->setState(RecordingState::idle());
  EXPECT_EQ(page->status(), nullptr);
  EXPECT_NE(page->previewCard(), nullptr);
  EXPECT_FALSE(page->banner()->isHidden());
}

TEST_F(RecordPageTest, RecordAreaWalksThroughTheTakeWithTheRecordShortcut) {
  RecordArea area(*controller, shortcuts);
  struct Row {
    RecordingState state;
    bool picked;
    bool paused;
    QString primary;  // empty: no button
    WideButton::Kind kind;
    QString trailing;
    QString secondary;  // empty: none
    bool note;
  };
  const Date since = Date{} + std::chrono::hours(1);
  const Row rows[] = {
      {RecordingState::idle(), false, false, "Choose a Source\u2026", WideButton::Kind::record, "",
       "", true},
      {RecordingState::idle(), true, false, "Record", WideButton::Kind::record, "Ctrl+R", "",
       false},
      {RecordingState::countingDown(since), true, false, "Cancel", WideButton::Kind::plain, "", "",
       false},
      {RecordingState::starting(), true, false, "", WideButton::Kind::record, "", "", false},
      {RecordingState::recording(since), true, false, "Stop", WideButton::Kind::stop, "Ctrl+R",
       "Pause", false},
      {RecordingState::recording(since), true, true, "Stop", WideButton::Kind::stop, "Ctrl+R",
       "Resume", false},
      {RecordingState::stopping(), true, false, "", WideButton::Kind::record, "", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.primary.toStdString() + " " + std::to_string(int(row.state.which)));
    controller->setPickedSource(row.picked ? std::optional(displaySource()) : std::nullopt);
    controller->setState(row.state);
    if (row.paused) controller->pause();
    EXPECT_EQ(!area.primary()->isHidden(), !row.primary.isEmpty());
    if (!row.primary.isEmpty()) {
      EXPECT_EQ(area.primary()->text(), row.primary);
      EXPECT_EQ(area.primary()->kind(), row.kind);
      EXPECT_EQ(area.primary()->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    }
    EXPECT_EQ(!area.secondary()->isHidden(), !row.secondary.isEmpty());
    if (!row.secondary.isEmpty()) {
      EXPECT_EQ(area.secondary()->text(), row.secondary);
    }
    EXPECT_EQ(!area.note()->isHidden(), row.note);
    if (row.paused) controller->resume();
  }

  // A changed record shortcut applies at once.
  controller->setState(RecordingState::idle());
  ASSERT_EQ(shortcuts.set(KeyCombo{KeyCombo::Key::character("y"), {KeyCombo::Modifiers::command}},
                          EditableShortcut::record),
            std::nullopt);
  EXPECT_EQ(area.primary()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));

  // Without a source the first button opens the picker.
  controller->setState(RecordingState::idle());
  controller->setPickedSource(std::nullopt);
  area.primary()->click();
  EXPECT_EQ(pickerShown, 1);
}

TEST_F(RecordPageTest, ThePickerTextsNameThePickerOfTheSession) {
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  const QByteArray session = qgetenv("XDG_SESSION_TYPE");
  struct Row {
    const char* waylandDisplay;
    QString picker;
  };
  const Row rows[] = {{"", "Brimlet's source picker"},
                      {"wayland-0", "the desktop's screen sharing dialog"}};
  for (const Row& row : rows) {
    qputenv("WAYLAND_DISPLAY", row.waylandDisplay);
    qputenv("XDG_SESSION_TYPE", "");
    RecordArea area(*controller, shortcuts);
    SourceField field(*controller);
    EXPECT_EQ(area.note()->text(),
              "Opens " + row.picker + ". Recording starts from here once one is chosen.");
    EXPECT_EQ(field.findChild<PlainHandButton*>()->findChild<HoverHint*>()->text(),
              "Choose what to record in " + row.picker);
  }
  qputenv("WAYLAND_DISPLAY", wayland);
  qputenv("XDG_SESSION_TYPE", session);
}

TEST_F(RecordPageTest, StatusCountsTheTakeAndHoldsStillWhilePaused) {
  RecordingStatus status(*controller);
  controller->setState(RecordingState::starting());
  EXPECT_TRUE(status.showsSpinner());
  EXPECT_EQ(status.timeText(), "");

  const auto now = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
  controller->setState(RecordingState::recording(now - std::chrono::milliseconds(3'723'400)));
  EXPECT_FALSE(status.showsSpinner());
  EXPECT_EQ(status.captionText(), "RECORDING");
  controller->pause();
  EXPECT_EQ(status.captionText(), "PAUSED");
  EXPECT_EQ(status.timeText(), "1:02:03");
  // The paused text stays put while time passes.
  testing::spin(0.3);
  EXPECT_EQ(status.timeText(), "1:02:03");
  controller->resume();
  EXPECT_EQ(status.captionText(), "RECORDING");
}

TEST_F(RecordPageTest, DeviceRowOffersEveryDeviceAndPassesTheChoiceOn) {
  controller->setMicrophones({{"usb", "USB Microphone"}, {"hdmi", "Monitor"}});
  controller->setMicrophoneID("usb");
  controller->setRecordsSystemAudio(false);
  controller->setCameras({{"cam", "Front & Back"}});
  DeviceControls devices(*controller, loggedChoices());
  EXPECT_EQ(devices.microphone()->look(), (ControlLabelLook{"USB Microphone", "mic.fill", true}));
  EXPECT_EQ(devices.camera()->look(), (ControlLabelLook{"No camera", "video.slash", false}));
  EXPECT_EQ(menuTexts(devices.microphoneMenu()),
            (std::vector<QString>{"No microphone", "USB Microphone *", "Monitor"}));
  EXPECT_EQ(menuTexts(devices.cameraMenu()), (std::vector<QString>{"No camera *", "Front & Back"}));
  EXPECT_EQ(devices.systemAudio()->look().title, "System audio");
  EXPECT_FALSE(devices.systemAudio()->look().isOn);

  devices.systemAudio()->click();
  devices.microphoneMenu()->actions()[2]->trigger();
  devices.microphoneMenu()->actions()[0]->trigger();
  devices.cameraMenu()->actions()[0]->trigger();
  EXPECT_EQ(choices, (std::vector<std::string>{"audio on", "mic hdmi", "mic none", "camera none"}));

  // The chosen device vanishes from the list: the empty text, still on.
  controller->setMicrophones({{"hdmi", "Monitor"}});
  EXPECT_EQ(devices.microphone()->look(), (ControlLabelLook{"No microphone", "mic.fill", true}));
  controller->setRecordsSystemAudio(true);
  EXPECT_EQ(hoverHintText(devices.systemAudio()), "System audio is recorded");
  EXPECT_EQ(devices.systemAudio()->look(),
            (ControlLabelLook{"System audio", "speaker.wave.2.fill", true}));
}

TEST_F(RecordPageTest, NameFieldKeepsTypedTextAndGoesBackToTheAutomaticName) {
  controller->refresh();
  const std::string automatic = controller->recordingName();
  NameField field(*controller);
  EXPECT_EQ(field.edit()->text().toStdString(), automatic);
  field.edit()->selectAll();
  QTest::keyClicks(field.edit(), "Demo");
  EXPECT_EQ(controller->recordingName(), "Demo");
  EXPECT_EQ(field.edit()->text(), "Demo");
  field.edit()->selectAll();
  QTest::keyClick(field.edit(), Qt::Key_Space);
  EXPECT_FALSE(controller->nameIsCustom());
  EXPECT_EQ(field.edit()->text().toStdString(), controller->recordingName());
}

TEST_F(RecordPageTest, FolderLineNamesWhereTheTakeGoes) {
  FolderLine line(*controller);
  EXPECT_EQ(line.folderText(), abbreviatedPath(recordings));
  settings.setAsksFolderEachSession(true);
  EXPECT_EQ(line.folderText(), "a folder you choose at the first recording");
  EXPECT_EQ(line.revealedFolder(), recordings);
  settings.setSessionFolder(temp / "Today");
  EXPECT_EQ(line.folderText(), abbreviatedPath(temp / "Today"));
  EXPECT_EQ(line.revealedFolder(), temp / "Today");
}

TEST_F(RecordPageTest, PreviewCardFollowsTheLookAndStopsWhileThePickerShows) {
  EXPECT_EQ(lookSummary(std::nullopt, OutputFormat::wide),
            "16:9 \u00B7 standard look \u00B7 live preview, zooms show after recording");
  LookPreset preset;
  preset.id = QUuid::createUuid();
  preset.name = "Demo";
  preset.format = OutputFormat::tall;
  EXPECT_EQ(lookSummary(preset, OutputFormat::wide),
            "9:16 \u00B7 look \u201CDemo\u201D \u00B7 live preview, zooms show after recording");

  controller->sourcePicked(displaySource());
  LivePreviewCard card(*controller, looks);
  card.show();
  ASSERT_TRUE(testing::waitUntil([&] { return previewSources.size() == 1; }, 5));
  EXPECT_EQ(card.boxSize(), QSize(249, 140));

  looks.setPresets({preset});
  looks.setDefaultID(preset.id);
  const std::string tallKey = livePreviewKey(*controller, looks);
  ASSERT_TRUE(testing::waitUntil([&] { return previewSources.size() == 2; }, 5));
  EXPECT_EQ(card.boxSize(), QSize(79, 140));
  EXPECT_NE(card.summaryText().indexOf("9:16"), -1);
  // A new name is no new look.
  preset.name = "Renamed";
  looks.setPresets({preset});
  EXPECT_EQ(livePreviewKey(*controller, looks), tallKey);

  controller->chooseSource();
  EXPECT_TRUE(controller->isPickerOpen());
  ASSERT_TRUE(testing::waitUntil(
      [&] { return controller->livePreview().aspectRatio() > 0 && card.previewKey() != tallKey; },
      5));
  EXPECT_NE(card.previewKey().find("|true|true"), std::string::npos);
  card.hide();
  EXPECT_EQ(previewSources.size(), 2u);
}

TEST_F(RecordPageTest, LastRecordingShowsTheSavedTakeWhileTheLibraryListsIt) {
  auto page = makePage();
  record(displaySource());
  ASSERT_TRUE(run(controller->stop()));
  ASSERT_TRUE(controller->lastRecordedFolder().has_value());
  // The controller rescans the library after saving.
  ASSERT_TRUE(testing::waitUntil([&] { return !controller->recents().empty(); }, 10));
  const std::optional<RecentRecording> last = RecordPage::lastRecording(*controller);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->folder.lexically_normal(), controller->lastRecordedFolder()->lexically_normal());
  EXPECT_FALSE(page->lastRecordingField()->isHidden());
  EXPECT_EQ(page->lastRecordingRow()->recordings(), std::vector<RecentRecording>{*last});

  controller->setRecents({});
  EXPECT_TRUE(page->lastRecordingField()->isHidden());
}

TEST_F(RecordPageTest, AColumnTallerThanThePageScrollsInsteadOfSqueezing) {
  controller->setHasInputMonitoring(false);
  controller->setErrorMessage(
      "The screen could not be captured: the display went away while the take was starting.");
  auto page = makePage();
  page->resize(620, 560);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  controller->sourcePicked(displaySource());
  QCoreApplication::processEvents();
  ASSERT_NE(page->previewCard(), nullptr);
  for (QWidget* part : std::initializer_list<QWidget*>{page->previewCard(), page->nameField(),
                                                       page->deviceControls(), page->banner()}) {
    EXPECT_GE(part->height(), part->sizeHint().height()) << part->metaObject()->className();
  }
  const QRect card(page->previewCard()->mapTo(page.get(), QPoint()), page->previewCard()->size());
  const QRect name(page->nameField()->mapTo(page.get(), QPoint()), page->nameField()->size());
  EXPECT_GE(name.top() - card.bottom(), 16);
}

TEST_F(RecordPageTest, AnErrorThatArrivesAfterThePickKeepsThePreviewWhole) {
  auto page = makePage();
  page->resize(620, 480);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  controller->sourcePicked(displaySource());
  QCoreApplication::processEvents();
  ASSERT_NE(page->previewCard(), nullptr);
  // A wrapped message of two lines, set while the page shows, as a failed
  // start sets it.
  controller->setErrorMessage(
      "The sound server does not answer. Check that PulseAudio or PipeWire runs in this session.");
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  for (QWidget* part : std::initializer_list<QWidget*>{page->previewCard(), page->nameField(),
                                                       page->deviceControls()}) {
    EXPECT_GE(part->height(), part->sizeHint().height()) << part->metaObject()->className();
  }
}

TEST(FolderPicker, AsksWithTheMessageAndChooses) {
  testing::TempDir temp;
  const std::unique_ptr<QFileDialog> dialog =
      makeFolderPickerDialog("Choose where Brimlet saves new recordings.", temp.path());
  EXPECT_EQ(dialog->windowTitle(), "Choose where Brimlet saves new recordings.");
  EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Choose");
  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
  EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
  EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
  EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), fs::canonical(temp.path()));
}

}  // namespace
}  // namespace brimlet
