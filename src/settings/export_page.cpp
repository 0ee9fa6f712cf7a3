#include "settings/export_page.h"

#include <QComboBox>
#include <QLabel>
#include <array>
#include <utility>

#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/output_format.h"
#include "ui/hand_cursor.h"

namespace brimlet {

namespace {

// Menu order: the general formats, a divider, the App Store formats.
constexpr std::array kFormats{
    OutputFormat::wide,
    OutputFormat::tall,
    OutputFormat::square,
    OutputFormat::gif,
    OutputFormat::appStoreMac,
    OutputFormat::appStoreIPhonePortrait,
    OutputFormat::appStoreIPhoneLandscape,
    OutputFormat::appStoreIPadPortrait,
    OutputFormat::appStoreIPadLandscape,
};
constexpr int kGeneralFormatCount = 4;

std::array<std::pair<AppSettings::AfterExport, const char*>, 3> afterExportChoices() {
  using A = AppSettings::AfterExport;
  return {{{A::nothing, "Do Nothing"},
           {A::showInFinder, "Show in File Manager"},
           {A::open, "Open the File"}}};
}

}  // namespace

QString defaultFormatHint(const LookPresetStore& looks) {
  const std::optional<LookPreset> look = looks.defaultPreset();
  if (!look) return QStringLiteral("New recordings start with this format in the editor.");
  return QStringLiteral(
             "New recordings use the look \u201C%1\u201D and its format (%2). Change it "
             "in the editor's Presets section.")
      .arg(QString::fromStdString(look->name), displayName(look->format));
}

ExportPage::ExportPage(AppSettings& settings, LookPresetStore& looks, QWidget* parent)
    : SettingsForm(parent),
      settings_(settings),
      looks_(looks),
      format_(new QComboBox),
      afterExport_(new QComboBox) {
  for (size_t i = 0; i < kFormats.size(); ++i) {
    if (int(i) == kGeneralFormatCount) format_->insertSeparator(format_->count());
    format_->addItem(displayName(kFormats[i]), int(kFormats[i]));
  }
  for (const auto& [choice, text] : afterExportChoices()) {
    afterExport_->addItem(QString::fromUtf8(text), int(choice));
  }
  handCursor(format_);
  handCursor(afterExport_);

  SettingsSection* section = addSection();
  hint_ = section->addRow(QStringLiteral("Default format"), format_, defaultFormatHint(looks_));
  section->addRow(QStringLiteral("After export"), afterExport_);

  connect(format_, &QComboBox::activated, this, [this](int index) {
    settings_.setDefaultFormat(OutputFormat(format_->itemData(index).toInt()));
  });
  connect(afterExport_, &QComboBox::activated, this, [this](int index) {
    settings_.setAfterExport(AppSettings::AfterExport(afterExport_->itemData(index).toInt()));
  });
  connect(&settings_, &AppSettings::defaultFormatChanged, this, &ExportPage::refresh);
  connect(&settings_, &AppSettings::afterExportChanged, this, &ExportPage::refresh);
  connect(&looks_, &LookPresetStore::presetsChanged, this, &ExportPage::refresh);
  connect(&looks_, &LookPresetStore::defaultIDChanged, this, &ExportPage::refresh);
  refresh();
}

void ExportPage::refresh() {
  format_->setCurrentIndex(format_->findData(int(settings_.defaultFormat())));
  afterExport_->setCurrentIndex(afterExport_->findData(int(settings_.afterExport())));
  const bool hasDefaultLook = looks_.defaultPreset().has_value();
  format_->setEnabled(!hasDefaultLook);
  hint_->setText(defaultFormatHint(looks_));
}

}  // namespace brimlet
