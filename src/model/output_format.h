#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/json_coding.h"

namespace brimlet {

// The target of an export and of the editor's preview. In files a format is
// its raw string (the ratio for the three video formats, else the case name);
// an optional format that is absent means `wide`.
enum class OutputFormat {
  wide,
  tall,
  square,
  gif,
  appStoreMac,
  appStoreIPhonePortrait,
  appStoreIPhoneLandscape,
  appStoreIPadPortrait,
  appStoreIPadLandscape,
};

template <>
struct EnumNames<OutputFormat> {
  using F = OutputFormat;
  static constexpr std::array<std::pair<F, std::string_view>, 9> items{{
      {F::wide, "16:9"},
      {F::tall, "9:16"},
      {F::square, "1:1"},
      {F::gif, "gif"},
      {F::appStoreMac, "appStoreMac"},
      {F::appStoreIPhonePortrait, "appStoreIPhonePortrait"},
      {F::appStoreIPhoneLandscape, "appStoreIPhoneLandscape"},
      {F::appStoreIPadPortrait, "appStoreIPadPortrait"},
      {F::appStoreIPadLandscape, "appStoreIPadLandscape"},
  }};
};

std::string_view rawValue(OutputFormat format);
// Exact, case-sensitive match of the raw string; anything else gives none.
std::optional<OutputFormat> outputFormatFromRaw(std::string_view raw);
// The nine formats in case order.
std::vector<OutputFormat> allOutputFormats();

// The last five cases: App Store app previews.
bool isAppStoreFormat(OutputFormat format);

// What an exported file's name carries between the recording's name and its
// extension: empty, or text that begins with one space.
std::string_view fileNameSuffix(OutputFormat format);

// The name a person reads: "16:9", "9:16", "1:1", "GIF", "App Store Mac", ...
QString displayName(OutputFormat format);

// A warning for exporting `duration` seconds of output in `format`, or none.
// The number in the App Store warning follows the default QLocale.
std::optional<QString> exportWarning(OutputFormat format, double duration);

}  // namespace brimlet
