// A whole take on the test desktop with the real recorders: the display
// picked, clicks while recording, the stop, the finished folder, and an
// export of it through an agent link.

#include <gtest/gtest.h>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "../../model/settings_fakes.h"
#include "agent/agent_exporter.h"
#include "agent/agent_link_runner.h"
#include "agent/agent_result.h"
#include "capture/desktop_take_recorders.h"
#include "capture/recording_controller.h"
#include "capture/source_picker.h"
#include "desktop_support.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/recording_bundle.h"
#include "platform/atomic_file.h"
#include "platform/shareable_content.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using testing::xdotool;

TEST(RecordingTake, ADisplayTakeWithClicksIsFinishedAndExports) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  testing::TempDir temp;
  const fs::path recordings = temp / "Recordings";
  testing::SpyDefaults defaults;
  testing::FakePresence presence;
  testing::FakeLoginItem loginItem;
  AppSettings settings(
      defaults, AppSettings::Environment{presence, loginItem, {}, [&] { return recordings; }});
  LookPresetStore looks(defaults, temp / "Presets");
  defaults.set("recordsSystemAudio", true);

  RecordingController::Services services;
  services.recorders = std::make_shared<DesktopTakeRecorders>();
  services.looks = &looks;
  RecordingController controller(settings, std::move(services));
  ASSERT_TRUE(controller.recordsSystemAudio());

  const auto content = platform::shareableContent();
  ASSERT_TRUE(content && !content->displays.empty());
  platform::ContentFilter filter;
  filter.style = platform::ContentFilter::Style::display;
  filter.displayID = content->displays.front().displayID;
  const auto picked = SourcePicker::makePickedSource(filter, *content);
  ASSERT_TRUE(picked);
  controller.sourcePicked(*picked);

  controller.start();
  ASSERT_TRUE(testing::waitUntil(
      [&] {
        return controller.state().is(RecordingState::Case::recording) ||
               controller.state().is(RecordingState::Case::idle);
      },
      20));
  ASSERT_TRUE(controller.state().is(RecordingState::Case::recording))
      << controller.errorMessage().value_or("");

  std::vector<std::pair<int, int>> clicks;
  for (int i = 0; i < 6; ++i) {
    clicks.emplace_back(100 + 60 * i, 150 + 40 * i);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(clicks.back().first),
                         QString::number(clicks.back().second), "click", "1"}));
    testing::spin(0.5);
  }
  controller.stop();
  ASSERT_TRUE(
      testing::waitUntil([&] { return controller.state().is(RecordingState::Case::idle); }, 30));
  EXPECT_FALSE(controller.errorMessage()) << *controller.errorMessage();

  ASSERT_TRUE(controller.lastRecordedFolder());
  const RecordingBundle bundle{*controller.lastRecordedFolder()};
  const auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  EXPECT_EQ(meta.frameRate, 60);
  EXPECT_EQ(meta.videoWidth % 2, 0);
  EXPECT_EQ(meta.videoHeight % 2, 0);
  EXPECT_EQ(meta.videoWidth, content->displays.front().frame.width() & ~1);
  EXPECT_GT(meta.duration, 2.5);
  EXPECT_LT(meta.duration, 8.0);
  EXPECT_TRUE(meta.videoStartHostTime);
  ASSERT_TRUE(meta.audio);
  ASSERT_EQ(meta.audio->size(), 1u);
  EXPECT_EQ(meta.audio->front().kind, AudioTrack::Kind::system);
  EXPECT_TRUE(fs::exists(bundle.audioFile(AudioTrack::Kind::system)));
  EXPECT_TRUE(fs::exists(bundle.screenVideoFile()));

  const auto log = decodeRecordingJson<EventLog>(platform::readFile(bundle.eventsFile()));
  EXPECT_TRUE(std::is_sorted(log.events.begin(), log.events.end(),
                             [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; }));
  std::vector<std::pair<int, int>> pressed;
  for (const auto& event : log.events) {
    if (event.kind == InputEvent::Kind::mouseDown) {
      pressed.emplace_back(static_cast<int>(std::lround(*event.x)),
                           static_cast<int>(std::lround(*event.y)));
    }
  }
  EXPECT_EQ(pressed, clicks);

  EXPECT_TRUE(fs::exists(bundle.cursorsFile()));
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(bundle.cursorsFolder())) {
    if (entry.path().extension() == ".png") ++pictures;
  }
  EXPECT_GE(pictures, 1);
  EXPECT_TRUE(fs::exists(bundle.editFile()));

  ASSERT_TRUE(testing::waitUntil([&] { return !controller.recents().empty(); }, 5));
  EXPECT_EQ(controller.recents().front().folder, bundle.folder);

  // The whole road on: the finished take exported through an agent link.
  AgentLinkRunner runner(makeAgentExporter(), temp.path());
  QEventLoop loop;
  QObject::connect(&runner, &AgentLinkRunner::becameIdle, &loop, &QEventLoop::quit);
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  runner.handle("brimlet://export?bundle=" +
                QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(bundle.folder))));
  if (!runner.isIdle()) loop.exec();
  ASSERT_TRUE(runner.isIdle()) << "the export did not end within two minutes";
  const auto result =
      decodeJson<AgentLinks::Result>(platform::readFile(bundle.agentFolder() / "result.json"));
  EXPECT_TRUE(result.ok) << result.error.value_or("");
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_TRUE(fs::exists(result.files.front()));
  EXPECT_GT(fs::file_size(result.files.front()), 1000u);
}

}  // namespace
}  // namespace brimlet
