#include "export/audio_mixer.h"

#include <algorithm>

#include "export/click_sound.h"
#include "media/audio_file_reader.h"

namespace brimlet {

namespace {

using media::ticksFromSeconds;

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

AudioMixer::Envelope toOutputTime(AudioMixer::Envelope envelope, const TimeMap& map) {
  for (VolumePoint& point : envelope) point.time = map.outputTime(point.time);
  return envelope;
}

}  // namespace

AudioMixer AudioMixer::make(const std::vector<AudioTrack>& tracks,
                            const std::vector<double>& clickTimes, const RecordingBundle& bundle,
                            media::Composition& composition, double start, double end,
                            const std::function<std::filesystem::path()>& clickSound) {
  AudioMixer mixer;
  mixer.rangeStart = start;

  std::vector<double> clicks;
  for (double time : clickTimes) {
    if (time >= start && time <= end) clicks.push_back(time);
  }
  std::sort(clicks.begin(), clicks.end());
  if (!clicks.empty()) {
    media::CompositionTrack& track = composition.addTrack();
    const std::filesystem::path file = clickSound ? clickSound() : clickSoundFile();
    const media::AudioFileInfo info = media::loadAudioFileInfo(file);
    if (info.hasAudioTrack) {
      // Where the click placed last ends, in composition ticks.
      std::int64_t placedEnd = 0;
      for (double click : clicks) {
        const std::int64_t at = ticksFromSeconds(click - start);
        if (at < placedEnd) continue;  // it would start inside the previous click
        if (at > placedEnd) track.insertEmptyTimeRange({placedEnd, at - placedEnd});
        track.insertTimeRange(file, {0, info.duration}, at);
        placedEnd = at + info.duration;
      }
      mixer.clickTrackID = track.trackID();
    }
  }

  for (const AudioTrack& recorded : tracks) {
    const std::filesystem::path file = bundle.audioFile(recorded.kind);
    const media::AudioFileInfo info = media::loadAudioFileInfo(file);
    if (!info.hasAudioTrack) continue;
    const double length = media::secondsFromTicks(info.duration);
    const double lo = std::max(start, recorded.offset);
    const double hi = std::min(recorded.offset + length, end);
    if (hi <= lo) continue;
    media::CompositionTrack& track = composition.addTrack();
    const std::int64_t from = ticksFromSeconds(lo - recorded.offset);
    track.insertTimeRange(file, {from, ticksFromSeconds(hi - recorded.offset) - from},
                          ticksFromSeconds(lo - start));
    mixer.trackIDs[recorded.kind] = track.trackID();
  }
  return mixer;
}

media::AudioMix AudioMixer::makeAudioMix(const RecordingEdit& edit, double duration) const {
  const TimeMap map(edit.speedSpans, duration);
  std::vector<Range> muted;
  for (const SpeedSpan& span : edit.speedSpans.value_or(std::vector<SpeedSpan>())) {
    // A block stored back to front mutes nothing.
    if (span.speed > 0 && span.mutesSound.value_or(true) && span.end > span.start) {
      muted.emplace_back(span.start, span.end);
    }
  }
  const double outputStart = map.outputTime(rangeStart);
  media::AudioMix mix;
  mix.inputParameters = trackParameters(edit, muted, map, duration, outputStart);
  if (clickTrackID) {
    const double volume =
        edit.cursor && edit.cursor->clickSound ? clamp01(edit.cursor->clickVolume) : 0.0;
    Envelope envelope{{0, volume}, {duration, volume}};
    envelope = shiftEnvelope(toOutputTime(muteRanges(envelope, muted, muteRamp), map), outputStart);
    media::AudioMixInputParameters parameters(*clickTrackID);
    applyEnvelope(envelope, parameters);
    mix.inputParameters.push_back(std::move(parameters));
  }
  return mix;
}

std::vector<media::AudioMixInputParameters> AudioMixer::trackParameters(
    const RecordingEdit& edit, const std::vector<Range>& muted, const TimeMap& map, double duration,
    double outputStart) const {
  std::vector<media::AudioMixInputParameters> result;
  for (const auto& [kind, trackID] : trackIDs) {
    const std::optional<double> stored =
        kind == AudioTrack::Kind::microphone ? edit.microphoneVolume : edit.systemVolume;
    const double base = clamp01(stored.value_or(1.0));
    const std::optional<std::vector<AudioSpan>> spans = edit.audioSpansForKind(kind);
    Envelope envelope =
        spans ? volumeEnvelope(*spans, base, duration) : Envelope{{0, base}, {duration, base}};
    envelope = shiftEnvelope(toOutputTime(muteRanges(envelope, muted, muteRamp), map), outputStart);
    media::AudioMixInputParameters parameters(trackID);
    applyEnvelope(envelope, parameters);
    result.push_back(std::move(parameters));
  }
  return result;
}

AudioMixer::Envelope AudioMixer::muteRanges(const Envelope& envelope,
                                            const std::vector<Range>& ranges, double ramp) {
  if (ranges.empty() || envelope.empty()) return envelope;
  std::vector<double> times;
  for (const VolumePoint& point : envelope) times.push_back(point.time);
  for (const auto& [s, e] : ranges) {
    times.insert(times.end(), {s - ramp, s, e, e + ramp});
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());

  Envelope result;
  result.reserve(times.size());
  for (double v : times) {
    const auto k = std::find_if(envelope.begin(), envelope.end(),
                                [v](const VolumePoint& point) { return point.time >= v; });
    double value = 0;
    if (k == envelope.begin()) {
      value = k->volume;
    } else if (k == envelope.end()) {
      value = envelope.back().volume;
    } else if (k->time > (k - 1)->time) {
      const VolumePoint& previous = *(k - 1);
      value = previous.volume +
              (v - previous.time) * (k->volume - previous.volume) / (k->time - previous.time);
    } else {
      value = k->volume;
    }
    double gain = 1;
    for (const auto& [s, e] : ranges) {
      if (!(s - ramp < v && v < e + ramp)) continue;
      if (v < s) {
        gain = std::min(gain, (s - v) / ramp);
      } else if (v > e) {
        gain = std::min(gain, (v - e) / ramp);
      } else {
        gain = 0;
      }
    }
    result.push_back({v, value * gain});
  }
  return result;
}

AudioMixer::Envelope AudioMixer::shiftEnvelope(const Envelope& envelope, double start) {
  if (start <= 0) return envelope;
  if (envelope.empty()) return {};
  Envelope result;
  for (std::size_t i = 0; i < envelope.size(); ++i) {
    const VolumePoint& point = envelope[i];
    if (point.time < start) continue;
    if (result.empty() && point.time > start && i > 0) {
      const VolumePoint& previous = envelope[i - 1];
      result.push_back(
          {0, previous.volume + (point.volume - previous.volume) * (start - previous.time) /
                                    (point.time - previous.time)});
    }
    result.push_back({point.time - start, point.volume});
  }
  if (result.empty()) return {{0, envelope.back().volume}};
  return result;
}

void AudioMixer::applyEnvelope(const Envelope& envelope,
                               media::AudioMixInputParameters& parameters) {
  parameters.setVolume(envelope.empty() ? 0.0f : static_cast<float>(envelope.front().volume), 0);
  for (std::size_t i = 1; i < envelope.size(); ++i) {
    const VolumePoint& a = envelope[i - 1];
    const VolumePoint& b = envelope[i];
    if (!(b.time > a.time)) continue;
    const std::int64_t start = ticksFromSeconds(a.time);
    if (a.volume != b.volume) {
      parameters.setVolumeRamp(static_cast<float>(a.volume), static_cast<float>(b.volume),
                               {start, ticksFromSeconds(b.time) - start});
    } else {
      parameters.setVolume(static_cast<float>(a.volume), start);
    }
  }
}

}  // namespace brimlet
