#pragma once

// How the application shows itself on the desktop. A "regular" application
// has normal windows that appear in the taskbar; an "accessory" application
// lives in the system tray, and its windows skip the taskbar. The windows and
// the tray icon follow activationPolicyChanged; this layer only keeps the
// policy and answers what the policy rule needs to know.

#include <QObject>

namespace brimlet::platform {

enum class ActivationPolicy { regular, accessory };

// Main thread only.
class AppPresence {
 public:
  virtual ~AppPresence() = default;
  // Whether any window of the application is in full screen.
  virtual bool anyWindowFullScreen() const = 0;
  virtual ActivationPolicy activationPolicy() const = 0;
  virtual void setActivationPolicy(ActivationPolicy policy) = 0;
  // Brings the application to the front (its active window, else its first
  // visible one).
  virtual void activate() = 0;
};

// The presence of this process, over the windows of the QGuiApplication.
class DesktopAppPresence final : public QObject, public AppPresence {
  Q_OBJECT

 public:
  explicit DesktopAppPresence(QObject* parent = nullptr) : QObject(parent) {}

  // The process-wide instance, made on first use.
  static DesktopAppPresence& shared();

  bool anyWindowFullScreen() const override;
  ActivationPolicy activationPolicy() const override { return policy_; }
  void setActivationPolicy(ActivationPolicy policy) override;
  void activate() override;

 signals:
  void activationPolicyChanged(brimlet::platform::ActivationPolicy policy);

 private:
  ActivationPolicy policy_ = ActivationPolicy::regular;
};

}  // namespace brimlet::platform
