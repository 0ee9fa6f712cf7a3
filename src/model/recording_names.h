#pragma once

#include <string>
#include <string_view>

#include "model/json_coding.h"

namespace brimlet {

// The name template used when the user's own leaves nothing usable.
inline constexpr std::string_view builtInNameTemplate = "Brimlet {date} {time}";

// `nameTemplate` with every "{date}" replaced by the date as "yyyy-MM-dd" and
// then every "{time}" by the time of day as "HH.mm.ss", in the system's
// current time zone. The placeholders match exactly, case included.
std::string fillNameTemplate(std::string_view nameTemplate, Date date);

// `date` written with a Unicode date pattern ("yyyy-MM-dd HH.mm.ss") in the
// system's current time zone, with ASCII digits and English names whatever
// the user's locale. Text in single quotes stands as it is ('' is a quote);
// other characters that are not letters stand as they are. Supported fields:
// G y u M L d D E a h H k K m s S Z; any other letter stands as it is.
std::string formatDate(std::string_view pattern, Date date);

// Cleans a recording name (UTF-8) into the base of a folder name: no "/",
// ":" or NUL, no line breaks, no ".brimlet" ending, no leading dots, no white
// space at either end, and under 231 bytes without cutting a user-perceived
// character. Gives `fallback`, unchanged, when nothing is left.
std::string sanitizeRecordingName(std::string_view name, std::string_view fallback);

}  // namespace brimlet
