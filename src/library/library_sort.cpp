#include "library/library_sort.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <string>

#include "platform/defaults.h"

namespace brimlet {

namespace {

template <class E>
E storedCase(const platform::UserDefaults& defaults, std::string_view key, E fallback) {
  const std::optional<std::string> name = defaults.typedObject<std::string>(key);
  if (!name) return fallback;
  return enumFromName<E>(*name).value_or(fallback);
}

// Spaces of every kind and tabs; not the characters that break lines.
bool isTrimmedSpace(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x85:
    case 0x2028:
    case 0x2029:
      return false;
    default:
      return c.isSpace();
  }
}

// The user's locale; the C locale compares code points only (upper case
// before all lower case, digits one by one), so names then follow English
// rules.
QLocale collationLocale() {
  const QLocale locale;
  if (locale.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

}  // namespace

LibraryLayout storedLibraryLayout(const platform::UserDefaults& defaults) {
  return storedCase(defaults, libraryLayoutKey, LibraryLayout::list);
}

LibrarySort storedLibrarySort(const platform::UserDefaults& defaults) {
  return storedCase(defaults, librarySortKey, LibrarySort::date);
}

bool storedLibrarySortReversed(const platform::UserDefaults& defaults) {
  return defaults.boolean(librarySortReversedKey);
}

void storeLibraryLayout(platform::UserDefaults& defaults, LibraryLayout layout) {
  defaults.set(libraryLayoutKey, enumName(layout));
}

void storeLibrarySort(platform::UserDefaults& defaults, LibrarySort sort) {
  defaults.set(librarySortKey, enumName(sort));
}

void storeLibrarySortReversed(platform::UserDefaults& defaults, bool reversed) {
  defaults.set(librarySortReversedKey, reversed);
}

QString librarySortTitle(LibrarySort sort) {
  switch (sort) {
    case LibrarySort::date:
      return QStringLiteral("Date");
    case LibrarySort::name:
      return QStringLiteral("Name");
    case LibrarySort::length:
      return QStringLiteral("Length");
  }
  return {};
}

QString librarySortDirectionTitle(LibrarySort sort, bool reversed) {
  switch (sort) {
    case LibrarySort::date:
      return reversed ? QStringLiteral("Oldest First") : QStringLiteral("Newest First");
    case LibrarySort::name:
      return reversed ? QStringLiteral("Z to A") : QStringLiteral("A to Z");
    case LibrarySort::length:
      return reversed ? QStringLiteral("Shortest First") : QStringLiteral("Longest First");
  }
  return {};
}

std::vector<RecentRecording> sortRecordings(std::vector<RecentRecording> recordings,
                                            LibrarySort sort, bool reversed) {
  switch (sort) {
    case LibrarySort::date:
      std::stable_sort(recordings.begin(), recordings.end(),
                       [](const RecentRecording& a, const RecentRecording& b) {
                         return a.createdAt > b.createdAt;
                       });
      break;
    case LibrarySort::name: {
      QCollator collator(collationLocale());
      collator.setNumericMode(true);
      std::stable_sort(recordings.begin(), recordings.end(),
                       [&collator](const RecentRecording& a, const RecentRecording& b) {
                         return collator.compare(QString::fromStdString(a.name),
                                                 QString::fromStdString(b.name)) < 0;
                       });
      break;
    }
    case LibrarySort::length:
      std::stable_sort(recordings.begin(), recordings.end(),
                       [](const RecentRecording& a, const RecentRecording& b) {
                         return a.duration.value_or(-1.0) > b.duration.value_or(-1.0);
                       });
      break;
  }
  if (reversed) std::reverse(recordings.begin(), recordings.end());
  return recordings;
}

QString trimmedSearch(const QString& search) {
  qsizetype first = 0;
  qsizetype last = search.size();
  while (first < last && isTrimmedSpace(search[first])) ++first;
  while (last > first && isTrimmedSpace(search[last - 1])) --last;
  return search.mid(first, last - first);
}

std::vector<RecentRecording> shownRecordings(const std::vector<RecentRecording>& recents,
                                             const QString& search, LibrarySort sort,
                                             bool reversed) {
  const QString wanted = trimmedSearch(search);
  std::vector<RecentRecording> kept;
  if (wanted.isEmpty()) {
    kept = recents;
  } else {
    for (const RecentRecording& recording : recents) {
      if (QString::fromStdString(recording.name).contains(wanted, Qt::CaseInsensitive)) {
        kept.push_back(recording);
      }
    }
  }
  return sortRecordings(std::move(kept), sort, reversed);
}

QString libraryEmptyText(bool libraryIsEmpty, const QString& search) {
  if (libraryIsEmpty) return QStringLiteral("Recordings appear here.");
  return QStringLiteral("No recording matches \u201C") + search + QStringLiteral("\u201D.");
}

}  // namespace brimlet
