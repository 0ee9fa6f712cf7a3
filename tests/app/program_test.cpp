// The brimlet program itself, started as a user would start it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <filesystem>
#include <thread>

#include "model/json_coding.h"
#include "support/event_loop_wait.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;

bool waitForFile(const fs::path& file, int seconds = 10) {
  return testing::runEventLoopUntil([&] { return fs::exists(file); }, seconds);
}

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    for (const char* name : {"a.brimlet", "b.brimlet"}) {
      fs::create_directories(home / name);
      writeFile(home / name / "meta.json", "{}");
    }
  }

  void launch(QProcess& process, const QString& link) {
    launch(process, link.isEmpty() ? QStringList() : QStringList{link});
  }
  void launch(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    environment.insert("HOME", QString::fromStdString(home.string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(BRIMLET_PROGRAM), arguments);
    ASSERT_TRUE(process.waitForStarted());
  }

  JsonValue result(const char* recording) {
    return parseJson(readFile(home / recording / "agent" / "result.json"));
  }

  TempDir root;
  fs::path runtime = root / "runtime";
  fs::path home = root / "home";
};

TEST_F(ProgramTest, SecondLaunchForwardsItsLinkToTheRunningOne) {
  QProcess first;
  launch(first, QStringLiteral("brimlet://frame?bundle=~/a.brimlet"));
  ASSERT_TRUE(waitForFile(home / "a.brimlet" / "agent" / "result.json"));
  EXPECT_EQ(result("a.brimlet")["error"], "The link needs \u201Ct=\u2026\u201D.");

  QProcess second;
  launch(second, QStringLiteral("brimlet://zoom?bundle=~/b.brimlet"));
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(waitForFile(home / "b.brimlet" / "agent" / "result.json"));
  EXPECT_EQ(result("b.brimlet")["error"], "Unknown command \u201Czoom\u201D. Use frame or export.");
  EXPECT_EQ(first.state(), QProcess::Running) << "the first launch ran the forwarded link";

  first.terminate();
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << "SIGTERM quits through the application";
  EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramTest, LaunchWithoutLinksRunsUntilQuitAndTakesLaterLaunches) {
  QProcess first;
  launch(first, QStringList());
  // The instance socket exists once the first launch listens.
  ASSERT_TRUE(waitForFile(runtime / "brimlet" / "instance"));

  QProcess second;
  launch(second, QStringList());
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitCode(), 0) << "handed to the first, which brings its main window forward";
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramTest, HeadlessExportMakesTheVideoAndItsResult) {
  fixtures::FixtureRecording recording;
  recording.screen = {320, 180, 30, 45};
  fixtures::writeFixtureRecording(home / "c.brimlet", recording);
  QProcess program;
  launch(program, QStringLiteral("brimlet://export?bundle=~/c.brimlet"));
  ASSERT_TRUE(waitForFile(home / "c.brimlet" / "agent" / "result.json", 120));
  const JsonValue json = result("c.brimlet");
  EXPECT_EQ(json["ok"], true) << json.dump();
  EXPECT_EQ(
      json["files"],
      JsonValue::array({fs::canonical(home / "c.brimlet" / "agent" / "export.mp4").string()}));
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(15000));
}

}  // namespace
}  // namespace brimlet
