#pragma once

namespace brimlet::media {

// Keeps FFmpeg's and its encoders' chatter (settings, statistics) off
// stderr: only errors are printed. Called by every entry point of the media
// layer; safe from any thread.
void quietMediaLog();

}  // namespace brimlet::media
