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

Task<bool> requestCaptureAccess(const QObject* context,
                                std::shared_ptr<platform::CaptureAccess> access,
                                CaptureMediaType type, std::string anchor) {
  auto checking = inBackground(context, [access, type] {
    return type == CaptureMediaType::audio ? access->canRecordSound() : access->canUseCameras();
  });
  const bool granted = co_await checking;
  if (!granted) openPrivacySettings(anchor);
  co_return granted;
}

}  // namespace brimlet
