#include "settings/general_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>

#include "model/app_settings.h"
#include "platform/desktop.h"
#include "ui/abbreviated_path.h"
#include "ui/elided_label.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

// A switch-like toggle without text of its own: the row's label names it.
QCheckBox* makeToggle() {
  auto* toggle = new QCheckBox;
  handCursor(toggle);
  return toggle;
}

QPushButton* makeButton(const QString& text) {
  auto* button = new QPushButton(text);
  handCursor(button);
  return button;
}

}  // namespace

GeneralPage::GeneralPage(AppSettings& settings, std::function<Date()> now, QWidget* parent)
    : SettingsForm(parent),
      settings_(settings),
      now_(now ? std::move(now) : [] { return std::chrono::system_clock::now(); }),
      choose_(makeButton(QStringLiteral("Choose…"))),
      reveal_(makeButton(QStringLiteral("Show in File Manager"))),
      reset_(makeButton(QString())),
      asksEachSession_(makeToggle()),
      name_(new QLineEdit),
      example_(new QLabel),
      dock_(makeToggle()),
      tray_(makeToggle()),
      login_(makeToggle()) {
  SettingsSection* recordings = addSection(QStringLiteral("Recordings"));
  auto* folderButtons = new QWidget;
  auto* buttonRow = new QHBoxLayout(folderButtons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->addWidget(choose_);
  buttonRow->addWidget(reveal_);
  // Cut in the middle: the start of the path and the folder's own name both
  // stay readable; the hint holds the whole path.
  folderPath_ =
      recordings->addRow(QStringLiteral("Folder"), folderButtons, new ElidedLabel(Qt::ElideMiddle));
  resetRow_ = recordings->addWideRow(reset_);
  reset_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  recordings->addRow(
      QStringLiteral("Ask for a folder each session"), asksEachSession_,
      QStringLiteral("The first recording after Brimlet starts asks where to save."));

  SettingsSection* naming = addSection();
  name_->setPlaceholderText(QStringLiteral("Brimlet {date} {time}"));
  name_->setMinimumWidth(260);
  naming->addRow(QStringLiteral("Default name"), name_,
                 QStringLiteral("{date} and {time} are filled in. The name can be changed before "
                                "each recording."));
  example_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  naming->addRow(QStringLiteral("Example"), example_);

  SettingsSection* presence = addSection(QStringLiteral("Show Brimlet In"));
  presence->addRow(QStringLiteral("Taskbar"), dock_,
                   QStringLiteral("Off: no taskbar icon and no app menu. Windows still open from "
                                  "the system tray."));
  presence->addRow(QStringLiteral("System tray"), tray_,
                   QStringLiteral("Recording commands, recent recordings, Settings and Quit."));

  SettingsSection* login = addSection();
  login->addRow(QStringLiteral("Launch at login"), login_);
  loginFooter_ = addFooter(QString());
  QPalette red = loginFooter_->palette();
  red.setColor(QPalette::WindowText, systemRedColor(red));
  loginFooter_->setPalette(red);

  connect(choose_, &QPushButton::clicked, &settings_, &AppSettings::chooseRecordingsFolder);
  connect(reveal_, &QPushButton::clicked, this,
          [this] { platform::revealInFileManager(settings_.recordingsFolder()); });
  connect(reset_, &QPushButton::clicked, this, [this] {
    settings_.resetRecordingsFolder();
    refresh();
  });
  connect(asksEachSession_, &QCheckBox::toggled, &settings_,
          &AppSettings::setAsksFolderEachSession);
  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { settings_.setNameTemplate(text.toStdString()); });
  connect(dock_, &QCheckBox::toggled, &settings_, &AppSettings::setShowsInDock);
  connect(tray_, &QCheckBox::toggled, &settings_, &AppSettings::setShowsInMenuBar);
  // The toggle asks the system; what it then shows is what the system
  // reports, read back into launchesAtLogin.
  connect(login_, &QCheckBox::toggled, this, [this](bool on) {
    settings_.updateLaunchAtLogin(on);
    refresh();
  });

  for (auto signal :
       {&AppSettings::recordingsFolderChanged, &AppSettings::asksFolderEachSessionChanged,
        &AppSettings::nameTemplateChanged, &AppSettings::showsInDockChanged,
        &AppSettings::showsInMenuBarChanged, &AppSettings::launchesAtLoginChanged,
        &AppSettings::launchAtLoginErrorChanged}) {
    connect(&settings_, signal, this, &GeneralPage::refresh);
  }
  refresh();
}

void GeneralPage::refresh() {
  const QSignalBlocker quietAsks(asksEachSession_);
  const QSignalBlocker quietDock(dock_);
  const QSignalBlocker quietTray(tray_);
  const QSignalBlocker quietLogin(login_);

  const QString path = abbreviatedPath(settings_.recordingsFolder());
  folderPath_->setText(path);
  hoverHint(folderPath_, path);
  reset_->setText(
      QStringLiteral("Use %1").arg(abbreviatedPath(settings_.defaultRecordingsFolder())));
  resetRow_->setVisible(!settings_.usesDefaultRecordingsFolder());
  asksEachSession_->setChecked(settings_.asksFolderEachSession());

  const QString name = QString::fromStdString(settings_.nameTemplate());
  if (name_->text() != name) name_->setText(name);
  example_->setText(QString::fromStdString(settings_.makeRecordingName(now_())));

  const bool dock = settings_.showsInDock();
  const bool tray = settings_.showsInMenuBar();
  dock_->setChecked(dock);
  tray_->setChecked(tray);
  // The last presence left cannot be turned off.
  dock_->setEnabled(!(dock && !tray));
  tray_->setEnabled(!(tray && !dock));

  login_->setChecked(settings_.launchesAtLogin());
  const auto& error = settings_.launchAtLoginError();
  loginFooter_->setText(error ? QString::fromStdString(*error) : QString());
  loginFooter_->setVisible(error.has_value());
}

}  // namespace brimlet
