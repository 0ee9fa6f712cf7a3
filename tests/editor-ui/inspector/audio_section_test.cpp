// The Audio section: track volumes and mute, the selected block's own volume and Reset, and the
// names of each track's controls.

#include <QSlider>
#include <QTest>

#include "editor-ui/inspector/audio_section.h"
#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/frame_slider.h"
#include "inspector_test_support.h"
#include "ui/hint_panel.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

using Kind = AudioTrack::Kind;

void drag(FrameSlider* row, double value) {
  row->slider()->setSliderDown(true);
  row->slider()->setSliderPosition(row->positionFor(value));
  row->slider()->setSliderDown(false);
}

class AudioSectionTest : public InspectorTest {
 protected:
  // A take with both tracks, loaded.
  PreviewModel& withTracks(std::vector<Kind> kinds = {Kind::system, Kind::microphone}) {
    AudioMixer mixer;
    int id = 1;
    for (Kind kind : kinds) mixer.trackIDs[kind] = id++;
    factory->mixer = mixer;
    return loaded();
  }

  void selectBlock(Kind kind) {
    model->setSelectedAudio(PreviewAudioSelection{kind, PreviewModel::defaultSpanID()});
  }
};

TEST_F(AudioSectionTest, OneGroupPerTrackWithItsNames) {
  withTracks();
  AudioSection section(*model, shortcuts);
  ASSERT_EQ(section.groups().size(), 2u);
  AudioTrackGroup* system = section.group(Kind::system);
  AudioTrackGroup* microphone = section.group(Kind::microphone);
  ASSERT_NE(system, nullptr);
  ASSERT_NE(microphone, nullptr);
  EXPECT_EQ(std::string(system->muteSymbol()), "speaker.wave.2.fill");
  EXPECT_EQ(std::string(microphone->muteSymbol()), "mic.fill");
  EXPECT_EQ(system->blockActions()->add()->title(), "Add System Sound at Playhead (A)");
  EXPECT_EQ(microphone->blockActions()->split()->title(), "Split Microphone Block at Playhead (S)");
  EXPECT_EQ(system->blockActions()->remove()->title(), "Remove System Sound Block (Backspace)");
  EXPECT_EQ(microphone->reset()->title(), "Reset to the Microphone Volume");
  for (AudioTrackGroup* group : section.groups()) {
    EXPECT_TRUE(group->blockVolume()->isHidden() || !group->blockVolume()->isVisibleTo(group));
    EXPECT_TRUE(group->reset()->isHidden());
    EXPECT_FALSE(group->blockActions()->remove()->button()->isEnabled());
  }
}

TEST_F(AudioSectionTest, OnlyAMicrophoneShowsOneGroup) {
  withTracks({Kind::microphone});
  AudioSection section(*model, shortcuts);
  ASSERT_EQ(section.groups().size(), 1u);
  EXPECT_EQ(section.groups()[0]->kind(), Kind::microphone);
}

TEST_F(AudioSectionTest, VolumeEndsStoreNothingAndZero) {
  withTracks();
  AudioSection section(*model, shortcuts);
  AudioTrackGroup* system = section.group(Kind::system);
  drag(system->volume(), 0.5);
  EXPECT_EQ(editOnDisk()->systemVolume, std::optional(0.5));
  drag(system->volume(), 1);
  EXPECT_FALSE(editOnDisk()->systemVolume.has_value());
  drag(system->volume(), 0);
  EXPECT_EQ(editOnDisk()->systemVolume, std::optional(0.0));
  EXPECT_EQ(std::string(system->muteSymbol()), "speaker.slash.fill");
  EXPECT_EQ(system->muteHint(), "Unmute");
  EXPECT_EQ(undoStack.count(), 3) << "one step per drag";
}

TEST_F(AudioSectionTest, UnmutingGivesFullVolumeNotTheEarlierOne) {
  withTracks();
  AudioSection section(*model, shortcuts);
  AudioTrackGroup* microphone = section.group(Kind::microphone);
  drag(microphone->volume(), 0.4);
  EXPECT_EQ(microphone->volume()->valueText(), "40%");
  EXPECT_EQ(microphone->muteHint(), "Mute");
  QTest::mouseClick(microphone->muteButton(), Qt::LeftButton);
  EXPECT_EQ(editOnDisk()->microphoneVolume, std::optional(0.0));
  EXPECT_EQ(std::string(microphone->muteSymbol()), "mic.slash.fill");
  QTest::mouseClick(microphone->muteButton(), Qt::LeftButton);
  EXPECT_FALSE(editOnDisk()->microphoneVolume.has_value());
  EXPECT_EQ(microphone->volume()->valueText(), "100%");
  EXPECT_EQ(undoStack.count(), 3);
}

TEST_F(AudioSectionTest, TheShownHintFollowsThePressOfTheMuteButton) {
  withTracks();
  AudioSection section(*model, shortcuts);
  section.show();
  PlainHandButton* mute = section.group(Kind::system)->muteButton();
  // The pointer rests on the button and its bubble shows.
  mute->setAttribute(Qt::WA_UnderMouse);
  HintPanel::shared().showText(QStringLiteral("Mute"), QPointF(10, 10));
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_TRUE(HintPanel::shared().isVisible());
  EXPECT_EQ(HintPanel::shared().text(), "Unmute");
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_EQ(HintPanel::shared().text(), "Mute");

  // The bubble of another control is left alone.
  HintPanel::shared().showText(QStringLiteral("Other"), QPointF(10, 10));
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_EQ(HintPanel::shared().text(), "Other");
  HintPanel::hideShared();
  mute->setAttribute(Qt::WA_UnderMouse, false);
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_FALSE(HintPanel::shared().isVisible()) << "no bubble comes up for a press alone";
}

TEST_F(AudioSectionTest, StoredVolumesReadHeldToTheRange) {
  withTracks();
  AudioSection section(*model, shortcuts);
  AudioTrackGroup* system = section.group(Kind::system);
  struct Case {
    double stored;
    QString text;
    const char* symbol;
  };
  const std::vector<Case> cases = {{0.333, "33%", "speaker.wave.2.fill"},
                                   {1.7, "100%", "speaker.wave.2.fill"},
                                   {-0.5, "0%", "speaker.slash.fill"}};
  for (const Case& c : cases) {
    setEdit([&](RecordingEdit& e) { e.systemVolume = c.stored; });
    EXPECT_EQ(system->volume()->valueText(), c.text) << c.stored;
    EXPECT_EQ(std::string(system->muteSymbol()), c.symbol) << c.stored;
  }
}

TEST_F(AudioSectionTest, ASelectedBlockGetsItsOwnVolumeAndResetGivesItBack) {
  withTracks();
  AudioSection section(*model, shortcuts);
  setEdit([](RecordingEdit& e) { e.microphoneVolume = 0.6; });
  selectBlock(Kind::microphone);
  AudioTrackGroup* microphone = section.group(Kind::microphone);
  AudioTrackGroup* system = section.group(Kind::system);
  EXPECT_TRUE(microphone->blockVolume()->isVisibleTo(&section));
  EXPECT_FALSE(system->blockVolume()->isVisibleTo(&section));
  EXPECT_FALSE(microphone->reset()->isHidden());
  EXPECT_TRUE(system->reset()->isHidden());
  EXPECT_TRUE(microphone->blockActions()->remove()->button()->isEnabled());
  EXPECT_FALSE(system->blockActions()->remove()->button()->isEnabled());
  EXPECT_EQ(microphone->blockVolume()->valueText(), "60%");
  EXPECT_FALSE(microphone->reset()->button()->isEnabled());

  drag(microphone->blockVolume(), 1);
  ASSERT_TRUE(model->selectedAudioSpan().has_value());
  EXPECT_EQ(model->selectedAudioSpan()->volume, std::optional(1.0));
  EXPECT_TRUE(microphone->reset()->button()->isEnabled());
  EXPECT_EQ(undoStack.count(), 1);

  microphone->reset()->button()->click();
  EXPECT_FALSE(model->selectedAudioSpan()->volume.has_value());
  EXPECT_EQ(microphone->blockVolume()->valueText(), "60%");
}

}  // namespace
}  // namespace brimlet::inspector_testing
