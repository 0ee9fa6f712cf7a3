#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/asset_writer.h"
#include "media/audio_sample_buffer.h"

namespace brimlet::media {

// AAC LC, 48 kHz, stereo, through FFmpeg's own AAC encoder.
struct AudioInputSettings {
  std::int64_t bitRate = 0;  // bits per second
};

// The audio input of an AssetWriter; it lives as long as its writer. It
// takes 48 kHz stereo float buffers. The encoder's priming samples are
// stamped before time 0, so the file's edit list starts the sound at 0.
class AssetWriterAudioInput {
 public:
  ~AssetWriterAudioInput();
  AssetWriterAudioInput(const AssetWriterAudioInput&) = delete;
  AssetWriterAudioInput& operator=(const AssetWriterAudioInput&) = delete;

  // Ready while the writer is writing and the input is not finished, unless
  // the sound is more than `interleaveWindow` seconds ahead of an open video
  // input, so that sound and pictures reach the file side by side.
  bool isReadyForMoreMediaData() const;

  static constexpr double interleaveWindow = 0.5;

  // Encodes the buffer. A buffer stamped after the end of the sound so far
  // is preceded by silence up to its time; one stamped earlier continues
  // the sound where it is. Returns false and sets the writer's status to
  // failed on any failure; once failed, every later append returns false.
  bool append(const AudioSampleBuffer& buffer);

  // No more sound will come: the rest and the encoder's delay are written.
  void markAsFinished();

 private:
  friend class AssetWriter;
  struct Encoder;
  AssetWriterAudioInput(AssetWriter& writer, const AudioInputSettings& settings);
  bool prepare();
  // Encodes whole frames from the pending samples (all of them when
  // `flush`, then the encoder's end).
  bool encodePending(bool flush);
  bool send(const AVFrame* frame);

  AssetWriter& writer_;
  AudioInputSettings settings_;
  std::unique_ptr<Encoder> encoder_;
  bool finished_ = false;
};

}  // namespace brimlet::media
