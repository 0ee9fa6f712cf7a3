// The brimlet program as a person runs it on the test desktop: the hot key
// opens the source picker, Return picks the display, the hot key starts the
// take, and SIGTERM in the middle of it ends the program only after the take
// has been saved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "integration/program_take.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "support/stall_watchdog.h"
#include "support/temp_dir.h"
#include "tools/screen_fixture.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using testing::runningTake;
using testing::waitFor;

// Runs a tool to its end; its standard output, or none when it failed.
std::optional<QString> run(const QString& program, const QStringList& arguments,
                           int milliseconds = 20000) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(milliseconds) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return std::nullopt;
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

bool xdotool(const QStringList& arguments) {
  return run(QStringLiteral("xdotool"), arguments).has_value();
}

std::optional<QString> pickerWindow() {
  const std::optional<QString> found = run(
      QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "Choose What to Record"});
  if (!found || found->trimmed().isEmpty()) return std::nullopt;
  return found->split('\n').front().trimmed();
}

TEST(ProgramTake, SigtermDuringATakeSavesItAndQuitsCleanly) {
  // The test only waits for the program, which has windows of its own.
  const testing::StallWatchdogPause pause;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test's X server";
  testing::TempDir root;
  const fs::path runtime = root / "runtime";
  const fs::path home = root / "home";
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  fs::create_directories(home);
  const fs::path recordings = home / "Videos" / "Brimlet";

  QProcess program;
  QProcessEnvironment environment = testing::programEnvironment(home, "xcb");
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(BRIMLET_PROGRAM), QStringList());
  ASSERT_TRUE(program.waitForStarted());

  // The hot key is taken once the program has launched; until then a press
  // goes elsewhere, so it is pressed again until the picker shows.
  std::optional<QString> picker;
  for (int attempt = 0; attempt < 20 && !picker; ++attempt) {
    ASSERT_EQ(program.state(), QProcess::Running);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+shift+r"}));
    waitFor([&] { return (picker = pickerWindow()).has_value(); }, 1);
  }
  ASSERT_TRUE(picker) << "the hot key never opened the source picker";
  // It opens with the first display selected.
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", *picker, "key", "Return"}));
  ASSERT_TRUE(waitFor([] { return !pickerWindow(); }, 10)) << "Return did not pick";

  // The desktop changes during the take: the program's own windows (its
  // panel) do not reach the take.
  fixtures::TestWindow changing(320, 240);
  changing.startAnimating();
  ASSERT_TRUE(xdotool({"key", "ctrl+alt+shift+r"}));
  std::optional<fs::path> take;
  ASSERT_TRUE(waitFor([&] { return (take = runningTake(recordings)).has_value(); }, 30))
      << "the hot key did not start a take";
  std::this_thread::sleep_for(std::chrono::seconds(2));

  program.terminate();
  ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end after SIGTERM";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  const RecordingBundle bundle{take->string()};
  const auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  EXPECT_GT(meta.duration, 1.5);
  EXPECT_EQ(meta.source.kind, RecordingMeta::Source::Kind::display);
  ASSERT_TRUE(meta.audio) << "the sound server's devices reach the program";
  EXPECT_EQ(meta.audio->front().kind, AudioTrack::Kind::system);
  EXPECT_TRUE(fs::exists(bundle.eventsFile()));
  EXPECT_TRUE(fs::exists(bundle.editFile()));

  // Every frame decodes, up to the end of the take.
  const std::optional<QString> decoded =
      run(QStringLiteral("ffprobe"),
          {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
           "stream=nb_read_frames", "-of", "default=nokey=1:noprint_wrappers=1",
           QString::fromStdString(bundle.screenVideoFile().string())},
          60000);
  ASSERT_TRUE(decoded) << "ffprobe could not read recording.mov";
  EXPECT_GT(decoded->trimmed().toInt(), 30) << decoded->toStdString();
}

}  // namespace
}  // namespace brimlet
