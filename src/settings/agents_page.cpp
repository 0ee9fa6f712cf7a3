#include "settings/agents_page.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "platform/file_url.h"
#include "ui/hand_cursor.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

using Agent = SkillInstaller::Agent;
using Status = SkillInstaller::Status;

QColor greenColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(48, 209, 88) : QColor(40, 160, 70);
}

void setTextColor(QLabel* label, const QColor& color) {
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, color);
  label->setPalette(colors);
}

std::optional<std::filesystem::path> chooseFolderInDialog(
    const SkillInstaller::FolderRequest& request) {
  QFileDialog dialog(nullptr, request.message);
  dialog.setDirectoryUrl(platform::fileUrl(request.startFolder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // The agents' folders (.claude, .codex) are hidden ones.
  dialog.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
  dialog.setLabelText(QFileDialog::Accept, request.prompt);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty()) return std::nullopt;
  return platform::pathOfFileUrl(dialog.selectedUrls().constFirst());
}

}  // namespace

std::unique_ptr<SkillInstaller> AgentsPage::makeStandardInstaller() {
  return std::make_unique<SkillInstaller>(platform::standardUserDefaults(), chooseFolderInDialog);
}

AgentsPage::AgentsPage(std::unique_ptr<SkillInstaller> installer, QWidget* parent)
    : SettingsForm(parent),
      installer_(std::move(installer)),
      copy_(new QPushButton(QStringLiteral("Copy Command"))) {
  SettingsSection* skill = addSection(QStringLiteral("Skill"));
  for (const auto& [agent, name] : EnumNames<Agent>::items) {
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    Row row{new QLabel, new QPushButton};
    handCursor(row.button);
    layout->addWidget(row.status);
    layout->addWidget(row.button);
    skill->addRow(agentTitle(agent), controls,
                  QStringLiteral("Writes ~/%1/skills/brimlet-edit/SKILL.md")
                      .arg(QString::fromStdString(agentFolderName(agent))));
    connect(row.button, &QPushButton::clicked, this,
            [this, agent = agent] { installer_->install(agent); });
    rows_.emplace(agent, row);
  }
  addFooter(QStringLiteral(
      "With the skill, an agent can zoom, trim, restyle and export a recording by editing its "
      "edit.json, and check its work with still frames from Brimlet. Ask it, for example: "
      "\u201CZoom in on every click in my last Brimlet recording.\u201D"));
  error_ = addFooter(QString());
  setTextColor(error_, systemRedColor(error_->palette()));

  SettingsSection* terminal = addSection();
  handCursor(copy_);
  terminal->addRow(QStringLiteral("Install from Terminal"), copy_,
                   QStringLiteral("Copies commands that put the skill in place for both agents."));
  connect(copy_, &QPushButton::clicked, this, [this] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(SkillInstaller::terminalCommand());
    copied_ = true;
    copy_->setText(QStringLiteral("Copied"));
  });

  connect(installer_.get(), &SkillInstaller::statusesChanged, this, &AgentsPage::refresh);
  connect(installer_.get(), &SkillInstaller::errorMessageChanged, this, &AgentsPage::refresh);
  refresh();
}

void AgentsPage::showEvent(QShowEvent* event) {
  SettingsForm::showEvent(event);
  if (!event->spontaneous()) installer_->refresh();
}

void AgentsPage::refresh() {
  for (auto& [agent, row] : rows_) {
    const auto found = installer_->statuses().find(agent);
    const Status status =
        found == installer_->statuses().end() ? Status::notInstalled : found->second;
    switch (status) {
      case Status::notInstalled:
        row.status->setText(QStringLiteral("Not installed"));
        row.button->setText(QStringLiteral("Install…"));
        break;
      case Status::installed:
        row.status->setText(QStringLiteral("Installed"));
        break;
      case Status::outdated:
        row.status->setText(QStringLiteral("Older version"));
        row.button->setText(QStringLiteral("Update"));
        break;
    }
    setTextColor(row.status, status == Status::installed ? greenColor(palette())
                                                         : secondaryTextColor(palette()));
    row.button->setVisible(status != Status::installed);
  }
  const auto& message = installer_->errorMessage();
  error_->setText(message.value_or(QString()));
  error_->setVisible(message.has_value());
}

}  // namespace brimlet
