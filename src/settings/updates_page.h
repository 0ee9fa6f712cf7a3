#pragma once

#include <QDateTime>
#include <optional>

#include "settings/settings_form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace brimlet {

class AppUpdates;

// The Updates page: the updater's two automatic flags, the time of its
// last check and a button for a check now. With no updater on this
// platform the button stays disabled and the last check reads "Never".
class UpdatesPage : public SettingsForm {
  Q_OBJECT

 public:
  explicit UpdatesPage(AppUpdates& updates, QWidget* parent = nullptr);

  QCheckBox* checksToggle() const { return checks_; }
  QCheckBox* downloadsToggle() const { return downloads_; }
  QPushButton* checkButton() const { return checkNow_; }
  QLabel* lastCheckedLabel() const { return lastChecked_; }

 private:
  void refresh();

  AppUpdates& updates_;
  QCheckBox* checks_;
  QCheckBox* downloads_;
  QPushButton* checkNow_;
  QLabel* lastChecked_;
  QLabel* footer_;
};

// "Never" without a date, else the date in the locale's short date and
// time forms.
QString lastCheckedText(const std::optional<QDateTime>& date);

}  // namespace brimlet
