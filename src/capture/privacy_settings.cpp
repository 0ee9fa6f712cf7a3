#include "capture/privacy_settings.h"

#include <mutex>

namespace brimlet {

namespace {

std::mutex presenterMutex;  // guards presenter()
PrivacySettingsPresenter& presenter() {
  static PrivacySettingsPresenter installed;
  return installed;
}

}  // namespace

void setPrivacySettingsPresenter(PrivacySettingsPresenter installed) {
  std::lock_guard lock(presenterMutex);
  presenter() = std::move(installed);
}

void openPrivacySettings(const std::string& anchor) {
  if (anchor.empty()) return;
  PrivacySettingsPresenter show;
  {
    std::lock_guard lock(presenterMutex);
    show = presenter();
  }
  if (show) show(anchor);
}

bool requestCaptureAccess(platform::CaptureAccess& access, CaptureMediaType type,
                          const std::string& anchor) {
  const bool granted =
      type == CaptureMediaType::audio ? access.canRecordSound() : access.canUseCameras();
  if (!granted) openPrivacySettings(anchor);
  return granted;
}

}  // namespace brimlet
