#pragma once

#include "settings/settings_form.h"

class QComboBox;
class QLabel;

namespace brimlet {

class AppSettings;
class LookPresetStore;

// The Export page: the format new recordings start with in the editor
// (fixed by the default look while there is one, so the picker is then
// disabled) and what happens after an export. Both write AppSettings at
// once. Follows the settings, the presets and the default look as they
// change.
class ExportPage : public SettingsForm {
  Q_OBJECT

 public:
  ExportPage(AppSettings& settings, LookPresetStore& looks, QWidget* parent = nullptr);

  QComboBox* formatPicker() const { return format_; }
  QComboBox* afterExportPicker() const { return afterExport_; }
  QLabel* formatHint() const { return hint_; }

 private:
  void refresh();

  AppSettings& settings_;
  LookPresetStore& looks_;
  QComboBox* format_;
  QComboBox* afterExport_;
  QLabel* hint_;
};

// The hint under "Default format", naming the default look and its format
// when there is one.
QString defaultFormatHint(const LookPresetStore& looks);

}  // namespace brimlet
