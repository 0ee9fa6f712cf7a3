#include "editor-ui/inspector/audio_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/hint_text.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/value_labels.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"
#include "ui/plain_hand_button.h"

namespace brimlet {

namespace {

constexpr int indent = 26;

struct TrackNames {
  const char* slider;
  const char* track;
  const char* audible;
  const char* muted;
};

TrackNames namesOf(AudioTrack::Kind kind) {
  if (kind == AudioTrack::Kind::microphone) {
    return {"Microphone", "Microphone", "mic.fill", "mic.slash.fill"};
  }
  return {"System", "System Sound", "speaker.wave.2.fill", "speaker.slash.fill"};
}

std::optional<double>& volumeField(RecordingEdit& edit, AudioTrack::Kind kind) {
  return kind == AudioTrack::Kind::microphone ? edit.microphoneVolume : edit.systemVolume;
}

// Held to 0...1; NaN reads as full volume, as a missing value does.
double heldVolume(std::optional<double> volume) {
  const double v = volume.value_or(1);
  if (std::isnan(v)) return 1;
  return std::clamp(v, 0.0, 1.0);
}

// Each row sits indented under the volume row.
QWidget* indented(QWidget* child, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(indent, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(child);
  return row;
}

}  // namespace

AudioTrackGroup::AudioTrackGroup(PreviewModel& model, AudioTrack::Kind kind,
                                 ShortcutStore& shortcuts, QWidget* parent)
    : QWidget(parent), model_(model), kind_(kind) {
  const TrackNames names = namesOf(kind_);
  QVBoxLayout* column = makeColumn(this, 8);

  auto* volumeRow = new QWidget(this);
  auto* volumeLayout = new QHBoxLayout(volumeRow);
  volumeLayout->setContentsMargins(0, 0, 0, 0);
  volumeLayout->setSpacing(8);
  mute_ = new PlainHandButton(volumeRow);
  mute_->setFixedWidth(18);
  muteHint_ = new HoverHint(mute_, {});
  // Unmuting gives full volume, not an earlier partial one.
  connect(mute_, &PlainHandButton::clicked, this, [this] {
    const bool audible = trackVolume() != 0;
    model_.changeLive([&](RecordingEdit& edit) {
      std::optional<double>& field = volumeField(edit, kind_);
      if (audible) {
        field = 0.0;
      } else {
        field.reset();
      }
    });
    model_.endInteraction();
  });
  volumeLayout->addWidget(mute_, 0, Qt::AlignVCenter);

  FrameSlider::Config config;
  config.title = QString::fromUtf8(names.slider);
  config.label = percentText;
  config.change = [this](double value) { setTrackVolume(value); };
  config.done = [this] { model_.endInteraction(); };
  volume_ = new FrameSlider(std::move(config), volumeRow);
  volumeLayout->addWidget(volume_, 1, Qt::AlignVCenter);
  column->addWidget(volumeRow);

  FrameSlider::Config block;
  block.title = QStringLiteral("This block");
  block.label = percentText;
  // Stored as it stands, also at full volume, so the block then has a volume of its own.
  block.change = [this](double value) {
    const std::optional<PreviewAudioSelection> selection = model_.selectedAudio();
    if (!selection) return;
    model_.changeAudioSpansLive(selection->kind, [&](std::vector<AudioSpan>& spans) {
      PreviewModel::setSelectedAudioVolumeInSpans(spans, *selection, value);
    });
  };
  block.done = [this] { model_.endInteraction(); };
  blockVolume_ = new FrameSlider(std::move(block), this);
  blockRow_ = indented(blockVolume_, this);
  column->addWidget(blockRow_);

  actions_ = new LaneBlockActions(model_, PreviewLane::audio(kind_), shortcuts,
                                  QString::fromUtf8(names.track), this);
  reset_ = new IconAction(
      "arrow.uturn.backward", [this] { model_.resetAudioSpanVolume(); }, actions_);
  reset_->setTitle(QStringLiteral("Reset to the %1 Volume").arg(QString::fromUtf8(names.track)));
  actions_->addTrailing(reset_);
  column->addWidget(indented(actions_, this));

  for (auto signal : {&PreviewModel::editChanged, &PreviewModel::selectedAudioChanged,
                      &PreviewModel::durationChanged}) {
    connect(&model_, signal, this, &AudioTrackGroup::refresh);
  }
  refresh();
}

AudioTrackGroup::~AudioTrackGroup() = default;

QString AudioTrackGroup::muteHint() const { return muteHint_->text(); }

const char* AudioTrackGroup::muteSymbol() const {
  const TrackNames names = namesOf(kind_);
  return trackVolume() != 0 ? names.audible : names.muted;
}

double AudioTrackGroup::trackVolume() const {
  RecordingEdit edit = model_.edit();
  return heldVolume(volumeField(edit, kind_));
}

void AudioTrackGroup::setTrackVolume(double value) {
  model_.changeLive([&](RecordingEdit& edit) {
    std::optional<double>& field = volumeField(edit, kind_);
    if (value >= 1) {
      field.reset();
    } else if (value <= 0) {
      field = 0.0;
    } else {
      field = value;
    }
  });
}

void AudioTrackGroup::refresh() {
  const double volume = trackVolume();
  const bool audible = volume != 0;
  mute_->setSymbol(muteSymbol());
  if (audible) {
    mute_->setPalette(palette());
  } else {
    useSecondaryText(mute_);
  }
  setHintText(*muteHint_, audible ? QStringLiteral("Mute") : QStringLiteral("Unmute"));
  mute_->setAccessibleName(muteHint_->text());
  volume_->setValue(volume);

  const std::optional<PreviewAudioSelection>& selection = model_.selectedAudio();
  const std::optional<AudioSpan> block =
      selection && selection->kind == kind_ ? model_.selectedAudioSpan() : std::nullopt;
  blockRow_->setVisible(block.has_value());
  if (block) blockVolume_->setValue(heldVolume(block->volume.value_or(volume)));
  reset_->setVisible(selection && selection->kind == kind_);
  reset_->setEnabledState(block && block->volume.has_value());
}

AudioSection::AudioSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent)
    : QWidget(parent), model_(model), shortcuts_(shortcuts) {
  makeColumn(this, 16);
  connect(&model_, &PreviewModel::audioKindsChanged, this, &AudioSection::rebuild);
  rebuild();
}

AudioTrackGroup* AudioSection::group(AudioTrack::Kind kind) const {
  for (AudioTrackGroup* g : groups_) {
    if (g->kind() == kind) return g;
  }
  return nullptr;
}

void AudioSection::rebuild() {
  for (AudioTrackGroup* g : groups_) delete g;
  groups_.clear();
  for (AudioTrack::Kind kind : model_.audioKinds()) {
    groups_.push_back(new AudioTrackGroup(model_, kind, shortcuts_, this));
    layout()->addWidget(groups_.back());
  }
}

}  // namespace brimlet
