#include "capture/audio_recorder.h"

#include <gtest/gtest.h>

#include "audio_test_buffers.h"
#include "fake_audio_server.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using Output = platform::AudioCaptureStream::Output;
using testing::makeAudioBuffer;

struct AudioRecorderFixture {
  std::shared_ptr<testing::FakeAudioServer> server = std::make_shared<testing::FakeAudioServer>();
  std::shared_ptr<PauseClock> clock = std::make_shared<PauseClock>();
  testing::TempDir dir;
  RecordingBundle bundle{dir.path()};
  AudioRecorder recorder{server};
  AudioRecorderFixture() { recorder.setPauseClock(clock); }

  // `seconds` of sound from `from` in 10 ms buffers.
  void feed(Output output, double from, double seconds, float value = 0.25f) {
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
      server->deliver(output, makeAudioBuffer(480, from + i * 0.01, value));
    }
  }
  std::string diagnostics() const { return platform::readFile(bundle.audioDiagnosticsFile()); }
};

TEST(AudioRecorder, NoSourceWantedMakesNoStreamAndNoFiles) {
  AudioRecorderFixture fixture;
  fixture.recorder.start(false, std::nullopt, fixture.bundle);
  const AudioRecorder::Stopped stopped = fixture.recorder.stop();
  EXPECT_EQ(fixture.server->streamsMade, 0);
  EXPECT_TRUE(stopped.recorded.empty());
  EXPECT_FALSE(stopped.error);
  EXPECT_FALSE(std::filesystem::exists(fixture.bundle.audioDiagnosticsFile()));
}

TEST(AudioRecorder, BothTracksComeBackMicrophoneFirst) {
  AudioRecorderFixture fixture;
  fixture.recorder.start(true, std::string("mic-1"), fixture.bundle);
  EXPECT_TRUE(fixture.server->lastConfiguration.capturesSystemAudio);
  EXPECT_EQ(fixture.server->lastConfiguration.microphoneID, "mic-1");
  EXPECT_EQ(fixture.server->lastConfiguration.sampleRate, 48000);
  fixture.feed(Output::system, 10, 1);
  fixture.feed(Output::microphone, 10.005, 1);
  const AudioRecorder::Stopped stopped = fixture.recorder.stop();
  ASSERT_EQ(stopped.recorded.size(), 2u);
  EXPECT_EQ(stopped.recorded[0].kind, AudioTrack::Kind::microphone);
  EXPECT_NEAR(stopped.recorded[0].startHostTime, 10.255, 1e-6);
  EXPECT_EQ(stopped.recorded[1], (AudioRecorder::Recorded{AudioTrack::Kind::system, 10}));
  EXPECT_FALSE(stopped.error);
  EXPECT_TRUE(std::filesystem::exists(fixture.bundle.audioFile(AudioTrack::Kind::system)));
  EXPECT_TRUE(std::filesystem::exists(fixture.bundle.audioFile(AudioTrack::Kind::microphone)));

  const std::string diagnostics = fixture.diagnostics();
  EXPECT_EQ(diagnostics.find("{\"microphone\":{\"buffers\":100,\"discarded\":0.25,"), 0u)
      << diagnostics;
  EXPECT_NE(diagnostics.find("},\"system\":{\"buffers\":100,\"discarded\":0,\"filledGaps\":[],"
                             "\"format\":\"2 ch, 48000 Hz, Float32, interleaved\","
                             "\"formatChanges\":0,\"frames\":48000,\"zeroBuffers\":0,"
                             "\"zeroRuns\":[]}}"),
            std::string::npos)
      << diagnostics;
}

TEST(AudioRecorder, TrackWithoutAFileStillHasItsDiagnostics) {
  AudioRecorderFixture fixture;
  fixture.recorder.start(true, std::string("mic-1"), fixture.bundle);
  fixture.feed(Output::system, 10, 0.5);
  fixture.feed(Output::microphone, 10, 0.2);  // all inside the lead-in
  const AudioRecorder::Stopped stopped = fixture.recorder.stop();
  ASSERT_EQ(stopped.recorded.size(), 1u);
  EXPECT_EQ(stopped.recorded[0].kind, AudioTrack::Kind::system);
  EXPECT_FALSE(std::filesystem::exists(fixture.bundle.audioFile(AudioTrack::Kind::microphone)));
  const auto decoded = decodeRecordingJson<std::map<std::string, AudioFileWriter::Diagnostics>>(
      fixture.diagnostics());
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_FALSE(decoded.at("microphone").format);
  EXPECT_EQ(decoded.at("microphone").buffers, 20);
  EXPECT_TRUE(decoded.at("system").format);
}

TEST(AudioRecorder, PauseLeavesNoGapInTheFile) {
  AudioRecorderFixture fixture;
  fixture.recorder.start(true, std::nullopt, fixture.bundle);
  fixture.feed(Output::system, 10, 1);
  fixture.clock->pause(11);
  fixture.feed(Output::system, 11, 1, 0.5f);  // dropped
  fixture.clock->resume(12);
  fixture.feed(Output::system, 12.01, 1);
  const AudioRecorder::Stopped stopped = fixture.recorder.stop();
  EXPECT_FALSE(stopped.error);
  const auto decoded = decodeRecordingJson<std::map<std::string, AudioFileWriter::Diagnostics>>(
      fixture.diagnostics());
  const AudioFileWriter::Diagnostics& system = decoded.at("system");
  EXPECT_EQ(system.buffers, 200);
  EXPECT_TRUE(system.filledGaps.empty());
}

TEST(AudioRecorder, StreamThatStopsOnItsOwnGivesItsErrorAtTheStop) {
  AudioRecorderFixture fixture;
  fixture.recorder.start(true, std::string("mic-1"), fixture.bundle);
  fixture.feed(Output::system, 10, 1);
  fixture.feed(Output::microphone, 10, 0.5);
  fixture.server->endStream(Output::microphone, "Recording the microphone stopped: Entity killed");
  fixture.feed(Output::system, 11, 1);
  const AudioRecorder::Stopped stopped = fixture.recorder.stop();
  ASSERT_TRUE(stopped.error);
  try {
    std::rethrow_exception(stopped.error);
  } catch (const platform::CaptureError& error) {
    EXPECT_STREQ(error.what(), "Recording the microphone stopped: Entity killed");
  }
  EXPECT_EQ(stopped.recorded.size(), 2u);
  const auto decoded = decodeRecordingJson<std::map<std::string, AudioFileWriter::Diagnostics>>(
      fixture.diagnostics());
  EXPECT_EQ(decoded.at("system").frames, 2 * 48000);

  // The next take starts clean.
  fixture.recorder.start(true, std::nullopt, fixture.bundle);
  EXPECT_FALSE(fixture.recorder.stop().error);
}

TEST(AudioRecorder, StopAfterAFailedStartFinishesTheInstalledWriters) {
  AudioRecorderFixture fixture;
  fixture.server->startFailure = "Connection refused";
  EXPECT_THROW(fixture.recorder.start(true, std::string("mic-1"), fixture.bundle),
               platform::CaptureError);
  const AudioRecorder::Stopped stopped = fixture.recorder.stop();
  EXPECT_TRUE(stopped.recorded.empty());
  EXPECT_FALSE(stopped.error);
  const auto decoded = decodeRecordingJson<std::map<std::string, AudioFileWriter::Diagnostics>>(
      fixture.diagnostics());
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded.at("system"), AudioFileWriter::Diagnostics{});
  EXPECT_EQ(decoded.at("microphone"), AudioFileWriter::Diagnostics{});
}

}  // namespace
}  // namespace brimlet
