#include "editor-ui/preview_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "editor-ui/busy_indicator.h"
#include "editor-ui/divider.h"
#include "editor-ui/editor_controls.h"
#include "editor-ui/editor_footer.h"
#include "editor-ui/export_sheet.h"
#include "editor-ui/inspector/editor_inspector.h"
#include "editor-ui/inspector/inspector_section.h"
#include "editor-ui/inspector_column.h"
#include "editor-ui/player_view.h"
#include "editor-ui/timeline/editor_timeline.h"
#include "editor/media_preview_factory.h"
#include "editor/preview_model.h"
#include "model/look_preset_store.h"
#include "platform/defaults.h"
#include "platform/file_url.h"
#include "ui/export_save_dialog.h"
#include "ui/keyboard_reach.h"
#include "ui/palette_colors.h"
#include "ui/shortcut_store.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

constexpr const char* showsInspectorKey = "showsInspector";

bool sameRead(const EditFileRead& a, const EditFileRead& b) {
  return a.bytes == b.bytes && a.error == b.error;
}

}  // namespace

InspectorChoice& InspectorChoice::shared() {
  static InspectorChoice* choice = new InspectorChoice;
  return *choice;
}

PreviewWindow::PreviewWindow(std::filesystem::path recordingFolder, QWidget* parent)
    : PreviewWindow(std::move(recordingFolder), PreviewWindowServices{}, parent) {}

PreviewWindow::PreviewWindow(std::filesystem::path recordingFolder, PreviewWindowServices services,
                             QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
  defaults_ = services_.defaults ? services_.defaults : &platform::standardUserDefaults();
  shortcuts_ = services_.shortcuts ? services_.shortcuts : &ShortcutStore::shared();
  setAttribute(Qt::WA_DeleteOnClose, false);

  player_ = new PlayerView;
  PreviewModelServices modelServices;
  modelServices.factory = services_.makeFactory
                              ? services_.makeFactory(player_->sink())
                              : std::make_shared<MediaPreviewFactory>(player_->sink());
  modelServices.defaults = defaults_;
  modelServices.presets = services_.presets;
  modelServices.chooseImage = [this](const QString& message,
                                     const std::optional<std::filesystem::path>& folder)
      -> std::optional<std::filesystem::path> {
    const QUrl file = QFileDialog::getOpenFileUrl(
        this, message, folder ? platform::fileUrl(*folder) : QUrl(),
        QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tiff *.tif *.bmp *.gif *.webp)"));
    return platform::pathOfFileUrl(file);
  };
  model_ = std::make_unique<PreviewModel>(std::move(recordingFolder), std::move(modelServices));
  model_->setUndoStack(&undoStack_);

  RecordingExportServices exportServices = services_.exportServices;
  if (!exportServices.chooseOutputFile) {
    exportServices.chooseOutputFile = [this](const SaveDialogRequest& request) {
      return runExportSaveDialog(request, this);
    };
  }
  export_ = std::make_unique<RecordingExport>(std::move(exportServices));

  setWindowTitle(recordingName(model_->bundleFolder()));
  setWindowIcon(brimletIcon());

  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new Divider(Qt::Horizontal, content));

  mainArea_ = new QStackedWidget(content);
  column->addWidget(mainArea_, 1);

  // Still loading: the spinner in the middle of all the space there is.
  loadingPage_ = new QWidget(mainArea_);
  {
    auto* layout = new QVBoxLayout(loadingPage_);
    layout->addStretch(1);
    layout->addWidget(new BusyIndicator(loadingPage_), 0, Qt::AlignCenter);
    layout->addStretch(1);
  }
  mainArea_->addWidget(loadingPage_);

  // The load failed: what went wrong, in the middle.
  failedPage_ = new QWidget(mainArea_);
  {
    auto* layout = new QVBoxLayout(failedPage_);
    layout->setContentsMargins(80, 40, 80, 40);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* icon = new QLabel(failedPage_);
    icon->setPixmap(symbolIcon("exclamationmark.triangle", secondaryTextColor(palette()))
                        .pixmap(QSize(44, 44), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Cannot Preview"), failedPage_);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    failureMessage_ = new QLabel(failedPage_);
    failureMessage_->setWordWrap(true);
    failureMessage_->setAlignment(Qt::AlignCenter);
    failureMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette colors = failureMessage_->palette();
    colors.setColor(QPalette::WindowText, secondaryTextColor(colors));
    failureMessage_->setPalette(colors);
    layout->addWidget(failureMessage_);
    layout->addStretch(1);
  }
  mainArea_->addWidget(failedPage_);

  // Loaded: the player and the inspector over the controls.
  editorPage_ = new QWidget(mainArea_);
  {
    auto* layout = new QVBoxLayout(editorPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    player_->setParent(editorPage_);
    row->addWidget(player_, 1);
    inspector_ =
        new EditorInspector(*model_, InspectorServices{defaults_, services_.presets, shortcuts_});
    inspectorColumn_ = new InspectorColumn(inspector_, editorPage_);
    row->addWidget(inspectorColumn_);
    layout->addLayout(row, 1);
    layout->addWidget(new Divider(Qt::Horizontal, editorPage_));
    controls_ = new EditorControls(
        *model_, *export_,
        EditorControls::InspectorBinding{[this] { return showsInspector(); },
                                         [this](bool shown) { setShowsInspector(shown); }},
        *shortcuts_, *defaults_, editorPage_);
    layout->addWidget(controls_);
  }
  mainArea_->addWidget(editorPage_);

  column->addWidget(new Divider(Qt::Horizontal, content));
  footer_ = new EditorFooter(
      *model_, *export_, [this] { openExport(); }, *shortcuts_, content);
  column->addWidget(footer_);
  setCentralWidget(content);
  // Tab reads the inspector beside the picture first, then the controls
  // and the timeline under both, then the footer; a section's controls made
  // as the selection changes take their place in the line.
  new ReadingTabOrder({inspectorColumn_, controls_, footer_},
                      {inspector_->scrollArea()->widget(), controls_, footer_}, this);

  buildMenus();

  connect(model_.get(), &PreviewModel::playerChanged, this, [this] {
    player_->setPlayer(model_->player());
    updateMainArea();
  });
  connect(model_.get(), &PreviewModel::errorMessageChanged, this, &PreviewWindow::updateMainArea);
  connect(model_.get(), &PreviewModel::editChanged, this, &PreviewWindow::updateAspectRatio);
  connect(model_.get(), &PreviewModel::editReadOnlyChanged, this, &PreviewWindow::updateEditable);
  connect(model_.get(), &PreviewModel::editErrorChanged, this, &PreviewWindow::updateMainArea);
  connect(model_.get(), &PreviewModel::loadFinished, this, &PreviewWindow::loadFinished);
  connect(&InspectorChoice::shared(), &InspectorChoice::changed, this,
          [this](platform::UserDefaults* defaults) {
            if (defaults == defaults_) updateInspector();
          });

  poll_.setSingleShot(true);
  poll_.setInterval(pollIntervalMs);
  connect(&poll_, &QTimer::timeout, this, &PreviewWindow::poll);

  updateAspectRatio();
  updateInspector();
  updateEditable();
  updateMainArea();
}

PreviewWindow::~PreviewWindow() {
  stopAll();
  // The sheet refers to the model; it goes first.
  delete sheet_;
  // An export under way outlives its window and finishes on its own, with the after-export
  // action: destroying it here would wait on the main thread until the file is written, with
  // every window frozen meanwhile. The application lets it finish when it quits.
  if (export_->progress()) {
    RecordingExport* run = export_.release();
    run->setParent(QCoreApplication::instance());
    connect(run, &RecordingExport::progressChanged, run, [run] {
      if (!run->progress()) run->deleteLater();
    });
  }
}

void PreviewWindow::buildMenus() {
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  QAction* undo = edit->addAction(QStringLiteral("Undo"));
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  undo->setEnabled(false);
  connect(undo, &QAction::triggered, this, [this] { model_->undo(); });
  connect(&undoStack_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  QAction* redo = edit->addAction(QStringLiteral("Redo"));
  redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  redo->setEnabled(false);
  connect(redo, &QAction::triggered, this, [this] { model_->redo(); });
  connect(&undoStack_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
}

bool PreviewWindow::showsInspector() const {
  const auto stored = defaults_->object(showsInspectorKey);
  return stored ? defaults_->boolean(showsInspectorKey) : true;
}

void PreviewWindow::setShowsInspector(bool shown) {
  defaults_->set(showsInspectorKey, shown);
  emit InspectorChoice::shared().changed(defaults_);
}

void PreviewWindow::updateInspector() {
  const bool shown = showsInspector();
  // A change while the editor is on screen slides the column; the first placing does not.
  inspectorColumn_->setShown(shown, editorPage_->isVisible());
  setMinimumSize(shown ? minimumWidthWithInspector : minimumWidthWithoutInspector,
                 minimumWindowHeight);
  controls_->inspectorChanged();
}

void PreviewWindow::updateEditable() {
  const bool editable = !model_->isEditReadOnly();
  // The inspector's error line stays readable: it says why.
  for (InspectorSection* section : inspector_->sections()) section->setEnabled(editable);
  controls_->timeline()->setEnabled(editable);
  updateMainArea();
}

void PreviewWindow::updateAspectRatio() {
  const RenderSettings settings =
      RenderSettings::forFormat(model_->edit().format.value_or(OutputFormat::wide), true);
  if (settings.outputHeight > 0) {
    player_->setAspectRatio(static_cast<double>(settings.outputWidth) /
                            static_cast<double>(settings.outputHeight));
  }
}

PreviewWindow::MainArea PreviewWindow::mainArea() const {
  if (model_->player()) return MainArea::editor;
  if (model_->errorMessage()) return MainArea::failed;
  return MainArea::loading;
}

void PreviewWindow::updateMainArea() {
  const auto& error = model_->errorMessage();
  switch (mainArea()) {
    case MainArea::editor:
      mainArea_->setCurrentWidget(editorPage_);
      // A failed rebuild leaves the old picture playing; its message shows over it, as does
      // the reason why no change can be saved.
      if (!error && model_->isEditReadOnly()) {
        player_->setMessage(QString::fromStdString(model_->editError().value_or(std::string())));
      } else {
        player_->setMessage(error ? std::optional(QString::fromStdString(*error)) : std::nullopt);
      }
      break;
    case MainArea::failed:
      failureMessage_->setText(QString::fromStdString(*error));
      mainArea_->setCurrentWidget(failedPage_);
      break;
    case MainArea::loading:
      mainArea_->setCurrentWidget(loadingPage_);
      break;
  }
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!started_) {
    started_ = true;
    startLoad();
  }
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  stopAll();
  QMainWindow::closeEvent(event);
}

void PreviewWindow::stopAll() {
  if (closed_) return;
  closed_ = true;
  poll_.stop();
  if (sheet_) sheet_->close();
  model_->stop();
}

void PreviewWindow::startLoad() {
  if (closed_) return;
  model_->load();
}

void PreviewWindow::loadFinished() {
  if (closed_) return;
  failedEditFile_.reset();
  if (!model_->player()) failedEditFile_ = readEditFile(RecordingBundle{model_->bundleFolder()});
  updateMainArea();
  // The poll starts once the first load is over, whatever its outcome, and never overlaps.
  if (!polling_) {
    polling_ = true;
    poll_.start();
  }
}

Task<void> PreviewWindow::poll() {
  if (closed_) co_return;
  // The file is read on a worker thread: a slow disk never holds the window up.
  if (model_->player()) {
    auto polling = model_->pollEditFile();
    co_await polling;
  } else if (failedEditFile_ && !model_->isLoading()) {
    // The edit that broke the load may have been repaired on disk.
    auto reading = inBackground(
        this, [bundle = RecordingBundle{model_->bundleFolder()}] { return readEditFile(bundle); });
    const EditFileRead now = co_await reading;
    if (!closed_ && failedEditFile_ && !model_->isLoading() && !sameRead(now, *failedEditFile_)) {
      failedEditFile_.reset();
      model_->load();
    }
  }
  if (!closed_) poll_.start();
}

bool PreviewWindow::showsExportSheet() const { return sheet_ && sheet_->isVisible(); }

void PreviewWindow::openExport() {
  if (!model_->player() || showsExportSheet() || closed_) return;
  // The sheet shows, and the export renders, the edit with every pending change in it.
  model_->flushPendingChanges();
  sheet_ = new ExportSheet(
      *model_, [this] { startExport(); }, [] {}, this);
  sheet_->open();
}

void PreviewWindow::startExport() {
  // The sheet has closed itself; the save dialog opens once it is gone.
  QPointer<PreviewWindow> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || self->closed_) return;
    self->model_->flushPendingChanges();
    self->export_->exportRecording(self->model_->bundleFolder(), self->model_->edit());
  });
}

}  // namespace brimlet
