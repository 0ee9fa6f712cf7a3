#pragma once

#include <memory>
#include <optional>

#include "editor/preview_player.h"
#include "editor/render_plan_box.h"
#include "export/audio_mixer.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"

namespace brimlet {

// A preview of one recording, ready to play.
struct PreviewBuild {
  std::shared_ptr<PreviewItem> item;
  // Holds the render plan for the edit the preview was built for.
  std::shared_ptr<RenderPlanBox> box;
  // The sound tracks of the item's composition; none when the recording has neither sound files
  // nor clicks.
  std::optional<AudioMixer> mixer;
};

// Makes previews and their player: the real media stack in the application, fakes in tests.
class PreviewFactory {
 public:
  virtual ~PreviewFactory() = default;

  // Builds the preview of the recording for `edit`: the composition of its files with the edit's
  // cuts and speed-ups, the compositor that draws every frame through the box's plan, the item's
  // sound mix for `edit`. edit.json is not read. Blocks; called off the main thread, possibly
  // several at once. Throws the errors of the render plan, the media files and the mixer, whose
  // what() is the text shown to the user.
  virtual PreviewBuild makePreviewItem(const RecordingBundle& bundle,
                                       const RecordingEdit& edit) = 0;

  // A paused player of `item`. Main thread.
  virtual std::unique_ptr<PreviewPlayer> makePlayer(std::shared_ptr<PreviewItem> item) = 0;
};

}  // namespace brimlet
