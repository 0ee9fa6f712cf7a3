#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace brimlet {

// "Version <short> (<build>)", each missing part as "?".
QString aboutVersionText(const std::optional<QString>& shortVersion,
                         const std::optional<QString>& build);

// The About page: the icon, the name, the version of this build (which the
// user can select and copy) and the tagline, in a centred column that sits
// above the middle of the page.
class AboutPage : public QWidget {
  Q_OBJECT

 public:
  explicit AboutPage(QWidget* parent = nullptr);

  QLabel* versionLabel() const { return version_; }

 private:
  QLabel* version_;
};

}  // namespace brimlet
