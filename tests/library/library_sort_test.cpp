#include "library/library_sort.h"

#include <gtest/gtest.h>
#include <chrono>

#include "library/library_item_texts.h"
#include "support/memory_defaults.h"

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date base = Date{} + 1'000'000'000s;

RecentRecording recording(std::string name, Date createdAt = base,
                          std::optional<double> duration = std::nullopt) {
  return {"/rec/" + name + ".brimlet", name, createdAt, duration};
}

std::vector<std::string> names(const std::vector<RecentRecording>& recordings) {
  std::vector<std::string> out;
  for (const auto& r : recordings) out.push_back(r.name);
  return out;
}

TEST(LibrarySort, OrdersByEachKeyAndReversesTheWholeList) {
  // Scan order; "b" and "c" were made at the same moment.
  const std::vector<RecentRecording> scanned = {recording("a", base + 10s, 5),
                                                recording("b", base, 0), recording("c", base),
                                                recording("d", base + 20s, 60)};
  struct Case {
    LibrarySort sort;
    bool reversed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {LibrarySort::date, false, {"d", "a", "b", "c"}},
      {LibrarySort::date, true, {"c", "b", "a", "d"}},
      // A missing length comes after 0 s, and first when reversed.
      {LibrarySort::length, false, {"d", "a", "b", "c"}},
      {LibrarySort::length, true, {"c", "b", "a", "d"}},
      {LibrarySort::name, false, {"a", "b", "c", "d"}},
      {LibrarySort::name, true, {"d", "c", "b", "a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(sortRecordings(scanned, c.sort, c.reversed)), c.expected)
        << enumName(c.sort) << (c.reversed ? " reversed" : "");
  }
}

TEST(LibrarySort, ComparesNamesByNumberValueAndIgnoresLetterCase) {
  const std::vector<RecentRecording> scanned = {recording("take 10"), recording("Zebra"),
                                                recording("take 2"),  recording("apple"),
                                                recording("Banana"),  recording("Take 3")};
  EXPECT_EQ(names(sortRecordings(scanned, LibrarySort::name, false)),
            (std::vector<std::string>{"apple", "Banana", "take 2", "Take 3", "take 10", "Zebra"}));
}

TEST(LibraryShownRecordings, SearchesTheTrimmedNameCaseInsensitively) {
  RecentRecording demo = recording("Product Demo", base + 5s, 42);
  RecentRecording other = recording("standup", base);
  other.folder = "/rec/demo-folder/standup.brimlet";
  const std::vector<RecentRecording> recents = {demo, other};
  struct Case {
    QString search;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {"Product Demo", "standup"}},
      {" \t\u00A0 ", {"Product Demo", "standup"}},
      {"  dEMo\t", {"Product Demo"}},
      // Neither the folder nor the length is searched.
      {"folder", {}},
      {"42", {}},
      // Line breaks are not trimmed.
      {"demo\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(shownRecordings(recents, c.search, LibrarySort::date, false)), c.expected)
        << c.search.toStdString();
  }
  EXPECT_EQ(names(shownRecordings(recents, "", LibrarySort::name, true)),
            (std::vector<std::string>{"standup", "Product Demo"}));
}

TEST(LibraryShownRecordings, EmptyTextTellsAnEmptyLibraryFromNoMatch) {
  EXPECT_EQ(libraryEmptyText(true, ""), "Recordings appear here.");
  EXPECT_EQ(libraryEmptyText(true, "zzz"), "Recordings appear here.");
  EXPECT_EQ(libraryEmptyText(false, " zzz "), "No recording matches \u201C zzz \u201D.");
}

TEST(LibraryDefaults, ReadsDefaultsForMissingOrUnknownValuesAndStoresNames) {
  testing::MemoryDefaults defaults;
  EXPECT_EQ(storedLibraryLayout(defaults), LibraryLayout::list);
  EXPECT_EQ(storedLibrarySort(defaults), LibrarySort::date);
  EXPECT_FALSE(storedLibrarySortReversed(defaults));

  defaults.set("libraryLayout", "cards");
  defaults.set("librarySort", "size");
  EXPECT_EQ(storedLibraryLayout(defaults), LibraryLayout::list);
  EXPECT_EQ(storedLibrarySort(defaults), LibrarySort::date);
  defaults.set("librarySort", 2);
  EXPECT_EQ(storedLibrarySort(defaults), LibrarySort::date);

  storeLibraryLayout(defaults, LibraryLayout::grid);
  storeLibrarySort(defaults, LibrarySort::length);
  storeLibrarySortReversed(defaults, true);
  EXPECT_EQ(defaults.typedObject<std::string>("libraryLayout"), "grid");
  EXPECT_EQ(defaults.typedObject<std::string>("librarySort"), "length");
  EXPECT_EQ(defaults.typedObject<bool>("librarySortReversed"), true);
  EXPECT_EQ(storedLibraryLayout(defaults), LibraryLayout::grid);
  EXPECT_EQ(storedLibrarySort(defaults), LibrarySort::length);
  EXPECT_TRUE(storedLibrarySortReversed(defaults));
}

TEST(LibrarySortMenu, TitlesOfKeysAndDirections) {
  EXPECT_EQ(librarySortTitle(LibrarySort::length), "Length");
  EXPECT_EQ(librarySortDirectionTitle(LibrarySort::date, false), "Newest First");
  EXPECT_EQ(librarySortDirectionTitle(LibrarySort::date, true), "Oldest First");
  EXPECT_EQ(librarySortDirectionTitle(LibrarySort::name, true), "Z to A");
  EXPECT_EQ(librarySortDirectionTitle(LibrarySort::length, true), "Shortest First");
}

TEST(LibraryItemTexts, DurationsAgesAndSubtitle) {
  EXPECT_EQ(libraryDurationText(5), "0:05");
  EXPECT_EQ(libraryDurationText(754), "12:34");
  EXPECT_EQ(libraryDurationText(4.5), "0:05");
  EXPECT_EQ(libraryDurationText(3723), "62:03");
  EXPECT_EQ(libraryDurationText(-3), "0:00");

  EXPECT_EQ(relativeTimeText(base, base + 10s), "now");
  EXPECT_EQ(relativeTimeText(base, base + 2h + 5min), "2 hours ago");
  EXPECT_EQ(relativeTimeText(base, base + 30h), "yesterday");
  EXPECT_EQ(relativeTimeText(base, base + 24h * 3), "3 days ago");

  const RecentRecording withLength = {"/data/takes/a.brimlet/", "a", base, 5};
  EXPECT_EQ(recentRowSubtitle(withLength, base + 3min),
            "0:05 \u00B7 3 minutes ago \u00B7 /data/takes");
  RecentRecording withoutLength = withLength;
  withoutLength.duration.reset();
  EXPECT_EQ(recentRowSubtitle(withoutLength, base + 3min), "3 minutes ago \u00B7 /data/takes");
}

}  // namespace
}  // namespace brimlet
