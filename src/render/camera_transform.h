#pragma once

#include <QPointF>
#include <QTransform>

#include "render/camera_path.h"
#include "render/frame_layout.h"

namespace brimlet {

// The canvas point (origin bottom left, y up) of a source point (origin top
// left, y down).
QPointF sourceToCanvas(const FrameLayout& layout, QPointF source);

// Moves and zooms the composed canvas so that the camera centre lands in the
// middle of the output, keeping the view inside what may be shown: the whole
// `world` at no zoom, the screen rectangle less 2 pixels once the screen fills
// the output, and linearly in between. Uses the sample's centre and scale; a
// scale below 1 counts as 1.
QTransform cameraTransform(const FrameLayout& layout, const CameraSample& sample);

}  // namespace brimlet
