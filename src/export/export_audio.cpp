#include "export/export_audio.h"

#include <algorithm>

#include "export/audio_mixer.h"
#include "export/composition_time_map.h"
#include "export/export_error.h"
#include "model/time_map.h"
#include "render/render_plan.h"

namespace brimlet {

ExportAudioSource ExportAudioSource::fromPlan(const RenderPlan& plan) {
  ExportAudioSource source;
  source.meta = plan.meta();
  source.edit = plan.edit();
  for (const EventTimeline::Click& click : plan.clicks()) source.clickTimes.push_back(click.t);
  source.trimRange = plan.trimRange();
  source.alwaysHasAudioTrack = plan.settings() && plan.settings()->alwaysHasAudioTrack;
  return source;
}

std::unique_ptr<ExportAudio> ExportAudio::make(const RenderPlan& plan,
                                               const RecordingBundle& bundle) {
  return make(ExportAudioSource::fromPlan(plan), bundle);
}

std::unique_ptr<ExportAudio> ExportAudio::make(
    const ExportAudioSource& source, const RecordingBundle& bundle,
    const std::function<std::filesystem::path()>& clickSound) {
  const RecordingEdit& edit = source.edit;
  const double duration = source.meta.duration;
  std::vector<double> clickTimes;
  if (edit.cursor && edit.cursor->clickSound) clickTimes = source.clickTimes;
  const std::vector<AudioTrack> tracks = source.meta.audio.value_or(std::vector<AudioTrack>());
  const double start = source.trimRange.start;
  const double end = source.trimRange.end;
  const TimeMap map(edit.speedSpans, duration);

  media::Composition composition;
  std::optional<media::AudioMix> mix;
  if (!tracks.empty() || !clickTimes.empty()) {
    const AudioMixer mixer =
        AudioMixer::make(tracks, clickTimes, bundle, composition, start, end, clickSound);
    mix = mixer.makeAudioMix(edit, duration);
    applyToComposition(map, composition, start, end);
  }

  if (composition.tracks().empty()) {
    if (!source.alwaysHasAudioTrack) return nullptr;
    const double length = map.outputTime(end) - map.outputTime(start);
    return silence(static_cast<std::int64_t>(length * media::audioTicksPerSecond));
  }

  std::unique_ptr<ExportAudio> audio(new ExportAudio());
  audio->reader_ =
      std::make_unique<media::CompositionReader>(std::move(composition), std::move(*mix));
  if (!audio->reader_->startReading()) {
    throw ExportError::cannotStart(audio->reader_->error().value_or("audio reader"));
  }
  return audio;
}

std::unique_ptr<ExportAudio> ExportAudio::silence(std::int64_t frames) {
  std::unique_ptr<ExportAudio> audio(new ExportAudio());
  audio->silenceLeft_ = std::max<std::int64_t>(frames, 0);
  return audio;
}

std::optional<media::AudioSampleBuffer> ExportAudio::makeSilence() {
  if (silenceLeft_ < 1) return std::nullopt;
  const std::int64_t frames = std::min(silenceLeft_, silenceBufferFrames);
  media::AudioSampleBuffer buffer;
  buffer.presentationTime = silencePosition_;
  buffer.samples.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  silenceLeft_ -= frames;
  silencePosition_ += frames;
  return buffer;
}

void pumpAudio(ExportAudio* audio, media::AssetWriterAudioInput*& slot,
               const media::AssetWriter& writer) {
  if (audio == nullptr || slot == nullptr) return;
  while (true) {
    // Not ready: the input stays open for the next pump.
    if (!slot->isReadyForMoreMediaData()) return;
    std::optional<media::AudioSampleBuffer> buffer;
    if (media::CompositionReader* reader = audio->reader()) {
      buffer = reader->copyNextSampleBuffer();
      if (!buffer && reader->status() == media::CompositionReader::Status::failed) {
        throw ExportError::failed(reader->error().value_or("audio could not be read"));
      }
    } else {
      buffer = audio->makeSilence();
    }
    if (!buffer) break;
    if (!slot->append(*buffer)) {
      throw ExportError::failed(writer.errorDescription().value_or("audio append failed"));
    }
  }
  slot->markAsFinished();
  slot = nullptr;
}

}  // namespace brimlet
