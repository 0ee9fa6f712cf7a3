#pragma once

namespace brimlet::media {

// The threads of the H.264 encoder of a live source (the screen and the
// camera) for pictures of `width` x `height` on `cpus` usable CPUs. They are
// slice threads, each on a slice of the same picture, so that every picture
// leaves the encoder as soon as it is encoded (a picture still inside the
// encoder is lost with a crash). As many as the picture's size needs, and
// no more: their hand-overs cost, and one late thread holds up the whole
// picture, which on a busy machine halves the pictures a second the encoder
// keeps up with. Every picture has as many slices as there are threads.
int liveEncoderThreads(int cpus, int width, int height);

}  // namespace brimlet::media
