#pragma once

#include <QThreadPool>

namespace brimlet {

// The threads on which the editor builds previews and render plans. Not the global pool: a build
// draws with QPainter, whose raster engine hands its fills to the global pool and waits for them,
// and a build queued there behind work that waits (an export's drawing, a thumbnail) would hold
// the editor up. Sized by the usable CPUs, at least two, so that a plan update does not wait for
// a whole build. Shared by every editor window and lasting (base/lasting_pool.h): a build
// still running when its window closes ends on its own and its result is dropped, so closing a
// window never waits.
QThreadPool& previewWorkPool();

}  // namespace brimlet
