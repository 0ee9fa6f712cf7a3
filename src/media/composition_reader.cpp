#include "media/composition_reader.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "media/audio_file_reader.h"
#include "media/media_error.h"
#include "media/time_stretch.h"

namespace brimlet::media {

struct CompositionReader::TrackPlayer {
  const CompositionTrack* track = nullptr;
  const AudioMixInputParameters* parameters = nullptr;
  std::map<std::filesystem::path, std::unique_ptr<AudioFileReader>> readers;
  std::size_t segment = 0;
  // The stretcher of the sped-up segment being played, and the offset in
  // that segment of its next output frame.
  std::unique_ptr<PitchKeepingStretcher> stretcher;
  std::optional<std::size_t> stretchedSegment;
  std::int64_t stretchedOffset = 0;
};

namespace {

// Rounding a section's ends to ticks may leave a normal-speed stretch a tick
// longer or shorter than its source; that is played as it is, not stretched.
bool playsAtNormalSpeed(const CompositionSegment& segment) {
  return std::llabs(segment.sourceRange.duration - segment.target.duration) <= 1;
}

}  // namespace

CompositionReader::CompositionReader(Composition composition, AudioMix mix)
    : composition_(std::move(composition)), mix_(std::move(mix)) {
  duration_ = composition_.duration();
}

CompositionReader::~CompositionReader() = default;

AudioFileReader& CompositionReader::readerFor(TrackPlayer& player,
                                              const std::filesystem::path& path) {
  auto found = player.readers.find(path);
  if (found != player.readers.end()) return *found->second;
  std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path);
  if (!reader) throw MediaError(path.filename().string(), "open", "the file holds no sound");
  return *player.readers.emplace(path, std::move(reader)).first->second;
}

bool CompositionReader::startReading() {
  if (status_ != Status::unknown) return false;
  try {
    for (const CompositionTrack& track : composition_.tracks()) {
      auto player = std::make_unique<TrackPlayer>();
      player->track = &track;
      player->parameters = mix_.parametersFor(track.trackID());
      for (const CompositionSegment& segment : track.segments()) {
        if (segment.source) readerFor(*player, *segment.source);
      }
      players_.push_back(std::move(player));
    }
  } catch (const std::exception& error) {
    status_ = Status::failed;
    error_ = error.what();
    return false;
  }
  status_ = Status::reading;
  return true;
}

void CompositionReader::mixTrack(TrackPlayer& player, std::int64_t start, std::int64_t frames,
                                 std::vector<float>& mix) {
  const std::vector<CompositionSegment>& segments = player.track->segments();
  std::vector<float> sound;
  std::int64_t position = start;
  const std::int64_t end = start + frames;
  while (position < end) {
    while (player.segment < segments.size() && segments[player.segment].target.end() <= position) {
      ++player.segment;
    }
    if (player.segment >= segments.size()) return;
    const CompositionSegment& segment = segments[player.segment];
    const std::int64_t offset = position - segment.target.start;
    const std::int64_t count = std::min(end, segment.target.end()) - position;
    // Silent stretches, such as muted speed-ups, are neither decoded nor
    // stretched.
    if (segment.isEmpty() ||
        (player.parameters && player.parameters->maximumVolume({position, count}) == 0.0f)) {
      position += count;
      continue;
    }
    sound.clear();
    if (playsAtNormalSpeed(segment)) {
      AudioFileReader& reader = readerFor(player, *segment.source);
      const std::int64_t wanted = segment.sourceRange.start + offset;
      if (reader.position() != wanted) reader.seek(wanted);
      const std::int64_t available =
          std::max<std::int64_t>(0, std::min(count, segment.sourceRange.end() - wanted));
      reader.read(available, sound);
    } else {
      if (player.stretchedSegment != player.segment || player.stretchedOffset != offset) {
        // Starts at the segment's start, or where playing resumes after a
        // silent stretch that was skipped.
        const std::int64_t sourceOffset =
            static_cast<std::int64_t>(std::llround(static_cast<double>(offset) * segment.rate()));
        AudioFileReader* reader = &readerFor(player, *segment.source);
        const std::int64_t sourceEnd = segment.sourceRange.end();
        player.stretcher = std::make_unique<PitchKeepingStretcher>(
            segment.sourceRange.duration - sourceOffset, segment.target.duration - offset,
            [reader, next = segment.sourceRange.start + sourceOffset, sourceEnd](
                std::int64_t wanted, std::vector<float>& out) mutable {
              if (reader->position() != next) reader->seek(next);
              const std::int64_t got =
                  reader->read(std::min(wanted, std::max<std::int64_t>(0, sourceEnd - next)), out);
              next += got;
              return got;
            });
        player.stretchedSegment = player.segment;
      }
      player.stretcher->read(count, sound);
      player.stretchedOffset = offset + count;
    }
    // A file shorter than it claimed leaves silence.
    sound.resize(static_cast<std::size_t>(count) * 2, 0.0f);
    float* out = mix.data() + (position - start) * 2;
    for (std::int64_t i = 0; i < count; ++i) {
      const float gain = player.parameters ? player.parameters->volumeAt(position + i) : 1.0f;
      out[i * 2] += sound[static_cast<std::size_t>(i) * 2] * gain;
      out[i * 2 + 1] += sound[static_cast<std::size_t>(i) * 2 + 1] * gain;
    }
    position += count;
  }
}

void CompositionReader::seek(std::int64_t position) {
  position_ = std::clamp<std::int64_t>(position, 0, duration_);
  if (status_ == Status::completed) status_ = Status::reading;
  for (auto& player : players_) {
    // Segments are found again from the first, and a sped-up one starts a
    // fresh stretcher at the new offset.
    player->segment = 0;
    player->stretcher.reset();
    player->stretchedSegment.reset();
    player->stretchedOffset = 0;
  }
}

void CompositionReader::setMix(AudioMix mix) {
  mix_ = std::move(mix);
  for (auto& player : players_) player->parameters = mix_.parametersFor(player->track->trackID());
}

std::optional<AudioSampleBuffer> CompositionReader::copyNextSampleBuffer() {
  if (status_ != Status::reading) return std::nullopt;
  if (position_ >= duration_) {
    status_ = Status::completed;
    return std::nullopt;
  }
  const std::int64_t frames = std::min(bufferFrames, duration_ - position_);
  AudioSampleBuffer buffer;
  buffer.presentationTime = position_;
  buffer.samples.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  try {
    for (auto& player : players_) mixTrack(*player, position_, frames, buffer.samples);
  } catch (const std::exception& error) {
    status_ = Status::failed;
    error_ = error.what();
    return std::nullopt;
  }
  position_ += frames;
  return buffer;
}

}  // namespace brimlet::media
