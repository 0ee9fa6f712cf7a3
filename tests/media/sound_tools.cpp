#include "sound_tools.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>

namespace brimlet::testing {

namespace {

void putBigEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

void writeToneCaf(const std::filesystem::path& file, const Tone& tone) {
  const auto frames = static_cast<std::int64_t>(std::llround(tone.seconds * tone.sampleRate));
  std::vector<float> samples;
  for (std::int64_t i = 0; i < frames; ++i) {
    const double value = tone.amplitude * std::sin(2 * std::numbers::pi * tone.frequency *
                                                   static_cast<double>(i) / tone.sampleRate);
    for (int c = 0; c < tone.channels; ++c) samples.push_back(static_cast<float>(value));
  }
  std::string out = "caff";
  putBigEndian(out, 1, 2);
  putBigEndian(out, 0, 2);
  out += "desc";
  putBigEndian(out, 32, 8);
  putBigEndian(out, std::bit_cast<std::uint64_t>(static_cast<double>(tone.sampleRate)), 8);
  out += "lpcm";
  putBigEndian(out, 3, 4);  // float, little-endian
  putBigEndian(out, 4 * static_cast<std::uint64_t>(tone.channels), 4);
  putBigEndian(out, 1, 4);
  putBigEndian(out, static_cast<std::uint64_t>(tone.channels), 4);
  putBigEndian(out, 32, 4);
  out += "data";
  putBigEndian(out, 4 + samples.size() * 4, 8);
  putBigEndian(out, 0, 4);
  const std::size_t offset = out.size();
  out.resize(offset + samples.size() * 4);
  std::memcpy(out.data() + offset, samples.data(), samples.size() * 4);
  std::ofstream(file, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

double rmsLevel(const std::vector<float>& stereo, std::int64_t first, std::int64_t count) {
  double sum = 0;
  for (std::int64_t i = first; i < first + count; ++i) {
    const double value = stereo[static_cast<std::size_t>(i) * 2];
    sum += value * value;
  }
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

double decibels(double level, double reference) { return 20 * std::log10(level / reference); }

double dominantFrequency(const std::vector<float>& stereo, std::int64_t first, std::int64_t count,
                         int sampleRate) {
  std::int64_t crossings = 0;
  for (std::int64_t i = first + 1; i < first + count; ++i) {
    if (stereo[static_cast<std::size_t>(i - 1) * 2] < 0 &&
        stereo[static_cast<std::size_t>(i) * 2] >= 0) {
      ++crossings;
    }
  }
  return static_cast<double>(crossings) * sampleRate / static_cast<double>(count);
}

}  // namespace brimlet::testing
