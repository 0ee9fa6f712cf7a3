#include "editor-ui/inspector/audio_section.h"
#include "editor-ui/inspector/background_section.h"
#include "editor-ui/inspector/cursor_section.h"
#include "editor-ui/inspector/editor_inspector.h"
#include "editor-ui/inspector/format_cards.h"
#include "editor-ui/inspector/frame_section.h"
#include "editor-ui/inspector/inspector_summaries.h"
#include "editor-ui/inspector/keys_section.h"
#include "editor-ui/inspector/no_keys_note.h"
#include "editor-ui/inspector/presets_section.h"
#include "editor-ui/inspector/speed_section.h"
#include "editor-ui/inspector/webcam_section.h"
#include "editor-ui/inspector/zoom_section.h"
#include "editor/preview_model.h"

namespace brimlet {

// A section is one entry here: its title, open flag, condition, summary and content. Sections
// whose content is not built yet show their header and summary only.
std::vector<InspectorSectionSpec> inspectorSections(const InspectorServices& services) {
  LookPresetStore* presets = services.presets;
  std::vector<InspectorSectionSpec> specs;
  specs.push_back(
      {QStringLiteral("Presets"), "inspector.presets.open.2", false, nullptr,
       [presets](const PreviewModel& model) { return presetsSummary(model, *presets); },
       [](PreviewModel& model, const InspectorServices& given, QWidget* parent) -> QWidget* {
         return new PresetsSection(model, *given.presets, parent);
       },
       nullptr});
  specs.push_back({QStringLiteral("Format"), "inspector.format.open.2", false, nullptr,
                   formatSummary,
                   [](PreviewModel& model, const InspectorServices&, QWidget* parent) -> QWidget* {
                     return new FormatCards(model, parent);
                   },
                   nullptr});
  specs.push_back({QStringLiteral("Background"), "inspector.background.open.2", false, nullptr,
                   backgroundSummary,
                   [](PreviewModel& model, const InspectorServices&, QWidget* parent) -> QWidget* {
                     return new BackgroundSection(model, parent);
                   },
                   nullptr});
  specs.push_back({QStringLiteral("Frame"), "inspector.frame.open.2", true, nullptr, frameSummary,
                   [](PreviewModel& model, const InspectorServices&, QWidget* parent) -> QWidget* {
                     return new FrameSection(model, parent);
                   },
                   nullptr});
  specs.push_back(
      {QStringLiteral("Zoom"), "inspector.zoom.open.2", true, nullptr, zoomSummary,
       [](PreviewModel& model, const InspectorServices& given, QWidget* parent) -> QWidget* {
         return new ZoomSection(model, *given.shortcuts, parent);
       },
       nullptr});
  specs.push_back(
      {QStringLiteral("Cuts and Speed"), "inspector.speed.open.2", true, nullptr, speedSummary,
       [](PreviewModel& model, const InspectorServices& given, QWidget* parent) -> QWidget* {
         return new SpeedSection(model, *given.shortcuts, parent);
       },
       nullptr});
  specs.push_back({QStringLiteral("Cursor"), "inspector.cursor.open.2", true, nullptr,
                   cursorSummary,
                   [](PreviewModel& model, const InspectorServices&, QWidget* parent) -> QWidget* {
                     return new CursorSection(model, parent);
                   },
                   nullptr});
  specs.push_back(
      {QStringLiteral("Webcam"), "inspector.webcam.open.2", true,
       [](const PreviewModel& model) { return model.hasWebcam(); }, webcamSummary,
       [](PreviewModel& model, const InspectorServices& given, QWidget* parent) -> QWidget* {
         return new WebcamSection(model, *given.shortcuts, parent);
       },
       nullptr});
  // Two faces: the controls for a take with key presses, the note for one without.
  specs.push_back(
      {QStringLiteral("Keystrokes"), "inspector.keys.open.2", true, nullptr, keysSummary,
       [](PreviewModel& model, const InspectorServices& given, QWidget* parent) -> QWidget* {
         if (model.hasKeys()) return new KeysSection(model, *given.shortcuts, parent);
         return new NoKeysNote(*given.access, parent);
       },
       [](const PreviewModel& model) { return model.hasKeys() ? 1 : 0; }});
  specs.push_back(
      {QStringLiteral("Audio"), "inspector.audio.open.2", true,
       [](const PreviewModel& model) { return !model.audioKinds().empty(); }, nullptr,
       [](PreviewModel& model, const InspectorServices& given, QWidget* parent) -> QWidget* {
         return new AudioSection(model, *given.shortcuts, parent);
       },
       nullptr});
  return specs;
}

}  // namespace brimlet
