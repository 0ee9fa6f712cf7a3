#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;

namespace brimlet {

class InspectorSection;
class LookPresetStore;
class PreviewModel;
class ShortcutStore;
namespace platform {
class CaptureAccess;
class UserDefaults;
}  // namespace platform

// What the inspector reads besides its model; members left null take the process-wide store.
struct InspectorServices {
  platform::UserDefaults* defaults = nullptr;
  LookPresetStore* presets = nullptr;
  ShortcutStore* shortcuts = nullptr;
  // Whether this program may listen to the keyboard. Default: this desktop session's.
  platform::CaptureAccess* access = nullptr;
};

// One section of the inspector, as the panel lists it.
struct InspectorSectionSpec {
  QString title;
  // The user-defaults key of its open flag.
  std::string key;
  bool openByDefault = true;
  // Null: always shown.
  std::function<bool(const PreviewModel&)> shown;
  // Null: no summary.
  std::function<QString(const PreviewModel&)> summary;
  // Makes the content (a widget over the model, refreshing itself from it); null: none yet.
  std::function<QWidget*(PreviewModel&, const InspectorServices&, QWidget* parent)> content;
  // For a section with more than one face: which face the model calls for. The content is made
  // anew when it changes.
  std::function<int(const PreviewModel&)> face;
};

// The sections in the order the panel shows them, with their keys, defaults, conditions,
// summaries and contents.
std::vector<InspectorSectionSpec> inspectorSections(const InspectorServices& services);

// The inspector panel of an editor window: a scrolling column of the shown sections in their
// order, then the model's error line. It reads everything from the model, which it never owns,
// and writes nothing but the sections' open flags.
class EditorInspector : public QWidget {
  Q_OBJECT

 public:
  // The described width, for a 13 pt system font.
  static constexpr int idealWidth = 300;

  explicit EditorInspector(PreviewModel& model, QWidget* parent = nullptr);
  EditorInspector(PreviewModel& model, InspectorServices services, QWidget* parent = nullptr);

  // The sections made for the model, shown or not; in panel order.
  const std::vector<InspectorSection*>& sections() const { return sections_; }
  // The section titled `title`, or null.
  InspectorSection* section(const QString& title) const;
  // The titles of the sections shown, in order.
  QStringList shownTitles() const;
  QLabel* errorLine() const { return errorLine_; }
  QScrollArea* scrollArea() const { return scroll_; }

  QSize sizeHint() const override;

 private:
  void refresh();

  PreviewModel& model_;
  InspectorServices services_;
  std::vector<InspectorSectionSpec> specs_;
  std::vector<InspectorSection*> sections_;
  std::vector<int> faces_;
  // What every section's content is given: as described, or what the widest of them needs.
  int contentWidth_ = 0;
  QScrollArea* scroll_;
  QLabel* errorLine_;
};

}  // namespace brimlet
