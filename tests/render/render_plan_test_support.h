#pragma once

// A small recording folder written at test time: meta.json, events.json, cursors and, when
// asked, edit.json. Frames are made directly, not decoded.

#include <QImage>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compositor_test_support.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "support/stall_watchdog.h"
#include "support/temp_dir.h"

namespace brimlet::compositor_testing {

inline InputEvent moveTo(double t, double x, double y) {
  InputEvent event;
  event.t = t;
  event.kind = InputEvent::Kind::move;
  event.x = x;
  event.y = y;
  return event;
}

inline InputEvent mouse(double t, InputEvent::Kind kind, double x, double y, int button = 0) {
  InputEvent event = moveTo(t, x, y);
  event.kind = kind;
  event.button = button;
  return event;
}

inline InputEvent cursorChange(double t, std::int64_t id) {
  InputEvent event;
  event.t = t;
  event.kind = InputEvent::Kind::cursor;
  event.cursorID = id;
  return event;
}

inline InputEvent commandKey(double t, std::int64_t keyCode) {
  InputEvent event;
  event.t = t;
  event.kind = InputEvent::Kind::keyDown;
  event.keyCode = keyCode;
  event.flags = 0x100000;
  return event;
}

// The small look: 800 x 450 output with the source at one pixel per pixel, green background.
inline RecordingEdit smallEdit() {
  RecordingEdit edit;
  edit.format = OutputFormat::gif;
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::color(RGBColor(0, 0.5, 0));
  frame.padding = 0.1;
  frame.cornerRadius = 24;
  frame.shadow = 0;
  edit.frame = frame;
  return edit;
}

struct Recording {
  testing::TempDir dir;
  RecordingBundle bundle;

  // The tests' own set-up (writes with fsync): no stall of the code under test.
  explicit Recording(const std::vector<InputEvent>& events, double duration = 4) {
    const testing::StallWatchdogPause pause;
    bundle.folder = dir.path() / "take.brimlet";
    std::filesystem::create_directories(bundle.cursorsFolder());
    testing::writeFile(bundle.metaFile(), encodeRecordingJson(smallMeta(duration)));
    EventLog log;
    log.events = events;
    bundle.writeEvents(log);
  }

  void writeEdit(const RecordingEdit& edit) const {
    testing::writeFile(bundle.editFile(), RecordingEdit::encodeJSON(edit));
  }

  // Cursor pictures of `size` pixels by id; ids without a picture are listed but not written.
  void writeCursors(const std::vector<CursorImageInfo>& infos,
                    const std::map<std::int64_t, QColor>& colours, QSize size = {32, 32}) const {
    const testing::StallWatchdogPause pause;
    std::map<std::int64_t, std::string> pngs;
    for (const auto& [id, colour] : colours) {
      QImage picture(size, QImage::Format_ARGB32);
      picture.fill(colour);
      const auto file = dir.path() / "cursor.png";
      picture.save(QString::fromStdString(file.string()));
      pngs[id] = testing::readFile(file);
    }
    bundle.writeCursors(infos, pngs);
  }
};

}  // namespace brimlet::compositor_testing
