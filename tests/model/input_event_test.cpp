#include "model/input_event.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/cursor_image_info.h"
#include "model/recording_bundle.h"

namespace brimlet {
namespace {

using Kind = InputEvent::Kind;

EventLog sampleLog() {
  InputEvent cursor{.t = -0.125, .kind = Kind::cursor, .x = 0, .y = 0, .cursorID = 0};
  InputEvent down{
      .t = 0, .kind = Kind::mouseDown, .x = 100.5, .y = 200, .button = 0, .clickCount = 2};
  InputEvent key{.t = 1.5,
                 .kind = Kind::keyDown,
                 .x = 10,
                 .y = 20,
                 .keyCode = 36,
                 .flags = 0x100000 | 0x20000 | 0x8000000000000000u};
  InputEvent scroll{.t = 2, .kind = Kind::scroll, .x = 1, .y = 2, .scrollX = 0, .scrollY = -12};
  InputEvent window{
      .t = 1e-7, .kind = Kind::window, .x = -1920, .y = 25, .width = 1280, .height = 800};
  return {1, {cursor, down, key, scroll, window}};
}

TEST(EventLogCoding, GoldenBytes) {
  EXPECT_EQ(encodeRecordingJson(sampleLog()),
            R"({"events":[)"
            R"({"cursorID":0,"kind":"cursor","t":-0.125,"x":0,"y":0},)"
            R"({"button":0,"clickCount":2,"kind":"mouseDown","t":0,"x":100.5,"y":200},)"
            R"({"flags":9223372036855955456,"keyCode":36,"kind":"keyDown","t":1.5,"x":10,"y":20},)"
            R"({"kind":"scroll","scrollX":0,"scrollY":-12,"t":2,"x":1,"y":2},)"
            R"({"height":800,"kind":"window","t":1e-07,"width":1280,"x":-1920,"y":25})"
            R"(],"version":1})");
  EXPECT_EQ(encodeRecordingJson(EventLog{}), R"({"events":[],"version":1})");
}

TEST(EventLogCoding, RoundTripsEveryKind) {
  EventLog log = sampleLog();
  for (Kind kind : allEnumCases<Kind>()) {
    log.events.push_back({.t = 3, .kind = kind, .x = 1, .y = 1});
  }
  EXPECT_EQ(log.events.size(), 15u);
  EXPECT_EQ(decodeRecordingJson<EventLog>(encodeRecordingJson(log)), log);
}

TEST(EventLogCoding, ReaderErrorsNamePathAndReason) {
  struct Case {
    const char* json;
    const char* path;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"version":1,"events":[{"t":0,"kind":"move"},{"t":1,"kind":"tap"}]})", "events[1].kind",
       "\"tap\" is not one of move, drag, mouseDown, mouseUp, scroll, keyDown, keyUp, flags, "
       "cursor, window"},
      {R"({"version":1,"events":[{"kind":"move"}]})", "events[0].t", "no value"},
      {R"({"version":1,"events":[{"t":null,"kind":"move"}]})", "events[0].t", "no value"},
      {R"({"version":1,"events":[{"t":0}]})", "events[0].kind", "no value"},
      {R"({"version":1,"events":[{"t":0,"kind":"move","button":1.5}]})", "events[0].button",
       "whole number"},
      {R"({"version":1,"events":[{"t":0,"kind":"key","flags":-1}]})", "events[0].kind",
       "\"key\" is not one of"},
      {R"({"version":1,"events":[{"t":0,"kind":"flags","flags":-1}]})", "events[0].flags",
       "unsigned 64-bit"},
      {R"({"version":1,"events":[{"t":0,"kind":"move","keyCode":9223372036854775808}]})",
       "events[0].keyCode", "signed 64-bit"},
      {R"({"version":1,"events":[{"t":"0","kind":"move"}]})", "events[0].t", "expected a number"},
      {R"({"version":1,"events":{}})", "events", "expected an array"},
      {R"({"version":1})", "events", "no value"},
      {R"({"events":[]})", "version", "no value"},
  };
  for (const Case& c : cases) {
    try {
      decodeRecordingJson<EventLog>(c.json);
      ADD_FAILURE() << c.json << " decoded";
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), c.path) << c.json;
      EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(EventLogCoding, MissingOrNullOptionalsReadAsAbsent) {
  const EventLog log = decodeRecordingJson<EventLog>(
      R"({"version":1,"later":true,"events":[{"t":-2,"kind":"move","y":3,"x":null,"extra":[]}]})");
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0], (InputEvent{.t = -2, .kind = Kind::move, .y = 3}));
}

TEST(InputEventEquality, PresenceAndNaNCount) {
  const InputEvent a{.t = 1, .kind = Kind::mouseUp, .x = 1, .y = 2};
  InputEvent b = a;
  b.button = 0;
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(a, b);
  b.kind = Kind::mouseDown;
  EXPECT_NE(a, b);
  InputEvent nan = a;
  nan.x = std::nan("");
  EXPECT_NE(nan, nan);
}

TEST(InputEventEncoding, NonFiniteFailsWithThePath) {
  EventLog log = sampleLog();
  log.events[3].scrollY = -INFINITY;
  try {
    encodeRecordingJson(log);
    FAIL() << "encoded an infinite scroll";
  } catch (const JsonEncodingError& error) {
    EXPECT_EQ(error.path(), "events[3].scrollY");
  }
}

TEST(SortEventsByTime, StableByTime) {
  std::vector<InputEvent> events;
  const double times[] = {2, 1, 2, -1, 1, 2, 0};
  for (std::size_t i = 0; i < std::size(times); ++i) {
    events.push_back({.t = times[i], .kind = Kind::move, .x = static_cast<double>(i)});
  }
  sortEventsByTime(events);
  std::vector<double> order;
  for (const InputEvent& event : events) order.push_back(*event.x);
  EXPECT_EQ(order, (std::vector<double>{3, 6, 1, 4, 0, 2, 5}));
}

TEST(SortEventsByTime, NaNTimesGoLastInRecordedOrder) {
  std::vector<InputEvent> events;
  const double times[] = {3, std::nan(""), 1, std::nan(""), 2, 0};
  for (std::size_t i = 0; i < std::size(times); ++i) {
    events.push_back({.t = times[i], .kind = Kind::move, .x = static_cast<double>(i)});
  }
  sortEventsByTime(events);
  std::vector<double> order;
  for (const InputEvent& event : events) order.push_back(*event.x);
  EXPECT_EQ(order, (std::vector<double>{5, 2, 4, 0, 1, 3}));
}

TEST(CursorImageInfoCoding, GoldenBytesAndRoundTrip) {
  const std::vector<CursorImageInfo> cursors{
      {0, CursorImageInfo::fileNameForId(0), 4, 4.5, 17, 23},
      {1, CursorImageInfo::fileNameForId(1), 0, 0, 32, 32},
  };
  const std::string bytes = encodeRecordingJson(cursors);
  EXPECT_EQ(bytes,
            R"([{"file":"cursor-0.png","height":23,"hotSpotX":4,"hotSpotY":4.5,"id":0,"width":17},)"
            R"({"file":"cursor-1.png","height":32,"hotSpotX":0,"hotSpotY":0,"id":1,"width":32}])");
  EXPECT_EQ(decodeRecordingJson<std::vector<CursorImageInfo>>(bytes), cursors);
  EXPECT_EQ(encodeRecordingJson(std::vector<CursorImageInfo>{}), "[]");
}

TEST(CursorImageInfoCoding, EveryFieldIsRequired) {
  const JsonValue valid = parseJson(
      R"([{"file":"cursor-0.png","height":23,"hotSpotX":4,"hotSpotY":4.5,"id":0,"width":17}])");
  for (const char* key : {"file", "height", "hotSpotX", "hotSpotY", "id", "width"}) {
    JsonValue json = valid;
    json[0].erase(key);
    try {
      decodeRecordingJson<std::vector<CursorImageInfo>>(json.dump());
      ADD_FAILURE() << "decoded without " << key;
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), std::string("[0].") + key);
    }
  }
  EXPECT_THROW(decodeRecordingJson<std::vector<CursorImageInfo>>(R"({"id":0})"), JsonDecodingError);
}

}  // namespace
}  // namespace brimlet
