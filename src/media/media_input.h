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

// openMediaInput with `descriptorFolder` in place of "/proc/self/fd", where
// FFmpeg reopens the checked file by its descriptor; without that folder (a
// chroot without /proc) the file opens by its checked name. For tests.
InputFormatContext openMediaInput(const std::filesystem::path& path,
                                  const std::filesystem::path& descriptorFolder);

}  // namespace brimlet::media
