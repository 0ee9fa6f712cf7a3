#include "export/click_sound.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace brimlet {

namespace {

void putBigEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void putTag(std::string& out, const char* tag) { out.append(tag, 4); }

// A CAF file of little-endian 32-bit float mono samples.
std::string cafBytes(const std::vector<float>& samples) {
  static_assert(std::endian::native == std::endian::little);
  std::string out;
  putTag(out, "caff");
  putBigEndian(out, 1, 2);  // file version
  putBigEndian(out, 0, 2);  // flags
  putTag(out, "desc");
  putBigEndian(out, 32, 8);
  putBigEndian(out, std::bit_cast<std::uint64_t>(static_cast<double>(clickSampleRate)), 8);
  putTag(out, "lpcm");
  putBigEndian(out, 1 | 2, 4);  // float, little-endian
  putBigEndian(out, 4, 4);      // bytes per packet
  putBigEndian(out, 1, 4);      // frames per packet
  putBigEndian(out, 1, 4);      // channels
  putBigEndian(out, 32, 4);     // bits per channel
  putTag(out, "data");
  putBigEndian(out, 4 + samples.size() * sizeof(float), 8);
  putBigEndian(out, 0, 4);  // edit count
  const std::size_t offset = out.size();
  out.resize(offset + samples.size() * sizeof(float));
  std::memcpy(out.data() + offset, samples.data(), samples.size() * sizeof(float));
  return out;
}

}  // namespace

std::vector<float> synthesizeClickSamples() {
  std::random_device device;
  std::mt19937_64 generator(device());
  // Both ends included.
  std::uniform_real_distribution<double> noise(-1.0, std::nextafter(1.0, 2.0));
  std::vector<float> samples(clickSampleCount);
  for (int i = 0; i < clickSampleCount; ++i) {
    const double t = static_cast<double>(i) / clickSampleRate;
    const double a = std::sin(21362.83004441059 * t) * std::exp(-t / 0.0025);
    const double b = std::sin(5969.026041820607 * t) * std::exp(-t / 0.008);
    const double c = noise(generator) * std::exp(-t / 0.0012);
    samples[static_cast<std::size_t>(i)] =
        static_cast<float>(((c * 0.25) + ((b * 0.4) + (a * 0.45))) * 0.9);
  }
  return samples;
}

void writeClickSound(const std::filesystem::path& path) {
  platform::writeFileAtomically(path, cafBytes(synthesizeClickSamples()));
}

std::filesystem::path ClickSoundCache::file() {
  const std::lock_guard lock(mutex_);
  std::error_code ignored;
  if (cached_ && std::filesystem::exists(*cached_, ignored)) return *cached_;
  std::filesystem::path path = folder_() / clickSoundFileName;
  writeClickSound(path);
  cached_ = path;
  return path;
}

std::filesystem::path clickSoundFile() {
  static ClickSoundCache cache(platform::privateTemporaryFolder);
  return cache.file();
}

}  // namespace brimlet
