#pragma once

#include <QImage>

#include "media/ffmpeg_handles.h"

namespace brimlet::media {

// The picture as a video input encodes it: YUV420P in limited range with the
// BT.709 matrix, each chroma sample the mean of its 2 x 2 pixels. Alpha is
// dropped, so a premultiplied picture shows as if laid over black. The
// pixels come from a pool shared by all threads, so that a long export
// reuses a few buffers instead of asking the system for new pages each
// frame. Any thread. Throws MediaError for an odd or empty size.
Frame makeEncoderFrame(const QImage& image);

}  // namespace brimlet::media
