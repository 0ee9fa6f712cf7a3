#include "export/recording_export.h"
#include "base/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <exception>
#include <system_error>

#include "base/work_pools.h"
#include "export/exporter.h"
#include "model/export_file_kind.h"
#include "model/output_format.h"
#include "model/recording_edit.h"
#include "platform/defaults.h"
#include "platform/desktop.h"

namespace brimlet {

void BackgroundExporter::start(const RecordingBundle& bundle, const std::filesystem::path& output,
                               const std::optional<RecordingEdit>& edit,
                               std::function<void(double)> progress,
                               std::function<void(std::optional<std::string>)> finished) {
  workPool(WorkPoolName::exports)
      .start([bundle, output, edit, progress = std::move(progress),
              finished = std::move(finished)](std::stop_token stop) {
        // Nothing may leave the pool's thread as an exception.
        std::optional<std::string> error;
        try {
          // No edit.json when the run started means the empty edit, which
          // chose the file's type; an edit.json written meanwhile must not.
          Exporter::exportFile(bundle, output, progress, edit.value_or(RecordingEdit{}), stop);
        } catch (const std::exception& failure) {
          error = failure.what();
        } catch (...) {
          error = "Export failed: unknown error";
        }
        finished(error);
      });
}

RecordingExport::RecordingExport(RecordingExportServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (!services_.exporter) services_.exporter = std::make_shared<BackgroundExporter>();
  if (!services_.afterExport) {
    services_.afterExport = [] {
      return AppSettings::storedAfterExport(platform::standardUserDefaults());
    };
  }
  if (!services_.reveal) services_.reveal = platform::revealInFileManager;
  if (!services_.open) services_.open = platform::openWithDefaultApplication;
}

RecordingExport::~RecordingExport() = default;

void RecordingExport::setProgress(std::optional<double> value) {
  if (progress_ == value) return;
  progress_ = value;
  emit progressChanged();
}

void RecordingExport::setOutputFile(std::optional<std::filesystem::path> value) {
  if (outputFile_ == value) return;
  outputFile_ = std::move(value);
  emit outputFileChanged();
}

void RecordingExport::setErrorMessage(std::optional<QString> value) {
  if (errorMessage_ == value) return;
  errorMessage_ = std::move(value);
  emit errorMessageChanged();
}

void RecordingExport::exportRecording(const std::filesystem::path& recordingFolder) {
  startRun(recordingFolder, std::nullopt);
}

void RecordingExport::exportRecording(const std::filesystem::path& recordingFolder,
                                      const RecordingEdit& edit) {
  startRun(recordingFolder, edit);
}

void RecordingExport::startRun(const std::filesystem::path& recordingFolder,
                               const std::optional<RecordingEdit>& shownEdit) {
  BRIMLET_ASSERT_MAIN_THREAD();
  if (progress_) return;
  setOutputFile(std::nullopt);
  setErrorMessage(std::nullopt);

  std::filesystem::path folder = recordingFolder.lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();
  const RecordingBundle bundle{folder};

  // The edit the caller shows, else edit.json, else none.
  std::optional<RecordingEdit> edit = shownEdit;
  if (!edit) {
    try {
      edit = RecordingEdit::readEditOrNone(bundle);
    } catch (const RecordingEditError& error) {
      setErrorMessage(QString::fromStdString(error.what()));
      setProgress(std::nullopt);
      return;
    }
  }
  // No edit exports as 16:9.
  const OutputFormat format = edit ? edit->format.value_or(OutputFormat::wide) : OutputFormat::wide;

  SaveDialogRequest request;
  request.folder = folder.parent_path();
  request.extension = QString::fromUtf8(fileExtension(exportFileKind(edit)));
  request.suggestedName = QString::fromStdString(folder.stem().string()) +
                          QString::fromUtf8(fileNameSuffix(format)) + "." + request.extension;
  request.confirmText = "Export";
  const std::optional<std::filesystem::path> output = services_.chooseOutputFile(request);
  if (!output || output->empty()) return;

  const std::uint64_t run = ++run_;
  setProgress(0);
  services_.exporter->start(bundle, *output, edit, progressReporter(run),
                            finishReporter(run, *output));
}

std::function<void(double)> RecordingExport::progressReporter(std::uint64_t run) {
  QPointer<RecordingExport> self(this);
  return [self, run](double fraction) {
    // The application object outlives every run; `self` may not.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, run, fraction] {
          if (self && self->progress_ && self->run_ == run) self->setProgress(fraction);
        },
        Qt::QueuedConnection);
  };
}

std::function<void(std::optional<std::string>)> RecordingExport::finishReporter(
    std::uint64_t run, std::filesystem::path output) {
  QPointer<RecordingExport> self(this);
  return [self, run, output = std::move(output)](std::optional<std::string> error) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, run, output, error = std::move(error)] {
          if (self) self->finish(run, output, error);
        },
        Qt::QueuedConnection);
  };
}

void RecordingExport::finish(std::uint64_t run, const std::filesystem::path& output,
                             const std::optional<std::string>& error) {
  if (run != run_ || !progress_) return;
  if (error) {
    setErrorMessage(QString::fromStdString(*error));
    setProgress(std::nullopt);
    return;
  }
  setOutputFile(output);
  switch (services_.afterExport()) {
    case AppSettings::AfterExport::showInFinder:
      services_.reveal(output);
      break;
    case AppSettings::AfterExport::open:
      services_.open(output);
      break;
    case AppSettings::AfterExport::nothing:
      break;
  }
  setProgress(std::nullopt);
}

void RecordingExport::revealOutput() {
  if (outputFile_) services_.reveal(*outputFile_);
}

}  // namespace brimlet
