#include "export/recording_export.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <thread>
#include "base/work_pools.h"

#include "model/recording_edit.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

// Records what a run asked of it; the test plays the export's thread.
class FakeExporter : public RecordingExporter {
 public:
  void start(const RecordingBundle& bundle, const std::filesystem::path& output,
             const std::optional<RecordingEdit>& edit, std::function<void(double)> onProgress,
             std::function<void(std::optional<std::string>)> onFinished) override {
    bundles.push_back(bundle);
    outputs.push_back(output);
    edits.push_back(edit);
    progress = std::move(onProgress);
    finished = std::move(onFinished);
  }

  // Calls from another thread, as the exporter does.
  void reportFromThread(double fraction) {
    std::thread([report = progress, fraction] { report(fraction); }).join();
  }
  void finishFromThread(std::optional<std::string> error) {
    std::thread([done = finished, error] { done(error); }).join();
  }

  std::vector<RecordingBundle> bundles;
  std::vector<std::filesystem::path> outputs;
  std::vector<std::optional<RecordingEdit>> edits;
  std::function<void(double)> progress;
  std::function<void(std::optional<std::string>)> finished;
};

void processEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class RecordingExportTest : public ::testing::Test {
 protected:
  RecordingExportTest() {
    std::filesystem::create_directories(folder_);
    RecordingExportServices services;
    services.exporter = exporter_;
    services.chooseOutputFile = [this](const SaveDialogRequest& request) {
      requests_.push_back(request);
      return choice_;
    };
    services.afterExport = [this] { return afterExport_; };
    services.reveal = [this](const std::filesystem::path& file) { revealed_.push_back(file); };
    services.open = [this](const std::filesystem::path& file) { opened_.push_back(file); };
    run_ = std::make_unique<RecordingExport>(std::move(services));
  }

  void expectNoOutcome() {
    EXPECT_FALSE(run_->progress());
    EXPECT_FALSE(run_->outputFile());
    EXPECT_FALSE(run_->errorMessage());
  }

  TempDir dir_;
  std::filesystem::path folder_ = dir_ / "Brimlet 2025-01-31 14.05.09.brimlet";
  std::shared_ptr<FakeExporter> exporter_ = std::make_shared<FakeExporter>();
  std::optional<std::filesystem::path> choice_ = dir_ / "out.mp4";
  AppSettings::AfterExport afterExport_ = AppSettings::AfterExport::nothing;
  std::vector<SaveDialogRequest> requests_;
  std::vector<std::filesystem::path> revealed_;
  std::vector<std::filesystem::path> opened_;
  std::unique_ptr<RecordingExport> run_;
};

TEST_F(RecordingExportTest, SuggestsTheNameAndTypeOfTheEditsFormat) {
  struct Case {
    std::optional<std::string> edit;  // none: no edit.json
    QString name;
    QString extension;
  };
  const std::vector<Case> cases{
      {std::nullopt, "Brimlet 2025-01-31 14.05.09.mp4", "mp4"},
      {R"({"version":1})", "Brimlet 2025-01-31 14.05.09.mp4", "mp4"},
      {R"({"format":"9:16"})", "Brimlet 2025-01-31 14.05.09 9x16.mp4", "mp4"},
      {R"({"format":"gif"})", "Brimlet 2025-01-31 14.05.09.gif", "gif"},
  };
  choice_ = std::nullopt;
  for (const Case& c : cases) {
    std::filesystem::remove(folder_ / "edit.json");
    if (c.edit) writeFile(folder_ / "edit.json", *c.edit);
    requests_.clear();
    run_->exportRecording(folder_ / "");
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].suggestedName, c.name);
    EXPECT_EQ(requests_[0].extension, c.extension);
    EXPECT_EQ(requests_[0].folder, dir_.path());
    EXPECT_EQ(requests_[0].confirmText, "Export");
    EXPECT_TRUE(requests_[0].canCreateDirectories);
    expectNoOutcome();  // cancelled
  }
  EXPECT_TRUE(exporter_->outputs.empty());
}

TEST_F(RecordingExportTest, RunsReportsProgressAndShowsTheFileAfterwards) {
  afterExport_ = AppSettings::AfterExport::showInFinder;
  int progressSignals = 0;
  QObject::connect(run_.get(), &RecordingExport::progressChanged, [&] { ++progressSignals; });
  run_->exportRecording(folder_);
  ASSERT_EQ(exporter_->outputs.size(), 1u);
  EXPECT_EQ(exporter_->bundles[0].folder, folder_);
  EXPECT_FALSE(exporter_->edits[0]);  // no edit.json
  EXPECT_EQ(run_->progress(), 0.0);

  // A second export while one runs is ignored.
  run_->exportRecording(folder_);
  EXPECT_EQ(requests_.size(), 1u);

  exporter_->reportFromThread(0.5);
  exporter_->reportFromThread(0.5);
  processEvents();
  EXPECT_EQ(run_->progress(), 0.5);
  EXPECT_EQ(progressSignals, 2);  // 0, then 0.5 once

  exporter_->finishFromThread(std::nullopt);
  processEvents();
  EXPECT_FALSE(run_->progress());
  EXPECT_EQ(run_->outputFile(), choice_);
  EXPECT_FALSE(run_->errorMessage());
  EXPECT_EQ(revealed_, std::vector{*choice_});
  EXPECT_TRUE(opened_.empty());

  // A report that arrives after the end is lost.
  exporter_->reportFromThread(0.9);
  processEvents();
  EXPECT_FALSE(run_->progress());

  run_->revealOutput();
  EXPECT_EQ(revealed_.size(), 2u);
}

TEST_F(RecordingExportTest, ALateReportOfAnEarlierRunNeverMovesALaterOne) {
  run_->exportRecording(folder_);
  const auto firstProgress = exporter_->progress;
  exporter_->finishFromThread(std::nullopt);
  processEvents();
  afterExport_ = AppSettings::AfterExport::open;
  run_->exportRecording(folder_);
  EXPECT_EQ(run_->progress(), 0.0);
  EXPECT_FALSE(run_->outputFile());  // cleared at the start of the run
  std::thread([&] { firstProgress(0.75); }).join();
  processEvents();
  EXPECT_EQ(run_->progress(), 0.0);
  exporter_->finishFromThread(std::nullopt);
  processEvents();
  EXPECT_EQ(opened_, std::vector{*choice_});
}

TEST_F(RecordingExportTest, HandsTheEditItReadToTheExporter) {
  writeFile(folder_ / "edit.json", R"({"format":"gif","systemVolume":0.5})");
  run_->exportRecording(folder_);
  ASSERT_EQ(exporter_->edits.size(), 1u);
  ASSERT_TRUE(exporter_->edits[0]);
  EXPECT_EQ(exporter_->edits[0]->format, OutputFormat::gif);
  EXPECT_EQ(exporter_->edits[0]->systemVolume, 0.5);
}

TEST_F(RecordingExportTest, AnEditHandedInIsExportedInPlaceOfTheFile) {
  // edit.json is broken (or stale); the editor's edit as shown still exports.
  writeFile(folder_ / "edit.json", "{not json");
  RecordingEdit shown;
  shown.format = OutputFormat::gif;
  shown.systemVolume = 0.25;
  run_->exportRecording(folder_, shown);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].extension, "gif");
  ASSERT_EQ(exporter_->edits.size(), 1u);
  EXPECT_EQ(exporter_->edits[0], shown);
  EXPECT_FALSE(run_->errorMessage());
}

TEST(RecordingExportRunTest, TheBackgroundExporterWritesTheFileAndReportsOnTheMainThread) {
  TempDir dir;
  fixtures::FixtureRecording recording;
  recording.screen = {320, 180, 30, 45};
  const RecordingBundle bundle = fixtures::writeFixtureRecording(dir / "take.brimlet", recording);
  const auto output = dir / "take.mp4";
  RecordingExportServices services;
  services.chooseOutputFile = [&](const SaveDialogRequest&) { return output; };
  services.afterExport = [] { return AppSettings::AfterExport::nothing; };
  RecordingExport run(std::move(services));
  std::vector<double> fractions;
  QObject::connect(&run, &RecordingExport::progressChanged, [&] {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    if (run.progress()) fractions.push_back(*run.progress());
  });
  run.exportRecording(bundle.folder);
  QElapsedTimer timer;
  timer.start();
  while (run.progress() && timer.elapsed() < 120000) QCoreApplication::processEvents();
  EXPECT_FALSE(run.progress());
  EXPECT_FALSE(run.errorMessage()) << run.errorMessage()->toStdString();
  EXPECT_EQ(run.outputFile(), output);
  EXPECT_TRUE(std::filesystem::is_regular_file(output));
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.front(), 0.0);
}

// QPainter and QImage hand their work on large pictures to the global pool
// and wait for it: an export run on a thread of that pool deadlocked when it
// had one thread (one CPU, or taskset to one core).
TEST(RecordingExportRunTest, FinishesWhenTheGlobalPoolHasOneThread) {
  TempDir dir;
  fixtures::FixtureRecording recording;
  recording.screen = {640, 360, 30, 15};
  const RecordingBundle bundle = fixtures::writeFixtureRecording(dir / "take.brimlet", recording);
  const auto output = dir / "take.mp4";
  QThreadPool* global = &qtRasterPool();
  const int threads = global->maxThreadCount();
  global->setMaxThreadCount(1);
  struct Restore {
    QThreadPool* pool;
    int threads;
    ~Restore() { pool->setMaxThreadCount(threads); }
  } restore{global, threads};
  RecordingExportServices services;
  services.chooseOutputFile = [&](const SaveDialogRequest&) { return output; };
  services.afterExport = [] { return AppSettings::AfterExport::nothing; };
  RecordingExport run(std::move(services));
  run.exportRecording(bundle.folder);
  QElapsedTimer timer;
  timer.start();
  while (run.progress() && timer.elapsed() < 60000) QCoreApplication::processEvents();
  ASSERT_FALSE(run.progress()) << "the export did not finish within a minute";
  EXPECT_FALSE(run.errorMessage()) << run.errorMessage()->toStdString();
  EXPECT_TRUE(std::filesystem::is_regular_file(output));
}

TEST_F(RecordingExportTest, AFailedExportKeepsItsMessageUntilTheNextRun) {
  run_->exportRecording(folder_);
  exporter_->finishFromThread("Export failed: status 3");
  processEvents();
  EXPECT_FALSE(run_->progress());
  EXPECT_FALSE(run_->outputFile());
  EXPECT_EQ(run_->errorMessage(), QString("Export failed: status 3"));
  EXPECT_TRUE(revealed_.empty());

  // Cancelling the dialog of the next run leaves no error.
  choice_ = std::nullopt;
  run_->exportRecording(folder_);
  expectNoOutcome();
}

TEST_F(RecordingExportTest, BrokenEditGivesItsMessageAndNoDialog) {
  writeFile(folder_ / "edit.json", "{not json");
  run_->exportRecording(folder_);
  EXPECT_TRUE(requests_.empty());
  EXPECT_FALSE(run_->progress());
  EXPECT_FALSE(run_->outputFile());
  ASSERT_TRUE(run_->errorMessage());
  EXPECT_TRUE(run_->errorMessage()->startsWith("edit.json cannot be read: "));

  writeFile(folder_ / "edit.json", R"({"version":2})");
  run_->exportRecording(folder_);
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(run_->errorMessage(),
            QString::fromStdString(RecordingEditError::newerVersion(2).what()));
}

TEST_F(RecordingExportTest, RevealWithoutOutputDoesNothingAndAGoneObjectDropsReports) {
  run_->revealOutput();
  EXPECT_TRUE(revealed_.empty());
  run_->exportRecording(folder_);
  run_.reset();
  exporter_->reportFromThread(0.5);
  exporter_->finishFromThread(std::nullopt);
  processEvents();
  EXPECT_TRUE(revealed_.empty());
}

// Quitting while an export runs: closing the window does not wait for it,
// and the program's shutdown stops it at its next frame, so it ends at
// once; the partial file goes, and the file that was at the target stays.
TEST(RecordingExportRunTest, QuittingStopsTheExportAndKeepsTheFileAtTheTarget) {
  TempDir dir;
  fixtures::FixtureRecording recording;
  recording.screen = {640, 360, 30, 900};
  const RecordingBundle bundle = fixtures::writeFixtureRecording(dir / "take.brimlet", recording);
  const auto output = dir / "take.mp4";
  writeFile(output, "the export of yesterday");
  RecordingExportServices services;
  services.chooseOutputFile = [&](const SaveDialogRequest&) { return output; };
  services.afterExport = [] { return AppSettings::AfterExport::nothing; };
  auto run = std::make_unique<RecordingExport>(std::move(services));
  run->exportRecording(bundle.folder);
  QElapsedTimer timer;
  timer.start();
  while (run->progress().value_or(1) == 0 && timer.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_GT(run->progress().value_or(0), 0) << "the export did not get under way";

  timer.restart();
  run.reset();
  EXPECT_LT(timer.elapsed(), 1000) << "closing waited for the export";
  // The export gives up within a few frames (the program gives it 1.5 s; a
  // sanitizer build on a loaded machine may need longer), so the file at the
  // target is the one of before.
  EXPECT_TRUE(shutDownWorkPools(std::chrono::seconds(30))) << "the export ran on after the quit";
  EXPECT_EQ(brimlet::testing::readFile(output), "the export of yesterday");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"take.brimlet", "take.mp4"}))
      << "a partial file stayed";
}

}  // namespace
}  // namespace brimlet
