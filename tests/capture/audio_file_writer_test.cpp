#include "capture/audio_file_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "audio_test_buffers.h"
#include "media/audio_file_reader.h"
#include "model/recording_bundle.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using testing::makeAudioBuffer;
using testing::WrittenAudio;
using Span = AudioFileWriter::Diagnostics::Span;

constexpr double rate = 48000;

struct WriterFixture {
  std::shared_ptr<WrittenAudio> written = std::make_shared<WrittenAudio>();
  AudioFileWriter writer;
  WriterFixture(double discardLeading = 0, double fadeIn = 0)
      : writer("system.caf", discardLeading, fadeIn, testing::recordingOpener(written)) {}
  // Appends `frames` frames right where the file ends, `lag` frames late.
  void appendAtEnd(std::int64_t frames, double lag = 0, float value = 0.25f) {
    const double t = *writer.startHostTime() + (writer.framesWritten() + lag) / rate;
    writer.append(makeAudioBuffer(frames, t, value), t);
  }
};

TEST(AudioFileWriter, FirstBufferOpensTheFileAtItsOwnTimeWithoutLeadIn) {
  WriterFixture fixture;
  fixture.writer.append(makeAudioBuffer(480, 7.5), std::nullopt);
  EXPECT_EQ(fixture.writer.startHostTime(), 7.5);
  EXPECT_EQ(fixture.writer.diagnostics().discarded, 0);
  EXPECT_EQ(fixture.writer.diagnostics().format, "2 ch, 48000 Hz, Float32, interleaved");
  EXPECT_EQ(fixture.written->sampleRate, 48000);
  EXPECT_EQ(fixture.written->channels, 2);
  EXPECT_EQ(fixture.written->frames(), 480);
}

TEST(AudioFileWriter, MicrophoneLeadInIsDroppedAndTheStartFadesIn) {
  WriterFixture fixture(0.25, 0.05);
  // 700-frame buffers: 17 lie wholly in the 12,000-frame lead-in, the 18th
  // straddles it and loses its first 100 frames.
  const double t0 = 3;
  for (int i = 0; i < 30; ++i) {
    const double t = t0 + i * 700 / rate;
    fixture.writer.append(makeAudioBuffer(700, t, 0.5f), t);
    if (i < 17) {
      EXPECT_FALSE(fixture.writer.startHostTime()) << i;
    }
  }
  const auto& diagnostics = fixture.writer.diagnostics();
  EXPECT_EQ(diagnostics.buffers, 30);
  EXPECT_EQ(diagnostics.frames, 30 * 700);
  EXPECT_NEAR(*fixture.writer.startHostTime(), t0 + 0.25, 0.5 / rate);
  EXPECT_NEAR(diagnostics.discarded, 0.25, 1e-9);
  EXPECT_TRUE(diagnostics.filledGaps.empty());
  const auto& samples = fixture.written->samples;
  ASSERT_EQ(fixture.written->frames(), 13 * 700 - 100);
  EXPECT_EQ(fixture.written->writes.front(), 600);
  EXPECT_EQ(samples[0], 0);
  const int full = 16384;  // 0.5 in 16 bits
  EXPECT_EQ(samples[2 * 1200], full / 2);
  for (int i = 1; i < 2400; ++i) EXPECT_LE(samples[2 * (i - 1)], samples[2 * i]) << i;
  EXPECT_LT(samples[2 * 2399], full);
  EXPECT_EQ(samples[2 * 2400], full);
  EXPECT_EQ(samples[2 * 2400 + 1], full);
}

TEST(AudioFileWriter, BufferWhollyInLeadInCreatesNoFile) {
  WriterFixture fixture(0.25, 0.05);
  fixture.writer.append(makeAudioBuffer(4800, 1), 1);
  fixture.writer.append(makeAudioBuffer(4800, 1.1), 1.1);
  fixture.writer.finish();
  EXPECT_EQ(fixture.written->opens, 0);
  EXPECT_FALSE(fixture.writer.startHostTime());
  EXPECT_EQ(fixture.writer.diagnostics().buffers, 2);
  EXPECT_EQ(fixture.writer.diagnostics().frames, 9600);
  EXPECT_EQ(fixture.writer.diagnostics().discarded, 0);
  EXPECT_FALSE(fixture.writer.diagnostics().format);
}

TEST(AudioFileWriter, GapsUpTo50MsStayAndLongerOnesAreFilled) {
  struct Case {
    double lag;
    std::int64_t filled;
  };
  for (const Case& test : {Case{2400, 0}, Case{2401, 2401}, Case{1000.4, 0}, Case{3000.6, 3001}}) {
    WriterFixture fixture;
    fixture.writer.append(makeAudioBuffer(960, 2), 2);
    fixture.appendAtEnd(960, test.lag);
    const auto& gaps = fixture.writer.diagnostics().filledGaps;
    EXPECT_EQ(fixture.written->frames(), 1920 + test.filled) << test.lag;
    if (test.filled == 0) {
      EXPECT_TRUE(gaps.empty()) << test.lag;
      continue;
    }
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_DOUBLE_EQ(gaps[0].at, 960 / rate);
    EXPECT_NEAR(gaps[0].length, test.lag / rate, 1e-9);
    EXPECT_EQ(fixture.written->samples[2 * 960], 0);
    EXPECT_EQ(fixture.written->samples[2 * (960 + test.filled)], 8192);
  }
}

TEST(AudioFileWriter, LongGapIsWrittenInChunksOfOneSecond) {
  WriterFixture fixture;
  fixture.writer.append(makeAudioBuffer(480, 0), 0);
  fixture.appendAtEnd(480, 3.5 * rate);
  EXPECT_EQ(fixture.written->writes,
            (std::vector<std::int64_t>{480, 48000, 48000, 48000, 24000, 480}));
}

TEST(AudioFileWriter, OverlapsUpTo50MsAreAppendedAndLongerOnesTrimmed) {
  struct Case {
    double lead;
    std::int64_t written;
  };
  for (const Case& test : {Case{2400, 4800}, Case{2401, 4800 - 2401}, Case{5000, 0}}) {
    WriterFixture fixture;
    fixture.writer.append(makeAudioBuffer(4800, 0), 0);
    fixture.appendAtEnd(4800, -test.lead);
    EXPECT_EQ(fixture.written->frames(), 4800 + test.written) << test.lead;
    EXPECT_TRUE(fixture.writer.diagnostics().filledGaps.empty());
  }
}

TEST(AudioFileWriter, SpanListsStopAtOneHundredEntries) {
  WriterFixture fixture;
  fixture.writer.append(makeAudioBuffer(480, 0), 0);
  for (int i = 0; i < 101; ++i) {
    fixture.appendAtEnd(480, 0, 0.0f);
    fixture.appendAtEnd(480, 4800);
  }
  fixture.writer.finish();
  const auto& diagnostics = fixture.writer.diagnostics();
  EXPECT_EQ(diagnostics.filledGaps.size(), 100u);
  EXPECT_EQ(diagnostics.zeroRuns.size(), 100u);
  EXPECT_EQ(diagnostics.zeroBuffers, 101);
  // Every one of the 101 gaps is filled, listed or not.
  EXPECT_EQ(fixture.written->frames(), 480 + 101 * (480 + 4800 + 480));
}

TEST(AudioFileWriter, ZeroRunsEndAtSoundAtAFilledGapAndAtTheFinish) {
  WriterFixture fixture;
  fixture.writer.append(makeAudioBuffer(480, 0), 0);
  fixture.appendAtEnd(480, 0, 0.0f);
  fixture.appendAtEnd(480, 0, -0.0f);
  fixture.appendAtEnd(480);  // sound ends the first run
  fixture.appendAtEnd(480, 0, 0.0f);
  fixture.appendAtEnd(480, 4800, 0.0f);  // the fill ends the second run
  fixture.writer.finish();               // and the finish the third
  EXPECT_EQ(fixture.writer.diagnostics().zeroRuns,
            (std::vector<Span>{{480 / rate, 960 / rate},
                               {1920 / rate, 480 / rate},
                               {(2400 + 4800) / rate, 480 / rate}}));
  EXPECT_EQ(fixture.writer.diagnostics().zeroBuffers, 4);
  EXPECT_TRUE(fixture.written->closed);
}

TEST(AudioFileWriter, NanIsNotSilence) {
  WriterFixture fixture;
  fixture.writer.append(makeAudioBuffer(480, 0, std::nanf("")), 0);
  EXPECT_EQ(fixture.writer.diagnostics().zeroBuffers, 0);
}

TEST(AudioFileWriter, BufferOfAnotherFormatIsConvertedToTheFilesFormat) {
  WriterFixture fixture;
  fixture.writer.append(makeAudioBuffer(480, 0), 0);
  const platform::AudioFormat monoShorts{48000, 1, platform::AudioSampleType::int16, true};
  const platform::AudioFormat planarFloat{48000, 2, platform::AudioSampleType::float32, false};
  fixture.writer.append(makeAudioBuffer(480, 480 / rate, 0.5f, false, monoShorts), 480 / rate);
  fixture.writer.append(makeAudioBuffer(480, 960 / rate, -0.5f, false, planarFloat), 960 / rate);
  fixture.appendAtEnd(480);
  const auto& diagnostics = fixture.writer.diagnostics();
  EXPECT_EQ(diagnostics.formatChanges, 2);
  EXPECT_EQ(diagnostics.format, "2 ch, 48000 Hz, Float32, interleaved");
  EXPECT_TRUE(diagnostics.filledGaps.empty());
  ASSERT_EQ(fixture.written->frames(), 4 * 480);
  const auto& samples = fixture.written->samples;
  EXPECT_EQ(samples[0], 8192);
  EXPECT_NEAR(samples[2 * 480], 16384, 2);
  EXPECT_NEAR(samples[2 * 480 + 1], 16384, 2);
  EXPECT_EQ(samples[2 * 960 + 1], -16384);
  EXPECT_EQ(samples[2 * 1440], 8192);
}

TEST(AudioFileWriter, FailedWriteStopsEverything) {
  WriterFixture fixture;
  fixture.written->failingWrite = 1;
  fixture.writer.append(makeAudioBuffer(480, 0), 0);
  fixture.appendAtEnd(480);
  ASSERT_TRUE(fixture.writer.error());
  const AudioFileWriter::Diagnostics before = fixture.writer.diagnostics();
  fixture.writer.append(makeAudioBuffer(480, 1), 1);
  fixture.writer.append(makeAudioBuffer(480, 9), 9);
  EXPECT_EQ(fixture.writer.diagnostics(), before);
  EXPECT_EQ(fixture.written->writes.size(), 2u);
  try {
    std::rethrow_exception(fixture.writer.error());
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "disk full");
  }
}

TEST(AudioFileWriter, InvalidBuffersAreNotCounted) {
  WriterFixture fixture;
  platform::AudioBuffer empty = makeAudioBuffer(0, 0);
  platform::AudioBuffer noFormat = makeAudioBuffer(480, 0);
  noFormat.format.sampleRate = 0;
  platform::AudioBuffer shortPlane = makeAudioBuffer(480, 0);
  shortPlane.planes[0].resize(100);
  for (const auto* buffer : {&empty, &noFormat, &shortPlane}) fixture.writer.append(*buffer, 0);
  EXPECT_EQ(fixture.writer.diagnostics(), AudioFileWriter::Diagnostics{});
  EXPECT_EQ(fixture.written->opens, 0);
}

TEST(AudioFileWriter, OpenFailureIsKept) {
  testing::TempDir dir;
  AudioFileWriter writer(dir / "missing" / "system.caf", 0, 0);
  writer.append(makeAudioBuffer(480, 0), 0);
  EXPECT_TRUE(writer.error());
  EXPECT_FALSE(std::filesystem::exists(dir / "missing" / "system.caf"));
}

TEST(AudioFileWriter, DiagnosticsKeepTheirKeysInSortedOrderAndReadBack) {
  AudioFileWriter::Diagnostics diagnostics;
  diagnostics.buffers = 3;
  diagnostics.frames = 1440;
  diagnostics.filledGaps = {{0.5, 0.25}};
  const std::string withoutFormat = encodeRecordingJson(diagnostics);
  EXPECT_EQ(withoutFormat, R"({"buffers":3,"discarded":0,"filledGaps":[{"at":0.5,"length":0.25}],)"
                           R"("formatChanges":0,"frames":1440,"zeroBuffers":0,"zeroRuns":[]})");
  diagnostics.format = "2 ch, 48000 Hz, Float32, interleaved";
  EXPECT_EQ(decodeRecordingJson<AudioFileWriter::Diagnostics>(encodeRecordingJson(diagnostics)),
            diagnostics);
  EXPECT_THROW(decodeRecordingJson<AudioFileWriter::Diagnostics>(R"({"buffers":1})"),
               JsonDecodingError);
}

// The real file: 16-bit PCM in CAF that ffprobe and our own reader open.
TEST(AudioFileWriter, WritesACafFileThatReadersOpen) {
  testing::TempDir dir;
  const auto path = dir / "microphone.caf";
  {
    AudioFileWriter writer(path, 0, 0);
    for (int i = 0; i < 100; ++i) {
      writer.append(makeAudioBuffer(480, i * 0.01, 0.5f, true), i * 0.01);
    }
    writer.finish();
    ASSERT_FALSE(writer.error());
  }
  const std::string command =
      "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels"
      " -of default=noprint_wrappers=1 '" +
      path.string() + "'";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[256];
    while (fgets(line, sizeof line, pipe)) output += line;
    pclose(pipe);
  }
  EXPECT_EQ(output, "codec_name=pcm_s16le\nsample_rate=48000\nchannels=2\n");

  auto reader = media::AudioFileReader::open(path);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->duration(), 48000);
  std::vector<float> samples;
  EXPECT_EQ(reader->read(48000, samples), 48000);
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, sample);
  EXPECT_NEAR(peak, 0.5, 0.001);
}

}  // namespace
}  // namespace brimlet
