#include "settings/about_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "settings/settings_form.h"
#include "ui/desktop_font.h"
#include "ui/symbols.h"

namespace brimlet {

QString aboutVersionText(const std::optional<QString>& shortVersion,
                         const std::optional<QString>& build) {
  return QStringLiteral("Version %1 (%2)")
      .arg(shortVersion.value_or(QStringLiteral("?")), build.value_or(QStringLiteral("?")));
}

AboutPage::AboutPage(QWidget* parent)
    : QWidget(parent),
      version_(new QLabel(aboutVersionText(QStringLiteral(BRIMLET_VERSION),
                                           QStringLiteral(BRIMLET_BUILD_NUMBER)))) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);
  // One part of the free height above the column, two below.
  column->addStretch(1);

  auto* icon = new QLabel;
  icon->setPixmap(brimletIcon().pixmap(QSize(112, 112)));
  icon->setAlignment(Qt::AlignHCenter);
  column->addWidget(icon);

  auto* name = new QLabel(QStringLiteral("Brimlet"));
  QFont bold = name->font();
  bold = desktopFont(bold, 26);
  bold.setBold(true);
  name->setFont(bold);
  name->setAlignment(Qt::AlignHCenter);
  column->addWidget(name);

  makeSecondaryText(version_);
  version_->setAlignment(Qt::AlignHCenter);
  version_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(version_);

  column->addSpacing(4);
  auto* tagline = new QLabel(QStringLiteral("Screen recordings that zoom in on clicks."));
  tagline->setAlignment(Qt::AlignHCenter);
  column->addWidget(tagline);
  column->addStretch(2);
}

}  // namespace brimlet
