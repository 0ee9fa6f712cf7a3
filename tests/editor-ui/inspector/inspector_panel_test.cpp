// The inspector panel: its sections, their order and conditions, the header summaries, the open
// flags in user defaults and the error line.

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "editor-ui/inspector/inspector_section.h"
#include "editor-ui/inspector/inspector_summaries.h"
#include "inspector_test_support.h"
#include "ui/hover_hint.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

QStringList summaries(const EditorInspector& inspector) {
  QStringList texts;
  for (InspectorSection* section : inspector.sections()) {
    if (!section->isHidden() && !section->summary().isEmpty()) texts << section->summary();
  }
  return texts;
}

TEST_F(InspectorTest, AnUnloadedTakeShowsTheDefaultSectionsAndSummaries) {
  EditorInspector& inspector = makeInspector();
  EXPECT_EQ(inspector.shownTitles(),
            (QStringList{"Presets", "Format", "Background", "Frame", "Zoom", "Cuts and Speed",
                         "Cursor", "Keystrokes"}));
  EXPECT_EQ(summaries(inspector).join(" / "),
            QString("Custom / 16:9 / Indigo / 7% · 14 · 45% / 0 · 2.0× / None / Recorded · 1.8× / "
                    "No keys"));
  EXPECT_TRUE(inspector.errorLine()->isHidden());
}

TEST_F(InspectorTest, WebcamAndAudioShowOnlyWithTheirTracks) {
  auto meta = decodeRecordingJson<RecordingMeta>(testing::readFile(recording.bundle.metaFile()));
  meta.webcam = WebcamTrack{0};
  testing::writeFile(recording.bundle.metaFile(), encodeRecordingJson(meta));
  AudioMixer mixer;
  mixer.trackIDs[AudioTrack::Kind::microphone] = 1;
  factory->mixer = mixer;
  EditorInspector& inspector = makeInspector();
  EXPECT_FALSE(inspector.shownTitles().contains("Webcam"));
  model->load();
  waitUntil([&] { return !model->isLoading(); });
  EXPECT_EQ(inspector.shownTitles(),
            (QStringList{"Presets", "Format", "Background", "Frame", "Zoom", "Cuts and Speed",
                         "Cursor", "Webcam", "Keystrokes", "Audio"}));
  EXPECT_EQ(inspector.section("Webcam")->summary(), "Circle");
  EXPECT_EQ(inspector.section("Audio")->summary(), "");
}

TEST_F(InspectorTest, SummariesFollowTheEdit) {
  loaded();
  EditorInspector& inspector = makeInspector();
  struct Case {
    std::function<void(RecordingEdit&)> change;
    QString title;
    QString summary;
  };
  const std::vector<Case> cases = {
      {[](RecordingEdit& e) {
         e.frame = FrameStyle{};
         e.frame->padding = 0.125;
       },
       "Frame", "13% · 14 · 45%"},
      {[](RecordingEdit& e) {
         e.frame = FrameStyle{};
         e.frame->cornerRadius = 13.5;
       },
       "Frame", "7% · 14 · 45%"},
      {[](RecordingEdit& e) {
         e.frame = FrameStyle{};
         e.frame->fill = FrameStyle::Fill::none();
       },
       "Frame", "Off"},
      {[](RecordingEdit& e) {
         e.frame = FrameStyle{};
         e.frame->fill = FrameStyle::Fill::none();
       },
       "Background", "None"},
      {[](RecordingEdit& e) {
         e.cursor = CursorStyle{};
         e.cursor->scale = 5;
       },
       "Cursor", "Recorded · 3.0×"},
      {[](RecordingEdit& e) {
         e.cursor = CursorStyle{};
         e.cursor->scale = 0.5;
       },
       "Cursor", "Recorded · 0.8×"},
      {[](RecordingEdit& e) {
         e.cursor = CursorStyle{};
         e.cursor->kind = CursorStyle::Kind::windowsArrow;
       },
       "Cursor", "Windows · 1.8×"},
      {[](RecordingEdit& e) {
         e.cursor = CursorStyle{};
         e.cursor->hidden = true;
       },
       "Cursor", "Hidden"},
      {[](RecordingEdit& e) { e.format = OutputFormat::appStoreIPadLandscape; }, "Format",
       "App Store iPad Landscape"},
      {[](RecordingEdit& e) { e.speedSpans = std::vector<SpeedSpan>{}; }, "Cuts and Speed", "None"},
      {[](RecordingEdit& e) {
         e.speedSpans = std::vector<SpeedSpan>{editor_testing::speedSpan(2, 4, 0)};
       },
       "Cuts and Speed", "1 · 0:18.0"},
      {[](RecordingEdit& e) {
         e.zooms = std::vector<ZoomSegment>{editor_testing::zoom(1, 3), editor_testing::zoom(5, 7)};
         e.zoomAmount = 2.5;
       },
       "Zoom", "2 · 2.5×"},
      {[](RecordingEdit& e) { e.format = OutputFormat::tall; }, "Zoom", "0 · 1.5×"},
  };
  for (const Case& c : cases) {
    setEdit([](RecordingEdit& e) { e = RecordingEdit{}; });
    setEdit(c.change);
    EXPECT_EQ(inspector.section(c.title)->summary(), c.summary) << c.summary.toStdString();
  }
}

TEST_F(InspectorTest, ValuesFromAHandEditedFileNeverStopTheSummaries) {
  EditorInspector& inspector = makeInspector();
  setEdit([](RecordingEdit& e) {
    e.frame = FrameStyle{};
    e.frame->padding = std::numeric_limits<double>::quiet_NaN();
    e.frame->cornerRadius = std::numeric_limits<double>::infinity();
    e.frame->shadow = 1e300;
    e.cursor = CursorStyle{};
    e.cursor->scale = std::numeric_limits<double>::quiet_NaN();
  });
  EXPECT_EQ(inspector.section("Frame")->summary(), "–% · – · 1000000000000000%");
  EXPECT_EQ(inspector.section("Cursor")->summary(), "Recorded · 0.8×");
}

TEST_F(InspectorTest, SelectingAZoomShowsItsRange) {
  EditorInspector& inspector = makeInspector();
  const ZoomSegment zoom = editor_testing::zoom(1.2, 3.5);
  setEdit([&](RecordingEdit& e) { e.zooms = std::vector<ZoomSegment>{zoom}; });
  EXPECT_EQ(inspector.section("Zoom")->summary(), "1 · 2.0×");
  model->setSelectedZoomID(zoom.id);
  EXPECT_EQ(inspector.section("Zoom")->summary(), "0:01.2 to 0:03.5");
  model->setSelectedZoomID(std::nullopt);
  EXPECT_EQ(inspector.section("Zoom")->summary(), "1 · 2.0×");
}

TEST_F(InspectorTest, PresetsSummaryNamesTheFirstMatchingLook) {
  EditorInspector& inspector = makeInspector();
  presets.addPreset("Plain", model->edit(), recording.bundle.folder);
  presets.addPreset("Same again", model->edit(), recording.bundle.folder);
  EXPECT_EQ(inspector.section("Presets")->summary(), "Plain");
  setEdit([](RecordingEdit& e) { e.format = OutputFormat::square; });
  EXPECT_EQ(inspector.section("Presets")->summary(), "Custom");
}

class TypedTakeTest : public InspectorTest {
 protected:
  TypedTakeTest() : InspectorTest(20, {editor_testing::keyDown(1), editor_testing::keyDown(2)}) {}
};

TEST_F(TypedTakeTest, KeystrokesSummaryWithKeyPresses) {
  loaded();
  EditorInspector& inspector = makeInspector();
  ASSERT_TRUE(model->hasKeys());
  EXPECT_EQ(inspector.section("Keystrokes")->summary(), "Off");
  setEdit([](RecordingEdit& e) { e.keys = KeystrokeStyle{}; });
  EXPECT_EQ(inspector.section("Keystrokes")->summary(), "Bottom");
  setEdit([](RecordingEdit& e) { e.keys->position = KeystrokeStyle::Position::center; });
  EXPECT_EQ(inspector.section("Keystrokes")->summary(), "Centre");
  setEdit([](RecordingEdit& e) { e.keys->hidden = true; });
  EXPECT_EQ(inspector.section("Keystrokes")->summary(), "Off");
}

TEST_F(InspectorTest, OpenFlagsStartClosedForTheTopThreeAndAreSharedByEveryPanel) {
  EditorInspector& first = makeInspector();
  for (InspectorSection* section : first.sections()) {
    const bool closedByDefault = section->title() == "Presets" || section->title() == "Format" ||
                                 section->title() == "Background";
    EXPECT_EQ(section->isOpen(), !closedByDefault) << section->title().toStdString();
    // Every open section has its content; a closed one builds none.
    EXPECT_EQ(section->content() != nullptr, section->isOpen()) << section->title().toStdString();
  }
  EditorInspector& second = makeInspector();

  InspectorSection* format = first.section("Format");
  EXPECT_EQ(format->header()->accessibleName(), "Format, closed");
  QTest::mouseClick(format->header(), Qt::LeftButton);
  EXPECT_TRUE(format->isOpen());
  EXPECT_NE(format->content(), nullptr);
  EXPECT_EQ(format->header()->accessibleName(), "Format, open");
  EXPECT_EQ(defaults.object("inspector.format.open.2"), platform::DefaultsValue(true));
  EXPECT_TRUE(second.section("Format")->isOpen());
  EXPECT_NE(second.section("Format")->content(), nullptr);

  QTest::mouseClick(second.section("Frame")->header(), Qt::LeftButton);
  EXPECT_EQ(defaults.object("inspector.frame.open.2"), platform::DefaultsValue(false));
  EXPECT_FALSE(first.section("Frame")->isOpen());
  EXPECT_EQ(first.section("Frame")->content(), nullptr);

  // A panel made later reads the flags as written.
  EditorInspector& third = makeInspector();
  EXPECT_TRUE(third.section("Format")->isOpen());
  EXPECT_FALSE(third.section("Frame")->isOpen());
}

TEST_F(InspectorTest, TheErrorLineShowsTheModelsFailureUntilASaveSucceeds) {
  EditorInspector& inspector = makeInspector();
  // A folder where edit.json should be makes every write fail.
  std::filesystem::create_directories(recording.bundle.editFile());
  model->commit([&] {
    RecordingEdit edit;
    edit.format = OutputFormat::square;
    return edit;
  }());
  waitForSaves();
  ASSERT_TRUE(model->editError().has_value());
  EXPECT_FALSE(inspector.errorLine()->isHidden());
  EXPECT_TRUE(inspector.errorLine()->text().startsWith("The edit could not be saved: "));
  std::filesystem::remove_all(recording.bundle.editFile());
  model->commit(RecordingEdit{});
  waitForSaves();
  EXPECT_TRUE(inspector.errorLine()->isHidden());
}

TEST_F(InspectorTest, ScrollingDropsTheHintOfTheControlThatMovedAway) {
  EditorInspector& inspector = makeInspector();
  inspector.resize(inspector.width(), 200);
  inspector.show();
  QCoreApplication::processEvents();
  QScrollBar* bar = inspector.scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the open sections are taller than the panel";
  auto* hint = inspector.section("Zoom")->findChild<HoverHint*>();
  ASSERT_NE(hint, nullptr);
  hint->hoverChanged(true);
  ASSERT_TRUE(hint->isPending());
  bar->setValue(bar->value() + 40);
  EXPECT_FALSE(hint->isPending());
}

}  // namespace
}  // namespace brimlet::inspector_testing
