#pragma once

// Completing a take that its program left unfinished (it crashed, was
// killed, lost its power, or could not write its files on a full disk):
// from the take's journal and its files, the recording folder gets what the
// stop would have written, meta.json (with the length of the video up to
// its last frame that decodes), events.json, cursors/cursors.json and the
// first edit.json, and then is a recording like any other.
//
// Every file is written atomically and meta.json last, and the journal goes
// only after it: a recovery cut short by a second crash leaves a folder that
// the next recovery completes.

#include <filesystem>
#include <optional>
#include <string>

#include "model/look_preset.h"
#include "model/output_format.h"

namespace brimlet {

class LookPresetStore;

// What a take's first edit is made of (see makeFirstEdit).
struct FirstEditRecipe {
  OutputFormat format = OutputFormat::wide;
  std::optional<LookPreset> look;
  // Applies the look; must outlive the recovery. None: no look.
  const LookPresetStore* looks = nullptr;
};

struct TakeRecoveryOutcome {
  enum class Kind {
    notNeeded,      // a finished recording, or no take at all
    beingRecorded,  // a take under way holds it
    recovered,
    failed,  // the files stay as they were; `reason` says why
  };
  Kind kind = Kind::notNeeded;
  std::string reason;
  // The recovered take's length in seconds.
  double duration = 0;
};

// Completes `folder` when it is an unfinished take (isUnfinishedTake) that
// no running take holds. Blocks for the decoding of the video's end (well
// under a second for a take of any length) and the writing: call it off the
// main thread. One recovery runs at a time in the process; a second call for
// the same folder then finds it finished. Throws nothing.
TakeRecoveryOutcome completeUnfinishedTake(const std::filesystem::path& folder,
                                           const FirstEditRecipe& recipe);

}  // namespace brimlet
