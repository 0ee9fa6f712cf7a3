#include "editor-ui/export_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "editor-ui/editor_footer.h"
#include "editor-ui/timecode.h"
#include "editor-ui/timeline/timeline_colors.h"
#include "editor/preview_model.h"
#include "ui/hover_hint.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"
#include "ui/symbols.h"
#include "ui/wide_button.h"

namespace brimlet {

// A rounded box with a tinted fill and border, holding a symbol and a wrapped message.
class ExportSheet::NoticeBox : public QFrame {
 public:
  NoticeBox(const QColor& tint, std::string_view symbol, QWidget* parent)
      : QFrame(parent), tint_(tint) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(symbolIcon(symbol, tint).pixmap(16, 16));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    label = new QLabel(this);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label, 1);
  }

  // Shows `text`; none hides the box.
  void setMessage(const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    setVisible(text.has_value());
  }

  QLabel* label = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = tint_;
    fill.setAlphaF(0.12);
    QColor border = tint_;
    border.setAlphaF(0.45);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
  }

 private:
  QColor tint_;
};

Fact::Fact(const QString& title, const QString& value, QWidget* parent) : QFrame(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(2);
  title_ = new QLabel(title, this);
  QFont caption = font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  title_->setFont(caption);
  QPalette colors = title_->palette();
  colors.setColor(QPalette::WindowText, secondaryTextColor(colors));
  title_->setPalette(colors);
  value_ = new QLabel(value, this);
  QFont medium = font();
  medium.setWeight(QFont::Medium);
  value_->setFont(medium);
  column->addWidget(title_);
  column->addWidget(value_);
}

QString Fact::title() const { return title_->text(); }
QString Fact::value() const { return value_->text(); }
void Fact::setValue(const QString& value) { value_->setText(value); }

void Fact::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  painter.fillPath(path, palette().color(QPalette::Window));
  painter.setPen(QPen(separatorColor(palette()), 1));
  painter.drawPath(path);
}

ExportSheet::ExportSheet(const PreviewModel& model, std::function<void()> exportAction,
                         std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), model_(model), cancel_(std::move(cancel)) {
  setWindowTitle(QStringLiteral("Export"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(460);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);

  title_ = new QLabel(this);
  QFont headline = font();
  headline.setBold(true);
  title_->setFont(headline);
  const QString title =
      QStringLiteral("Export “") + recordingName(model.bundleFolder()) + QStringLiteral("”");
  title_->setText(QFontMetrics(headline).elidedText(title, Qt::ElideMiddle, 420));
  hoverHint(title_, title);
  column->addWidget(title_);

  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  const auto addFact = [&](int row, int col, const QString& factTitle) {
    auto* fact = new Fact(factTitle, QString(), this);
    facts_.push_back(fact);
    grid->addWidget(fact, row, col);
  };
  addFact(0, 0, QStringLiteral("Format"));
  addFact(0, 1, QStringLiteral("Size"));
  addFact(1, 0, QStringLiteral("Length"));
  addFact(1, 1, QStringLiteral("File"));
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);

  warning_ = new NoticeBox(systemYellowColor(palette()), "exclamationmark.triangle.fill", this);
  column->addWidget(warning_);
  editError_ = new NoticeBox(systemRedColor(palette()), "exclamationmark.triangle.fill", this);
  column->addWidget(editError_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  cancelButton_ = new WideButton(WideButton::Kind::plain, 32, false, this);
  cancelButton_->setText(QStringLiteral("Cancel"));
  connect(cancelButton_, &QAbstractButton::clicked, this, &ExportSheet::reject);
  buttons->addWidget(cancelButton_);
  exportButton_ = new WideButton(WideButton::Kind::primary, 32, false, this);
  exportButton_->setText(QStringLiteral("Export…"));
  connect(exportButton_, &QAbstractButton::clicked, this, [this, exportAction] {
    // Closed first, so that the save dialog opens over the editor, not over the sheet.
    cancel_ = {};
    close();
    if (exportAction) exportAction();
  });
  buttons->addWidget(exportButton_);
  column->addLayout(buttons);

  // What the sheet says is what Export… exports: an edit changed while it is open (by an undo
  // in another way, or by an agent writing edit.json) shows at once.
  for (auto changed : {&PreviewModel::editChanged, &PreviewModel::durationChanged,
                       &PreviewModel::editErrorChanged}) {
    connect(&model_, changed, this, &ExportSheet::refresh);
  }
  refresh();
}

QLabel* ExportSheet::warningLabel() const {
  return warning_->isHidden() ? nullptr : warning_->label;
}

QLabel* ExportSheet::editErrorLabel() const {
  return editError_->isHidden() ? nullptr : editError_->label;
}

void ExportSheet::refresh() {
  const OutputFormat format = model_.edit().format.value_or(OutputFormat::wide);
  const RenderSettings settings = settingsFor(model_);
  const double outputDuration = model_.outputDuration();
  facts_[0]->setValue(displayName(format));
  facts_[1]->setValue(sizeText(settings));
  facts_[2]->setValue(lengthText(model_.duration(), outputDuration));
  facts_[3]->setValue(sizeEstimate(settings, format, outputDuration));
  warning_->setMessage(exportWarning(format, outputDuration));
  // The edit as shown could not be written to edit.json: the file on disk may be older than
  // what is on screen, and the export renders what is on screen.
  const auto& error = model_.editError();
  editError_->setMessage(error
                             ? std::optional(QString::fromStdString(*error) +
                                             QStringLiteral(" The export uses the edit as shown."))
                             : std::nullopt);
  adjustSize();
}

void ExportSheet::reject() {
  QDialog::reject();
  if (auto cancel = std::exchange(cancel_, {})) cancel();
}

void ExportSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  exportButton_->setFocus(Qt::ActiveWindowFocusReason);
}

void ExportSheet::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*exportButton_, *event)) QDialog::keyPressEvent(event);
}

RenderSettings ExportSheet::settingsFor(const PreviewModel& model) {
  return RenderSettings::forFormat(model.edit().format.value_or(OutputFormat::wide), true);
}

QString ExportSheet::sizeEstimate(const RenderSettings& settings, OutputFormat format,
                                  double outputDuration) {
  const double seconds = std::max(0.0, outputDuration);
  const bool gif = format == OutputFormat::gif;
  const double bytes =
      gif ? seconds * 650000
          : seconds * static_cast<double>(settings.bitRate + settings.audioBitRate) * 0.125;
  const double megabytes = bytes / 1'000'000;
  return (gif ? QStringLiteral("GIF") : QStringLiteral("MP4")) + QStringLiteral(", about ") +
         QLocale().toString(megabytes, 'f', 0) + QStringLiteral(" MB");
}

QString ExportSheet::sizeEstimate(const RenderSettings& settings, const PreviewModel& model) {
  return sizeEstimate(settings, model.edit().format.value_or(OutputFormat::wide),
                      model.outputDuration());
}

QString ExportSheet::lengthText(double duration, double outputDuration) {
  QString text = formatTimecode(outputDuration);
  if (duration - 0.05 > outputDuration) text += QStringLiteral(" (trimmed)");
  return text;
}

QString ExportSheet::sizeText(const RenderSettings& settings) {
  return QString::number(settings.outputWidth) + QStringLiteral(" × ") +
         QString::number(settings.outputHeight) + QStringLiteral(", ") +
         QString::number(settings.frameRate) + QStringLiteral(" fps");
}

}  // namespace brimlet
