#include "ui/global_hot_key.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "platform/hot_key_grabber.h"
#include "platform/keys/keyboard_layout.h"
#include "support/memory_defaults.h"
#include "ui/shortcut_store.h"

namespace brimlet {
namespace {

using Kind = KeyCombo::Key::Kind;
using Modifiers = KeyCombo::Modifiers;

KeyCombo character(const char* text, std::int64_t modifiers) {
  return KeyCombo{KeyCombo::Key::character(text), Modifiers{modifiers}};
}

// Takes what it is asked to take and tells what it was asked.
class FakeGrabber final : public platform::HotKeyGrabber {
 public:
  std::unique_ptr<platform::KeyboardLayout> currentLayout() const override {
    ++layoutReads;
    return layoutName.empty() ? nullptr : platform::KeyboardLayout::fromNames(layoutName);
  }
  int grab(int macKeyCode, platform::ModifierKeys modifiers) override {
    std::string call = "grab " + std::to_string(macKeyCode);
    if (modifiers.control) call += " ctrl";
    if (modifiers.alt) call += " alt";
    if (modifiers.shift) call += " shift";
    if (modifiers.super) call += " super";
    calls.push_back(call);
    return status;
  }
  void ungrab() override { calls.emplace_back("ungrab"); }

  void press() { emit pressed(); }
  void changeLayout() { emit layoutChanged(); }

  std::string layoutName = "us";
  int status = 0;
  mutable int layoutReads = 0;
  std::vector<std::string> calls;
};

// The messages of the hot key's log category while it lives.
class HotKeyLog {
 public:
  HotKeyLog() {
    current_ = this;
    previous_ = qInstallMessageHandler(&HotKeyLog::handle);
  }
  ~HotKeyLog() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  std::vector<std::string> lines;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category == nullptr || std::string(context.category) != "brimlet.hotkey") return;
    const char* level = type == QtCriticalMsg ? "error " : type == QtInfoMsg ? "info " : "other ";
    current_->lines.push_back(level + message.toStdString());
  }
  static inline HotKeyLog* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

void runLaterTurns() { QCoreApplication::processEvents(); }

class GlobalHotKeyTest : public ::testing::Test {
 protected:
  GlobalHotKeyTest() {
    auto grabber = std::make_unique<FakeGrabber>();
    grabber_ = grabber.get();
    hotKey_ = std::make_unique<GlobalHotKey>(store_, std::move(grabber));
  }

  void start() {
    hotKey_->start([this] { ++presses_; });
  }

  testing::MemoryDefaults defaults_;
  ShortcutStore store_{defaults_};
  FakeGrabber* grabber_ = nullptr;
  std::unique_ptr<GlobalHotKey> hotKey_;
  int presses_ = 0;
};

TEST_F(GlobalHotKeyTest, StartRegistersTheDefaultWithTheKeyThatTypesR) {
  HotKeyLog log;
  start();
  EXPECT_EQ(grabber_->calls, std::vector<std::string>{"grab 15 ctrl alt shift"});
  EXPECT_FALSE(hotKey_->registrationFailed());
  EXPECT_EQ(hotKey_->registeredCombo(), defaultCombo(EditableShortcut::globalRecord));
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"info Registered Ctrl+Alt+Shift+R as key code 15: status 0"});

  grabber_->press();
  grabber_->press();
  EXPECT_EQ(presses_, 2);
  EXPECT_EQ(log.lines.back(), "info Hot key pressed");
}

TEST_F(GlobalHotKeyTest, ClearingUngrabsAndResettingRegistersAgain) {
  start();
  store_.clear(EditableShortcut::globalRecord);
  HotKeyLog log;
  runLaterTurns();
  EXPECT_EQ(grabber_->calls.back(), "ungrab");
  EXPECT_EQ(grabber_->calls.size(), 2u);
  EXPECT_EQ(hotKey_->registeredCombo(), std::nullopt);
  EXPECT_FALSE(hotKey_->registrationFailed());
  EXPECT_TRUE(log.lines.empty());

  store_.reset(EditableShortcut::globalRecord);
  runLaterTurns();
  EXPECT_EQ(grabber_->calls.back(), "grab 15 ctrl alt shift");
  EXPECT_EQ(grabber_->calls.size(), 3u);  // nothing was held to let go of
}

TEST_F(GlobalHotKeyTest, EveryChangeOfTheStoreRegistersOnceInALaterTurn) {
  start();
  ASSERT_EQ(store_.set(character("b", 0), EditableShortcut::addBlock), std::nullopt);
  EXPECT_EQ(grabber_->calls.size(), 1u);
  runLaterTurns();
  EXPECT_EQ(grabber_->calls, (std::vector<std::string>{"grab 15 ctrl alt shift", "ungrab",
                                                       "grab 15 ctrl alt shift"}));

  grabber_->changeLayout();
  runLaterTurns();
  EXPECT_EQ(grabber_->calls.size(), 5u);
}

TEST_F(GlobalHotKeyTest, SuspendedItHoldsNoKeyIgnoresPressesAndResumesWithTheStoredCombo) {
  start();
  hotKey_->suspend();
  hotKey_->suspend();
  EXPECT_EQ(grabber_->calls.back(), "ungrab");
  EXPECT_EQ(hotKey_->registeredCombo(), std::nullopt);
  grabber_->press();
  EXPECT_EQ(presses_, 0) << "a press queued before the key was let go of";

  // A combination stored meanwhile is taken only once the last suspension
  // ends.
  ASSERT_EQ(store_.set(character("t", Modifiers::command | Modifiers::option),
                       EditableShortcut::globalRecord),
            std::nullopt);
  runLaterTurns();
  hotKey_->resume();
  EXPECT_EQ(grabber_->calls.size(), 2u);
  hotKey_->resume();
  EXPECT_EQ(grabber_->calls.back(), "grab 17 ctrl alt");
  grabber_->press();
  EXPECT_EQ(presses_, 1);
  hotKey_->resume();
  EXPECT_EQ(grabber_->calls.size(), 3u) << "an unmatched resume changes nothing";
}

TEST_F(GlobalHotKeyTest, NamedKeysNeedNoLayout) {
  ASSERT_EQ(store_.set(KeyCombo{KeyCombo::Key::named(Kind::upArrow),
                                Modifiers{Modifiers::option | Modifiers::command}},
                       EditableShortcut::globalRecord),
            std::nullopt);
  start();
  EXPECT_EQ(grabber_->calls, std::vector<std::string>{"grab 126 ctrl alt"});
  EXPECT_EQ(grabber_->layoutReads, 0);
  ASSERT_EQ(store_.set(character("k", Modifiers::control | Modifiers::shift),
                       EditableShortcut::globalRecord),
            std::nullopt);
  runLaterTurns();
  EXPECT_EQ(grabber_->calls.back(), "grab 40 shift super");
}

TEST_F(GlobalHotKeyTest, FailuresAreLoggedAndPublished) {
  int changes = 0;
  QObject::connect(hotKey_.get(), &GlobalHotKey::registrationFailedChanged, [&] { ++changes; });
  ASSERT_EQ(store_.set(character("\u00e9", Modifiers::option), EditableShortcut::globalRecord),
            std::nullopt);
  HotKeyLog log;
  start();
  EXPECT_TRUE(grabber_->calls.empty());
  EXPECT_TRUE(hotKey_->registrationFailed());
  EXPECT_EQ(log.lines, std::vector<std::string>{
                           "error No key code for Alt+\u00c9 in the current keyboard layout"});

  // Taken by another program.
  grabber_->status = 10;
  store_.reset(EditableShortcut::globalRecord);
  runLaterTurns();
  EXPECT_TRUE(hotKey_->registrationFailed());
  EXPECT_EQ(hotKey_->registeredCombo(), std::nullopt);
  EXPECT_EQ(log.lines.back(), "info Registered Ctrl+Alt+Shift+R as key code 15: status 10");

  grabber_->status = 0;
  store_.reset(EditableShortcut::globalRecord);
  runLaterTurns();
  EXPECT_FALSE(hotKey_->registrationFailed());
  // Failed on the first attempt, false for the moment of each new attempt,
  // true again after the refusal, false at last.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(grabber_->calls,
            (std::vector<std::string>{"grab 15 ctrl alt shift", "grab 15 ctrl alt shift"}));
}

TEST_F(GlobalHotKeyTest, AnotherStartReplacesTheAction) {
  start();
  int later = 0;
  hotKey_->start([&later] { ++later; });
  grabber_->press();
  EXPECT_EQ(presses_, 0);
  EXPECT_EQ(later, 1);
}

TEST(GlobalHotKeyWithoutGrabber, EveryCombinationFails) {
  testing::MemoryDefaults defaults;
  ShortcutStore store(defaults);
  GlobalHotKey hotKey(store, nullptr);
  hotKey.start([] {});
  EXPECT_TRUE(hotKey.registrationFailed());
  store.clear(EditableShortcut::globalRecord);
  runLaterTurns();
  EXPECT_FALSE(hotKey.registrationFailed());
}

TEST(GlobalHotKeyCodes, CharactersTakeTheLowestKeyThatTypesThem) {
  const auto us = platform::KeyboardLayout::fromNames("us");
  const auto german = platform::KeyboardLayout::fromNames("de");
  ASSERT_TRUE(us && german);
  struct Case {
    const platform::KeyboardLayout* layout;
    const char* character;
    std::optional<int> code;
  };
  const Case cases[] = {
      {us.get(), "r", 15},
      {german.get(), "z", 16},
      {german.get(), "y", 6},
      {us.get(), "1", 18},
      {us.get(), "=", 24},
      {german.get(), "\u00f6", 41},
      {us.get(), "\u00f6", std::nullopt},
      {us.get(), "R", std::nullopt},
      {nullptr, "r", std::nullopt},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.character);
    EXPECT_EQ(GlobalHotKey::keyCode(KeyCombo::Key::character(item.character), item.layout),
              item.code);
  }
  EXPECT_EQ(GlobalHotKey::keyCode(KeyCombo::Key::named(Kind::returnKey), nullptr), 36);
  EXPECT_EQ(GlobalHotKey::keyCode(KeyCombo::Key::named(Kind::deleteKey), nullptr), 51);
  EXPECT_EQ(GlobalHotKey::keyCode(KeyCombo::Key::named(Kind::escape), nullptr), 53);
}

}  // namespace
}  // namespace brimlet
