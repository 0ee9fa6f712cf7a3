#include "model/output_format.h"

#include <QLocale>

namespace brimlet {

std::string_view rawValue(OutputFormat format) { return enumName(format); }

std::optional<OutputFormat> outputFormatFromRaw(std::string_view raw) {
  return enumFromName<OutputFormat>(raw);
}

std::vector<OutputFormat> allOutputFormats() { return allEnumCases<OutputFormat>(); }

bool isAppStoreFormat(OutputFormat format) {
  switch (format) {
    case OutputFormat::wide:
    case OutputFormat::tall:
    case OutputFormat::square:
    case OutputFormat::gif:
      return false;
    case OutputFormat::appStoreMac:
    case OutputFormat::appStoreIPhonePortrait:
    case OutputFormat::appStoreIPhoneLandscape:
    case OutputFormat::appStoreIPadPortrait:
    case OutputFormat::appStoreIPadLandscape:
      return true;
  }
  return false;
}

std::string_view fileNameSuffix(OutputFormat format) {
  switch (format) {
    case OutputFormat::wide:
    case OutputFormat::gif:
      return "";
    case OutputFormat::tall:
      return " 9x16";
    case OutputFormat::square:
      return " 1x1";
    case OutputFormat::appStoreMac:
      return " App Store Mac";
    case OutputFormat::appStoreIPhonePortrait:
      return " App Store iPhone Portrait";
    case OutputFormat::appStoreIPhoneLandscape:
      return " App Store iPhone Landscape";
    case OutputFormat::appStoreIPadPortrait:
      return " App Store iPad Portrait";
    case OutputFormat::appStoreIPadLandscape:
      return " App Store iPad Landscape";
  }
  return "";
}

QString displayName(OutputFormat format) {
  switch (format) {
    case OutputFormat::wide:
      return QStringLiteral("16:9");
    case OutputFormat::tall:
      return QStringLiteral("9:16");
    case OutputFormat::square:
      return QStringLiteral("1:1");
    case OutputFormat::gif:
      return QStringLiteral("GIF");
    case OutputFormat::appStoreMac:
    case OutputFormat::appStoreIPhonePortrait:
    case OutputFormat::appStoreIPhoneLandscape:
    case OutputFormat::appStoreIPadPortrait:
    case OutputFormat::appStoreIPadLandscape:
      // The file-name suffix is the display name after its leading space.
      return QString::fromUtf8(fileNameSuffix(format).substr(1));
  }
  return QStringLiteral("16:9");
}

std::optional<QString> exportWarning(OutputFormat format, double duration) {
  if (format == OutputFormat::gif) {
    return QStringLiteral("A GIF has no sound, and long ones get very large.");
  }
  if (!isAppStoreFormat(format)) return std::nullopt;
  // Written so that a NaN duration counts as outside the allowed range.
  if (duration >= 14.99 && duration <= 30.01) return std::nullopt;
  return QStringLiteral("App Store previews must be 15 to 30 seconds long. This one is ") +
         QLocale().toString(duration, 'f', 1) + QStringLiteral(" seconds.");
}

}  // namespace brimlet
