#include "library/record_setup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "capture/recording_controller.h"
#include "library/record_controls.h"
#include "library/section_label.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "platform/desktop.h"
#include "ui/abbreviated_path.h"
#include "ui/desktop_font.h"
#include "ui/elided_label.h"
#include "ui/field_box.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

constexpr int previewHeight = LivePreviewCard::rowHeight;

QFont calloutFont(const QFont& base) {
  QFont font = base;
  font = desktopFont(font, 12);
  return font;
}

QFont captionFont(const QFont& base) {
  QFont font = base;
  font = desktopFont(font, 11);
  return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

// The preview card's row, of a fixed height: the wrapping summary beside
// the picture must not make the column ask for less.
class FixedHeightRow : public QWidget {
 public:
  explicit FixedHeightRow(int height) { setFixedHeight(height); }
  bool hasHeightForWidth() const override { return false; }
};

}  // namespace

QString folderLineText(const AppSettings& settings) {
  if (settings.asksFolderEachSession() && !settings.sessionFolder()) {
    return QStringLiteral("a folder you choose at the first recording");
  }
  return abbreviatedPath(settings.destinationFolder().value_or(settings.recordingsFolder()));
}

FolderLine::FolderLine(RecordingController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), button_(new PlainHandButton) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  setFont(calloutFont(font()));
  auto* symbol = new QLabel;
  symbol->setPixmap(symbolIcon("folder", secondaryTextColor(palette()))
                        .pixmap(QSize(14, 14), devicePixelRatioF()));
  auto* saves = new QLabel(QStringLiteral("Saves to"));
  setTextColor(saves, secondaryTextColor(palette()));
  button_->setFont(font());
  hoverHint(button_, QStringLiteral("Show the recordings folder in the file manager"));
  row->addWidget(symbol);
  row->addWidget(saves);
  row->addWidget(button_);
  row->addStretch(1);
  prefix_ = symbol->sizeHint().width() + saves->sizeHint().width() + 2 * 8;
  connect(button_, &QAbstractButton::clicked, this,
          [this] { platform::revealInFileManager(revealedFolder()); });
  AppSettings& settings = controller_.settings();
  for (auto signal : {&AppSettings::asksFolderEachSessionChanged,
                      &AppSettings::sessionFolderChanged, &AppSettings::recordingsFolderChanged}) {
    connect(&settings, signal, this, &FolderLine::refresh);
  }
  refresh();
}

std::filesystem::path FolderLine::revealedFolder() const {
  const AppSettings& settings = controller_.settings();
  return settings.destinationFolder().value_or(settings.recordingsFolder());
}

void FolderLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refresh();
}

void FolderLine::refresh() {
  folderText_ = folderLineText(controller_.settings());
  // Shortened at its start, so that the folder's own name stays readable.
  const int room = std::max(width() - prefix_, 40);
  button_->setText(button_->fontMetrics().elidedText(folderText_, Qt::ElideLeft, room));
  button_->setMaximumWidth(room);
}

std::string sourceSymbol(const RecordingController& controller) {
  const auto& picked = controller.pickedSource();
  if (!picked) return "rectangle.dashed";
  return picked->source.kind == RecordingMeta::Source::Kind::window ? "macwindow" : "display";
}

SourceField::SourceField(RecordingController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      button_(new PlainHandButton),
      symbol_(new QLabel),
      title_(new ElidedLabel(Qt::ElideMiddle)),
      action_(new QLabel) {
  auto* box = new FieldBox(36);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  symbol_->setFixedWidth(20);
  symbol_->setAlignment(Qt::AlignCenter);
  action_->setFont(calloutFont(font()));
  setTextColor(action_, secondaryTextColor(palette()));
  box->contentLayout()->addWidget(symbol_);
  box->contentLayout()->addWidget(title_, 1);
  box->contentLayout()->addWidget(action_);
  auto* inner = new QVBoxLayout(button_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(box);
  button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // What a screen reader says of it: its caption.
  button_->setAccessibleName(QStringLiteral("Source"));
  hoverHint(button_, QStringLiteral("Choose what to record in %1").arg(sourcePickerName()));
  connect(button_, &QAbstractButton::clicked, this, [this] { controller_.chooseSource(); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new CaptionedField(QStringLiteral("Source"), button_));
  connect(&controller_, &RecordingController::pickedSourceChanged, this, &SourceField::refresh);
  refresh();
}

void SourceField::refresh() {
  const auto& picked = controller_.pickedSource();
  symbol_->setPixmap(symbolIcon(sourceSymbol(controller_), secondaryTextColor(palette()))
                         .pixmap(QSize(16, 16), devicePixelRatioF()));
  title_->setText(picked ? QString::fromStdString(picked->title)
                         : QStringLiteral("No window or display chosen"));
  setTextColor(title_,
               picked ? palette().color(QPalette::WindowText) : secondaryTextColor(palette()));
  action_->setText(picked ? QStringLiteral("Change\u2026") : QStringLiteral("Choose\u2026"));
}

QString lookSummary(const std::optional<LookPreset>& preset, OutputFormat defaultFormat) {
  const OutputFormat format = preset ? preset->format : defaultFormat;
  const QString look = preset ? QStringLiteral("look \u201C") +
                                    QString::fromStdString(preset->name) + QStringLiteral("\u201D")
                              : QStringLiteral("standard look");
  return displayName(format) + QStringLiteral(" \u00B7 ") + look +
         QStringLiteral(" \u00B7 live preview, zooms show after recording");
}

std::string livePreviewKey(const RecordingController& controller, const LookPresetStore& looks) {
  const std::optional<LookPreset> preset = looks.defaultPreset();
  const OutputFormat format = preset ? preset->format : controller.settings().defaultFormat();
  std::string signature;
  if (preset) {
    signature = preset->id.toString(QUuid::WithoutBraces).toStdString() +
                writeJson(preset->frame.toJson(), JsonStyle::compact) +
                writeJson(preset->webcam.toJson(), JsonStyle::compact) +
                std::string(enumName(preset->format));
  }
  const auto& picked = controller.pickedSource();
  const std::string pieces[] = {
      picked ? picked->title : std::string(),
      controller.cameraID().value_or(""),
      std::string(enumName(format)),
      signature,
      controller.state().is(RecordingState::Case::idle) ? "true" : "false",
      controller.isPickerOpen() ? "true" : "false",
  };
  std::string key = pieces[0];
  for (std::size_t i = 1; i < std::size(pieces); ++i) key += "|" + pieces[i];
  return key;
}

// The picture of the preview in a rounded box as wide as its aspect ratio
// asks, with a spinner until the first picture.
class LivePreviewCard::PreviewBox : public QWidget {
 public:
  PreviewBox(LivePreview& preview, QWidget* parent)
      : QWidget(parent), preview_(preview), spinner_(new Spinner(18, this)) {
    connect(&preview_, &LivePreview::imageChanged, this, [this] {
      spinner_->setVisible(preview_.image().isNull());
      update();
    });
    connect(&preview_, &LivePreview::aspectRatioChanged, this, &PreviewBox::resizeToAspect);
    resizeToAspect();
    spinner_->setVisible(preview_.image().isNull());
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.05);
    painter.fillPath(shape, fill);
    const QImage& image = preview_.image();
    if (!image.isNull()) {
      painter.setClipPath(shape);
      const QSizeF size = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
      const QRectF target(frame.center().x() - size.width() / 2,
                          frame.center().y() - size.height() / 2, size.width(), size.height());
      painter.drawImage(target, image);
      painter.setClipping(false);
    }
    painter.setPen(QPen(separatorColor(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }

 private:
  void resizeToAspect() {
    const double ratio = preview_.aspectRatio() > 0 ? preview_.aspectRatio() : 16.0 / 9.0;
    setFixedSize(static_cast<int>(std::lround(ratio * previewHeight)), previewHeight);
  }

  LivePreview& preview_;
  Spinner* spinner_;
};

LivePreviewCard::LivePreviewCard(RecordingController& controller, LookPresetStore& looks,
                                 QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      looks_(looks),
      box_(new PreviewBox(controller.livePreview(), nullptr)),
      title_(new ElidedLabel(Qt::ElideMiddle)),
      summary_(new QLabel) {
  auto* card = new FixedHeightRow(previewHeight);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(box_, 0, Qt::AlignTop);
  auto* side = new QVBoxLayout;
  side->setSpacing(4);
  title_->setWordWrap(false);
  summary_->setFont(captionFont(font()));
  summary_->setWordWrap(true);
  setTextColor(summary_, secondaryTextColor(palette()));
  auto* change = new QPushButton(QStringLiteral("Change\u2026"));
  change->setFont(calloutFont(font()));
  handCursor(change);
  connect(change, &QPushButton::clicked, this, [this] { controller_.chooseSource(); });
  side->addWidget(title_);
  side->addWidget(summary_);
  side->addStretch(1);
  side->addWidget(change, 0, Qt::AlignLeft);
  row->addLayout(side, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* field = new CaptionedField(QStringLiteral("Source"), card);
  column->addWidget(field);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  for (auto signal :
       {&RecordingController::pickedSourceChanged, &RecordingController::cameraIDChanged,
        &RecordingController::stateChanged, &RecordingController::isPickerOpenChanged}) {
    connect(&controller_, signal, this, &LivePreviewCard::keyMayHaveChanged);
  }
  connect(&controller_.settings(), &AppSettings::defaultFormatChanged, this,
          &LivePreviewCard::keyMayHaveChanged);
  connect(&looks_, &LookPresetStore::presetsChanged, this, &LivePreviewCard::keyMayHaveChanged);
  connect(&looks_, &LookPresetStore::defaultIDChanged, this, &LivePreviewCard::keyMayHaveChanged);
  refresh();
}

LivePreviewCard::~LivePreviewCard() { controller_.livePreview().stop(); }

QSize LivePreviewCard::boxSize() const { return box_->size(); }

void LivePreviewCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  key_.clear();
  keyMayHaveChanged();
}

void LivePreviewCard::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  key_.clear();
  controller_.livePreview().stop();
}

void LivePreviewCard::refresh() {
  const auto& picked = controller_.pickedSource();
  title_->setText(picked ? QString::fromStdString(picked->title) : QString());
  summary_->setText(lookSummary(looks_.defaultPreset(), controller_.settings().defaultFormat()));
}

void LivePreviewCard::keyMayHaveChanged() {
  refresh();
  if (!isVisible()) return;
  if (livePreviewKey(controller_, looks_) == key_ || updateQueued_) return;
  // One update per turn of the event loop, for the newest key.
  updateQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    updateQueued_ = false;
    if (isVisible()) updatePreview();
  });
}

void LivePreviewCard::updatePreview() {
  key_ = livePreviewKey(controller_, looks_);
  const auto& picked = controller_.pickedSource();
  LivePreview& preview = controller_.livePreview();
  if (!controller_.state().is(RecordingState::Case::idle) || controller_.isPickerOpen() ||
      !picked) {
    preview.stop();
    return;
  }
  const std::optional<LookPreset> preset = looks_.defaultPreset();
  const OutputFormat format = preset ? preset->format : controller_.settings().defaultFormat();
  preview.update(*picked, controller_.cameraID(), format, preset ? preset->frame : FrameStyle{},
                 preset ? preset->webcam : WebcamStyle{}, looks_.folder());
}

NameField::NameField(RecordingController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), edit_(new QLineEdit) {
  auto* box = new FieldBox(boxHeight);
  hoverHint(box,
            QStringLiteral("Name of the next recording. Clear it to go back to the default name."));
  edit_->setFrame(false);
  edit_->setPlaceholderText(QStringLiteral("Name"));
  edit_->setAccessibleName(QStringLiteral("Name"));
  QPalette colors = edit_->palette();
  colors.setColor(QPalette::Base, Qt::transparent);
  edit_->setPalette(colors);
  auto* suffix = new QLabel(QStringLiteral(".brimlet"));
  suffix->setFont(captionFont(font()));
  setTextColor(suffix, secondaryTextColor(palette()));
  box->contentLayout()->addWidget(edit_, 1);
  box->contentLayout()->addWidget(suffix);
  connect(box, &FieldBox::clicked, edit_, qOverload<>(&QWidget::setFocus));
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    controller_.editRecordingName(text.toStdString());
    // The controller may answer with the automatic name, or not at all.
    refresh();
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new CaptionedField(QStringLiteral("Name"), box));
  connect(&controller_, &RecordingController::recordingNameChanged, this, &NameField::refresh);
  refresh();
}

void NameField::refresh() {
  const QString name = QString::fromStdString(controller_.recordingName());
  if (edit_->text() != name) {
    const int cursor = edit_->cursorPosition();
    edit_->setText(name);
    edit_->setCursorPosition(std::min(cursor, static_cast<int>(name.size())));
  }
}

}  // namespace brimlet
