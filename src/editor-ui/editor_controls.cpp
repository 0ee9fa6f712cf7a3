#include "editor-ui/editor_controls.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "editor-ui/editor_keys.h"
#include "editor-ui/round_symbol_button.h"
#include "editor-ui/shortcut_actions.h"
#include "editor-ui/timecode.h"
#include "editor-ui/timeline/editor_timeline.h"
#include "editor/preview_model.h"
#include "export/recording_export.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"
#include "ui/shortcut_store.h"

namespace brimlet {

namespace {

QString comboText(const ShortcutStore& store, EditableShortcut shortcut) {
  return store.combo(shortcut).displayText();
}

void setSecondary(QLabel* label) {
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, secondaryTextColor(colors));
  label->setPalette(colors);
}

}  // namespace

EditorControls::EditorControls(PreviewModel& model, RecordingExport& exportRun,
                               InspectorBinding showsInspector, ShortcutStore& store,
                               platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent),
      model_(model),
      export_(exportRun),
      showsInspector_(std::move(showsInspector)),
      store_(store) {
  actions_ = new ShortcutActions(this, store_);
  keys_ = new EditorKeys(model_, *actions_, store_, defaults, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 12, 20, 12);
  column->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  column->addLayout(row);

  play_ = new RoundSymbolButton(this);
  play_->setSymbolSize(14);
  connect(play_, &QAbstractButton::clicked, this, [this] { model_.togglePlay(); });
  row->addWidget(play_);

  loop_ = new RoundSymbolButton(this);
  loop_->setSymbol("repeat");
  loop_->setSymbolSize(12);
  loop_->setCheckable(true);
  loop_->setQuietWhenOff(true);
  loop_->setAccessibleName(QStringLiteral("Loop"));
  connect(loop_, &QAbstractButton::clicked, this, &EditorControls::toggleLoop);
  row->addWidget(loop_);

  time_ = new QLabel(this);
  // The interface font's digits are of one width, so the text keeps still as the time runs.
  setSecondary(time_);
  row->addWidget(time_);
  // The free room goes to this spacer while the help line shows, and to the error message
  // (which has a stretch of its own) while it shows in the help line's place.
  row->addStretch(0);

  help_ = new QLabel(this);
  QFont caption = font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  help_->setFont(caption);
  setSecondary(help_);
  row->addWidget(help_);

  error_ = new QLabel(this);
  error_->setWordWrap(true);
  error_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  error_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->setMaximumHeight(error_->fontMetrics().lineSpacing() * 2 + 2);
  {
    QPalette colors = error_->palette();
    colors.setColor(QPalette::WindowText, systemRedColor(colors));
    error_->setPalette(colors);
  }
  row->addWidget(error_, 1);

  inspector_ = new RoundSymbolButton(this);
  inspector_->setSymbol("sidebar.right");
  inspector_->setSymbolSize(12);
  inspector_->setCheckable(true);
  inspector_->setQuietWhenOff(true);
  inspector_->setAccessibleName(QStringLiteral("Inspector"));
  connect(inspector_, &QAbstractButton::clicked, this, &EditorControls::toggleInspector);
  row->addWidget(inspector_);

  timeline_ = new EditorTimeline(model_, this);
  timeline_->setShortcutStore(store_);
  column->addWidget(timeline_);

  actions_->add(
      QStringLiteral("Play"),
      [this]() -> std::optional<KeyCombo> { return store_.combo(EditableShortcut::playPause); },
      [this] { model_.togglePlay(); });
  actions_->add(
      QStringLiteral("Toggle Inspector"),
      [this]() -> std::optional<KeyCombo> {
        return store_.combo(EditableShortcut::toggleInspector);
      },
      [this] { toggleInspector(); });

  connect(&model_, &PreviewModel::isPlayingChanged, this, &EditorControls::updatePlay);
  connect(&model_, &PreviewModel::isLoopingChanged, this, &EditorControls::updateLoop);
  connect(&model_, &PreviewModel::currentTimeChanged, this, &EditorControls::updateTime);
  connect(&model_, &PreviewModel::durationChanged, this, &EditorControls::updateTime);
  connect(&export_, &RecordingExport::errorMessageChanged, this, &EditorControls::updateHelp);
  const auto shortcutsChanged = [this] {
    updatePlay();
    updateInspector();
    updateHelp();
  };
  connect(&store_, &ShortcutStore::overridesChanged, this, shortcutsChanged);
  connect(&store_, &ShortcutStore::clearedChanged, this, shortcutsChanged);

  updatePlay();
  updateLoop();
  updateInspector();
  updateTime();
  updateHelp();
}

QString EditorControls::helpText(const ShortcutStore& store) {
  return comboText(store, EditableShortcut::playPause) + QStringLiteral(" plays · ") +
         comboText(store, EditableShortcut::stepBack) + QStringLiteral(" ") +
         comboText(store, EditableShortcut::stepForward) +
         QStringLiteral(" step · click a lane, then ") +
         comboText(store, EditableShortcut::addBlock) + QStringLiteral(" adds, ") +
         comboText(store, EditableShortcut::splitBlock) + QStringLiteral(" splits, ") +
         comboText(store, EditableShortcut::deleteBlock) + QStringLiteral(" removes");
}

void EditorControls::inspectorChanged() { updateInspector(); }

void EditorControls::toggleLoop() {
  // The model stores the choice under "editorLoops" for the next window.
  model_.setLooping(!model_.isLooping());
  updateLoop();
}

void EditorControls::toggleInspector() {
  showsInspector_.set(!showsInspector_.get());
  updateInspector();
}

void EditorControls::updatePlay() {
  const bool playing = model_.isPlaying();
  play_->setSymbol(playing ? "pause.fill" : "play.fill");
  play_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
  hoverHint(play_, (playing ? QStringLiteral("Pause (") : QStringLiteral("Play (")) +
                       comboText(store_, EditableShortcut::playPause) + QStringLiteral(")"));
}

void EditorControls::updateLoop() {
  const bool looping = model_.isLooping();
  loop_->setChecked(looping);
  hoverHint(loop_, looping ? QStringLiteral("Loop is on: playback starts again at the end")
                           : QStringLiteral("Loop is off"));
}

void EditorControls::updateInspector() {
  const bool shown = showsInspector_.get();
  inspector_->setChecked(shown);
  hoverHint(inspector_, (shown ? QStringLiteral("Hide") : QStringLiteral("Show")) +
                            QStringLiteral(" the inspector (") +
                            comboText(store_, EditableShortcut::toggleInspector) +
                            QStringLiteral(")"));
}

void EditorControls::updateTime() {
  time_->setText(formatTimecode(model_.currentTime()) + QStringLiteral(" / ") +
                 formatTimecode(model_.duration()));
}

void EditorControls::updateHelp() {
  const auto& error = export_.errorMessage();
  error_->setVisible(error.has_value());
  help_->setVisible(!error.has_value());
  if (error) {
    error_->setText(*error);
    // A message longer than its two lines can still be read whole.
    hoverHint(error_, *error);
  }
  help_->setText(helpText(store_));
}

}  // namespace brimlet
