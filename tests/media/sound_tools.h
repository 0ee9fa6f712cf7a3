#pragma once

// Generated sound files and measurements of interleaved stereo float sound
// for the tests of the sound code.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace brimlet::testing {

struct Tone {
  double frequency = 1000;
  double amplitude = 0.5;
  double seconds = 1;
  int sampleRate = 48000;
  int channels = 2;
};

// A CAF file of 32-bit float linear PCM holding a sine tone.
void writeToneCaf(const std::filesystem::path& file, const Tone& tone);

// Root mean square of the left channel over frames [first, first + count).
double rmsLevel(const std::vector<float>& stereo, std::int64_t first, std::int64_t count);
// Decibels of a level against a reference level.
double decibels(double level, double reference);
// The frequency of the left channel over the frames, from its rising zero
// crossings.
double dominantFrequency(const std::vector<float>& stereo, std::int64_t first, std::int64_t count,
                         int sampleRate = 48000);

}  // namespace brimlet::testing
