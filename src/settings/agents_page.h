#pragma once

#include <map>
#include <memory>

#include "agent/skill_installer.h"
#include "settings/settings_form.h"

class QLabel;
class QPushButton;

namespace brimlet {

// The AI Agents page: for each agent where the skill goes, whether the copy
// there is current, and a button to install or update it; and a button that
// copies the terminal commands that install it for both agents. Owns its
// installer, which it refreshes each time it comes on screen.
class AgentsPage : public SettingsForm {
  Q_OBJECT

 public:
  explicit AgentsPage(std::unique_ptr<SkillInstaller> installer, QWidget* parent = nullptr);

  SkillInstaller& installer() const { return *installer_; }
  QLabel* statusLabel(SkillInstaller::Agent agent) const { return rows_.at(agent).status; }
  QPushButton* installButton(SkillInstaller::Agent agent) const { return rows_.at(agent).button; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* copyButton() const { return copy_; }

  // The installer of the settings: the standard user defaults, the shipped
  // skill file and a folder chooser that shows hidden folders.
  static std::unique_ptr<SkillInstaller> makeStandardInstaller();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    QLabel* status;
    QPushButton* button;
  };

  void refresh();

  std::unique_ptr<SkillInstaller> installer_;
  std::map<SkillInstaller::Agent, Row> rows_;
  QLabel* error_ = nullptr;
  QPushButton* copy_;
  bool copied_ = false;
};

}  // namespace brimlet
