#include "platform/autostart.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace brimlet::platform {
namespace {

using brimlet::testing::TempDir;

TEST(DesktopExecValue, QuotesByTheDesktopEntryRules) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/usr/bin/brimlet", "/usr/bin/brimlet"},
      {"/opt/My App/brimlet", R"("/opt/My App/brimlet")"},
      {"/a/b$c", R"("/a/b\\$c")"},
      {"/a/b\"c", R"("/a/b\\"c")"},
      {"/a/b`c", R"("/a/b\\`c")"},
      {"/a\\b", R"("/a\\\\b")"},
      {"/a;rm -rf ~", R"("/a;rm -rf ~")"},
      {"/a/100%", "/a/100%%"},
      {"/a b/100%", R"("/a b/100%%")"},
      {"", R"("")"},
  };
  for (const auto& [argument, expected] : cases) {
    EXPECT_EQ(desktopExecValue({argument}), expected) << argument;
  }
  EXPECT_EQ(desktopExecValue({"/bin/x", "a b"}), R"(/bin/x "a b")");
  EXPECT_THROW(desktopExecValue({"/a\nExec=/bin/evil"}), LoginItemError);
  EXPECT_THROW(desktopExecValue({"/a\tb"}), LoginItemError);
}

TEST(AutostartLoginItem, EnableWritesTheEntryAndDisableRemovesIt) {
  TempDir dir;
  AutostartLoginItem item(dir / "autostart" / "brimlet.desktop", "/opt/Brim let/brimlet");
  EXPECT_FALSE(item.isEnabled());
  item.enable();
  EXPECT_TRUE(item.isEnabled());
  const std::string text = testing::readFile(item.entry());
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/Brim let/brimlet\"\n"), std::string::npos);
  item.disable();
  EXPECT_FALSE(item.isEnabled());
  EXPECT_NO_THROW(item.disable());
}

TEST(AutostartLoginItem, ALinkedEntryIsReplacedWhereItLives) {
  TempDir dir;
  std::filesystem::create_directories(dir / "dotfiles");
  std::filesystem::create_directories(dir / "autostart");
  testing::writeFile(dir / "dotfiles" / "brimlet.desktop", "[Desktop Entry]\nHidden=true\n");
  const std::filesystem::path link = dir / "autostart" / "brimlet.desktop";
  std::filesystem::create_symlink("../dotfiles/brimlet.desktop", link);
  AutostartLoginItem item(link, "/usr/bin/brimlet");
  EXPECT_FALSE(item.isEnabled());
  item.enable();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(item.isEnabled());
  EXPECT_NE(testing::readFile(dir / "dotfiles" / "brimlet.desktop").find("Exec=/usr/bin/brimlet"),
            std::string::npos);
}

TEST(AutostartLoginItem, AnEntrySwitchedOffByTheDesktopIsNotEnabled) {
  TempDir dir;
  for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    testing::writeFile(dir / "e.desktop",
                       std::string("[Desktop Entry]\nType=Application\nExec=/x\n") + line + "\n");
    EXPECT_FALSE(AutostartLoginItem(dir / "e.desktop", "/x").isEnabled()) << line;
  }
  testing::writeFile(dir / "e.desktop", "[Desktop Entry]\nExec=/x\n[Other]\nHidden=true\n");
  EXPECT_TRUE(AutostartLoginItem(dir / "e.desktop", "/x").isEnabled());
}

TEST(AutostartLoginItem, AFailedChangeSaysWhy) {
  TempDir dir;
  testing::writeFile(dir / "autostart", "a file where the folder should be");
  AutostartLoginItem item(dir / "autostart" / "brimlet.desktop", "/usr/bin/brimlet");
  try {
    item.enable();
    FAIL() << "enable succeeded";
  } catch (const LoginItemError& error) {
    EXPECT_NE(std::string(error.what()).find("could not be added"), std::string::npos);
  }
  EXPECT_FALSE(item.isEnabled());
  EXPECT_THROW(AutostartLoginItem(dir / "a", "/a\nb").enable(), LoginItemError);
}

}  // namespace
}  // namespace brimlet::platform
