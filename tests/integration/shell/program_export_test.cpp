// The brimlet program asked to quit while an export runs: it stops the
// export and ends at once, leaves no partial file and keeps the export that
// was there before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <string>
#include <vector>

#include "integration/program_take.h"
#include "support/stall_watchdog.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProgramExport, SigtermDuringAnExportStopsItAndEndsAtOnce) {
  // The test only waits for the program, which has windows of its own.
  const testing::StallWatchdogPause pause;
  testing::TempDir root;
  const fs::path runtime = root / "runtime";
  const fs::path home = root / "home";
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  fixtures::FixtureRecording recording;
  recording.screen = {640, 360, 30, 1800};
  const RecordingBundle bundle = fixtures::writeFixtureRecording(home / "take.brimlet", recording);
  const fs::path agent = bundle.folder / "agent";
  fs::create_directories(agent);
  testing::writeFile(agent / "export.mp4", "the export of before");

  QProcess program;
  QProcessEnvironment environment = testing::programEnvironment(home, "offscreen");
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(BRIMLET_PROGRAM),
                {QString::fromStdString("brimlet://export?bundle=" + bundle.folder.string())});
  ASSERT_TRUE(program.waitForStarted());
  // Under way once its partial file is there.
  ASSERT_TRUE(testing::waitFor([&] { return filesIn(agent).size() > 1; }, 60))
      << "the export did not start";
  ASSERT_EQ(program.state(), QProcess::Running) << "the export ended before the quit";

  QElapsedTimer quitting;
  quitting.start();
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(30000)) << "the program lingers after SIGTERM";
  EXPECT_LT(quitting.elapsed(), 2000) << "the program waited for the export";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(testing::readFile(agent / "export.mp4"), "the export of before");
  for (const std::string& name : filesIn(agent)) {
    EXPECT_TRUE(name == "export.mp4" || name == "result.json") << "left behind: " << name;
  }
}

}  // namespace
}  // namespace brimlet
