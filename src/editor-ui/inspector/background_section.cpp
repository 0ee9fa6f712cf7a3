#include "editor-ui/inspector/background_section.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor-ui/inspector/color_well.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor-ui/inspector/swatch.h"
#include "editor/preview_model.h"
#include "platform/regular_file.h"
#include "ui/hand_cursor.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

using Fill = FrameStyle::Fill;

// Six columns of 38 with five gaps of 8 fill the content width.
constexpr int swatchColumns = 6;
constexpr int swatchSpacing = 8;
constexpr int thumbnailHeight = 120;

QBrush gradientBrush(const RGBColor& top, const RGBColor& bottom) {
  QLinearGradient gradient(0, 0, 0, 1);
  gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
  gradient.setColorAt(0, qColorFromRGB(top));
  gradient.setColorAt(1, qColorFromRGB(bottom));
  return QBrush(gradient);
}

QGridLayout* makeSwatchGrid() {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(swatchSpacing);
  grid->setVerticalSpacing(swatchSpacing);
  grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return grid;
}

QLabel* customLabel(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("Custom"), parent);
  label->setFont(calloutFont());
  useSecondaryText(label);
  return label;
}

BackgroundSection::Kind kindOf(const Fill& fill) {
  return static_cast<BackgroundSection::Kind>(fill.kind());
}

// The image scaled to fill the box, cropped to it, in a rounded rectangle; null when the file
// cannot be read as an image.
QPixmap thumbnailOf(const std::filesystem::path& file, QSize box, qreal scale) {
  // As the renderer reads it: by the file's own bytes of name, within the
  // size the renderer draws.
  const QImage image =
      platform::readImageFile(file, platform::RecordingFileLimits::backgroundImageFile,
                              platform::RecordingFileLimits::backgroundImagePixelMegabytes);
  if (image.isNull()) return {};
  const QSize pixels = box * scale;
  const QImage filled =
      image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap result(pixels);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), 10 * scale, 10 * scale);
  painter.setClipPath(path);
  painter.drawImage(
      QPointF((pixels.width() - filled.width()) / 2.0, (pixels.height() - filled.height()) / 2.0),
      filled);
  painter.end();
  result.setDevicePixelRatio(scale);
  return result;
}

}  // namespace

BackgroundSection::BackgroundSection(PreviewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  QVBoxLayout* column = makeColumn(this, 12);
  kinds_ = new EqualSegments({QStringLiteral("Gradient"), QStringLiteral("Color"),
                              QStringLiteral("Image"), QStringLiteral("None")},
                             this);
  connect(kinds_, &EqualSegments::selected, this,
          [this](int index) { chooseKind(static_cast<Kind>(index)); });
  column->addWidget(kinds_);
  parts_ = {makeGradientPart(), makeColorPart(), makeImagePart(), makeNonePart()};
  for (QWidget* part : parts_) column->addWidget(part);
  connect(&model_, &PreviewModel::editChanged, this, &BackgroundSection::refresh);
  refresh();
}

QWidget* BackgroundSection::makeGradientPart() {
  auto* part = new QWidget(this);
  QVBoxLayout* column = makeColumn(part, 12);
  QGridLayout* grid = makeSwatchGrid();
  const auto& presets = FrameStyle::Gradient::presets();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const FrameStyle::Gradient& preset = presets[i];
    auto* swatch = new Swatch(gradientBrush(preset.top, preset.bottom),
                              QString::fromStdString(preset.name), part);
    connect(swatch, &QAbstractButton::clicked, this,
            [this, preset] { commitFill(Fill::gradient(preset.top, preset.bottom)); });
    grid->addWidget(swatch, static_cast<int>(i) / swatchColumns,
                    static_cast<int>(i) % swatchColumns, Qt::AlignCenter);
    gradientSwatches_.push_back(swatch);
  }
  column->addLayout(grid);

  auto* custom = new QHBoxLayout;
  custom->setSpacing(8);
  custom->addWidget(customLabel(part));
  topWell_ = new ColorWell(QStringLiteral("Top"), model_, part);
  bottomWell_ = new ColorWell(QStringLiteral("Bottom"), model_, part);
  // Each well keeps the other colour as the row shows it when the change is made.
  connect(topWell_, &ColorWell::colorPicked, this, [this](const QColor& color) {
    const std::optional<RGBColor> top = rgbColorFromColor(color);
    if (!top) return;
    model_.changeFrameColor(
        [bottom = shownBottom_](const RecordingEdit&, const RGBColor& picked) {
          return Fill::gradient(picked, bottom);
        },
        top->red, top->green, top->blue);
  });
  connect(bottomWell_, &ColorWell::colorPicked, this, [this](const QColor& color) {
    const std::optional<RGBColor> bottom = rgbColorFromColor(color);
    if (!bottom) return;
    model_.changeFrameColor(
        [top = shownTop_](const RecordingEdit&, const RGBColor& picked) {
          return Fill::gradient(top, picked);
        },
        bottom->red, bottom->green, bottom->blue);
  });
  custom->addWidget(topWell_);
  custom->addWidget(bottomWell_);
  custom->addStretch(1);
  column->addLayout(custom);
  return part;
}

QWidget* BackgroundSection::makeColorPart() {
  auto* part = new QWidget(this);
  QVBoxLayout* column = makeColumn(part, 12);
  QGridLayout* grid = makeSwatchGrid();
  const auto& presets = FrameStyle::Solid::presets();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const FrameStyle::Solid& preset = presets[i];
    auto* swatch =
        new Swatch(QBrush(qColorFromRGB(preset.color)), QString::fromStdString(preset.name), part);
    connect(swatch, &QAbstractButton::clicked, this,
            [this, preset] { commitFill(Fill::color(preset.color)); });
    grid->addWidget(swatch, static_cast<int>(i) / swatchColumns,
                    static_cast<int>(i) % swatchColumns, Qt::AlignCenter);
    colorSwatches_.push_back(swatch);
  }
  column->addLayout(grid);

  auto* custom = new QHBoxLayout;
  custom->setSpacing(8);
  custom->addWidget(customLabel(part));
  colorWell_ = new ColorWell(QStringLiteral("Color"), model_, part);
  connect(colorWell_, &ColorWell::colorPicked, this, [this](const QColor& color) {
    const std::optional<RGBColor> picked = rgbColorFromColor(color);
    if (!picked) return;
    model_.changeFrameColor(
        [](const RecordingEdit&, const RGBColor& chosen) { return Fill::color(chosen); },
        picked->red, picked->green, picked->blue);
  });
  custom->addWidget(colorWell_);
  custom->addStretch(1);
  column->addLayout(custom);
  return part;
}

QWidget* BackgroundSection::makeImagePart() {
  auto* part = new QWidget(this);
  QVBoxLayout* column = makeColumn(part, 12);
  thumbnail_ = new QLabel(part);
  thumbnail_->setFixedSize(inspectorContentWidth(), thumbnailHeight);
  column->addWidget(thumbnail_);
  chooseImage_ = new QPushButton(QStringLiteral("Choose Image…"), part);
  handCursor(chooseImage_);
  connect(chooseImage_, &QPushButton::clicked, this, [this] { model_.chooseBackgroundImage(); });
  column->addWidget(chooseImage_, 0, Qt::AlignLeft);
  column->addWidget(makeNote(
      QStringLiteral("Brimlet keeps a copy inside the recording, so export always finds it."),
      captionFont(), part));
  return part;
}

QWidget* BackgroundSection::makeNonePart() {
  auto* part = new QWidget(this);
  QVBoxLayout* column = makeColumn(part, 12);
  column->addWidget(makeNote(
      QStringLiteral("The screen fills the whole frame. Padding, corners and shadow are off."),
      calloutFont(), part));
  return part;
}

void BackgroundSection::refresh() {
  const FrameStyle style = model_.edit().frame.value_or(FrameStyle{});
  const Kind kind = kindOf(style.fill);
  kinds_->setSelection(static_cast<int>(kind));
  for (std::size_t i = 0; i < parts_.size(); ++i)
    parts_[i]->setVisible(i == static_cast<std::size_t>(kind));

  const auto* gradient = std::get_if<Fill::GradientFill>(&style.fill.value);
  const auto& gradients = FrameStyle::Gradient::presets();
  for (std::size_t i = 0; i < gradients.size(); ++i) {
    gradientSwatches_[i]->setSelected(gradient != nullptr && gradient->top == gradients[i].top &&
                                      gradient->bottom == gradients[i].bottom);
  }
  const auto* color = std::get_if<Fill::ColorFill>(&style.fill.value);
  const auto& solids = FrameStyle::Solid::presets();
  for (std::size_t i = 0; i < solids.size(); ++i)
    colorSwatches_[i]->setSelected(color != nullptr && color->color == solids[i].color);

  if (gradient != nullptr) {
    shownTop_ = gradient->top;
    shownBottom_ = gradient->bottom;
    topWell_->setColor(qColorFromRGB(gradient->top));
    bottomWell_->setColor(qColorFromRGB(gradient->bottom));
  }
  if (color != nullptr) colorWell_->setColor(qColorFromRGB(color->color));

  if (kind == Kind::image) {
    const std::optional<std::filesystem::path> file = model_.backgroundImageFile();
    const QPixmap picture =
        file ? thumbnailOf(*file, thumbnail_->size(), devicePixelRatioF()) : QPixmap();
    thumbnail_->setPixmap(picture);
    thumbnail_->setVisible(!picture.isNull());
  }
}

void BackgroundSection::chooseKind(Kind kind) {
  const FrameStyle style = model_.edit().frame.value_or(FrameStyle{});
  if (kind == kindOf(style.fill)) return;
  switch (kind) {
    case Kind::gradient: {
      const FrameStyle::Gradient& first = FrameStyle::Gradient::presets().front();
      commitFill(Fill::gradient(first.top, first.bottom));
      break;
    }
    case Kind::color:
      commitFill(Fill::color(FrameStyle::Solid::presets().front().color));
      break;
    case Kind::image:
      model_.chooseBackgroundImage();
      break;
    case Kind::none:
      commitFill(Fill::none());
      break;
  }
}

void BackgroundSection::commitFill(const FrameStyle::Fill& fill) {
  RecordingEdit edit = model_.edit();
  FrameStyle style = edit.frame.value_or(FrameStyle{});
  style.fill = fill;
  if (style == FrameStyle{}) {
    edit.frame.reset();
  } else {
    edit.frame = style;
  }
  model_.commit(std::move(edit));
}

}  // namespace brimlet
