#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "capture/audio_recorder.h"
#include "capture/recording_finishing.h"
#include "media/audio_file_reader.h"
#include "media/audio_output.h"
#include "platform/atomic_file.h"
#include "platform/host_clock.h"
#include "sound_server_tools.h"
#include "sound_tools.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

// The input that scripts/test loads as the run's microphone: it hears what
// plays into the output.
constexpr const char* microphone = "brimlet_microphone";

void sleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::vector<float> readSound(const std::filesystem::path& path) {
  std::vector<float> samples;
  auto reader = media::AudioFileReader::open(path);
  if (reader) reader->read(reader->duration(), samples);
  return samples;
}

std::int64_t firstLoudFrame(const std::vector<float>& stereo, float threshold) {
  for (std::size_t i = 0; i < stereo.size(); i += 2) {
    if (std::abs(stereo[i]) > threshold) return static_cast<std::int64_t>(i / 2);
  }
  return -1;
}

// The longest run of 10 ms windows without sound between frames [from, to), in seconds.
double longestSilence(const std::vector<float>& stereo, std::int64_t from, std::int64_t to) {
  double longest = 0;
  double current = 0;
  for (std::int64_t at = from; at + 480 <= to; at += 480) {
    if (testing::rmsLevel(stereo, at, 480) < 0.01) {
      current += 0.01;
      longest = std::max(longest, current);
    } else {
      current = 0;
    }
  }
  return longest;
}

class AudioRecorderPulse : public ::testing::Test {
 protected:
  void SetUp() override {
    server = platform::makePulseAudioServer();
    if (!server->isReachable()) {
      GTEST_FAIL() << "the PulseAudio daemon of the test run does not answer "
                      "(run the integration tests through scripts/test)";
    }
    recorder = std::make_unique<AudioRecorder>(server);
    recorder->setPauseClock(clock);
  }

  std::shared_ptr<platform::AudioServer> server;
  std::shared_ptr<PauseClock> clock = std::make_shared<PauseClock>();
  testing::TempDir dir;
  RecordingBundle bundle{dir.path()};
  std::unique_ptr<AudioRecorder> recorder;
};

TEST_F(AudioRecorderPulse, ToneIntoTheOutputLandsInSystemSoundAtItsLevelAndTime) {
  recorder->start(true, std::nullopt, bundle);
  sleepSeconds(0.7);
  testing::TonePlayer tone(1.5, 0.5);
  const std::optional<double> heardAt = tone.wait();
  sleepSeconds(0.8);
  const AudioRecorder::Stopped stopped = recorder->stop();
  ASSERT_FALSE(stopped.error);
  ASSERT_TRUE(heardAt);
  ASSERT_EQ(stopped.recorded.size(), 1u);
  EXPECT_EQ(stopped.recorded[0].kind, AudioTrack::Kind::system);

  const std::vector<float> sound = readSound(bundle.audioFile(AudioTrack::Kind::system));
  const std::int64_t first = firstLoudFrame(sound, 0.05f);
  ASSERT_GE(first, 0) << "no tone in system.caf";
  EXPECT_NEAR(stopped.recorded[0].startHostTime + first / 48000.0, *heardAt, 0.05);
  const double level = testing::rmsLevel(sound, first + 24000, 24000);
  EXPECT_NEAR(testing::decibels(level, 0.5 / std::sqrt(2.0)), 0, 1.0);
  EXPECT_NEAR(testing::dominantFrequency(sound, first + 24000, 24000), 1000, 5);
}

// The program's own sound (an editor playing) stays out of system.caf while another program's
// sound is recorded; after the take the program is heard again.
TEST_F(AudioRecorderPulse, OurOwnOutputIsLeftOutOfSystemSound) {
  std::unique_ptr<media::AudioOutput> own = media::makeAudioOutput();
  ASSERT_EQ(dynamic_cast<media::NullAudioOutput*>(own.get()), nullptr)
      << "no sound device: is the test's PulseAudio daemon running?";
  std::int64_t phase = 0;
  own->start([&phase](float* out, std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i, ++phase) {
      const auto value = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * phase / 48000.0));
      out[i * 2] = value;
      out[i * 2 + 1] = value;
    }
    return frames;
  });
  sleepSeconds(0.5);

  recorder->start(true, std::nullopt, bundle);
  sleepSeconds(0.8);
  testing::TonePlayer other(0.8, 0.5);
  ASSERT_TRUE(other.wait());
  sleepSeconds(0.2);
  ASSERT_FALSE(recorder->stop().error);
  const std::vector<float> sound = readSound(bundle.audioFile(AudioTrack::Kind::system));
  const std::int64_t first = firstLoudFrame(sound, 0.05f);
  ASSERT_GE(first, 48000 / 2) << "sound in system.caf before the other program played";
  EXPECT_NEAR(testing::dominantFrequency(sound, first + 4800, 19200), 1000, 5);
  EXPECT_LT(testing::rmsLevel(sound, 0, first), 0.005);

  // The microphone of the run hears the output: our sound is back.
  testing::TempDir after;
  const RecordingBundle heard(after.path());
  recorder->start(false, std::string(microphone), heard);
  sleepSeconds(1.0);
  ASSERT_FALSE(recorder->stop().error);
  own->stop();
  const std::vector<float> microphoneSound =
      readSound(heard.audioFile(AudioTrack::Kind::microphone));
  ASSERT_GT(microphoneSound.size(), 2u * 24000);
  EXPECT_GT(testing::rmsLevel(microphoneSound, 4800, 19200), 0.1);
  EXPECT_NEAR(testing::dominantFrequency(microphoneSound, 4800, 19200), 440, 5);
}

TEST_F(AudioRecorderPulse, MicrophoneDropsItsLeadInAndFadesIn) {
  testing::TonePlayer tone(2.2, 0.4);
  sleepSeconds(0.3);
  const double begin = platform::hostTimeSeconds();
  recorder->start(false, std::string(microphone), bundle);
  sleepSeconds(1.5);
  const AudioRecorder::Stopped stopped = recorder->stop();
  tone.wait();
  ASSERT_FALSE(stopped.error);
  ASSERT_EQ(stopped.recorded.size(), 1u);
  EXPECT_EQ(stopped.recorded[0].kind, AudioTrack::Kind::microphone);
  EXPECT_GT(stopped.recorded[0].startHostTime, begin + 0.2);
  EXPECT_LT(stopped.recorded[0].startHostTime, begin + 0.6);

  const auto diagnostics = decodeRecordingJson<std::map<std::string, AudioFileWriter::Diagnostics>>(
      platform::readFile(bundle.audioDiagnosticsFile()));
  EXPECT_NEAR(diagnostics.at("microphone").discarded, 0.25, 1 / 48000.0);
  EXPECT_EQ(diagnostics.at("microphone").format, "2 ch, 48000 Hz, Float32, interleaved");

  const std::vector<float> sound = readSound(bundle.audioFile(AudioTrack::Kind::microphone));
  ASSERT_GT(sound.size(), 2u * 9600);
  const double full = testing::rmsLevel(sound, 4800, 4800);
  ASSERT_GT(full, 0.01) << "the microphone hears nothing";
  EXPECT_LT(testing::rmsLevel(sound, 0, 480), 0.2 * full);
  EXPECT_NEAR(testing::rmsLevel(sound, 1080, 240), 0.5 * full, 0.1 * full);
  EXPECT_NEAR(testing::rmsLevel(sound, 2400, 2400), full, 0.05 * full);
}

TEST_F(AudioRecorderPulse, PauseLeavesNoSilenceInEitherFile) {
  testing::TonePlayer tone(4.5, 0.4);
  sleepSeconds(0.3);
  const double begin = platform::hostTimeSeconds();
  recorder->start(true, std::string(microphone), bundle);
  sleepSeconds(1);
  clock->pause(platform::hostTimeSeconds());
  sleepSeconds(1);
  clock->resume(platform::hostTimeSeconds());
  sleepSeconds(1);
  const double end = platform::hostTimeSeconds();
  const AudioRecorder::Stopped stopped = recorder->stop();
  tone.wait();
  ASSERT_FALSE(stopped.error);
  ASSERT_EQ(stopped.recorded.size(), 2u);

  const double take = end - begin - 1;
  const std::vector<float> system = readSound(bundle.audioFile(AudioTrack::Kind::system));
  const std::vector<float> voice = readSound(bundle.audioFile(AudioTrack::Kind::microphone));
  const auto systemFrames = static_cast<std::int64_t>(system.size() / 2);
  const auto voiceFrames = static_cast<std::int64_t>(voice.size() / 2);
  EXPECT_NEAR(systemFrames / 48000.0, take, 0.2);
  EXPECT_NEAR(voiceFrames / 48000.0, take - 0.25, 0.2);
  EXPECT_LT(longestSilence(system, 0, systemFrames), 0.05);
  EXPECT_LT(longestSilence(voice, 2400, voiceFrames), 0.05);

  // The keys of each track in the order the file is written.
  const std::string text = platform::readFile(bundle.audioDiagnosticsFile());
  std::size_t at = text.find("\"microphone\"");
  ASSERT_NE(at, std::string::npos) << text;
  for (const char* key : {"buffers", "discarded", "filledGaps", "format", "formatChanges", "frames",
                          "zeroBuffers", "zeroRuns", "\"system\""}) {
    const std::size_t next = text.find(key, at);
    ASSERT_NE(next, std::string::npos) << key << " in " << text;
    at = next;
  }
}

TEST_F(AudioRecorderPulse, MicrophoneThatGoesAwayEndsWithItsErrorWhileSystemSoundGoesOn) {
  const std::optional<std::string> module = testing::loadListeningSource("brimlet_unplugged");
  ASSERT_TRUE(module) << "pactl could not load an input";
  testing::TonePlayer tone(2.5, 0.4);
  sleepSeconds(0.2);
  const double begin = platform::hostTimeSeconds();
  recorder->start(true, std::string("brimlet_unplugged"), bundle);
  sleepSeconds(1);
  testing::unloadModule(*module);
  sleepSeconds(1);
  const double end = platform::hostTimeSeconds();
  const AudioRecorder::Stopped stopped = recorder->stop();
  tone.wait();
  ASSERT_TRUE(stopped.error);
  try {
    std::rethrow_exception(stopped.error);
  } catch (const platform::CaptureError&) {
    EXPECT_EQ(describe(std::current_exception()),
              "Recording the microphone stopped: it was disconnected or turned off.");
  }
  ASSERT_EQ(stopped.recorded.size(), 2u);
  const std::vector<float> system = readSound(bundle.audioFile(AudioTrack::Kind::system));
  EXPECT_NEAR(system.size() / 2 / 48000.0, end - begin, 0.2);
  const std::vector<float> voice = readSound(bundle.audioFile(AudioTrack::Kind::microphone));
  EXPECT_NEAR(voice.size() / 2 / 48000.0, 0.75, 0.2);
}

TEST_F(AudioRecorderPulse, UnknownMicrophoneFailsTheStart) {
  try {
    recorder->start(false, std::string("brimlet_no_such_input"), bundle);
    FAIL() << "the start reported success";
  } catch (const platform::CaptureError&) {
    EXPECT_EQ(describe(std::current_exception()),
              "Recording the microphone could not start: it is not connected. Choose another "
              "microphone in Settings, or none.");
  }
  const AudioRecorder::Stopped stopped = recorder->stop();
  EXPECT_TRUE(stopped.recorded.empty());
}

}  // namespace
}  // namespace brimlet
