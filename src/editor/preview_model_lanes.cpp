// The block selections, the lanes' spans in effect with their default blocks, and the rule that
// stores an untouched lane as absent.

#include "editor/preview_model.h"

namespace brimlet {

namespace {

// Within this of the take's ends, a single block counts as covering the whole take.
constexpr double kWholeTakeSlack = 0.001;

template <class T>
bool assign(std::optional<T>& field, const std::optional<T>& value) {
  if (field == value) return false;
  field = value;
  return true;
}

template <class S>
bool coversWholeTake(const std::vector<S>& spans, double duration) {
  return spans.size() == 1 && spans[0].start <= kWholeTakeSlack &&
         spans[0].end >= duration - kWholeTakeSlack;
}

}  // namespace

void PreviewModel::setSelectedZoomID(std::optional<QUuid> id) {
  if (assign(selectedZoomID_, id)) emit selectedZoomIDChanged();
  if (!id) return;
  setSelectedSpanID(std::nullopt);
  setSelectedAudio(std::nullopt);
  setSelectedKeySpanID(std::nullopt);
  setSelectedSpeedSpanID(std::nullopt);
  setSelectedLane(Lane::zooms());
}

void PreviewModel::setSelectedSpanID(std::optional<QUuid> id) {
  if (assign(selectedSpanID_, id)) emit selectedSpanIDChanged();
  if (!id) return;
  setSelectedZoomID(std::nullopt);
  setSelectedAudio(std::nullopt);
  setSelectedKeySpanID(std::nullopt);
  setSelectedSpeedSpanID(std::nullopt);
  setSelectedLane(Lane::webcam());
}

void PreviewModel::setSelectedSpeedSpanID(std::optional<QUuid> id) {
  if (assign(selectedSpeedSpanID_, id)) emit selectedSpeedSpanIDChanged();
  if (!id) return;
  setSelectedZoomID(std::nullopt);
  setSelectedSpanID(std::nullopt);
  setSelectedKeySpanID(std::nullopt);
  setSelectedAudio(std::nullopt);
  setSelectedLane(Lane::speed());
}

void PreviewModel::setSelectedKeySpanID(std::optional<QUuid> id) {
  if (assign(selectedKeySpanID_, id)) emit selectedKeySpanIDChanged();
  if (!id) return;
  setSelectedZoomID(std::nullopt);
  setSelectedSpanID(std::nullopt);
  setSelectedAudio(std::nullopt);
  setSelectedSpeedSpanID(std::nullopt);
  setSelectedLane(Lane::keys());
}

void PreviewModel::setSelectedAudio(std::optional<AudioSelection> selection) {
  if (assign(selectedAudio_, selection)) emit selectedAudioChanged();
  if (!selection) return;
  setSelectedZoomID(std::nullopt);
  setSelectedSpanID(std::nullopt);
  setSelectedKeySpanID(std::nullopt);
  setSelectedSpeedSpanID(std::nullopt);
  setSelectedLane(Lane::audio(selection->kind));
}

void PreviewModel::setSelectedLane(std::optional<Lane> lane) {
  if (assign(selectedLane_, lane)) emit selectedLaneChanged();
}

void PreviewModel::deselectAll() {
  setSelectedZoomID(std::nullopt);
  setSelectedSpanID(std::nullopt);
  setSelectedKeySpanID(std::nullopt);
  setSelectedSpeedSpanID(std::nullopt);
  setSelectedAudio(std::nullopt);
  setSelectedLane(std::nullopt);
}

void PreviewModel::deleteSelectedBlock() {
  if (selectedZoomID_) {
    deleteZoom();
  } else if (selectedSpanID_) {
    deleteWebcamSpan();
  } else if (selectedKeySpanID_) {
    deleteKeySpan();
  } else if (selectedSpeedSpanID_) {
    deleteSpeedSpan();
  } else if (selectedAudio_) {
    deleteAudioSpan();
  }
}

void PreviewModel::dropStaleSelections() {
  if (selectedZoomID_ && !selectedZoom()) setSelectedZoomID(std::nullopt);
  if (selectedSpanID_ && !selectedWebcamSpan()) setSelectedSpanID(std::nullopt);
  if (selectedAudio_ && !selectedAudioSpan()) setSelectedAudio(std::nullopt);
}

std::vector<WebcamSpan> PreviewModel::webcamSpans() const {
  if (edit_.webcamSpans) return *edit_.webcamSpans;
  return {defaultBlock<WebcamSpan>(duration_)};
}

std::vector<KeySpan> PreviewModel::keySpans() const {
  if (edit_.keySpans) return *edit_.keySpans;
  return {defaultBlock<KeySpan>(duration_)};
}

std::vector<AudioSpan> PreviewModel::audioSpans(AudioTrack::Kind kind) const {
  if (std::optional<std::vector<AudioSpan>> spans = edit_.audioSpansForKind(kind)) return *spans;
  return {defaultBlock<AudioSpan>(duration_)};
}

std::optional<std::vector<WebcamSpan>> PreviewModel::webcamSpansOrNil(std::vector<WebcamSpan> spans,
                                                                      double duration) {
  if (coversWholeTake(spans, duration) && !spans[0].shape && !spans[0].corner && !spans[0].size &&
      !spans[0].cornerRadius) {
    return std::nullopt;
  }
  return spans;
}

std::optional<std::vector<AudioSpan>> PreviewModel::audioSpansOrNil(std::vector<AudioSpan> spans,
                                                                    double duration) {
  if (coversWholeTake(spans, duration) && !spans[0].volume) return std::nullopt;
  return spans;
}

std::optional<std::vector<KeySpan>> PreviewModel::keySpansOrNil(std::vector<KeySpan> spans,
                                                                double duration) {
  if (coversWholeTake(spans, duration)) return std::nullopt;
  return spans;
}

void PreviewModel::changeLive(const std::function<void(RecordingEdit&)>& change) {
  changeLiveWith(change, InteractionKind::gesture);
}

void PreviewModel::changeLiveWith(const std::function<void(RecordingEdit&)>& change,
                                  InteractionKind kind) {
  RecordingEdit edit = beginLiveChange(kind);
  change(edit);
  applyLive(std::move(edit));
}

}  // namespace brimlet
