#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <map>
#include <string>

#include "ui/settings_page.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brimlet {

class AppUpdates;
class MainNavigation;
class PlainHandButton;
class RecordingController;

// One row of the main window's sidebar: a symbol (accent while selected),
// the title (semibold while selected) and, at its end, a red dot or a
// caption-sized number. 30 pixels high on a faint rounded fill while
// selected; its whole rectangle takes clicks. Checked means selected; a
// click does not change that by itself.
class SidebarRow : public QAbstractButton {
  Q_OBJECT

 public:
  SidebarRow(const QString& title, std::string symbol, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return isChecked(); }
  void setTrailingDot(bool shown);
  bool showsTrailingDot() const { return dot_; }
  // Empty for none.
  void setTrailingText(const QString& text);
  const QString& trailingText() const { return trailing_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void nextCheckState() override {}

 private:
  std::string symbol_;
  bool dot_ = false;
  QString trailing_;
};

// The sidebar of the main window: the application's icon and name, Record
// and Library (or, while the settings show, one row per settings page), and
// at the bottom the settings button and the "More" menu. Follows the
// navigation and the controller. Main thread only.
class Sidebar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int fixedWidth = 200;

  // All must outlive the sidebar; `quit` ends the application.
  Sidebar(RecordingController& controller, MainNavigation& navigation, AppUpdates& updates,
          std::function<void()> quit, QWidget* parent = nullptr);

  SidebarRow* recordRow() const { return record_; }
  SidebarRow* libraryRow() const { return library_; }
  SidebarRow* settingsRow(SettingsPage page) const;
  PlainHandButton* settingsButton() const { return settingsButton_; }
  QToolButton* moreButton() const { return more_; }

  void selectSettingsPage(SettingsPage page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void refreshIcon();

  RecordingController& controller_;
  MainNavigation& navigation_;
  QLabel* icon_;
  SidebarRow* record_;
  SidebarRow* library_;
  std::map<SettingsPage, SidebarRow*> settingsRows_;
  PlainHandButton* settingsButton_;
  QToolButton* more_;
};

}  // namespace brimlet
