// The brimlet program as a person runs it on the test desktop: the hot key
// opens the source picker, Return picks the display, the hot key starts the
// take, and SIGTERM in the middle of it ends the program only after the take
// has been saved; SIGKILL in the middle of it leaves a take that the next
// launch completes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "editor-ui/export_sheet.h"  // completes the window's inline members
#include "editor-ui/preview_window.h"
#include "editor/preview_model.h"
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

// A home and a private runtime folder for the program, and the program
// itself started there.
struct ProgramHome {
  testing::TempDir root;
  fs::path runtime = root / "runtime";
  fs::path home = root / "home";
  fs::path recordings = home / "Videos" / "Brimlet";

  ProgramHome() {
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    fs::create_directories(home);
  }
  void start(QProcess& program, const QStringList& arguments = {}) const {
    QProcessEnvironment environment = testing::programEnvironment(home, "xcb");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(BRIMLET_PROGRAM), arguments);
  }
};

// Picks the display with the hot key's picker and starts a take; the take's
// folder once its video has begun.
std::optional<fs::path> startTake(QProcess& program, const fs::path& recordings) {
  // The hot key is taken once the program has launched; until then a press
  // goes elsewhere, so it is pressed again until the picker shows.
  std::optional<QString> picker;
  for (int attempt = 0; attempt < 20 && !picker; ++attempt) {
    if (program.state() != QProcess::Running) return std::nullopt;
    if (!xdotool({"key", "ctrl+alt+shift+r"})) return std::nullopt;
    waitFor([&] { return (picker = pickerWindow()).has_value(); }, 1);
  }
  if (!picker) {
    ADD_FAILURE() << "the hot key never opened the source picker";
    return std::nullopt;
  }
  // It opens with the first display selected.
  if (!xdotool({"windowfocus", "--sync", *picker, "key", "Return"}) ||
      !waitFor([] { return !pickerWindow(); }, 10)) {
    ADD_FAILURE() << "Return did not pick";
    return std::nullopt;
  }
  if (!xdotool({"key", "ctrl+alt+shift+r"})) return std::nullopt;
  std::optional<fs::path> take;
  if (!waitFor([&] { return (take = runningTake(recordings)).has_value(); }, 30)) {
    ADD_FAILURE() << "the hot key did not start a take";
  }
  return take;
}

TEST(ProgramTake, SigtermDuringATakeSavesItAndQuitsCleanly) {
  // The test only waits for the program, which has windows of its own.
  const testing::StallWatchdogPause pause;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test's X server";
  const ProgramHome where;
  QProcess program;
  where.start(program);
  ASSERT_TRUE(program.waitForStarted());
  // The desktop changes during the take: the program's own windows (its
  // panel) do not reach the take.
  fixtures::TestWindow changing(320, 240);
  changing.startAnimating();
  const std::optional<fs::path> take = startTake(program, where.recordings);
  ASSERT_TRUE(take);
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
  EXPECT_FALSE(fs::exists(take->string() + "/recording.journal"));
}

// Killed as a crash or a power cut would end it, the program leaves a take
// without meta.json; the next launch completes it, clicks and all, before
// the library lists it, and it opens in the editor and exports.
TEST(ProgramTake, ATakeKilledMidwayIsRecoveredAtTheNextLaunch) {
  // The test mostly waits for the program; the editor it opens is watched by
  // the editor's own tests.
  const testing::StallWatchdogPause pause;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test's X server";
  const ProgramHome where;
  std::optional<fs::path> take;
  {
    QProcess program;
    where.start(program);
    ASSERT_TRUE(program.waitForStarted());
    take = startTake(program, where.recordings);
    ASSERT_TRUE(take);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Middle clicks: whatever window lies there does nothing with them.
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "211", "157", "click", "2"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "1003", "611", "click", "2"}));
    // Long enough past the last click that a busy machine's encoder has written the clicks'
    // pictures out before the kill.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
  }
  const RecordingBundle bundle{take->string()};
  ASSERT_FALSE(fs::exists(bundle.metaFile()));
  ASSERT_TRUE(fs::exists(bundle.folder / "recording.journal"));

  QProcess again;
  where.start(again);
  ASSERT_TRUE(again.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return fs::exists(bundle.metaFile()); }, 30))
      << "the launch did not recover the take";
  const RecordingMeta meta = bundle.readMeta();
  EXPECT_GT(meta.duration, 2.0);
  EXPECT_TRUE(meta.videoStartHostTime);
  EXPECT_EQ(meta.source.kind, RecordingMeta::Source::Kind::display);
  std::vector<std::pair<double, double>> clicks;
  for (const InputEvent& event : bundle.readEvents().events) {
    if (event.kind == InputEvent::Kind::mouseDown && event.button == 2 && event.x && event.y) {
      clicks.emplace_back(*event.x, *event.y);
      EXPECT_GT(event.t, 0);
      EXPECT_LT(event.t, meta.duration);
    }
  }
  EXPECT_EQ(clicks, (std::vector<std::pair<double, double>>{{211, 157}, {1003, 611}}));
  EXPECT_TRUE(fs::exists(bundle.cursorsFile()));
  EXPECT_TRUE(fs::exists(bundle.editFile()));
  EXPECT_FALSE(fs::exists(bundle.folder / "recording.journal"));

  // It opens in the editor...
  {
    PreviewWindow window(bundle.folder);
    ASSERT_TRUE(waitFor(
        [&] {
          QCoreApplication::processEvents();
          return !window.model().isLoading();
        },
        30));
    EXPECT_EQ(window.model().errorMessage(), std::nullopt);
  }
  // ... and exports, through a link handed to the running program.
  QProcess link;
  where.start(link, {QString::fromStdString("brimlet://export?bundle=" + bundle.folder.string())});
  ASSERT_TRUE(link.waitForFinished(20000));
  const fs::path result = bundle.agentFolder() / "result.json";
  ASSERT_TRUE(waitFor([&] { return fs::exists(result); }, 120)) << "no export result";
  const std::string outcome = platform::readFile(result);
  EXPECT_NE(outcome.find("\"ok\" : true"), std::string::npos) << outcome;
  EXPECT_TRUE(fs::exists(bundle.agentFolder() / "export.mp4"));
  again.terminate();
  EXPECT_TRUE(again.waitForFinished(60000));
}

}  // namespace
}  // namespace brimlet
