#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/async_task.h"
#include "platform/capture_access.h"

namespace brimlet {

// Anchors naming the permissions, as the record page and the settings name
// them.
inline constexpr const char* screenCaptureAnchor = "Privacy_ScreenCapture";
inline constexpr const char* inputMonitoringAnchor = "Privacy_ListenEvent";
inline constexpr const char* microphoneAnchor = "Privacy_Microphone";
inline constexpr const char* cameraAnchor = "Privacy_Camera";

// Shows what the desktop needs for the permission named by an anchor. There
// is no system pane to open here, so the shell installs a help window of its
// own; without one, opening does nothing. Main thread.
using PrivacySettingsPresenter = std::function<void(const std::string& anchor)>;
void setPrivacySettingsPresenter(PrivacySettingsPresenter presenter);

// Opens the help for `anchor`; an empty anchor does nothing. Main thread.
void openPrivacySettings(const std::string& anchor);

enum class CaptureMediaType { audio, video };

// Whether the program may record sound (audio) or cameras (video). Nothing
// asks the user here: when the check fails, the help for `anchor` opens and
// the answer is false. Main thread; the check (a round trip to the sound
// server, or opening the video devices) runs on a worker.
Task<bool> requestCaptureAccess(const QObject* context,
                                std::shared_ptr<platform::CaptureAccess> access,
                                CaptureMediaType type, std::string anchor);

}  // namespace brimlet
