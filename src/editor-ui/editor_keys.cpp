#include "editor-ui/editor_keys.h"

#include "editor-ui/shortcut_actions.h"
#include "editor/preview_model.h"
#include "platform/defaults.h"
#include "ui/shortcut_store.h"

namespace brimlet {

namespace {

// A positive number of seconds under `key`, whether stored as a double or a whole number.
double storedSeconds(const platform::UserDefaults& defaults, const char* key, double fallback) {
  if (const auto value = defaults.typedObject<double>(key); value && *value > 0) return *value;
  if (const auto value = defaults.typedObject<std::int64_t>(key); value && *value > 0) {
    return static_cast<double>(*value);
  }
  return fallback;
}

}  // namespace

EditorKeys::EditorKeys(PreviewModel& model, ShortcutActions& actions, ShortcutStore& store,
                       platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), model_(model), store_(store), defaults_(defaults) {
  const auto comboOf = [this](EditableShortcut shortcut) {
    return [this, shortcut]() -> std::optional<KeyCombo> { return store_.combo(shortcut); };
  };
  actions.add(QStringLiteral("Add Block"), comboOf(EditableShortcut::addBlock),
              [this] { addBlock(model_); });
  actions.add(QStringLiteral("Split Block"), comboOf(EditableShortcut::splitBlock),
              [this] { splitBlock(model_); });
  actions.add(QStringLiteral("Delete Block"), comboOf(EditableShortcut::deleteBlock),
              [this] { model_.deleteSelectedBlock(); });
  // Forward Delete also deletes while the delete key is the plain Backspace it is by default.
  actions.add(
      QStringLiteral("Delete Block Forward"),
      [this]() -> std::optional<KeyCombo> {
        const KeyCombo backspace{KeyCombo::Key::named(KeyCombo::Key::Kind::deleteKey), {}};
        if (store_.combo(EditableShortcut::deleteBlock) != backspace) return std::nullopt;
        return KeyCombo{KeyCombo::Key::named(KeyCombo::Key::Kind::forwardDelete), {}};
      },
      [this] { model_.deleteSelectedBlock(); });
  actions.add(QStringLiteral("Deselect"), comboOf(EditableShortcut::deselect),
              [this] { model_.deselectAll(); });
  actions.add(QStringLiteral("Step Back"), comboOf(EditableShortcut::stepBack),
              [this] { model_.step(-step()); });
  actions.add(QStringLiteral("Step Forward"), comboOf(EditableShortcut::stepForward),
              [this] { model_.step(step()); });
  actions.add(QStringLiteral("Big Step Back"), comboOf(EditableShortcut::bigStepBack),
              [this] { model_.step(-bigStep()); });
  actions.add(QStringLiteral("Big Step Forward"), comboOf(EditableShortcut::bigStepForward),
              [this] { model_.step(bigStep()); });
}

double EditorKeys::step() const { return storedSeconds(defaults_, "arrowStep", defaultStep); }

double EditorKeys::bigStep() const {
  return storedSeconds(defaults_, "shiftArrowStep", defaultBigStep);
}

void EditorKeys::addBlock(PreviewModel& model) {
  const auto& lane = model.selectedLane();
  if (!lane) return;
  switch (lane->kind) {
    case PreviewLane::Kind::zooms:
      model.addZoom();
      break;
    case PreviewLane::Kind::speed:
      model.addSpeedSpan();
      break;
    case PreviewLane::Kind::webcam:
      model.addWebcamSpan();
      break;
    case PreviewLane::Kind::keys:
      model.addKeySpan();
      break;
    case PreviewLane::Kind::audio:
      model.addAudioSpan(lane->audioKind);
      break;
  }
}

void EditorKeys::splitBlock(PreviewModel& model) {
  const auto& lane = model.selectedLane();
  if (!lane) return;
  switch (lane->kind) {
    case PreviewLane::Kind::zooms:
      model.splitZoom();
      break;
    case PreviewLane::Kind::speed:
      model.splitSpeedSpan();
      break;
    case PreviewLane::Kind::webcam:
      model.splitWebcamSpan();
      break;
    case PreviewLane::Kind::keys:
      model.splitKeySpan();
      break;
    case PreviewLane::Kind::audio:
      model.splitAudioSpan(lane->audioKind);
      break;
  }
}

}  // namespace brimlet
