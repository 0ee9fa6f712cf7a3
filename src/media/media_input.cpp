#include "media/media_input.h"

#include <string>

#include "media/media_error.h"
#include "platform/regular_file.h"

namespace brimlet::media {

InputFormatContext openMediaInput(const std::filesystem::path& path) {
  return openMediaInput(path, "/proc/self/fd");
}

InputFormatContext openMediaInput(const std::filesystem::path& path,
                                  const std::filesystem::path& descriptorFolder) {
  const std::string name = path.filename().string();
  platform::FileDescriptor file;
  try {
    file = platform::openRegularFile(path);
  } catch (const platform::FileReadError& error) {
    throw MediaError(name, "open", error.reason());
  }
  // FFmpeg opens the file again through its descriptor, so that what it
  // reads is the regular file checked here, even if the name has been
  // pointed elsewhere meanwhile.
  const std::filesystem::path byDescriptor = descriptorFolder / std::to_string(file.get());
  AVFormatContext* format = nullptr;
  int opened = avformat_open_input(&format, byDescriptor.c_str(), nullptr, nullptr);
  if (opened == AVERROR(ENOENT)) {
    // No /proc (a chroot): the checked name it is.
    opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
  }
  checkAv(opened, name, "open");
  InputFormatContext context(format);
  checkAv(avformat_find_stream_info(format, nullptr), name, "open");
  return context;
}

}  // namespace brimlet::media
