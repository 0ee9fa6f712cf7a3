// The brimlet program as a person runs it on the Wayland test desktop: in
// its main window the record shortcut asks the portal for the output, again
// starts the take, the take's floating panel shows, and SIGTERM saves the
// take. A later launch with an export link exports it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "integration/program_take.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "wayland_desktop.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using namespace brimlet::testing;

// The compositor's nodes of the windows titled `name`.
std::vector<nlohmann::json> windowNodes(const std::string& name) {
  const nlohmann::json tree = nlohmann::json::parse(run("swaymsg -t get_tree"), nullptr, false);
  std::vector<nlohmann::json> found;
  std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& node) {
    if (node.value("name", std::string()) == name && node.contains("app_id")) found.push_back(node);
    for (const char* children : {"nodes", "floating_nodes"}) {
      if (!node.contains(children)) continue;
      for (const nlohmann::json& child : node[children]) collect(child);
    }
  };
  if (!tree.is_discarded()) collect(tree);
  return found;
}

// The program with a home of its own on the test desktop.
class Program {
 public:
  Program(const fs::path& home, const QStringList& arguments) {
    process.setProcessEnvironment(programEnvironment(home, "wayland"));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(BRIMLET_PROGRAM), arguments);
  }
  ~Program() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(60000)) process.kill();
    process.waitForFinished(5000);
  }

  QProcess process;
};

class WaylandProgramTake : public WaylandDesktopTest {};

TEST_F(WaylandProgramTake, RecordShortcutRecordsTheOutputAndAnExportLinkExportsTheTake) {
  if (run("command -v wtype").empty()) GTEST_SKIP() << "wtype is missing (scripts/setup)";
  AnimatedClient animated;
  ASSERT_TRUE(animated.shown());
  const fs::path home = config / "home";
  fs::create_directories(home);
  const fs::path recordings = home / "Videos" / "Brimlet";
  // This desktop runs no sound server: the take records no system sound, which
  // the portal's being there would otherwise turn on.
  fs::create_directories(home / ".config" / "Brimlet");
  std::ofstream(home / ".config" / "Brimlet" / "defaults.json")
      << R"({"recordsSystemAudio": false})";

  std::optional<fs::path> take;
  {
    Program program(home, {});
    ASSERT_TRUE(program.process.waitForStarted());
    // The main window opens in front, on its Record page. Keys reach it once
    // the virtual keyboard of each press has come and gone: presses are
    // repeated until the portal has picked and the take has begun.
    for (int attempt = 0; attempt < 20 && !take; ++attempt) {
      ASSERT_EQ(program.process.state(), QProcess::Running);
      run("wtype -s 500 -M ctrl -k r -m ctrl");
      waitFor([&] { return (take = runningTake(recordings)).has_value(); }, 2);
    }
    ASSERT_TRUE(take) << "the record shortcut did not start a take";

    // A tiling compositor floats the panel instead of giving it a tile. The
    // main window has the same title and, on a loaded machine, may still be
    // in the compositor's tree for a while as it goes: the panel is the low
    // one, whichever comes first.
    std::optional<nlohmann::json> panel;
    std::vector<nlohmann::json> seen;
    const bool panelShown = waitFor(
        [&] {
          seen = windowNodes("Brimlet");
          for (const nlohmann::json& node : seen) {
            if (node.at("rect").at("height").get<int>() < 100) panel = node;
          }
          return panel.has_value();
        },
        20);
    ASSERT_TRUE(panelShown) << "no low window titled Brimlet among " << nlohmann::json(seen).dump();
    EXPECT_EQ(panel->value("type", std::string()), "floating_con") << panel->dump();
    std::this_thread::sleep_for(std::chrono::seconds(3));

    program.process.terminate();
    ASSERT_TRUE(program.process.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.process.exitCode(), 0);
  }

  const RecordingBundle bundle{take->string()};
  const auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  EXPECT_EQ(meta.source.kind, RecordingMeta::Source::Kind::display);
  EXPECT_EQ(meta.videoWidth, kOutputWidth);
  EXPECT_EQ(meta.videoHeight, kOutputHeight);
  EXPECT_GT(meta.duration, 2.5);
  EXPECT_TRUE(fs::exists(bundle.eventsFile()));
  EXPECT_TRUE(fs::exists(bundle.editFile()));

  const nlohmann::json probe =
      nlohmann::json::parse(run("ffprobe -v error -of json -count_frames -show_streams '" +
                                bundle.screenVideoFile().string() + "'"),
                            nullptr, false);
  ASSERT_FALSE(probe.is_discarded());
  const nlohmann::json& stream = probe.at("streams").at(0);
  EXPECT_EQ(stream.at("width").get<int>(), kOutputWidth);
  EXPECT_EQ(stream.at("height").get<int>(), kOutputHeight);
  EXPECT_GT(std::stoi(stream.at("nb_read_frames").get<std::string>()), 60);
  // The animated window's background fills the output's corner.
  const fs::path png = config / "frame.png";
  run("ffmpeg -v error -y -ss 1 -i '" + bundle.screenVideoFile().string() + "' -frames:v 1 '" +
      png.string() + "'");
  const QImage frame = QImage(QString::fromStdString(png.string()));
  ASSERT_EQ(frame.size(), QSize(kOutputWidth, kOutputHeight));
  const QColor corner = frame.pixelColor(20, kOutputHeight - 20);
  EXPECT_NEAR(corner.red(), 0x20, 12);
  EXPECT_NEAR(corner.green(), 0xa0, 12);
  EXPECT_NEAR(corner.blue(), 0x60, 12);

  const QString link =
      QStringLiteral("brimlet://export?bundle=") +
      QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(take->string())));
  Program exporter(home, {link});
  ASSERT_TRUE(exporter.process.waitForStarted());
  const fs::path result = bundle.agentFolder() / "result.json";
  ASSERT_TRUE(waitFor([&] { return fs::exists(result); }, 120)) << "the export link gave no result";
  const nlohmann::json answer = nlohmann::json::parse(platform::readFile(result), nullptr, false);
  ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
  const std::string exported = answer.at("files").at(0).get<std::string>();
  EXPECT_EQ(fs::path(exported).parent_path(), bundle.agentFolder());
  const std::string frames =
      run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
          "stream=nb_read_frames -of default=nokey=1:noprint_wrappers=1 '" +
          exported + "'");
  EXPECT_GT(std::atoi(frames.c_str()), 60) << frames;
}

}  // namespace
}  // namespace brimlet
