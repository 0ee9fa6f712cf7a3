#include "model/recording_edit.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

RecordingEditError readError(std::string_view bytes) {
  try {
    RecordingEdit::decodeJSON(bytes);
  } catch (const RecordingEditError& error) {
    return error;
  }
  ADD_FAILURE() << "accepted " << bytes;
  return RecordingEditError::unreadable("");
}

TEST(RecordingEdit, EmptyObjectIsTheEmptyEdit) {
  EXPECT_EQ(RecordingEdit::decodeJSON("{}"), RecordingEdit());
  EXPECT_EQ(RecordingEdit::decodeJSON(R"({"version":null,"zooms":null,"unknown":[1,2]})"),
            RecordingEdit());
  EXPECT_EQ(RecordingEdit::encodeJSON(RecordingEdit()), "{\n  \"version\" : 1\n}");
}

TEST(RecordingEdit, VersionsBelowTwoAreKeptAndNewerAreRefused) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> accepted;
  };
  const Case cases[] = {
      {R"({"version":1})", 1},
      {R"({"version":0})", 0},
      {R"({"version":-4})", -4},
      {R"({"version":1.0})", 1},
      {R"({"version":2})", std::nullopt},
      {R"({"version":17})", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.accepted) {
      const RecordingEdit edit = RecordingEdit::decodeJSON(c.json);
      EXPECT_EQ(edit.version, *c.accepted) << c.json;
      EXPECT_EQ(RecordingEdit::decodeJSON(RecordingEdit::encodeJSON(edit)), edit) << c.json;
      EXPECT_EQ(RecordingEdit::encodeJSON(edit),
                "{\n  \"version\" : " + std::to_string(*c.accepted) + "\n}");
    } else {
      const RecordingEditError error = readError(c.json);
      EXPECT_EQ(error.kind(), RecordingEditError::Case::newerVersion) << c.json;
    }
  }
  EXPECT_STREQ(readError(R"({"version":2})").what(),
               "edit.json has version 2, which needs a newer Brimlet.");
  EXPECT_EQ(readError(R"({"version":2})").version(), 2);
}

TEST(RecordingEdit, UnreadableMessagesNameThePath) {
  struct Case {
    const char* json;
    const char* prefix;  // the message up to the reader's own description
  };
  const Case cases[] = {
      {R"({"version":"1"})", "edit.json cannot be read: version: "},
      {R"({"version":1.5})", "edit.json cannot be read: version: "},
      {R"({"trimStart":"0"})", "edit.json cannot be read: trimStart: "},
      {R"({"format":"4:3"})", "edit.json cannot be read: format: "},
      {R"({"frame":{"fill":{}}})",
       "edit.json cannot be read: frame.fill: Invalid number of keys found, expected one."},
      {R"({"cursor":{"clickColor":"#12"}})",
       "edit.json cannot be read: cursor.clickColor: Colours are written as #RRGGBB, not #12."},
      {R"({"keys":{"position":"Bottom"}})", "edit.json cannot be read: keys.position: "},
      {R"({"webcam":{"shape":"square"}})", "edit.json cannot be read: webcam.shape: "},
      {R"({"zooms":[{"end":2,"focus":[1,2]}]})", "edit.json cannot be read: zooms[0].start: "},
      {R"({"speedSpans":[{"start":1,"end":"2"}]})",
       "edit.json cannot be read: speedSpans[0].end: "},
      {R"({"audioSpans":{"system":[{"start":1}]}})",
       "edit.json cannot be read: audioSpans.system[0].end: "},
      {R"({"audioSpans":[]})", "edit.json cannot be read: audioSpans: "},
      {R"([])", "edit.json cannot be read: "},
      {R"({"version":1)", "edit.json cannot be read: "},
      {"", "edit.json cannot be read: "},
  };
  for (const Case& c : cases) {
    const RecordingEditError error = readError(c.json);
    EXPECT_EQ(error.kind(), RecordingEditError::Case::unreadable) << c.json;
    const std::string message = error.what();
    EXPECT_EQ(message.substr(0, std::string_view(c.prefix).size()), c.prefix) << message;
    EXPECT_GT(message.size(), std::string_view("edit.json cannot be read: ").size()) << c.json;
    EXPECT_EQ(message, "edit.json cannot be read: " + error.text());
  }
}

TEST(RecordingEdit, TrimRangeStaysInsideTheTake) {
  struct Case {
    double duration;
    std::optional<double> trimStart;
    std::optional<double> trimEnd;
    TrimRange expected;
  };
  const Case cases[] = {
      {10, std::nullopt, std::nullopt, {0, 10}},
      {10, 9.8, std::nullopt, {9.5, 10}},
      {10, 4, 3, {4, 4.5}},
      {0.3, 1, std::nullopt, {0, 0.3}},
      {10, -2, 12, {0, 10}},
      {10, 2, 6, {2, 6}},
      {10, std::nullopt, 0.2, {0, 0.5}},
      {0, 3, 3, {0, 0}},
  };
  for (const Case& c : cases) {
    RecordingEdit edit;
    edit.trimStart = c.trimStart;
    edit.trimEnd = c.trimEnd;
    EXPECT_EQ(edit.trimRange(c.duration), c.expected)
        << c.duration << " " << c.trimStart.value_or(-1) << " " << c.trimEnd.value_or(-1);
  }
}

TEST(RecordingEdit, DefaultLooksAreStoredAsAbsent) {
  RecordingEdit edit;
  CursorStyle cursor;
  cursor.ripple = true;
  edit.setCursorStyle(cursor);
  EXPECT_EQ(edit.cursor, cursor);
  edit.setCursorStyle(CursorStyle());
  EXPECT_FALSE(edit.cursor);

  WebcamStyle webcam;
  webcam.cornerRadius = 0.06;
  edit.setWebcamStyle(webcam);
  EXPECT_EQ(edit.webcam, webcam);
  edit.setWebcamStyle(WebcamStyle());
  EXPECT_FALSE(edit.webcam);
  EXPECT_EQ(edit, RecordingEdit());
}

TEST(RecordingEdit, AudioBlocksPerTrack) {
  using Kind = AudioTrack::Kind;
  RecordingEdit edit = RecordingEdit::decodeJSON(R"({"audioSpans":{"system":[]}})");
  ASSERT_TRUE(edit.audioSpansForKind(Kind::system));
  EXPECT_TRUE(edit.audioSpansForKind(Kind::system)->empty());
  EXPECT_FALSE(edit.audioSpansForKind(Kind::microphone));
  EXPECT_FALSE(RecordingEdit::decodeJSON(R"({"audioSpans":{}})").audioSpansForKind(Kind::system));

  const std::vector<AudioSpan> spans = {AudioSpan{QUuid::createUuid(), 1, 2, 0.5}};
  edit.setAudioSpansForKind(spans, Kind::microphone);
  EXPECT_EQ(edit.audioSpansForKind(Kind::microphone), spans);
  edit.setAudioSpansForKind(std::nullopt, Kind::system);
  EXPECT_EQ(edit.audioSpans->size(), 1u);
  edit.setAudioSpansForKind(std::nullopt, Kind::microphone);
  EXPECT_FALSE(edit.audioSpans);
  EXPECT_EQ(edit, RecordingEdit());
}

TEST(RecordingEdit, UnknownTrackKindsAreKeptAndWrittenBack) {
  const char* json = R"({"audioSpans":{"webcam":[{"start":1,"end":2}],"system":[]}})";
  RecordingEdit edit = RecordingEdit::decodeJSON(json);
  ASSERT_EQ(edit.audioSpans->count("webcam"), 1u);
  edit.setAudioSpansForKind(std::nullopt, AudioTrack::Kind::system);
  const RecordingEdit again = RecordingEdit::decodeJSON(RecordingEdit::encodeJSON(edit));
  EXPECT_EQ(again, edit);
  EXPECT_EQ(again.audioSpans->at("webcam").front().end, 2);
}

}  // namespace
}  // namespace brimlet
