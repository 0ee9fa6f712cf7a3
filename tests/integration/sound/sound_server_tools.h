#pragma once

// The PulseAudio daemon of the integration run: commands to it, and a tone
// played into its default output.

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brimlet::testing {

// Runs pactl with the arguments; its output, or none when it failed.
std::optional<std::string> pactl(const std::vector<std::string>& arguments);

// Loads a generated input (module-sine-source) named `name`; the module's
// index, or none.
std::optional<std::string> loadSineSource(const std::string& name);
// Loads an input named `name` that hears the default output (a remap of its
// monitor, which is no monitor itself); the module's index, or none.
std::optional<std::string> loadListeningSource(const std::string& name);
void unloadModule(const std::string& index);

// Plays a 1 kHz stereo tone into the default output on a thread of its own,
// as another program would (its stream names another process).
class TonePlayer {
 public:
  TonePlayer(double seconds, double amplitude);
  ~TonePlayer();
  // Waits until the tone is over; the host time at which its first frame was
  // heard, or none when playback failed.
  std::optional<double> wait();

 private:
  std::thread thread_;
  std::optional<double> heardAt_;
};

}  // namespace brimlet::testing
