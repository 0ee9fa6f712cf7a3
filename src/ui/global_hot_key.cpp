#include "ui/global_hot_key.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include "platform/hot_key_grabber.h"
#include "platform/keys/keyboard_layout.h"
#include "ui/shortcut_store.h"

namespace brimlet {
namespace {

Q_LOGGING_CATEGORY(hotKeyLogger, "brimlet.hotkey")

using Kind = KeyCombo::Key::Kind;

std::optional<int> namedKeyCode(Kind kind) {
  switch (kind) {
    case Kind::deleteKey:
      return 51;
    case Kind::forwardDelete:
      return 117;
    case Kind::leftArrow:
      return 123;
    case Kind::rightArrow:
      return 124;
    case Kind::upArrow:
      return 126;
    case Kind::downArrow:
      return 125;
    case Kind::returnKey:
      return 36;  // the main Return key, not keypad Enter
    case Kind::tab:
      return 48;
    case Kind::space:
      return 49;
    case Kind::escape:
      return 53;
    case Kind::character:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

GlobalHotKey::GlobalHotKey(ShortcutStore& store, std::unique_ptr<platform::HotKeyGrabber> grabber,
                           QObject* parent)
    : QObject(parent), store_(store), grabber_(std::move(grabber)) {}

GlobalHotKey::~GlobalHotKey() = default;

GlobalHotKey& GlobalHotKey::shared() {
  static QPointer<GlobalHotKey> instance;
  if (!instance) {
    instance = new GlobalHotKey(ShortcutStore::shared(), platform::makeHotKeyGrabber(),
                                QCoreApplication::instance());
  }
  return *instance;
}

void GlobalHotKey::start(std::function<void()> action) {
  action_ = std::move(action);
  if (!started_) {
    started_ = true;
    connect(&store_, &ShortcutStore::overridesChanged, this, &GlobalHotKey::scheduleRegister);
    connect(&store_, &ShortcutStore::clearedChanged, this, &GlobalHotKey::scheduleRegister);
    if (grabber_) {
      connect(grabber_.get(), &platform::HotKeyGrabber::pressed, this,
              &GlobalHotKey::hotKeyPressed);
      connect(grabber_.get(), &platform::HotKeyGrabber::layoutChanged, this,
              &GlobalHotKey::scheduleRegister);
      connect(grabber_.get(), &platform::HotKeyGrabber::refused, this, &GlobalHotKey::refused);
    }
  }
  registerActive();
}

std::optional<int> GlobalHotKey::keyCode(const KeyCombo::Key& key,
                                         const platform::KeyboardLayout* layout) {
  if (key.kind != Kind::character) return namedKeyCode(key.kind);
  if (layout == nullptr) return std::nullopt;
  const QString wanted = QString::fromStdString(key.text);
  for (int code = 0; code < 128; ++code) {
    const std::optional<std::string> typed = layout->text(code, false);
    if (!typed || typed->empty()) continue;
    if (QString::fromStdString(*typed).toLower() == wanted) return code;
  }
  return std::nullopt;
}

platform::ModifierKeys GlobalHotKey::grabModifiers(KeyCombo::Modifiers modifiers) {
  using Modifiers = KeyCombo::Modifiers;
  return platform::ModifierKeys{
      .shift = modifiers.contains(Modifiers::shift),
      .control = modifiers.contains(Modifiers::command),
      .alt = modifiers.contains(Modifiers::option),
      .super = modifiers.contains(Modifiers::control),
  };
}

void GlobalHotKey::scheduleRegister() {
  // One change of the store notifies more than once; one new registration
  // answers them all.
  if (registerPending_) return;
  registerPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        registerPending_ = false;
        registerActive();
      },
      Qt::QueuedConnection);
}

void GlobalHotKey::registerActive() {
  if (isSuspended()) return;
  registerCombo(store_.activeCombo(EditableShortcut::globalRecord));
}

void GlobalHotKey::suspend() {
  if (suspensions_++ > 0) return;
  // The failure shown stays as it was: it is the stored combination's.
  if (registered_) {
    grabber_->ungrab();
    registered_.reset();
  }
}

void GlobalHotKey::resume() {
  if (suspensions_ == 0 || --suspensions_ > 0) return;
  if (started_) registerActive();
}

void GlobalHotKey::registerCombo(const std::optional<KeyCombo>& combo) {
  if (registered_) {
    grabber_->ungrab();
    registered_.reset();
  }
  setRegistrationFailed(false);
  if (!combo) return;
  const QString text = combo->displayText();
  if (!grabber_) {
    qCWarning(hotKeyLogger, "Cannot register %s: this desktop session offers no global keys",
              qUtf8Printable(text));
    setRegistrationFailed(true);
    return;
  }
  std::unique_ptr<platform::KeyboardLayout> layout;
  if (combo->key.kind == Kind::character) layout = grabber_->currentLayout();
  const std::optional<int> code = keyCode(combo->key, layout.get());
  if (!code) {
    qCCritical(hotKeyLogger, "No key code for %s in the current keyboard layout",
               qUtf8Printable(text));
    setRegistrationFailed(true);
    return;
  }
  const int status = grabber_->grab(*code, grabModifiers(combo->modifiers));
  if (status == 0) {
    registered_ = combo;
  } else {
    setRegistrationFailed(true);
  }
  qCInfo(hotKeyLogger, "Registered %s as key code %hu: status %d", qUtf8Printable(text),
         static_cast<unsigned short>(*code), status);
}

void GlobalHotKey::refused() {
  if (!registered_) return;
  qCWarning(hotKeyLogger, "The desktop refused %s", qUtf8Printable(registered_->displayText()));
  registered_.reset();
  setRegistrationFailed(true);
}

void GlobalHotKey::hotKeyPressed() {
  // A press already queued when the key was let go of.
  if (isSuspended()) return;
  qCInfo(hotKeyLogger, "Hot key pressed");
  if (action_) action_();
}

void GlobalHotKey::setRegistrationFailed(bool failed) {
  if (failed == registrationFailed_) return;
  registrationFailed_ = failed;
  emit registrationFailedChanged(failed);
}

}  // namespace brimlet
