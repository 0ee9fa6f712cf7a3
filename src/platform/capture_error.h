#pragma once

#include <stdexcept>
#include <string>

namespace brimlet::platform {

// A failure of a capture service: the screen (X11, the ScreenCast portal and
// PipeWire), the sound server or a camera. It carries what went wrong and
// the technical detail (a server's own reason, a missing extension, a call
// that failed), never words for a person: the recording makes those from
// `step()` and `detail()`. what() is the detail, for logs.
class CaptureError : public std::runtime_error {
 public:
  enum class Case {
    sourceGone,         // the window or display of a capture no longer exists
    deviceMissing,      // the sound device asked for is not there
    deviceGone,         // a sound device or camera went away during capture
    serverUnavailable,  // no display server, portal, PipeWire or sound server to ask
    failed,             // anything else
  };

  // Where the service failed; each has its own words in the recording's
  // texts, some with `detail` in them.
  enum class Step {
    other,  // the detail says it all
    // Any screen stream.
    alreadyStarted,
    badSize,
    nothingChosen,
    sourceGone,
    // X11.
    noDisplay,
    missingExtension,  // detail: the extension's name
    noSharedMemory,    // detail: the call that failed
    displayGone,
    windowGone,
    windowUnreadable,
    connectionLost,
    // The ScreenCast portal.
    noSessionBus,
    noPortal,
    portalRefused,  // detail: "<method>: <the portal's message>"
    noPortalSession,
    sourcesRefused,
    sharingNotStarted,
    nothingShared,
    noLongerShared,
    noPipeWireConnection,
    quitting,  // the program quits before the desktop was asked
    // PipeWire.
    pipeWireNotStarted,
    pipeWireSilent,
    castUnreadable,
    castFailed,  // detail: PipeWire's reason
    castNotStarted,
    castEnded,
    // The sound server (detail: its reason where the case is `failed`).
    soundLoopNotMade,
    soundLoopNotStarted,
    soundServerSilent,
    noSoundOutput,
    soundNotStartedInTime,
    systemSoundNotStarted,
    microphoneNotStarted,
    systemSoundStopped,
    microphoneStopped,
    // A camera (detail: the call and the system's reason).
    cameraNoFormat,
  };

  CaptureError(Case which, Step step, std::string detail = {});

  Case which() const { return case_; }
  Step step() const { return step_; }
  const std::string& detail() const { return detail_; }

 private:
  Case case_;
  Step step_;
  std::string detail_;
};

}  // namespace brimlet::platform
