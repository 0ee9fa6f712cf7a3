#pragma once

// The editor's side of edit.json: reading it as bytes, tidying an edit read from disk, and
// merging a change made on disk by someone else with the user's own.

#include <optional>
#include <string>

#include "model/recording_bundle.h"
#include "model/recording_edit.h"

namespace brimlet {

struct EditFileRead {
  // The file's bytes; none when there is no file or it cannot be read.
  std::optional<std::string> bytes;
  // Set when a file is there but cannot be read (permissions, I/O, not a regular file, over
  // RecordingFileLimits::editJson): the edit.json text of RecordingEditError::unreadable. A
  // missing file is no error.
  std::optional<std::string> error;
};

// Reads the folder's edit.json; never waits on a pipe or device in its place. Any thread.
EditFileRead readEditFile(const RecordingBundle& bundle);

// `edit` as the editor's lanes need it: zooms, webcam blocks and each audio track's blocks
// normalised against `duration` (sorted, no overlaps, inside the take), key and speed blocks
// sorted by start.
RecordingEdit normalizedEditFromDisk(RecordingEdit edit, double duration);

// Three-way merge by top-level key of edit.json: every key in which `mine` differs from `base`
// takes `mine`'s value (or is absent with it), every other key takes `theirs`'s.
RecordingEdit mergeEdits(const RecordingEdit& base, const RecordingEdit& mine,
                         const RecordingEdit& theirs);

}  // namespace brimlet
