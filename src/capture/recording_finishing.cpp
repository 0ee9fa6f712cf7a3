#include "capture/recording_finishing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "capture/recording_error.h"
#include "model/keystroke_style.h"
#include "model/look_preset_store.h"
#include "platform/capture_error.h"

namespace brimlet {

namespace {

using platform::CaptureError;

std::string recordingText(RecordingError::Case which) {
  using Case = RecordingError::Case;
  switch (which) {
    case Case::sourceGone:
      return "The chosen window or display is no longer available. Choose another one.";
    case Case::noSystemAudio:
      return "System audio needs the Screen Recording permission. Allow it in Settings > "
             "Permissions, or turn system audio off.";
    case Case::noFrames:
      return "The recording has no picture: the source sent no frames.";
    case Case::writeFailed:
      return "The picture could not be written to the recording file.";
    case Case::webcamUnavailable:
      return "The selected webcam is not available. Connect it or pick another one.";
    case Case::webcamNoPicture:
      return "The webcam does not deliver a picture.";
    case Case::webcamStoppedEarly:
      return "The webcam stopped before the recording ended.";
    case Case::webcamWriteFailed:
      return "The webcam picture could not be written.";
    case Case::inputUnavailable:
      return "Could not listen to mouse and keyboard events. Check Input Monitoring in system "
             "settings.";
  }
  return "";
}

// Why a sound stream could not start or ended.
std::string soundReason(const CaptureError& error, bool microphone) {
  switch (error.which()) {
    case CaptureError::Case::deviceMissing:
      return microphone ? "it is not connected. Choose another microphone in Settings, or none"
                        : "the sound output is gone. Turn system audio off, or choose another "
                          "sound output in the system settings";
    case CaptureError::Case::deviceGone:
      return microphone ? "it was disconnected or turned off" : "the sound output was removed";
    case CaptureError::Case::serverUnavailable:
      return "the sound server quit";
    default:
      return error.detail();
  }
}

std::string captureText(const CaptureError& error) {
  using Step = CaptureError::Step;
  const std::string& detail = error.detail();
  switch (error.step()) {
    case Step::other:
      return detail;
    case Step::alreadyStarted:
      return "The capture has already started.";
    case Step::badSize:
      return "The capture size must be positive.";
    case Step::nothingChosen:
      return "No display or window was chosen.";
    case Step::sourceGone:
      return "The chosen window or display is no longer available. Choose another one.";
    case Step::noDisplay:
      return "There is no X display to record (DISPLAY is not set or the server cannot be "
             "reached).";
    case Step::missingExtension:
      return "The X server has no " + detail + " extension.";
    case Step::noSharedMemory:
      return "The display server cannot share picture memory (" + detail + ").";
    case Step::displayGone:
      return "The display is no longer available.";
    case Step::windowGone:
      return "The window is no longer available.";
    case Step::windowUnreadable:
      return "The window's picture cannot be read.";
    case Step::connectionLost:
      return "The connection to the X server was lost.";
    case Step::noSessionBus:
      return "There is no session bus, so the desktop cannot be asked for the screen.";
    case Step::noPortal:
      return "This desktop offers no screen sharing (its ScreenCast portal is missing). Install "
             "the portal backend of your desktop.";
    case Step::portalRefused:
      return "The desktop's screen-sharing portal refused " + detail;
    case Step::noPortalSession:
      return "The desktop's screen-sharing portal could not make a session.";
    case Step::sourcesRefused:
      return "The desktop's screen-sharing portal refused the choice of sources.";
    case Step::sharingNotStarted:
      return "The desktop could not start sharing the screen.";
    case Step::nothingShared:
      return "The desktop shared no display and no window.";
    case Step::noLongerShared:
      return "The chosen window or display is no longer shared by the desktop. Choose it again.";
    case Step::noPipeWireConnection:
      return "The desktop gave no PipeWire connection.";
    case Step::quitting:
      return "The desktop was not asked for the screen: Brimlet is quitting.";
    case Step::pipeWireNotStarted:
      return "PipeWire could not start.";
    case Step::pipeWireSilent:
      return "The screen cannot be read: PipeWire does not answer. Check that PipeWire runs.";
    case Step::castUnreadable:
      return "The desktop's screen stream cannot be read.";
    case Step::castFailed:
      return "The desktop's screen stream failed: " + detail;
    case Step::castNotStarted:
      return "The desktop's screen stream did not start. Check that PipeWire and its session "
             "manager (WirePlumber) run.";
    case Step::castEnded:
      return "The desktop stopped sharing the chosen window or display.";
    case Step::soundLoopNotMade:
      return "The sound server's event loop could not be made.";
    case Step::soundLoopNotStarted:
      return "The sound server's event loop could not be started.";
    case Step::soundServerSilent:
      return "The sound server does not answer. Check that PulseAudio or PipeWire runs in this "
             "session.";
    case Step::noSoundOutput:
      return "The sound server has no sound output whose sound could be recorded.";
    case Step::soundNotStartedInTime:
      return "The sound server did not start recording in time.";
    case Step::systemSoundNotStarted:
      return "Recording the system sound could not start: " + soundReason(error, false) + ".";
    case Step::microphoneNotStarted:
      return "Recording the microphone could not start: " + soundReason(error, true) + ".";
    case Step::systemSoundStopped:
      return "Recording the system sound stopped: " + soundReason(error, false) + ".";
    case Step::microphoneStopped:
      return "Recording the microphone stopped: " + soundReason(error, true) + ".";
    case Step::cameraNoFormat:
      return detail;
  }
  return detail;
}

}  // namespace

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
  } catch (const RecordingError& e) {
    return recordingText(e.which());
  } catch (const platform::CaptureError& e) {
    return captureText(e);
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
  } catch (const platform::CaptureError& e) {
    return e.which() == platform::CaptureError::Case::sourceGone;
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
