#include "capture/recording_finishing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/keystroke_style.h"
#include "model/look_preset_store.h"
#include "platform/screen/screen_capture.h"

namespace brimlet {

std::vector<InputEvent> removeStopShortcutKeys(std::vector<InputEvent> events,
                                               std::optional<double> stopRequestedAt,
                                               double window) {
  if (!stopRequestedAt) return events;
  std::erase_if(events, [&](const InputEvent& event) {
    return isStopShortcutKey(event, stopRequestedAt, window);
  });
  return events;
}

bool isStopShortcutKey(const InputEvent& event, std::optional<double> stopRequestedAt,
                       double window) {
  return stopRequestedAt &&
         (event.kind == InputEvent::Kind::keyDown || event.kind == InputEvent::Kind::keyUp) &&
         event.t >= *stopRequestedAt - window && event.flags &&
         (*event.flags & kStopShortcutModifiers) != 0;
}

TakeTiming takeTiming(const std::optional<TakeRecorders::ScreenStopped>& screen,
                      std::optional<double> screenFirstFrame,
                      std::optional<double> firstEventTime) {
  if (screen && screen->firstFrameTime) return {*screen->firstFrameTime, true};
  if (screenFirstFrame) return {*screenFirstFrame, true};
  return {firstEventTime.value_or(0.0), false};
}

void alignTracks(RecordingMeta& meta, const TakeTiming& timing,
                 const std::vector<TakeRecorders::RecordedAudio>& audio,
                 std::optional<double> webcamStart) {
  if (timing.fromScreen) meta.videoStartHostTime = timing.origin;
  if (!audio.empty()) {
    std::vector<AudioTrack> tracks;
    for (const auto& track : audio) {
      tracks.push_back({track.kind, track.startHostTime - timing.origin});
    }
    meta.audio = std::move(tracks);
  }
  if (webcamStart) {
    meta.webcam = WebcamTrack{*webcamStart - timing.origin};
  } else {
    meta.webcam.reset();
  }
}

void shiftEvents(std::vector<InputEvent>& events, double origin) {
  for (auto& event : events) event.t -= origin;
}

RecordingEdit makeFirstEdit(
    OutputFormat defaultFormat, const std::optional<LookPreset>& look,
    const std::function<RecordingEdit(const LookPreset&, const RecordingEdit&)>& applyLook,
    bool typing, std::string* lookProblem) {
  RecordingEdit edit;
  if (defaultFormat != OutputFormat::wide) edit.format = defaultFormat;
  edit.motionBlur = 0.35;
  if (look && applyLook) {
    const auto tell = [lookProblem](std::string line) {
      if (lookProblem != nullptr) *lookProblem = std::move(line);
    };
    const std::string quoted = "\u201C" + look->name + "\u201D";
    try {
      edit = applyLook(*look, edit);
    } catch (const ImageCopyError& error) {
      LookPreset withoutPicture = *look;
      withoutPicture.frame.fill = FrameStyle().fill;
      try {
        edit = applyLook(withoutPicture, edit);
        tell("The take wears the look " + quoted + " without its background picture. " +
             error.what());
      } catch (...) {
        tell("The take was saved without the look " + quoted + ": " +
             describe(std::current_exception()));
      }
    } catch (...) {
      tell("The take was saved without the look " + quoted + ": " +
           describe(std::current_exception()));
    }
  }
  if (typing) {
    if (!edit.keys) edit.keys = KeystrokeStyle{};
  } else {
    edit.keys.reset();
  }
  return edit;
}

bool isEmptyEdit(const RecordingEdit& edit) { return edit == RecordingEdit{}; }

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "An unknown error occurred.";
  }
}

bool isSourceGone(std::exception_ptr screenError) {
  if (!screenError) return false;
  try {
    std::rethrow_exception(screenError);
  } catch (const platform::ScreenCaptureError& e) {
    return e.code() == platform::ScreenCaptureError::Code::sourceGone;
  } catch (...) {
    return false;
  }
}

namespace {

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

// "1:05", as the take's clock shows it.
std::string takeClock(double seconds) {
  const long whole = std::max(0L, std::lround(std::floor(seconds)));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

std::optional<std::string> takeOutcomeMessage(std::exception_ptr screenError,
                                              RecordingMeta::Source::Kind sourceKind,
                                              std::exception_ptr audioError,
                                              std::exception_ptr webcamError,
                                              const TakeSaving& saving) {
  std::vector<std::string> lines;
  if (isSourceGone(screenError)) {
    lines.push_back(std::string("Recording stopped because the ") +
                    (sourceKind == RecordingMeta::Source::Kind::window ? "window" : "display") +
                    " is no longer available. Everything up to that point was saved.");
  } else if (screenError) {
    lines.push_back("Recording stopped: " + describe(screenError));
  }
  const std::string saved = saving.video ? "The video was saved, but " : "";
  if (audioError) {
    lines.push_back(saved + (saving.video ? "sound" : "The sound") +
                    " is incomplete: " + describe(audioError));
  }
  if (webcamError) {
    lines.push_back(saved + (saving.video ? "the webcam" : "The webcam") +
                    " is incomplete: " + describe(webcamError));
  }
  if (saving.inputLostAt) {
    lines.push_back("Clicks and keys stopped being recorded at " + takeClock(*saving.inputLostAt) +
                    ": the connection to the desktop's input was lost. The picture was recorded "
                    "to the end.");
  }
  if (saving.lookProblem) lines.push_back(*saving.lookProblem);
  if (saving.journalFailure) {
    lines.push_back("Some clicks and keys could not be kept: " + *saving.journalFailure);
  }
  if (!saving.unwritten.empty()) {
    std::vector<std::string> kept;
    if (saving.video) kept.push_back("the video (recording.mov)");
    for (const AudioTrack::Kind kind : saving.sound) {
      kept.push_back(std::string("the ") +
                     (kind == AudioTrack::Kind::system ? "system sound" : "microphone") + " (" +
                     std::string(enumName(kind)) + ".caf)");
    }
    if (saving.webcam) kept.push_back("the webcam (webcam.mov)");
    std::vector<std::string> names;
    std::vector<std::string> reasons;
    for (const auto& [name, reason] : saving.unwritten) {
      names.push_back(name);
      if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
        reasons.push_back(reason);
      }
    }
    std::string text = "Not saved: " + joined(names, ", ") + " (" + joined(reasons, "; ") + ").";
    if (!kept.empty()) text += " Saved: " + joined(kept, ", ") + ".";
    if (saving.waitsForRoom) {
      text +=
          " Free some space on the disk: the take is completed the next time Brimlet starts or "
          "opens it.";
    }
    lines.push_back(text);
  }
  if (lines.empty()) return std::nullopt;
  return joined(lines, "\n");
}

}  // namespace brimlet
