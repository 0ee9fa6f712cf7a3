#include <gtest/gtest.h>

#include <limits>

#include "model/recording_edit.h"

namespace brimlet {
namespace {

QUuid fixedId(int n) {
  return QUuid(QString("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar('0')));
}

// Every key present, with values chosen so that each is written exactly.
RecordingEdit fullEdit() {
  RecordingEdit edit;
  edit.trimStart = 1.5;
  edit.trimEnd = 42.25;
  edit.zooms = std::vector{ZoomSegment{fixedId(1), 2, 4.5, Point{640, 360.5}, false, 2.25}};
  edit.systemVolume = 0.8;
  edit.microphoneVolume = 0;
  WebcamStyle webcam;
  webcam.shape = WebcamStyle::Shape::squircle;
  webcam.size = 0.3;
  edit.webcam = webcam;
  edit.format = OutputFormat::tall;
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::image("background-1A2B3C4D.png");
  frame.padding = 0.1;
  edit.frame = frame;
  CursorStyle cursor;
  cursor.kind = CursorStyle::Kind::circle;
  cursor.clickColor = parseHexColor("#FF9F0A");
  edit.cursor = cursor;
  edit.zoomAmount = 2.5;
  WebcamSpan webcamSpan;
  webcamSpan.id = fixedId(2);
  webcamSpan.start = 0;
  webcamSpan.end = 10;
  webcamSpan.corner = WebcamStyle::Corner::topLeft;
  edit.webcamSpans = std::vector{webcamSpan};
  edit.audioSpans = std::map<std::string, std::vector<AudioSpan>>{
      {"system", {AudioSpan{fixedId(3), 1, 3, 0.5}}},
      {"microphone", {}},
  };
  KeystrokeStyle keys;
  keys.font = "DejaVu Sans/Mono";
  keys.position = KeystrokeStyle::Position::topRight;
  edit.keys = keys;
  edit.keySpans = std::vector{KeySpan{fixedId(4), 5, 6}};
  edit.speedSpans = std::vector{SpeedSpan{fixedId(5), 7, 9, 4, false}};
  edit.motionBlur = 0.3;
  return edit;
}

// One key per line, keys sorted at every level, including the track kinds.
constexpr const char* kFullEditBytes = R"({
  "audioSpans" : {
    "microphone" : [],
    "system" : [
      {
        "end" : 3,
        "id" : "00000000-0000-4000-8000-000000000003",
        "start" : 1,
        "volume" : 0.5
      }
    ]
  },
  "cursor" : {
    "clickColor" : "#FF9F0A",
    "clickSound" : false,
    "clickVolume" : 0.6,
    "hidden" : false,
    "hidesWhenIdle" : false,
    "highlight" : false,
    "idleDelay" : 2,
    "kind" : "circle",
    "ripple" : false,
    "scale" : 1.8
  },
  "format" : "9:16",
  "frame" : {
    "cornerRadius" : 14,
    "fill" : {
      "image" : {
        "file" : "background-1A2B3C4D.png"
      }
    },
    "padding" : 0.1,
    "shadow" : 0.45
  },
  "keySpans" : [
    {
      "end" : 6,
      "id" : "00000000-0000-4000-8000-000000000004",
      "start" : 5
    }
  ],
  "keys" : {
    "background" : "#16161A",
    "backgroundOpacity" : 0.8,
    "duration" : 1.5,
    "font" : "DejaVu Sans\/Mono",
    "fontSize" : 44,
    "hidden" : false,
    "position" : "topRight",
    "spacing" : 72,
    "textColor" : "#FFFFFF"
  },
  "microphoneVolume" : 0,
  "motionBlur" : 0.3,
  "speedSpans" : [
    {
      "end" : 9,
      "id" : "00000000-0000-4000-8000-000000000005",
      "mutesSound" : false,
      "speed" : 4,
      "start" : 7
    }
  ],
  "systemVolume" : 0.8,
  "trimEnd" : 42.25,
  "trimStart" : 1.5,
  "version" : 1,
  "webcam" : {
    "corner" : "bottomRight",
    "cornerRadius" : 0.05,
    "hidden" : false,
    "shape" : "squircle",
    "size" : 0.3
  },
  "webcamSpans" : [
    {
      "corner" : "topLeft",
      "end" : 10,
      "id" : "00000000-0000-4000-8000-000000000002",
      "start" : 0
    }
  ],
  "zoomAmount" : 2.5,
  "zooms" : [
    {
      "amount" : 2.25,
      "end" : 4.5,
      "focus" : [
        640,
        360.5
      ],
      "followsCursor" : false,
      "id" : "00000000-0000-4000-8000-000000000001",
      "start" : 2
    }
  ]
})";

TEST(RecordingEditFile, WritesPrettySortedBytes) {
  EXPECT_EQ(RecordingEdit::encodeJSON(fullEdit()), kFullEditBytes);
  EXPECT_EQ(RecordingEdit::encodeJSON(fullEdit()), RecordingEdit::encodeJSON(fullEdit()));
}

TEST(RecordingEditFile, ReadsBackWhatItWrote) {
  const RecordingEdit edit = RecordingEdit::decodeJSON(kFullEditBytes);
  EXPECT_EQ(edit, fullEdit());
  EXPECT_EQ(RecordingEdit::encodeJSON(edit), kFullEditBytes);
  // Compact, reordered and with unknown keys, the same edit still reads.
  JsonValue value = parseJson(kFullEditBytes);
  value["futureKey"] = JsonValue::object({{"a", 1}});
  EXPECT_EQ(RecordingEdit::decodeJSON(value.dump()), fullEdit());
}

TEST(RecordingEditFile, AbsentKeysStayAbsent) {
  RecordingEdit edit;
  edit.format = OutputFormat::wide;
  edit.zooms = std::vector<ZoomSegment>();
  edit.keySpans = std::vector<KeySpan>();
  const std::string bytes = RecordingEdit::encodeJSON(edit);
  EXPECT_EQ(bytes,
            "{\n  \"format\" : \"16:9\",\n  \"keySpans\" : [],\n  \"version\" : 1,\n"
            "  \"zooms\" : []\n}");
  EXPECT_EQ(RecordingEdit::decodeJSON(bytes), edit);
  EXPECT_NE(edit, RecordingEdit());
}

TEST(RecordingEditFile, NonFiniteNumbersFailToEncode) {
  RecordingEdit edit;
  edit.trimEnd = std::numeric_limits<double>::infinity();
  EXPECT_THROW(RecordingEdit::encodeJSON(edit), JsonEncodingError);
}

}  // namespace
}  // namespace brimlet
