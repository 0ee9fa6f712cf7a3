#include "editor-ui/inspector/frame_section.h"

#include <QVBoxLayout>

#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/value_labels.h"
#include "editor/preview_model.h"

namespace brimlet {

namespace {

struct Row {
  const char* title;
  double FrameStyle::*field;
  double maximum;
  QString (*label)(double);
};

// The ranges the renderer holds these fields to.
constexpr std::array<Row, 3> rows{{
    {"Padding", &FrameStyle::padding, 0.2, percentText},
    {"Corners", &FrameStyle::cornerRadius, 40, wholeNumberText},
    {"Shadow", &FrameStyle::shadow, 1, percentText},
}};

}  // namespace

FrameSection::FrameSection(PreviewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  QVBoxLayout* column = makeColumn(this, 8);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row row = rows[i];
    FrameSlider::Config config;
    config.title = QString::fromUtf8(row.title);
    config.minimum = 0;
    config.maximum = row.maximum;
    config.label = row.label;
    config.change = [this, row](double value) {
      model_.changeLive([&](RecordingEdit& edit) {
        FrameStyle style = edit.frame.value_or(FrameStyle{});
        style.*row.field = value;
        if (style == FrameStyle{}) {
          edit.frame.reset();
        } else {
          edit.frame = style;
        }
      });
    };
    config.done = [this] { model_.endInteraction(); };
    rows_[i] = new FrameSlider(std::move(config), this);
    column->addWidget(rows_[i]);
  }
  connect(&model_, &PreviewModel::editChanged, this, &FrameSection::refresh);
  refresh();
}

void FrameSection::refresh() {
  const FrameStyle style = model_.edit().frame.value_or(FrameStyle{});
  for (std::size_t i = 0; i < rows.size(); ++i) rows_[i]->setValue(style.*rows[i].field);
  const bool off =
      model_.edit().frame && model_.edit().frame->fill.kind() == FrameStyle::Fill::Kind::none;
  showOff(this, off);
}

}  // namespace brimlet
