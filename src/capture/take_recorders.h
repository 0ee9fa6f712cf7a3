#pragma once

// Everything the recording controller starts and stops for a take, seen
// from the controller: the recorders, the trackers and the few desktop
// questions the start asks. The controller knows no platform; the desktop's
// implementation is DesktopTakeRecorders, tests give a fake.
//
// Threads: the calls marked "blocking" wait on a device, the sound server or
// a file and run on a worker thread, one at a time, never two at once; the
// rest run on the main thread.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/audio_recorder.h"
#include "capture/screen_recorder.h"
#include "capture/webcam_recorder.h"
#include "model/cursor_image_info.h"
#include "model/input_event.h"
#include "model/point.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "model/rect.h"
#include "platform/screen/content_filter.h"
#include "platform/screen/screen_capture.h"

namespace brimlet {

class PauseClock;

class TakeRecorders {
 public:
  // What the recorders' stops hand back, as the recorders give it.
  using ScreenStopped = ScreenRecorder::Stopped;
  using RecordedAudio = AudioRecorder::Recorded;
  using AudioStopped = AudioRecorder::Stopped;
  using WebcamStopped = WebcamRecorder::Stopped;

  virtual ~TakeRecorders() = default;

  // Once, at the controller's creation: the clock every recorder shares.
  virtual void setPauseClock(std::shared_ptr<PauseClock> clock) = 0;

  // The desktop. Blocking (display-server round trips).
  virtual bool screenCaptureAllowed() = 0;
  // A window's client area in global screen points; none when it is gone.
  virtual std::optional<Rect> windowBounds(std::uint32_t windowID) = 0;
  // An active display's frame in global screen points; none otherwise.
  virtual std::optional<Rect> displayBounds(std::uint32_t displayID) = 0;
  // Where the pointer is now, in global screen points; (0, 0) when unknown.
  virtual Point mouseLocation() = 0;

  // Webcam. Both blocking; no camera id: the start returns at once and
  // writes nothing. The stop is harmless on a recorder that never started.
  virtual void startWebcam(const std::optional<std::string>& cameraID,
                           const std::filesystem::path& output) = 0;
  virtual WebcamStopped stopWebcam() = 0;
  // The recording time of the first picture in webcam.mov; none before it.
  // Any thread.
  virtual std::optional<double> webcamStartSoFar() const = 0;

  // Input events. Main thread, except appendEvent, eventCount and
  // inputLostAt (any). The take's events, with their recording times, go to
  // `sink` on the thread that records them.
  virtual void startInput(std::function<void(const InputEvent&)> sink) = 0;
  // Ends listening; every event has reached the sink when it returns.
  virtual void stopInput() = 0;
  virtual void appendEvent(InputEvent event) = 0;
  virtual std::size_t eventCount() const = 0;
  // The recording time at which the desktop's input stopped coming; none
  // while it comes.
  virtual std::optional<double> inputLostAt() const = 0;

  // Trackers, main thread; both stops harmless when not running.
  virtual void startCursorTracker(std::function<void(std::int64_t)> onChange, double interval) = 0;
  virtual void stopCursorTracker() = 0;
  virtual std::vector<CursorImageInfo> cursors() const = 0;
  virtual std::map<std::int64_t, std::string> cursorImages() const = 0;
  virtual void startWindowTracker(std::uint32_t windowID, std::function<void(const Rect&)> onChange,
                                  double interval) = 0;
  virtual void stopWindowTracker() = 0;
  // Forget what was last reported, so that the next poll reports again.
  virtual void forgetTrackedState() = 0;

  // Sound. Both blocking; the stop never throws and is harmless when
  // nothing started.
  virtual void startAudio(const platform::ContentFilter& filter, bool systemAudio,
                          const std::optional<std::string>& microphoneID,
                          const RecordingBundle& bundle) = 0;
  virtual AudioStopped stopAudio() = 0;
  // The tracks whose files have their first frame so far. Any thread.
  virtual std::vector<RecordedAudio> audioStartsSoFar() const = 0;

  // Screen. The handler runs on a thread of the capture's when the capture
  // ends by itself; set on the main thread before the start.
  virtual void setOnUnexpectedStop(std::function<void(const platform::CaptureError&)> handler) = 0;
  // Blocking.
  virtual void startScreen(const platform::ContentFilter& filter,
                           const std::filesystem::path& output, int width, int height,
                           int frameRate) = 0;
  virtual ScreenStopped stopScreen() = 0;
  // Any thread.
  virtual std::optional<double> screenFirstFrameTime() const = 0;

  // The length of a movie file in seconds; none when it cannot be read.
  // Blocking.
  virtual std::optional<double> movieDuration(const std::filesystem::path& movie) = 0;
};

}  // namespace brimlet
