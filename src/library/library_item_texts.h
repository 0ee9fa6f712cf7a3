#pragma once

// The texts of one library item: its length, its age and its row subtitle.

#include <QString>
#include <optional>

#include "model/json_coding.h"
#include "model/recent_recording.h"

namespace brimlet {

// A recording's length rounded to whole seconds (halves away from zero) as
// minutes and two-digit seconds, minutes unbounded: "0:05", "12:34",
// "75:00". Negative, NaN and infinite values read as 0.
QString libraryDurationText(double seconds);

// How long ago `date` was, as of `now`, in words: "now", "2 minutes ago",
// "3 hours ago", "yesterday", "5 days ago", "2 weeks ago", "4 months ago",
// "last year", "3 years ago"; "in the future" for a date after `now`.
QString relativeTimeText(Date date, Date now);

// The row's second line, joined with " · ": the length (when known), the
// age, and the folder that holds the recording with the home folder as "~".
QString recentRowSubtitle(const RecentRecording& recording, Date now);

}  // namespace brimlet
