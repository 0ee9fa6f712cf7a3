#include "settings/updates_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "ui/app_updates.h"
#include "ui/hand_cursor.h"

namespace brimlet {

QString lastCheckedText(const std::optional<QDateTime>& date) {
  if (!date) return QStringLiteral("Never");
  return QLocale().toString(*date, QLocale::ShortFormat);
}

UpdatesPage::UpdatesPage(AppUpdates& updates, QWidget* parent)
    : SettingsForm(parent),
      updates_(updates),
      checks_(new QCheckBox(QStringLiteral("Check for updates automatically"))),
      downloads_(new QCheckBox(QStringLiteral("Download and install updates automatically"))),
      checkNow_(new QPushButton(QStringLiteral("Check for Updates…"))) {
  handCursor(checks_);
  handCursor(downloads_);
  handCursor(checkNow_);
  SettingsSection* section = addSection();
  section->addWideRow(checks_);
  section->addWideRow(downloads_);
  lastChecked_ =
      section->addRow(QStringLiteral("Last checked"), checkNow_, QStringLiteral("Never"));
  footer_ = addFooter(QStringLiteral("Brimlet checks once an hour."));

  connect(checks_, &QCheckBox::toggled, this, [this](bool on) {
    updates_.setAutomaticallyChecksForUpdates(on);
    refresh();
  });
  connect(downloads_, &QCheckBox::toggled, this, [this](bool on) {
    updates_.setAutomaticallyDownloadsUpdates(on);
    refresh();
  });
  connect(checkNow_, &QPushButton::clicked, &updates_, &AppUpdates::checkForUpdates);
  connect(&updates_, &AppUpdates::canCheckChanged, this, &UpdatesPage::refresh);
  refresh();
}

void UpdatesPage::refresh() {
  {
    const QSignalBlocker quietChecks(checks_);
    const QSignalBlocker quietDownloads(downloads_);
    checks_->setChecked(updates_.automaticallyChecksForUpdates());
    downloads_->setChecked(updates_.automaticallyDownloadsUpdates());
  }
  // An updater that cannot check and never has is none at all (the
  // platform's packages update the application): nothing here can work.
  const bool hasUpdater = updates_.canCheck() || updates_.lastUpdateCheckDate().has_value();
  checks_->setEnabled(hasUpdater);
  downloads_->setEnabled(hasUpdater && updates_.automaticallyChecksForUpdates());
  footer_->setVisible(hasUpdater);
  lastChecked_->setText(lastCheckedText(updates_.lastUpdateCheckDate()));
  checkNow_->setEnabled(updates_.canCheck());
}

}  // namespace brimlet
