#include "model/recording_meta.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/recording_bundle.h"

namespace brimlet {
namespace {

Date date(const char* iso) { return *parseIsoDate(iso); }

RecordingMeta displayTake() {
  RecordingMeta meta;
  meta.createdAt = date("2025-03-14T09:26:53Z");
  meta.source.kind = RecordingMeta::Source::Kind::display;
  meta.source.displayID = 1;
  meta.captureRect = {0, 0, 1512, 982};
  meta.pointPixelScale = 2;
  meta.videoWidth = 3024;
  meta.videoHeight = 1964;
  meta.duration = 12.5;
  return meta;
}

RecordingMeta windowTake() {
  RecordingMeta meta;
  meta.createdAt = date("2025-03-14T09:26:53Z");
  meta.source.kind = RecordingMeta::Source::Kind::window;
  meta.source.windowID = 4294967295u;
  meta.source.title = "Notes \"a/b\"";
  meta.source.appName = "Text Editor";
  meta.captureRect = {-640.5, 120, 800, 600.25};
  meta.pointPixelScale = 1.5;
  meta.videoWidth = 1200;
  meta.videoHeight = 900;
  meta.videoStartHostTime = 81234.125;
  meta.duration = 3;
  meta.audio = std::vector<AudioTrack>{{AudioTrack::Kind::microphone, -0.25},
                                       {AudioTrack::Kind::system, 0.1}};
  meta.webcam = WebcamTrack{0.05};
  return meta;
}

TEST(RecordingMetaCoding, GoldenBytes) {
  // A take without sound has no "audio" key at all, and a display source
  // carries only its kind and display.
  EXPECT_EQ(encodeRecordingJson(displayTake()),
            R"({"captureRect":{"height":982,"width":1512,"x":0,"y":0},)"
            R"("createdAt":"2025-03-14T09:26:53Z","duration":12.5,"frameRate":60,)"
            R"("pointPixelScale":2,"source":{"displayID":1,"kind":"display"},"version":1,)"
            R"("videoHeight":1964,"videoWidth":3024})");
  EXPECT_EQ(encodeRecordingJson(windowTake()),
            R"({"audio":[{"kind":"microphone","offset":-0.25},{"kind":"system","offset":0.1}],)"
            R"("captureRect":{"height":600.25,"width":800,"x":-640.5,"y":120},)"
            R"("createdAt":"2025-03-14T09:26:53Z","duration":3,"frameRate":60,)"
            R"("pointPixelScale":1.5,"source":{"appName":"Text Editor","kind":"window",)"
            R"("title":"Notes \"a\/b\"","windowID":4294967295},"version":1,)"
            R"("videoHeight":900,"videoStartHostTime":81234.125,"videoWidth":1200,)"
            R"("webcam":{"offset":0.05}})");
}

TEST(RecordingMetaCoding, RoundTrips) {
  RecordingMeta emptyTitle = windowTake();
  emptyTitle.source.title = "";
  emptyTitle.audio.reset();
  for (const RecordingMeta& meta : {displayTake(), windowTake(), emptyTitle}) {
    EXPECT_EQ(decodeRecordingJson<RecordingMeta>(encodeRecordingJson(meta)), meta);
  }
}

TEST(RecordingMetaCoding, DatesKeepWholeSecondsOnly) {
  RecordingMeta meta = displayTake();
  meta.createdAt += std::chrono::milliseconds(870);
  const std::string bytes = encodeRecordingJson(meta);
  EXPECT_NE(bytes.find(R"("createdAt":"2025-03-14T09:26:53Z")"), std::string::npos) << bytes;
}

TEST(RecordingMetaCoding, NonFiniteNumbersCannotBeWritten) {
  RecordingMeta meta = displayTake();
  meta.duration = std::nan("");
  try {
    encodeRecordingJson(meta);
    FAIL() << "encoded a NaN duration";
  } catch (const JsonEncodingError& error) {
    EXPECT_EQ(error.path(), "duration");
  }
  meta = windowTake();
  meta.audio->at(1).offset = INFINITY;
  EXPECT_THROW(encodeRecordingJson(meta), JsonEncodingError);
}

// A valid meta.json with one member replaced (or removed, for a null value
// with `remove`).
std::string withMember(const std::string& pointer, const JsonValue& value, bool remove = false) {
  JsonValue json = parseJson(encodeRecordingJson(windowTake()));
  const JsonValue::json_pointer at(pointer);
  if (remove) {
    json[at.parent_pointer()].erase(at.back());
  } else {
    json[at] = value;
  }
  return json.dump();
}

TEST(RecordingMetaCoding, ReaderErrorsNamePathAndReason) {
  struct Case {
    std::string json;
    const char* path;
    const char* reason;
  };
  const Case cases[] = {
      {withMember("/duration", nullptr, true), "duration", "no value for the required key"},
      {withMember("/duration", nullptr), "duration", "no value for the required key"},
      {withMember("/duration", "3"), "duration", "expected a number but found text"},
      {withMember("/createdAt", "2025-03-14T09:26:53.120Z"), "createdAt", "expected a date"},
      {withMember("/createdAt", 1742000000), "createdAt", "expected text"},
      {withMember("/source/kind", "screen"), "source.kind",
       "\"screen\" is not one of display, window"},
      {withMember("/source/windowID", -1), "source.windowID", "unsigned 32-bit"},
      {withMember("/source/windowID", 4294967296), "source.windowID", "unsigned 32-bit"},
      {withMember("/videoWidth", 1200.5), "videoWidth", "whole number"},
      {withMember("/captureRect/x", nullptr, true), "captureRect.x", "no value"},
      {withMember("/captureRect", JsonValue::array()), "captureRect", "expected an object"},
      {withMember("/audio/1/kind", "speaker"), "audio[1].kind",
       "\"speaker\" is not one of system, microphone"},
      {withMember("/audio", JsonValue::object()), "audio", "expected an array"},
      {withMember("/webcam/offset", true), "webcam.offset", "expected a number"},
      {"[]", "", "expected an object"},
      {"{\"version\":1", "", "not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      decodeRecordingJson<RecordingMeta>(c.json);
      ADD_FAILURE() << c.json << " decoded";
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.path(), c.path) << c.json;
      EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(RecordingMetaCoding, ReaderAcceptsWhatTheRulesAllow) {
  const RecordingMeta expected = windowTake();
  // Unknown keys are ignored; a double field takes an integer; an integer
  // field takes a whole-valued double.
  EXPECT_EQ(decodeRecordingJson<RecordingMeta>(withMember("/comment", "hi")), expected);
  EXPECT_EQ(decodeRecordingJson<RecordingMeta>(withMember("/duration", 3)), expected);
  EXPECT_EQ(decodeRecordingJson<RecordingMeta>(withMember("/videoWidth", 1200.0)), expected);
  // Null optional values read as absent.
  RecordingMeta noWebcam = expected;
  noWebcam.webcam.reset();
  EXPECT_EQ(decodeRecordingJson<RecordingMeta>(withMember("/webcam", nullptr)), noWebcam);
  RecordingMeta noTitle = expected;
  noTitle.source.title.reset();
  EXPECT_EQ(decodeRecordingJson<RecordingMeta>(withMember("/source/title", nullptr)), noTitle);
}

TEST(RecordingMetaKinds, StoredTextAndCases) {
  EXPECT_EQ(allEnumCases<AudioTrack::Kind>(),
            (std::vector{AudioTrack::Kind::system, AudioTrack::Kind::microphone}));
  EXPECT_EQ(enumName(AudioTrack::Kind::microphone), "microphone");
  EXPECT_EQ(enumFromName<AudioTrack::Kind>("system"), AudioTrack::Kind::system);
  EXPECT_EQ(enumFromName<AudioTrack::Kind>("System"), std::nullopt);
  EXPECT_EQ(enumName(RecordingMeta::Source::Kind::window), "window");
  EXPECT_EQ(enumFromName<RecordingMeta::Source::Kind>("display"),
            RecordingMeta::Source::Kind::display);
  EXPECT_EQ(enumFromName<RecordingMeta::Source::Kind>(""), std::nullopt);
}

TEST(RecordingMetaEquality, ComparesEveryField) {
  RecordingMeta a = windowTake();
  RecordingMeta b = a;
  EXPECT_EQ(a, b);
  b.source.appName.reset();
  EXPECT_NE(a, b);
  b = a;
  b.audio = std::vector<AudioTrack>{a.audio->front()};
  EXPECT_NE(a, b);
  b = a;
  a.duration = b.duration = std::nan("");
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace brimlet
