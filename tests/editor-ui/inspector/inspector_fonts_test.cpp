// Every inspector section, open, with a block of each lane selected, at
// the desktop font sizes people use: laid out offscreen under a 9, 11 and
// 12 pt desktop font, no text is cut.
#include <QScrollArea>

#include "editor-ui/inspector/inspector_section.h"
#include "inspector_test_support.h"
#include "support/plain_tooltips.h"
#include "support/text_fit.h"

namespace brimlet::inspector_testing {
namespace {

class InspectorFonts : public InspectorTest, public ::testing::WithParamInterface<int> {
 protected:
  InspectorFonts() : InspectorTest(20, {editor_testing::keyDown(1), editor_testing::keyDown(2)}) {}

  testing::DesktopFontSize font{GetParam()};
};

TEST_P(InspectorFonts, EverySectionOpen) {
  auto meta = decodeRecordingJson<RecordingMeta>(testing::readFile(recording.bundle.metaFile()));
  meta.webcam = WebcamTrack{0};
  testing::writeFile(recording.bundle.metaFile(), encodeRecordingJson(meta));
  AudioMixer mixer;
  mixer.trackIDs[AudioTrack::Kind::system] = 1;
  mixer.trackIDs[AudioTrack::Kind::microphone] = 2;
  factory->mixer = mixer;
  loaded();
  EditorInspector& inspector = makeInspector();
  inspector.resize(inspector.width(), 6000);
  inspector.show();
  ASSERT_EQ(inspector.shownTitles().size(), 10) << inspector.shownTitles().join(", ").toStdString();

  // Each lane's selected block brings its own controls.
  const std::vector<std::function<void()>> selections = {
      [&] { model->deselectAll(); },
      [&] {
        model->deselectAll();
        model->addZoom();
      },
      [&] {
        model->setSelectedAudio(
            PreviewAudioSelection{AudioTrack::Kind::microphone, PreviewModel::defaultSpanID()});
      },
  };
  for (std::size_t i = 0; i < selections.size(); ++i) {
    selections[i]();
    for (InspectorSection* section : inspector.sections()) section->setOpen(true);
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    // The column scrolls: it is laid out as tall as it would be.
    QWidget* column = inspector.scrollArea()->widget();
    const int height = column->hasHeightForWidth() ? column->heightForWidth(column->width())
                                                   : column->sizeHint().height();
    column->resize(column->width(), std::max(height, column->sizeHint().height()));
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    for (const std::string& cut : testing::cutTexts(inspector)) {
      ADD_FAILURE() << "selection " << i << " at " << GetParam() << " pt: " << cut;
    }
    for (const std::string& tip : testing::plainToolTips(inspector)) {
      ADD_FAILURE() << "selection " << i << " has a plain tooltip: " << tip;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, InspectorFonts,
                         ::testing::ValuesIn(testing::desktopPointSizes),
                         testing::desktopPointSizeName);

}  // namespace
}  // namespace brimlet::inspector_testing
