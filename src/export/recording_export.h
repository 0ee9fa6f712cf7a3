#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/app_settings.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"

namespace brimlet {

// What a run asks of the save dialog; the application shows it modally
// (a QFileDialog) and gives back the chosen file, or none when cancelled.
struct SaveDialogRequest {
  // The dialog starts here: the folder that holds the recording folder.
  std::filesystem::path folder;
  QString suggestedName;
  // The one allowed type: "gif" or "mp4".
  QString extension;
  QString confirmText;
  bool canCreateDirectories = true;

  bool operator==(const SaveDialogRequest&) const = default;
};

// The exporter as a run uses it.
class RecordingExporter {
 public:
  virtual ~RecordingExporter() = default;

  // Starts exporting `bundle` into `output` and returns at once. `edit` is
  // the edit the run read (none without edit.json), so that the file is of
  // the kind its name says. `progress` gets fractions from 0 to 1 on the
  // export's own thread; `finished` is called once, on any thread, with no
  // value when the file was written, or the message for the user when the
  // export failed.
  virtual void start(const RecordingBundle& bundle, const std::filesystem::path& output,
                     const std::optional<RecordingEdit>& edit, std::function<void(double)> progress,
                     std::function<void(std::optional<std::string>)> finished) = 0;
};

// Exporter::exportFile on the exports' pool (base/work_pools.h), a thread
// per export under way: an export waits for its compose workers, so it must
// not wait in a queue behind another. An export under way runs on when the
// exporter goes (closing a window never waits for it); the program's
// shutdown stops it, and it then leaves no partial file and keeps the file
// that was at the target.
class BackgroundExporter : public RecordingExporter {
 public:
  void start(const RecordingBundle& bundle, const std::filesystem::path& output,
             const std::optional<RecordingEdit>& edit, std::function<void(double)> progress,
             std::function<void(std::optional<std::string>)> finished) override;
};

// What a run needs from outside; each member left empty takes the default
// that the comment names.
struct RecordingExportServices {
  // Required: the application's save dialog.
  std::function<std::optional<std::filesystem::path>(const SaveDialogRequest&)> chooseOutputFile;
  // Default: a BackgroundExporter.
  std::shared_ptr<RecordingExporter> exporter;
  // Default: AppSettings::storedAfterExport of the standard user defaults.
  std::function<AppSettings::AfterExport()> afterExport;
  // Default: platform::revealInFileManager.
  std::function<void(const std::filesystem::path&)> reveal;
  // Default: platform::openWithDefaultApplication.
  std::function<void(const std::filesystem::path&)> open;
};

// One export the user starts by hand: asks where to save, runs the
// exporter, shows its progress, and keeps the written file or the failure's
// message. A main-thread object; each property notifies only when it
// changes. A run is in progress exactly while progress() has a value.
class RecordingExport : public QObject {
  Q_OBJECT

 public:
  explicit RecordingExport(RecordingExportServices services, QObject* parent = nullptr);
  ~RecordingExport() override;

  std::optional<double> progress() const { return progress_; }
  const std::optional<std::filesystem::path>& outputFile() const { return outputFile_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }

  // Owners may assign the properties themselves.
  void setProgress(std::optional<double> value);
  void setOutputFile(std::optional<std::filesystem::path> value);
  void setErrorMessage(std::optional<QString> value);

  // Runs an export of the recording folder, unless one is going on (then it
  // does nothing). Reads edit.json for the format, shows the save dialog
  // (modally, inside this call), then starts the exporter and returns; the
  // run ends in the event loop when the exporter finishes. The outcome is
  // told only through the three properties.
  void exportRecording(const std::filesystem::path& recordingFolder);
  // The same for an edit the caller holds (an editor's edit as shown, also
  // when it could not be saved): edit.json is not read, and `edit` chooses
  // the format and is what the exporter renders.
  void exportRecording(const std::filesystem::path& recordingFolder, const RecordingEdit& edit);

  // Shows the last written file in the file manager; nothing without one.
  void revealOutput();

 signals:
  void progressChanged();
  void outputFileChanged();
  void errorMessageChanged();

 private:
  // The callbacks of run `run`, handed to the exporter; they hold this
  // object weakly and come back to the main thread with queued calls.
  std::function<void(double)> progressReporter(std::uint64_t run);
  std::function<void(std::optional<std::string>)> finishReporter(std::uint64_t run,
                                                                 std::filesystem::path output);
  void startRun(const std::filesystem::path& recordingFolder,
                const std::optional<RecordingEdit>& shownEdit);
  void finish(std::uint64_t run, const std::filesystem::path& output,
              const std::optional<std::string>& error);

  RecordingExportServices services_;
  std::optional<double> progress_;
  std::optional<std::filesystem::path> outputFile_;
  std::optional<QString> errorMessage_;
  // Counts the runs, so that a report of an earlier run never touches a
  // later one.
  std::uint64_t run_ = 0;
};

}  // namespace brimlet
