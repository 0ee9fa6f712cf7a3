#include "editor-ui/editor_footer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

#include "editor-ui/shortcut_actions.h"
#include "editor-ui/timecode.h"
#include "editor-ui/timeline/timeline_colors.h"
#include "editor/preview_model.h"
#include "export/recording_export.h"
#include "model/recording_bundle.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"
#include "ui/shortcut_store.h"
#include "ui/symbols.h"
#include "ui/wide_button.h"

namespace brimlet {

QString recordingName(const std::filesystem::path& bundleFolder) {
  std::filesystem::path folder = bundleFolder.lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();
  QString name = QString::fromStdString(folder.filename().string());
  const QString extension = QStringLiteral(".brimlet");
  if (name.endsWith(extension) && name.size() > extension.size()) name.chop(extension.size());
  return name;
}

EditorFooter::EditorFooter(PreviewModel& model, RecordingExport& exportRun,
                           std::function<void()> openExport, ShortcutStore& store, QWidget* parent)
    : QWidget(parent), model_(model), export_(exportRun), store_(store) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 12, 20, 12);
  row->setSpacing(8);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  name_ = new QLabel(this);
  QFont headline = font();
  headline.setBold(true);
  name_->setFont(headline);
  name_->setMinimumWidth(80);
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  texts->addWidget(name_);
  summary_ = new QLabel(this);
  QFont caption = font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  summary_->setFont(caption);
  {
    QPalette colors = summary_->palette();
    colors.setColor(QPalette::WindowText, secondaryTextColor(colors));
    summary_->setPalette(colors);
  }
  texts->addWidget(summary_);
  // What the edit's format warns of: the sheet repeats it, but the footer shows it while the
  // format is chosen.
  warningRow_ = new QWidget(this);
  auto* warningLine = new QHBoxLayout(warningRow_);
  warningLine->setContentsMargins(0, 1, 0, 0);
  warningLine->setSpacing(4);
  auto* warningSymbol = new QLabel(warningRow_);
  const int symbolSize = QFontMetrics(caption).height();
  warningSymbol->setPixmap(symbolIcon("exclamationmark.triangle.fill", systemYellowColor(palette()))
                               .pixmap(QSize(symbolSize, symbolSize), devicePixelRatioF()));
  warningLine->addWidget(warningSymbol);
  warning_ = new QLabel(warningRow_);
  warning_->setFont(caption);
  warning_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  warningLine->addWidget(warning_, 1);
  texts->addWidget(warningRow_);
  row->addLayout(texts, 1);
  row->addSpacing(16);

  showExport_ = new WideButton(WideButton::Kind::plain, 32, false, this);
  showExport_->setText(QStringLiteral("Show Export"));
  showExport_->setSymbol("folder");
  hoverHint(showExport_, QStringLiteral("Show the exported file in the file manager"));
  connect(showExport_, &QAbstractButton::clicked, this, [this] { export_.revealOutput(); });
  row->addWidget(showExport_);

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(120);
  row->addWidget(progress_);
  percent_ = new QLabel(this);
  percent_->setFixedWidth(40);
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  percent_->setFont(caption);
  {
    QPalette colors = percent_->palette();
    colors.setColor(QPalette::WindowText, secondaryTextColor(colors));
    percent_->setPalette(colors);
  }
  row->addWidget(percent_);

  exportButton_ = new WideButton(WideButton::Kind::primary, 32, false, this);
  exportButton_->setText(QStringLiteral("Export…"));
  connect(exportButton_, &QAbstractButton::clicked, this, [openExport] { openExport(); });
  row->addWidget(exportButton_);

  actions_ = new ShortcutActions(this, store_);
  exportAction_ = actions_->add(
      QStringLiteral("Export"),
      [this]() -> std::optional<KeyCombo> {
        return store_.combo(EditableShortcut::exportRecording);
      },
      [openExport] { openExport(); });

  connect(&model_, &PreviewModel::playerChanged, this, &EditorFooter::update);
  connect(&model_, &PreviewModel::editChanged, this, &EditorFooter::update);
  connect(&model_, &PreviewModel::durationChanged, this, &EditorFooter::update);
  connect(&model_, &PreviewModel::loadFinished, this, &EditorFooter::update);
  connect(&export_, &RecordingExport::progressChanged, this, &EditorFooter::update);
  connect(&export_, &RecordingExport::outputFileChanged, this, &EditorFooter::update);
  connect(&store_, &ShortcutStore::overridesChanged, this, &EditorFooter::update);
  update();
}

QString EditorFooter::summary(const PreviewModel& model) {
  const OutputFormat format = model.edit().format.value_or(OutputFormat::wide);
  return formatTimecode(model.outputDuration()) + QStringLiteral(" · ") +
         QString::number(model.zoomsInEffect().size()) + QStringLiteral(" zooms · ") +
         displayName(format);
}

void EditorFooter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The name is shortened in the middle to the room it has.
  update();
}

void EditorFooter::update() {
  const QString name = recordingName(model_.bundleFolder());
  name_->setText(
      name_->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(name_->width(), 200)));
  hoverHint(name_, name);
  const bool loaded = model_.player() != nullptr;
  const std::optional<double> progress = export_.progress();
  summary_->setVisible(loaded);
  if (loaded) summary_->setText(summary(model_));
  const std::optional<QString> warning =
      loaded ? exportWarning(model_.edit().format.value_or(OutputFormat::wide),
                             model_.outputDuration())
             : std::nullopt;
  warningRow_->setVisible(warning.has_value());
  warning_->setText(warning.value_or(QString()));
  hoverHint(warning_, warning.value_or(QString()));
  showExport_->setVisible(loaded && export_.outputFile() && !progress);
  progress_->setVisible(loaded && progress);
  percent_->setVisible(loaded && progress);
  if (progress) {
    const double fraction = std::clamp(*progress, 0.0, 1.0);
    progress_->setValue(static_cast<int>(std::lround(fraction * 1000)));
    percent_->setText(QLocale().toString(static_cast<int>(std::floor(fraction * 100))) +
                      QLocale().percent());
  }
  exportButton_->setVisible(loaded && !progress);
  const QString combo = store_.combo(EditableShortcut::exportRecording).displayText();
  hoverHint(exportButton_,
            QStringLiteral("Export in the chosen format (") + combo + QStringLiteral(")"));
  actions_->setAvailable(exportAction_, loaded && !progress);
}

}  // namespace brimlet
