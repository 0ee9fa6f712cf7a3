#pragma once

// The pure steps of finishing a take: which events the stop shortcut left,
// how the tracks line up with the first screen frame, the first edit, and
// the message that tells how the take ended.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/take_recorders.h"
#include "model/input_event.h"
#include "model/look_preset.h"
#include "model/output_format.h"
#include "model/recording_edit.h"
#include "model/recording_meta.h"

namespace brimlet {

// Control, option and command of the stored modifier flags.
inline constexpr std::uint64_t kStopShortcutModifiers = 0x1C0000;

// `events` without the key-downs and key-ups that carry control, option or
// command and lie at or after `stopRequestedAt` minus `window`: the keys of
// the shortcut that stopped the take. Unchanged without a stop time.
std::vector<InputEvent> removeStopShortcutKeys(std::vector<InputEvent> events,
                                               std::optional<double> stopRequestedAt,
                                               double window);
// One event that removeStopShortcutKeys removes.
bool isStopShortcutKey(const InputEvent& event, std::optional<double> stopRequestedAt,
                       double window);

// The take's tracks measured from the time origin, written into `meta`.
struct TakeTiming {
  // The origin and whether it is the first screen frame's time.
  double origin = 0;
  bool fromScreen = false;
};
// The origin: the first screen frame (from the stop, else `screenFirstFrame`
// read from the recorder), else the time of the first event, else 0.
TakeTiming takeTiming(const std::optional<TakeRecorders::ScreenStopped>& screen,
                      std::optional<double> screenFirstFrame, std::optional<double> firstEventTime);
void alignTracks(RecordingMeta& meta, const TakeTiming& timing,
                 const std::vector<TakeRecorders::RecordedAudio>& audio,
                 std::optional<double> webcamStart);
// Every event's `t` from the origin; earlier ones become negative.
void shiftEvents(std::vector<InputEvent>& events, double origin);

// The first edit of a take: the default format (none for the wide one),
// motion blur 0.35, the default look through `applyLook`, and a keystroke
// look only with typing. A look whose background picture cannot be copied
// (ImageCopyError: gone, or over the size limit) is worn without it, with
// the standard fill; a look that cannot be applied at all is left out. Either
// way `lookProblem`, when given, gets a line that says so. Any thread, as
// `applyLook` allows.
RecordingEdit makeFirstEdit(
    OutputFormat defaultFormat, const std::optional<LookPreset>& look,
    const std::function<RecordingEdit(const LookPreset&, const RecordingEdit&)>& applyLook,
    bool typing, std::string* lookProblem = nullptr);
// No edit.json is written for an edit equal to the empty one.
bool isEmptyEdit(const RecordingEdit& edit);

// What of a take reached the disk, for its outcome message.
struct TakeSaving {
  // recording.mov holds the take's picture (all of it, or up to a failure).
  bool video = true;
  std::vector<AudioTrack::Kind> sound;
  bool webcam = false;
  // The take's files that could not be written ("events.json") with the
  // reason of each.
  std::vector<std::pair<std::string, std::string>> unwritten;
  // meta.json waits for room on the disk: the take is completed later.
  bool waitsForRoom = false;
  // The journal could not keep every event: why.
  std::optional<std::string> journalFailure;
  // The first edit wears its look without what could not be copied: why.
  std::optional<std::string> lookProblem;
  // Since when, in take seconds, no click or key came (the desktop's input
  // was lost).
  std::optional<double> inputLostAt;
};

// How the take ended, screen first, then sound, then webcam, then clicks and
// keys, then what was saved and what was not; every failure that happened
// is told, one a line. None when all went well.
std::optional<std::string> takeOutcomeMessage(std::exception_ptr screenError,
                                              RecordingMeta::Source::Kind sourceKind,
                                              std::exception_ptr audioError,
                                              std::exception_ptr webcamError,
                                              const TakeSaving& saving);
// The screen error says the recorded source went away.
bool isSourceGone(std::exception_ptr screenError);

// The user's text of an error. Every sentence a person reads about a failed
// recording, capture service or device is made here, from the case of a
// RecordingError or platform::CaptureError; other errors give their what().
std::string describe(std::exception_ptr error);

}  // namespace brimlet
