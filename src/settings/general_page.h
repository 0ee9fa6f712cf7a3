#pragma once

#include <functional>

#include "model/json_coding.h"
#include "settings/settings_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace brimlet {

class AppSettings;

// The General page: where new recordings go, the template that names them
// with a live example, whether Brimlet shows in the taskbar, the system
// tray or both, and whether it starts at login. Every control writes
// AppSettings at once; the page follows the settings as they change.
class GeneralPage : public SettingsForm {
  Q_OBJECT

 public:
  // `now` gives the moment the example name is made for (the clock unless
  // given).
  explicit GeneralPage(AppSettings& settings, std::function<Date()> now = {},
                       QWidget* parent = nullptr);

  QLabel* folderPath() const { return folderPath_; }
  QPushButton* chooseButton() const { return choose_; }
  // The row with the button that goes back to the default folder; shown
  // only while a folder of the user's own is set.
  QWidget* resetRow() const { return resetRow_; }
  QPushButton* resetButton() const { return reset_; }
  QCheckBox* asksEachSessionToggle() const { return asksEachSession_; }
  QLineEdit* nameField() const { return name_; }
  QLabel* exampleLabel() const { return example_; }
  QCheckBox* dockToggle() const { return dock_; }
  QCheckBox* trayToggle() const { return tray_; }
  QCheckBox* loginToggle() const { return login_; }
  QLabel* loginFooter() const { return loginFooter_; }

 private:
  void refresh();

  AppSettings& settings_;
  std::function<Date()> now_;
  QLabel* folderPath_ = nullptr;
  QPushButton* choose_;
  QPushButton* reveal_;
  QWidget* resetRow_ = nullptr;
  QPushButton* reset_;
  QCheckBox* asksEachSession_;
  QLineEdit* name_;
  QLabel* example_;
  QCheckBox* dock_;
  QCheckBox* tray_;
  QCheckBox* login_;
  QLabel* loginFooter_ = nullptr;
};

}  // namespace brimlet
