#include "capture/recording_finishing.h"

#include <algorithm>

#include "model/keystroke_style.h"
#include "model/look_preset_store.h"
#include "platform/screen/screen_capture.h"

namespace brimlet {

std::vector<InputEvent> removeStopShortcutKeys(std::vector<InputEvent> events,
                                               std::optional<double> stopRequestedAt,
                                               double window) {
  if (!stopRequestedAt) return events;
  const double from = *stopRequestedAt - window;
  std::erase_if(events, [from](const InputEvent& event) {
    return (event.kind == InputEvent::Kind::keyDown || event.kind == InputEvent::Kind::keyUp) &&
           event.t >= from && event.flags && (*event.flags & kStopShortcutModifiers) != 0;
  });
  return events;
}

bool hasTyping(const std::vector<InputEvent>& events) {
  return std::any_of(events.begin(), events.end(), [](const InputEvent& event) {
    return event.kind == InputEvent::Kind::keyDown && event.t >= 0;
  });
}

TakeTiming takeTiming(const std::optional<TakeRecorders::ScreenStopped>& screen,
                      std::optional<double> screenFirstFrame,
                      const std::vector<InputEvent>& events) {
  if (screen && screen->firstFrameTime) return {*screen->firstFrameTime, true};
  if (screenFirstFrame) return {*screenFirstFrame, true};
  return {events.empty() ? 0.0 : events.front().t, false};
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

std::optional<std::string> takeOutcomeMessage(std::exception_ptr screenError,
                                              RecordingMeta::Source::Kind sourceKind,
                                              std::exception_ptr audioError,
                                              std::exception_ptr webcamError,
                                              const std::vector<std::string>& writeFailures) {
  std::vector<std::string> lines;
  if (isSourceGone(screenError)) {
    lines.push_back(std::string("Recording stopped because the ") +
                    (sourceKind == RecordingMeta::Source::Kind::window ? "window" : "display") +
                    " is no longer available. Everything up to that point was saved.");
  } else if (screenError) {
    lines.push_back("Recording stopped: " + describe(screenError));
  }
  if (audioError) {
    lines.push_back("The video was saved, but sound is incomplete: " + describe(audioError));
  }
  if (webcamError) {
    lines.push_back("The video was saved, but the webcam is incomplete: " + describe(webcamError));
  }
  lines.insert(lines.end(), writeFailures.begin(), writeFailures.end());
  if (lines.empty()) return std::nullopt;
  std::string joined = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) joined += "\n" + lines[i];
  return joined;
}

}  // namespace brimlet
