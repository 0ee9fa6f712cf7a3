#include "editor-ui/inspector/speed_section.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/timecode.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"

namespace brimlet {

namespace {

// What plays: a cut, else the speed the time map holds to 1...16.
double speedInEffect(double speed) { return speed <= 0 ? 0 : std::clamp(speed, 1.0, 16.0); }

}  // namespace

QString SpeedSection::speedTitle(double speed) {
  if (speed <= 0) return QStringLiteral("Cut");
  return QString::number(static_cast<long long>(std::trunc(speed))) + QStringLiteral("×");
}

int SpeedSection::choiceIndex(double speed) {
  const double effect = speedInEffect(speed);
  for (int i = 0; i < static_cast<int>(std::size(speedChoices)); ++i) {
    if (speedChoices[i] == effect) return i;
  }
  return -1;
}

QString SpeedSection::typingResultText(int count) {
  if (count <= 0) return QStringLiteral("No typing of 3 s or more outside existing blocks.");
  return QStringLiteral("Added %1 block%2 at 4× with the sound off.")
      .arg(count)
      .arg(count == 1 ? QString() : QStringLiteral("s"));
}

SpeedSection::SpeedSection(PreviewModel& model, ShortcutStore& shortcuts, QWidget* parent)
    : QWidget(parent), model_(model) {
  QVBoxLayout* column = makeColumn(this, 16);

  note_ = makeNote(QStringLiteral("Add a block at the playhead, then pick Cut or a speed. Cut "
                                  "parts are left out, sped-up parts play faster."),
                   calloutFont(), this);
  column->addWidget(note_);

  selectedTitle_ = makeHeading(QStringLiteral("Selected block"), this);
  column->addWidget(selectedTitle_);

  QStringList titles;
  for (double choice : speedChoices) titles << speedTitle(choice);
  picker_ = new EqualSegments(titles, this);
  connect(picker_, &EqualSegments::selected, this,
          [this](int index) { model_.setSelectedSpeed(speedChoices[index]); });
  column->addWidget(picker_);

  sound_ = new QCheckBox(QStringLiteral("Sound off while sped up"), this);
  sound_->setFont(calloutFont());
  new HoverHint(sound_, QStringLiteral("Off plays the sound faster with its pitch kept"));
  // The switch shows what the model holds: a press asks the model, the refresh shows the answer.
  connect(sound_, &QCheckBox::clicked, this,
          [this](bool on) { model_.setSelectedSpeedMutesSound(on); });
  column->addWidget(sound_);

  actions_ = new LaneBlockActions(model_, PreviewLane::speed(), shortcuts, {}, this);
  column->addWidget(actions_);

  typing_ = new QPushButton(QStringLiteral("Speed Up Typing"), this);
  typing_->setFont(calloutFont());
  typing_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  typingHint_ = new HoverHint(typing_, {});
  connect(typing_, &QPushButton::clicked, this, &SpeedSection::speedUpTyping);
  column->addWidget(typing_, 0, Qt::AlignLeft);

  result_ = makeNote({}, captionFont(), this);
  column->addWidget(result_);
  length_ = makeNote({}, captionFont(), this);
  column->addWidget(length_);

  connect(&model_, &PreviewModel::editChanged, this, &SpeedSection::refresh);
  connect(&model_, &PreviewModel::selectedSpeedSpanIDChanged, this, &SpeedSection::refresh);
  connect(&model_, &PreviewModel::hasKeysChanged, this, &SpeedSection::refresh);
  connect(&model_, &PreviewModel::durationChanged, this, &SpeedSection::refresh);
  refresh();
}

SpeedSection::~SpeedSection() = default;

QString SpeedSection::typingHint() const { return typingHint_->text(); }

void SpeedSection::speedUpTyping() {
  typingResult_ = typingResultText(model_.speedUpTyping());
  refresh();
}

void SpeedSection::refresh() {
  const std::optional<SpeedSpan> block = model_.selectedSpeedSpan();
  note_->setVisible(!block);
  selectedTitle_->setVisible(block.has_value());
  picker_->setVisible(block.has_value());
  sound_->setVisible(block.has_value());
  if (block) {
    const bool cut = speedInEffect(block->speed) == 0;
    picker_->setSelection(choiceIndex(block->speed));
    sound_->setChecked(cut || block->mutesSound.value_or(true));
    sound_->setEnabled(!cut);
  }

  const bool keys = model_.hasKeys();
  typing_->setEnabled(keys);
  typingHint_->setText(keys ? QStringLiteral("Typing that lasts 3 s or more plays at 4× with the "
                                             "sound off")
                            : QStringLiteral("This take has no key presses (Input Monitoring was "
                                             "off)"));

  result_->setVisible(typingResult_.has_value());
  if (typingResult_) result_->setText(*typingResult_);
  length_->setText(QStringLiteral("Result: ") + formatTimecode(model_.outputDuration()) +
                   QStringLiteral(" long"));
}

}  // namespace brimlet
