#pragma once

#include <filesystem>

#include "media/ffmpeg_handles.h"

namespace brimlet::media {

// Opens a recorded media file (recording.mov, webcam.mov, a sound file) for
// demuxing and reads its stream information. Only a regular file is opened
// (after following links), and opening never blocks: a named pipe or a
// device in its place fails at once. Throws MediaError naming the file
// ("recording.mov: No such file or directory").
InputFormatContext openMediaInput(const std::filesystem::path& path);

}  // namespace brimlet::media
