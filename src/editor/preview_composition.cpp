#include "editor/preview_composition.h"

#include <cmath>
#include <stdexcept>

#include "export/composition_time_map.h"
#include "export/export_error.h"
#include "media/video_decoder.h"

namespace brimlet {

namespace {

using media::ticksFromSeconds;

// The start and end of a file's video stream in seconds; none without video.
std::optional<std::pair<double, double>> videoTimeRange(const std::filesystem::path& file) {
  std::unique_ptr<media::VideoDecoder> decoder = media::VideoDecoder::open(file);
  if (!decoder) return std::nullopt;
  const double end = decoder->end();
  // The first picture's time is where the stream's range starts.
  decoder->start();
  std::optional<media::DecodedFrame> first = decoder->next();
  if (!first || !std::isfinite(end)) return std::nullopt;
  return std::pair{first->time, end};
}

}  // namespace

const media::CompositionTrack& PreviewComposition::screenTrack() const {
  for (const media::CompositionTrack& track : video.tracks()) {
    if (track.trackID() == instruction.screenTrackID) return track;
  }
  throw std::logic_error("a preview without its screen track");
}

const media::CompositionTrack* PreviewComposition::webcamTrack() const {
  if (!instruction.webcamTrackID) return nullptr;
  for (const media::CompositionTrack& track : video.tracks()) {
    if (track.trackID() == *instruction.webcamTrackID) return &track;
  }
  return nullptr;
}

PreviewComposition PreviewComposition::make(const RecordingBundle& bundle,
                                            const RecordingEdit& edit) {
  return make(bundle, std::make_shared<const RenderPlan>(RenderPlan::make(bundle, false, edit)));
}

PreviewComposition PreviewComposition::make(const RecordingBundle& bundle,
                                            std::shared_ptr<const RenderPlan> built) {
  PreviewComposition preview;
  preview.instruction.box = std::make_shared<RenderPlanBox>(std::move(built));
  const std::shared_ptr<const RenderPlan> plan = preview.instruction.box->plan();
  const double duration = plan->meta().duration;
  if (!(duration >= 0) || !std::isfinite(duration)) {
    throw std::runtime_error("meta.json gives the recording no length.");
  }
  const RenderSettings& settings = *plan->settings();
  preview.screenFile = bundle.screenVideoFile();
  preview.webcamFile = bundle.webcamVideoFile();

  // The screen video, its last picture held until the take's end when the file ends early.
  const auto range = videoTimeRange(preview.screenFile);
  if (!range) throw ExportError::noVideoTrack();
  media::CompositionTrack& screen = preview.video.addTrack();
  const std::int64_t from = ticksFromSeconds(range->first);
  const std::int64_t trackDuration = ticksFromSeconds(range->second) - from;
  if (trackDuration <= 0) throw ExportError::noVideoTrack();
  screen.insertTimeRange(preview.screenFile, {from, trackDuration}, 0);
  const std::int64_t take = ticksFromSeconds(std::round(duration * 600) / 600);
  const std::int64_t frame = ticksFromSeconds(1.0 / static_cast<double>(settings.frameRate));
  const std::int64_t missing = take - trackDuration;
  if (missing > 0 && trackDuration > frame) {
    screen.scaleTimeRange({trackDuration - frame, frame}, frame + missing);
  }
  preview.instruction.screenTrackID = screen.trackID();

  const std::optional<double> webcamOffset =
      plan->meta().webcam ? std::optional(plan->meta().webcam->offset) : std::nullopt;
  preview.instruction.webcamTrackID =
      addWebcamTrack(webcamOffset, preview.webcamFile, preview.video, duration);

  std::vector<double> clickTimes;
  for (const EventTimeline::Click& click : plan->clicks()) clickTimes.push_back(click.t);
  if (plan->meta().audio || !clickTimes.empty()) {
    preview.mixer = AudioMixer::make(plan->meta().audio.value_or(std::vector<AudioTrack>()),
                                     clickTimes, bundle, preview.audio, 0, duration);
  }

  // Video and sound are cut and rescaled together.
  const TimeMap map(plan->edit().speedSpans, duration);
  applyToComposition(map, preview.video, 0, duration);
  applyToComposition(map, preview.audio, 0, duration);

  PreviewInstruction& instruction = preview.instruction;
  instruction.duration =
      media::secondsFromTicks(std::max(preview.video.duration(), preview.audio.duration()));
  instruction.timeMap = map;
  instruction.requiredSourceTrackIDs.push_back(instruction.screenTrackID);
  if (instruction.webcamTrackID) {
    instruction.requiredSourceTrackIDs.push_back(*instruction.webcamTrackID);
  }
  preview.videoComposition = PreviewVideoComposition::forSettings(settings);
  if (preview.mixer) preview.audioMix = preview.mixer->makeAudioMix(plan->edit(), duration);
  return preview;
}

std::optional<std::int32_t> addWebcamTrack(std::optional<double> offset,
                                           const std::filesystem::path& webcamFile,
                                           media::Composition& composition, double duration) {
  if (!offset) return std::nullopt;
  const auto range = videoTimeRange(webcamFile);
  if (!range) return std::nullopt;
  const double length = range->second - range->first;
  const double o = *offset;
  const double start = o >= 0 ? o : 0;
  const double end = std::min(length + o, duration);
  if (!(end > start)) return std::nullopt;
  media::CompositionTrack& track = composition.addTrack();
  // Webcam times are placed at 1/90,000 s, then held in the composition's ticks.
  const auto at90k = [](double seconds) { return std::round(seconds * 90000) / 90000; };
  const std::int64_t from = ticksFromSeconds(range->first + at90k(start - o));
  const std::int64_t to = ticksFromSeconds(range->first + at90k(end - o));
  track.insertTimeRange(webcamFile, {from, to - from}, ticksFromSeconds(at90k(start)));
  return track.trackID();
}

std::optional<double> videoSourceTime(const media::CompositionTrack& track, double seconds) {
  const std::vector<media::CompositionSegment>& segments = track.segments();
  if (segments.empty() || !(seconds >= 0)) return std::nullopt;
  std::int64_t tick = ticksFromSeconds(seconds);
  if (tick >= segments.back().target.end()) tick = segments.back().target.end() - 1;
  for (const media::CompositionSegment& segment : segments) {
    if (tick < segment.target.start || tick >= segment.target.end()) continue;
    if (segment.isEmpty()) return std::nullopt;
    const double offset = static_cast<double>(tick - segment.target.start) * segment.rate();
    return media::secondsFromTicks(segment.sourceRange.start) + offset / media::audioTicksPerSecond;
  }
  return std::nullopt;
}

}  // namespace brimlet
