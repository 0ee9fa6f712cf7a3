#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace brimlet {

class PlainHandButton;
namespace platform {
class UserDefaults;
}

// Tells every open inspector that a section's open flag was written, so that all editor windows
// show the same sections open. Main thread only.
class InspectorOpenFlags : public QObject {
  Q_OBJECT

 public:
  static InspectorOpenFlags& shared();

  static bool isOpen(const platform::UserDefaults& defaults, const std::string& key,
                     bool openByDefault);
  // Writes the flag and tells every section that shows it.
  void setOpen(platform::UserDefaults& defaults, const std::string& key, bool open);

 signals:
  void changed(const platform::UserDefaults* defaults, const std::string& key);
};

// One collapsible section of the inspector: a header that names the section and sums up its
// setting, then, only while open, its content, then a divider. The content is made by
// `makeContent` on opening and deleted on closing, so a closed section holds no controls at
// all. The open flag lives in user defaults under `key`; pressing the header flips it.
class InspectorSection : public QWidget {
  Q_OBJECT

 public:
  struct Config {
    QString title;
    std::string key;
    bool openByDefault = true;
    // Null for a section without content.
    std::function<QWidget*(QWidget* parent)> makeContent;
    // The width the content is given.
    int contentWidth = 0;
  };

  InspectorSection(Config config, platform::UserDefaults& defaults, QWidget* parent = nullptr);

  const QString& title() const { return config_.title; }
  const std::string& key() const { return config_.key; }
  bool isOpen() const { return open_; }
  // Writes the flag, as pressing the header does.
  void setOpen(bool open);
  // The summary after the title; an empty text shows none.
  void setSummary(const QString& summary);
  QString summary() const;
  // Makes the content anew (when open), for a section whose face depends on the model.
  void rebuildContent();

  PlainHandButton* header() const { return header_; }
  QWidget* content() const { return content_; }

 private:
  void followFlag();
  void showContent();
  void updateHeaderText();

  Config config_;
  platform::UserDefaults& defaults_;
  bool open_ = false;
  PlainHandButton* header_;
  QLabel* summary_;
  QWidget* chevron_;
  QVBoxLayout* body_;
  QWidget* content_ = nullptr;
  QWidget* contentFrame_ = nullptr;
  QVariantAnimation* turn_;
};

}  // namespace brimlet
