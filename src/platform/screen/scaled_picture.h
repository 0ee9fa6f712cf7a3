#pragma once

// What every screen stream does with a source of another size than the
// stream's pictures, and the checks of a stream's request that every
// capture service makes.

#include <QImage>

#include "platform/screen/screen_capture.h"

namespace brimlet::platform {

// Draws `source` into `target` as the configuration asks: scaled to fit
// (centred on black, aspect kept, when `preservesAspectRatio`) or at its
// own size in the top-left corner.
void drawScaledPicture(const QImage& source, QImage& target,
                       const ScreenStreamConfiguration& configuration);

// Throws CaptureError (failed) for a request no stream can serve: a
// size or queue that is not positive, or a filter that names nothing.
void checkStreamRequest(const ContentFilter& filter,
                        const ScreenStreamConfiguration& configuration);

}  // namespace brimlet::platform
