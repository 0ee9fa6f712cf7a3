#include "editor/media_preview_factory.h"

#include "editor/preview_composition.h"

namespace brimlet {

MediaPreviewFactory::MediaPreviewFactory(std::shared_ptr<PreviewFrameSink> sink,
                                         OutputMaker makeOutput,
                                         MediaPreviewPlayer::Options options)
    : sink_(std::move(sink)), makeOutput_(std::move(makeOutput)), options_(options) {}

PreviewBuild MediaPreviewFactory::makePreviewItem(const RecordingBundle& bundle,
                                                  const RecordingEdit& edit) {
  auto composition =
      std::make_shared<const PreviewComposition>(PreviewComposition::make(bundle, edit));
  PreviewBuild build;
  build.box = composition->instruction.box;
  build.mixer = composition->mixer;
  build.item = std::make_shared<MediaPreviewItem>(std::move(composition));
  return build;
}

std::unique_ptr<PreviewPlayer> MediaPreviewFactory::makePlayer(std::shared_ptr<PreviewItem> item) {
  std::unique_ptr<media::AudioOutput> output =
      makeOutput_ ? makeOutput_() : media::makeAudioOutput();
  return std::make_unique<MediaPreviewPlayer>(std::dynamic_pointer_cast<MediaPreviewItem>(item),
                                              std::move(output), sink_, options_);
}

}  // namespace brimlet
