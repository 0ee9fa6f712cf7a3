// The Presets section over a store in a temporary presets folder: saving, matching, applying,
// the default, renaming, deleting, and the failures of a look's image.

#include <QAction>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/presets_section.h"
#include "inspector_test_support.h"
#include "ui/hover_hint.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

namespace fs = std::filesystem;

class PresetsSectionTest : public InspectorTest {
 protected:
  PresetsSection& section() {
    if (!section_) {
      if (!model) makeModel();
      section_ = std::make_unique<PresetsSection>(*model, presets);
    }
    return *section_;
  }

  void save(const QString& name) {
    section().startSaving();
    ASSERT_NE(section().nameField(), nullptr);
    EXPECT_EQ(section().nameField()->text(), "");
    section().nameField()->setText(name);
    section().dialogSaveButton()->click();
  }

  const PresetsSection::Row& row(std::size_t index) { return section().rows().at(index); }

  static QString hintOf(QWidget* widget) {
    const auto* hint = widget->findChild<HoverHint*>();
    return hint ? hint->text() : QString();
  }

  // An image background in the recording folder, then in the edit.
  void useImageBackground() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString((recording.bundle.folder / "bg.png").string())));
    setEdit([](RecordingEdit& e) {
      e.frame = FrameStyle{};
      e.frame->fill = FrameStyle::Fill::image("bg.png");
    });
  }

  ~PresetsSectionTest() override { section_.reset(); }

 private:
  std::unique_ptr<PresetsSection> section_;
};

TEST_F(PresetsSectionTest, ABlankNameSavesAnUntitledLookThatMatchesAtOnce) {
  EXPECT_FALSE(section().emptyNote()->isHidden());
  EXPECT_TRUE(section().rows().empty());
  save("   ");
  EXPECT_EQ(section().namingDialog(), nullptr);
  EXPECT_FALSE(section().naming().has_value());
  ASSERT_EQ(presets.presets().size(), 1u);
  EXPECT_EQ(presets.presets()[0].name, "Untitled Look");
  EXPECT_TRUE(section().emptyNote()->isHidden());
  ASSERT_EQ(section().rows().size(), 1u);
  EXPECT_EQ(row(0).name->text(), "Untitled Look");
  EXPECT_EQ(row(0).format->text(), "16:9");
  EXPECT_TRUE(row(0).matches);
  EXPECT_FALSE(row(0).update->isEnabled());
  EXPECT_EQ(hintOf(row(0).apply), "This take has this look");
  save("  Dark  ");
  EXPECT_EQ(presets.presets()[1].name, "Dark");
  EXPECT_TRUE(row(1).matches) << "two looks of the same content both match";
}

TEST_F(PresetsSectionTest, ALookWithoutKeysMatchesWhateverTheKeysAndUpdateFollowsTheTake) {
  save("Plain");
  setEdit([](RecordingEdit& e) {
    e.keys = KeystrokeStyle{};
    e.keys->position = KeystrokeStyle::Position::top;
  });
  EXPECT_TRUE(row(0).matches);

  setEdit([](RecordingEdit& e) {
    e.cursor = CursorStyle{};
    e.cursor->scale = 2.4;
  });
  EXPECT_FALSE(row(0).matches);
  EXPECT_TRUE(row(0).update->isEnabled());
  EXPECT_EQ(hintOf(row(0).apply), "Give this take this look");
  row(0).update->trigger();
  EXPECT_TRUE(row(0).matches);
  EXPECT_EQ(presets.presets()[0].name, "Plain");
  EXPECT_DOUBLE_EQ(presets.presets()[0].cursor.scale, 2.4);
  EXPECT_TRUE(presets.presets()[0].keys.has_value()) << "updated from a take with keys";
}

TEST_F(PresetsSectionTest, ApplyingIsOneStepAndUndoRestoresTheTake) {
  makeModel();
  setEdit([](RecordingEdit& e) { e.format = OutputFormat::square; });
  save("Square");
  setEdit([](RecordingEdit& e) {
    e.format.reset();
    e.trimStart = 2;
  });
  const RecordingEdit before = model->edit();
  EXPECT_EQ(row(0).format->text(), "1:1");
  EXPECT_FALSE(row(0).matches);
  row(0).apply->click();
  EXPECT_EQ(editOnDisk()->format, OutputFormat::square);
  EXPECT_EQ(editOnDisk()->trimStart, std::optional(2.0)) << "the trim is not part of a look";
  EXPECT_TRUE(row(0).matches);
  EXPECT_EQ(undoStack.count(), 1);
  row(0).apply->click();
  EXPECT_EQ(undoStack.count(), 1) << "a look the take wears already adds no step";
  model->undo();
  EXPECT_EQ(model->edit(), before);
  EXPECT_EQ(editOnDisk(), before);
}

TEST_F(PresetsSectionTest, TheDefaultMovesIsUnsetAndGoesWithItsLook) {
  save("One");
  save("Two");
  EXPECT_TRUE(row(0).badge->isHidden());
  EXPECT_EQ(row(0).setDefault->text(), "Set as Default");
  row(0).setDefault->trigger();
  EXPECT_EQ(presets.defaultID(), presets.presets()[0].id);
  EXPECT_FALSE(row(0).badge->isHidden());
  EXPECT_EQ(row(0).setDefault->text(), "Unset as Default");

  row(1).setDefault->trigger();
  EXPECT_TRUE(row(0).badge->isHidden());
  EXPECT_FALSE(row(1).badge->isHidden());
  row(1).setDefault->trigger();
  EXPECT_FALSE(presets.defaultID().has_value());
  EXPECT_TRUE(row(1).badge->isHidden());

  // Stored, as a new store over the same defaults reads it.
  row(1).setDefault->trigger();
  EXPECT_EQ(LookPresetStore(defaults, recording.dir.path() / "presets").defaultID(),
            presets.presets()[1].id);
  row(1).remove->trigger();
  EXPECT_FALSE(presets.defaultID().has_value());
  ASSERT_EQ(section().rows().size(), 1u);
  EXPECT_EQ(row(0).name->text(), "One");
}

TEST_F(PresetsSectionTest, TheBadgeHasItsOwnHintAndTheMenuTakesThePlaceOfItsHint) {
  save("One");
  row(0).setDefault->trigger();
  section().resize(inspectorContentWidth(), 200);
  section().show();
  QCoreApplication::processEvents();
  PlainHandButton* apply = row(0).apply;
  const auto* hint = apply->findChild<HoverHint*>();
  ASSERT_NE(hint, nullptr);
  const QPoint onBadge = row(0).badge->geometry().center();
  const QPoint onName = row(0).name->geometry().center();
  ASSERT_TRUE(apply->rect().contains(onBadge)) << "the badge lies inside the apply button";
  const auto hover = [&](QEvent::Type type, QPoint at) {
    QHoverEvent event(type, at, apply->mapToGlobal(at), at);
    QCoreApplication::sendEvent(apply, &event);
  };

  hover(QEvent::HoverEnter, onName);
  EXPECT_EQ(hint->text(), "This take has this look");
  hover(QEvent::HoverMove, onBadge);
  EXPECT_EQ(hint->text(), "New recordings start with this look");
  EXPECT_TRUE(hint->isPending()) << "the badge's hint waits the hover delay";
  hover(QEvent::HoverMove, onName);
  EXPECT_EQ(hint->text(), "This take has this look");

  // A refresh while the pointer rests on the badge keeps the badge's hint; leaving ends it.
  hover(QEvent::HoverMove, onBadge);
  setEdit([](RecordingEdit& e) { e.format = OutputFormat::square; });
  EXPECT_EQ(hint->text(), "New recordings start with this look");
  hover(QEvent::HoverLeave, QPoint(-1, -1));
  EXPECT_EQ(hint->text(), "Give this take this look");

  // Without the badge its place belongs to the button.
  row(0).setDefault->trigger();
  hover(QEvent::HoverEnter, onBadge);
  EXPECT_EQ(hint->text(), "Give this take this look");

  auto* moreHint = row(0).more->findChild<HoverHint*>();
  ASSERT_NE(moreHint, nullptr);
  moreHint->hoverChanged(true);
  ASSERT_TRUE(moreHint->isPending());
  row(0).more->menu()->popup(row(0).more->mapToGlobal(QPoint(0, 0)));
  EXPECT_FALSE(moreHint->isPending()) << "no hint comes up over the open menu";
  row(0).more->menu()->close();
}

TEST_F(PresetsSectionTest, RenameStartsFromTheNameAndCancelChangesNothing) {
  save("Old");
  row(0).rename->trigger();
  ASSERT_NE(section().namingDialog(), nullptr);
  EXPECT_EQ(section().namingDialog()->windowTitle(), "Rename Look");
  EXPECT_EQ(section().nameField()->text(), "Old");
  section().nameField()->setText("Never");
  section().dialogCancelButton()->click();
  EXPECT_EQ(section().namingDialog(), nullptr);
  EXPECT_FALSE(section().naming().has_value());
  EXPECT_EQ(presets.presets()[0].name, "Old");

  row(0).rename->trigger();
  EXPECT_EQ(section().nameField()->text(), "Old") << "the dialog starts over";
  section().nameField()->setText(" New ");
  section().dialogSaveButton()->click();
  EXPECT_EQ(presets.presets()[0].name, "New");
  EXPECT_EQ(row(0).name->text(), "New");
  EXPECT_EQ(presets.presets().size(), 1u);

  section().startSaving();
  EXPECT_EQ(section().namingDialog()->windowTitle(), "Save Current Look");
  section().namingDialog()->reject();
  EXPECT_EQ(presets.presets().size(), 1u);
}

TEST_F(PresetsSectionTest, AMissingImageFailsTheApplyAndKeepsTheTake) {
  makeModel();
  useImageBackground();
  save("Picture");
  ASSERT_EQ(presets.presets().size(), 1u);
  const auto& fill = presets.presets()[0].frame.fill.value;
  const auto* image = std::get_if<FrameStyle::Fill::ImageFill>(&fill);
  ASSERT_NE(image, nullptr);
  fs::remove(presets.folder() / image->file);

  setEdit([](RecordingEdit& e) { e.frame.reset(); });
  const RecordingEdit before = model->edit();
  row(0).apply->click();
  ASSERT_TRUE(model->editError().has_value());
  EXPECT_TRUE(model->editError()->starts_with("The preset could not be applied: "))
      << *model->editError();
  EXPECT_EQ(model->edit(), before);
  EXPECT_EQ(undoStack.count(), 0);
}

TEST_F(PresetsSectionTest, AnImageNameThatLeavesThePresetsFolderIsRefused) {
  makeModel();
  fs::create_directories(presets.folder());
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // The file exists where the name points, outside the presets folder.
  ASSERT_TRUE(
      image.save(QString::fromStdString((presets.folder().parent_path() / "x.png").string())));
  LookPreset hostile("Hostile", RecordingEdit{});
  hostile.frame.fill = FrameStyle::Fill::image("../x.png");
  presets.setPresets({hostile});
  ASSERT_EQ(section().rows().size(), 1u);
  const std::size_t filesBefore =
      std::distance(fs::directory_iterator(recording.bundle.folder), fs::directory_iterator());
  row(0).apply->click();
  ASSERT_TRUE(model->editError().has_value());
  EXPECT_TRUE(model->editError()->starts_with("The preset could not be applied: "));
  EXPECT_FALSE(model->edit().frame.has_value());
  EXPECT_EQ(
      std::distance(fs::directory_iterator(recording.bundle.folder), fs::directory_iterator()),
      static_cast<std::ptrdiff_t>(filesBefore))
      << "nothing was copied into the recording";
}

}  // namespace
}  // namespace brimlet::inspector_testing
