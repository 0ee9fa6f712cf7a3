#pragma once

// How the library orders and narrows its recordings, and the view choices
// kept in user defaults.

#include <QString>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "model/json_coding.h"
#include "model/recent_recording.h"

namespace brimlet {

namespace platform {
class UserDefaults;
}

enum class LibrarySort { date, name, length };
enum class LibraryLayout { list, grid };

template <>
struct EnumNames<LibrarySort> {
  static constexpr std::array<std::pair<LibrarySort, std::string_view>, 3> items{{
      {LibrarySort::date, "date"},
      {LibrarySort::name, "name"},
      {LibrarySort::length, "length"},
  }};
};

template <>
struct EnumNames<LibraryLayout> {
  static constexpr std::array<std::pair<LibraryLayout, std::string_view>, 2> items{{
      {LibraryLayout::list, "list"},
      {LibraryLayout::grid, "grid"},
  }};
};

// The user-defaults keys of the library's view choices.
inline constexpr std::string_view libraryLayoutKey = "libraryLayout";
inline constexpr std::string_view librarySortKey = "librarySort";
inline constexpr std::string_view librarySortReversedKey = "librarySortReversed";

// The stored choices; a missing key or a name that is not one of the cases
// reads as the default (list, date, not reversed).
LibraryLayout storedLibraryLayout(const platform::UserDefaults& defaults);
LibrarySort storedLibrarySort(const platform::UserDefaults& defaults);
bool storedLibrarySortReversed(const platform::UserDefaults& defaults);
void storeLibraryLayout(platform::UserDefaults& defaults, LibraryLayout layout);
void storeLibrarySort(platform::UserDefaults& defaults, LibrarySort sort);
void storeLibrarySortReversed(platform::UserDefaults& defaults, bool reversed);

// The sort menu's title of a key ("Date", "Name", "Length").
QString librarySortTitle(LibrarySort sort);
// The sort menu's title of a direction under a key ("Newest First", ...).
QString librarySortDirectionTitle(LibrarySort sort, bool reversed);

// The recordings in display order. A stable sort: newest first by date;
// names in the user's locale with numbers compared by value ("take 2"
// before "take 10"); longest first by length, a missing duration after
// every other (also after 0 s). Reversing turns the whole sorted list
// round, equal elements included.
std::vector<RecentRecording> sortRecordings(std::vector<RecentRecording> recordings,
                                            LibrarySort sort, bool reversed);

// `search` without the spaces and tabs at its ends; line breaks stay.
QString trimmedSearch(const QString& search);

// What the library shows: the recordings whose name contains the trimmed
// search (case-insensitively; the name only), all of them for an empty
// search, in the order of sortRecordings.
std::vector<RecentRecording> shownRecordings(const std::vector<RecentRecording>& recents,
                                             const QString& search, LibrarySort sort,
                                             bool reversed);

// The text in place of an empty list: "Recordings appear here." while there
// are no recordings at all, else the no-match text with the search exactly
// as typed.
QString libraryEmptyText(bool libraryIsEmpty, const QString& search);

}  // namespace brimlet
