#pragma once

#include <functional>
#include <memory>

#include "editor/media_preview_player.h"
#include "editor/preview_factory.h"
#include "editor/preview_frame_sink.h"
#include "media/audio_output.h"

namespace brimlet {

// The factory of the application's previews: items are PreviewCompositions of the recording's
// files, players are MediaPreviewPlayers that draw into `sink` and play their sound through the
// output that `makeOutput` gives (the desktop's sound device by default; a NullAudioOutput in
// tests and benchmarks).
class MediaPreviewFactory : public PreviewFactory {
 public:
  using OutputMaker = std::function<std::unique_ptr<media::AudioOutput>()>;

  explicit MediaPreviewFactory(std::shared_ptr<PreviewFrameSink> sink, OutputMaker makeOutput = {},
                               MediaPreviewPlayer::Options options = {});

  PreviewBuild makePreviewItem(const RecordingBundle& bundle, const RecordingEdit& edit) override;
  std::unique_ptr<PreviewPlayer> makePlayer(std::shared_ptr<PreviewItem> item) override;

 private:
  std::shared_ptr<PreviewFrameSink> sink_;
  OutputMaker makeOutput_;
  MediaPreviewPlayer::Options options_;
};

}  // namespace brimlet
