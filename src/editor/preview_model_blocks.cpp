// The webcam, keystroke and audio lanes: add, split, delete, reset and live changes of blocks.

#include <algorithm>

#include "editor/lane_rules.h"
#include "editor/preview_model.h"
#include "model/webcam_look.h"

namespace brimlet {

namespace {

template <class S>
std::vector<S> without(std::vector<S> spans, const QUuid& id) {
  spans.erase(
      std::remove_if(spans.begin(), spans.end(), [&](const S& span) { return span.id == id; }),
      spans.end());
  return spans;
}

template <class S>
S* findSpan(std::vector<S>& spans, const QUuid& id) {
  const auto found =
      std::find_if(spans.begin(), spans.end(), [&](const S& span) { return span.id == id; });
  return found == spans.end() ? nullptr : &*found;
}

void clearOverrides(WebcamSpan& span) {
  span.shape.reset();
  span.corner.reset();
  span.size.reset();
  span.cornerRadius.reset();
}

}  // namespace

// ---- Webcam ----

void PreviewModel::addWebcamSpan() {
  std::vector<WebcamSpan> spans = webcamSpans();
  const std::optional<QUuid> id = insertSpanAt(spans, currentTime_, duration_);
  if (!id) return;
  commitWebcamSpans(std::move(spans));
  setSelectedSpanID(id);
}

void PreviewModel::splitWebcamSpan() {
  std::vector<WebcamSpan> spans = webcamSpans();
  const std::optional<QUuid> id = splitSpanAt(spans, currentTime_);
  if (!id) return;
  commitWebcamSpans(std::move(spans));
  setSelectedSpanID(id);
}

void PreviewModel::deleteWebcamSpan() {
  if (!selectedSpanID_) return;
  commitWebcamSpans(without(webcamSpans(), *selectedSpanID_));
  setSelectedSpanID(std::nullopt);
}

void PreviewModel::resetWebcamSpanLook() {
  if (!selectedSpanID_) return;
  std::vector<WebcamSpan> spans = webcamSpans();
  WebcamSpan* span = findSpan(spans, *selectedSpanID_);
  if (span == nullptr) return;
  clearOverrides(*span);
  commitWebcamSpans(std::move(spans));
}

void PreviewModel::useWebcamLookForAll() {
  const std::optional<WebcamSpan> selected = selectedWebcamSpan();
  if (!selected) return;
  RecordingEdit edit = edit_;
  edit.setWebcamStyle(resolvedWebcamStyle(*selected, edit_.webcam.value_or(WebcamStyle())));
  std::vector<WebcamSpan> spans = webcamSpans();
  for (WebcamSpan& span : spans) clearOverrides(span);
  edit.webcamSpans = webcamSpansOrNil(std::move(spans), duration_);
  commit(edit);
}

void PreviewModel::commitWebcamSpans(std::vector<WebcamSpan> spans) {
  RecordingEdit edit = edit_;
  edit.webcamSpans = webcamSpansOrNil(std::move(spans), duration_);
  commit(edit);
}

void PreviewModel::changeWebcamSpansLive(
    const std::function<void(std::vector<WebcamSpan>&)>& change) {
  const double duration = duration_;
  changeLive([&](RecordingEdit& edit) {
    std::vector<WebcamSpan> spans =
        edit.webcamSpans ? *edit.webcamSpans
                         : std::vector<WebcamSpan>{defaultBlock<WebcamSpan>(duration)};
    change(spans);
    edit.webcamSpans = webcamSpansOrNil(std::move(spans), duration);
  });
}

void PreviewModel::changeSelectedWebcamSpanLook(std::vector<WebcamSpan>& spans,
                                                const QUuid& selectedID, const WebcamStyle& shared,
                                                const std::function<void(WebcamStyle&)>& change) {
  WebcamSpan* span = findSpan(spans, selectedID);
  if (span == nullptr) return;
  WebcamStyle look = resolvedWebcamStyle(*span, shared);
  change(look);
  setStyleOverrides(*span, look, shared);
}

// ---- Keystrokes ----

void PreviewModel::addKeySpan() {
  std::vector<KeySpan> spans = keySpans();
  const std::optional<QUuid> id = insertSpanAt(spans, currentTime_, duration_);
  if (!id) return;
  commitKeySpans(std::move(spans));
  setSelectedKeySpanID(id);
}

void PreviewModel::splitKeySpan() {
  std::vector<KeySpan> spans = keySpans();
  const std::optional<QUuid> id = splitSpanAt(spans, currentTime_);
  if (!id) return;
  commitKeySpans(std::move(spans));
  setSelectedKeySpanID(id);
}

void PreviewModel::deleteKeySpan() {
  if (!selectedKeySpanID_) return;
  commitKeySpans(without(keySpans(), *selectedKeySpanID_));
  setSelectedKeySpanID(std::nullopt);
}

std::optional<KeySpan> PreviewModel::selectedKeySpan() const {
  if (!selectedKeySpanID_) return std::nullopt;
  std::vector<KeySpan> spans = keySpans();
  const KeySpan* span = findSpan(spans, *selectedKeySpanID_);
  return span ? std::optional<KeySpan>(*span) : std::nullopt;
}

void PreviewModel::commitKeySpans(std::vector<KeySpan> spans) {
  RecordingEdit edit = edit_;
  edit.keySpans = keySpansOrNil(std::move(spans), duration_);
  commit(edit);
}

void PreviewModel::changeKeySpansLive(const std::function<void(std::vector<KeySpan>&)>& change) {
  const double duration = duration_;
  changeLive([&](RecordingEdit& edit) {
    std::vector<KeySpan> spans =
        edit.keySpans ? *edit.keySpans : std::vector<KeySpan>{defaultBlock<KeySpan>(duration)};
    change(spans);
    edit.keySpans = keySpansOrNil(std::move(spans), duration);
  });
}

void PreviewModel::setKeysShown(bool shown) {
  RecordingEdit edit = edit_;
  if (shown) {
    KeystrokeStyle keys = edit.keys.value_or(KeystrokeStyle());
    keys.hidden = false;
    edit.keys = keys;
  } else if (edit.keys) {
    edit.keys->hidden = true;
  }
  commit(edit);
}

// ---- Audio ----

void PreviewModel::addAudioSpan(AudioTrack::Kind kind) {
  std::vector<AudioSpan> spans = audioSpans(kind);
  const std::optional<QUuid> id = insertSpanAt(spans, currentTime_, duration_);
  if (!id) return;
  commitAudioSpans(std::move(spans), kind);
  setSelectedAudio(AudioSelection{kind, *id});
}

void PreviewModel::splitAudioSpan(AudioTrack::Kind kind) {
  std::vector<AudioSpan> spans = audioSpans(kind);
  const std::optional<QUuid> id = splitSpanAt(spans, currentTime_);
  if (!id) return;
  commitAudioSpans(std::move(spans), kind);
  setSelectedAudio(AudioSelection{kind, *id});
}

void PreviewModel::deleteAudioSpan() {
  if (!selectedAudio_) return;
  const AudioSelection selection = *selectedAudio_;
  commitAudioSpans(without(audioSpans(selection.kind), selection.id), selection.kind);
  setSelectedAudio(std::nullopt);
}

void PreviewModel::resetAudioSpanVolume() {
  if (!selectedAudio_) return;
  const AudioSelection selection = *selectedAudio_;
  std::vector<AudioSpan> spans = audioSpans(selection.kind);
  AudioSpan* span = findSpan(spans, selection.id);
  if (span == nullptr) return;
  span->volume.reset();
  commitAudioSpans(std::move(spans), selection.kind);
}

std::optional<AudioSpan> PreviewModel::selectedAudioSpan() const {
  if (!selectedAudio_) return std::nullopt;
  std::vector<AudioSpan> spans = audioSpans(selectedAudio_->kind);
  const AudioSpan* span = findSpan(spans, selectedAudio_->id);
  return span ? std::optional<AudioSpan>(*span) : std::nullopt;
}

void PreviewModel::commitAudioSpans(std::vector<AudioSpan> spans, AudioTrack::Kind kind) {
  RecordingEdit edit = edit_;
  edit.setAudioSpansForKind(audioSpansOrNil(std::move(spans), duration_), kind);
  commit(edit);
}

void PreviewModel::changeAudioSpansLive(
    AudioTrack::Kind kind, const std::function<void(std::vector<AudioSpan>&)>& change) {
  const double duration = duration_;
  changeLive([&](RecordingEdit& edit) {
    std::optional<std::vector<AudioSpan>> stored = edit.audioSpansForKind(kind);
    std::vector<AudioSpan> spans =
        stored ? std::move(*stored) : std::vector<AudioSpan>{defaultBlock<AudioSpan>(duration)};
    change(spans);
    edit.setAudioSpansForKind(audioSpansOrNil(std::move(spans), duration), kind);
  });
}

void PreviewModel::setSelectedAudioVolumeInSpans(std::vector<AudioSpan>& spans,
                                                 const AudioSelection& selection, double volume) {
  if (AudioSpan* span = findSpan(spans, selection.id)) span->volume = volume;
}

}  // namespace brimlet
