#pragma once

// The click heard at every recorded click when the cursor look's click sound
// is on: synthesised, not shipped, and kept as a small CAF file in the
// user's private temporary folder.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace brimlet {

inline constexpr int clickSampleRate = 48000;
inline constexpr int clickSampleCount = 1920;  // 40 ms
inline constexpr const char* clickSoundFileName = "brimlet-click.caf";

// A 3.4 kHz and a 950 Hz tone with a noise burst, each decaying; the noise
// is drawn anew on every call, so no two clicks are quite the same.
std::vector<float> synthesizeClickSamples();

// Replaces whatever is at `path` with a newly synthesised click: 48 kHz
// mono 32-bit float linear PCM in CAF. The file is written beside the
// target and renamed over it, so a reader never finds half a click. Throws
// std::system_error when it cannot be written.
void writeClickSound(const std::filesystem::path& path);

// The click file of one folder, written on first use in each process and
// again whenever it has disappeared. Thread-safe: the lock is held across
// the check and the write, so two callers never write at once and the second
// finds the first one's file.
class ClickSoundCache {
 public:
  // `folder` is asked for the folder each time the file is written; it may
  // throw, like the write.
  explicit ClickSoundCache(std::function<std::filesystem::path()> folder)
      : folder_(std::move(folder)) {}

  // The path of a click file that exists. Throws what writing throws; the
  // cache then keeps its former value.
  std::filesystem::path file();

 private:
  std::mutex mutex_;  // guards cached_ and the file's writing
  std::function<std::filesystem::path()> folder_;
  std::optional<std::filesystem::path> cached_;
};

// The process's click file, in platform::privateTemporaryFolder(). Throws
// std::system_error when the folder or the file cannot be had.
std::filesystem::path clickSoundFile();

}  // namespace brimlet
