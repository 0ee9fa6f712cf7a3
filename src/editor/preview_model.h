#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QUuid>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/async_task.h"
#include "editor/edit_file.h"
#include "editor/preview_factory.h"
#include "editor/preview_lane.h"
#include "editor/preview_player.h"
#include "editor/render_plan_box.h"
#include "export/audio_mixer.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "model/time_map.h"

class QUndoStack;

namespace brimlet {

class LookPresetStore;
struct LookPreset;
namespace platform {
class UserDefaults;
}

// What an editor model needs from outside; members left empty take the default their comment
// names.
struct PreviewModelServices {
  // Required: makes the preview and its player.
  std::shared_ptr<PreviewFactory> factory;
  // Default: platform::standardUserDefaults().
  platform::UserDefaults* defaults = nullptr;
  // Default: LookPresetStore::shared().
  LookPresetStore* presets = nullptr;
  // The open panel of a background image: shown modally with `message`, starting in `folder`
  // when given; returns the chosen file or none. Without one, no image can be chosen.
  std::function<std::optional<std::filesystem::path>(
      const QString& message, const std::optional<std::filesystem::path>& folder)>
      chooseImage;
  // Calls `fire` on the main thread once `ms` milliseconds have passed: the wait of a colour
  // change for the next one. Default: a precise single-shot timer. A firing that a later colour
  // change or a commit has made stale does nothing, so an implementation need not cancel.
  std::function<void(int ms, std::function<void()> fire)> startDelay;
};

// The name under which a chosen background image is copied into the recording folder:
// "background-", the first 8 characters of `id`'s text, "." and the file's extension in lower
// case ("png" without one).
std::string backgroundImageFileName(const std::filesystem::path& chosen, const QUuid& id);

// The editor's model of one recording folder: the edit as shown, the preview player and its
// playhead, the selection, and every operation through which the editor changes the edit. A
// main-thread object; each property's signal is emitted only when its value changes.
//
// Changes go through applyLive (shown, not saved) and commit (shown, saved to edit.json, one
// undo step on the window's undo stack). A gesture opens an interaction with its first live
// change and ends it with endInteraction, which commits once; a run of colour changes ends
// itself 0.4 s after the last one. Only one interaction is open at a time: a change of another
// kind, a commit, undo, redo, flushPendingChanges and stop first commit the open one.
class PreviewModel : public QObject {
  Q_OBJECT

 public:
  using Lane = PreviewLane;
  using AudioSelection = PreviewAudioSelection;

  // The id of the block a never-edited webcam, keystroke or audio lane shows.
  static const QUuid& defaultSpanID();
  // How long a colour change waits for the next one before it is committed.
  static constexpr int colorCommitDelayMs = 400;

  PreviewModel(std::filesystem::path bundleFolder, PreviewModelServices services,
               QObject* parent = nullptr);
  ~PreviewModel() override;

  // ---- State, as the views read it ----
  const std::filesystem::path& bundleFolder() const { return bundle_.folder; }
  PreviewPlayer* player() const { return player_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  const std::optional<std::string>& editError() const { return editError_; }
  // True while edit.json is of a newer version than this build writes: saving the shown edit
  // would drop what the file holds, so no change is taken or written (and undo and redo do
  // nothing) until the file reads again; editError says why.
  bool isEditReadOnly() const { return editReadOnly_; }
  const RecordingEdit& edit() const { return edit_; }
  double duration() const { return duration_; }
  QSizeF sourceSize() const { return sourceSize_; }
  const std::vector<AudioTrack::Kind>& audioKinds() const { return audioKinds_; }
  bool hasWebcam() const { return hasWebcam_; }
  bool hasKeys() const { return hasKeys_; }
  const std::vector<double>& keyPressTimes() const { return keyPressTimes_; }
  double currentTime() const { return currentTime_; }
  bool isPlaying() const { return isPlaying_; }
  bool isLooping() const { return isLooping_; }
  // Stored, and written to the user defaults ("editorLoops") on every call.
  void setLooping(bool on);
  const std::vector<ZoomSegment>& automaticZooms() const { return automaticZooms_; }
  const std::shared_ptr<RenderPlanBox>& box() const { return box_; }
  const std::optional<AudioMixer>& mixer() const { return mixer_; }
  const std::optional<std::string>& knownEditData() const { return knownEditData_; }
  // True while a write of edit.json is under way; editSaved() follows its end.
  bool isSavingEdit() const { return savesUnderWay_ > 0; }
  const TimeMap& playerMap() const { return playerMap_; }
  bool isSeeking() const { return isSeeking_; }
  bool isLoading() const { return loading_; }

  // ---- Loading and playback ----
  // Loads the recording into a playable preview; returns at once and emits loadFinished when
  // done. On failure errorMessage says why and there is no player.
  Task<void> load();
  // Commits an open interaction, then pauses and releases the player and its observers.
  void stop();
  // Moves the playhead to t, clamped to the take; at most one player seek is in flight, and
  // the last position asked for is where it ends. No effect without a player.
  void seek(double t);
  // Pauses, then moves the playhead by `seconds`.
  void step(double seconds);
  // Pauses a playing player; otherwise plays within the trimmed range.
  void togglePlay();

  // ---- Edits, commits and undo ----
  // The window's undo stack; held weakly. Without one, changes are saved but not undoable. The
  // window's Undo and Redo call undo() and redo() here, which commit a pending change first.
  void setUndoStack(QUndoStack* stack);
  // Shows `edit` at once; writes nothing.
  void applyLive(RecordingEdit edit);
  // Shows `edit`, writes edit.json and adds one undo step; nothing when it equals the shown
  // edit. A change made to edit.json by someone else since this model last read or wrote it is
  // kept where the new edit leaves it alone (see mergeEdits) and becomes an undo step of its own.
  void commit(RecordingEdit edit);
  // Closes an open interaction with one commit; nothing when none is open.
  void endInteraction();
  bool isInteracting() const { return editBeforeInteraction_.has_value(); }
  // The edit as it was when the open interaction began; none while none is open.
  const std::optional<RecordingEdit>& editBeforeInteraction() const {
    return editBeforeInteraction_;
  }
  // One step of a gesture (a drag, a trim, a slider): applies `change` to the edit as it was
  // before the gesture began (opening the interaction on the first step) and shows the result.
  // `change` describes the whole change since the gesture began. End it with endInteraction.
  void changeLive(const std::function<void(RecordingEdit&)>& change);
  // Takes over an edit.json that someone else changed.
  void reloadEditIfChanged();
  // The same with the file read on a worker thread, for the window's poll every second: the
  // change is taken over when the read comes back, unless the model wrote the file meanwhile.
  Task<void> pollEditFile();
  // Commits what is waiting (an open interaction, a pending colour change). The window calls it
  // before an export.
  void flushPendingChanges();
  // Undo and redo of the undo stack, after flushing a pending change.
  void undo();
  void redo();

  // ---- Zoom lane ----
  std::vector<ZoomSegment> zoomsInEffect() const;
  std::optional<ZoomSegment> selectedZoom() const;
  double zoomAmount() const;
  QSizeF zoomedVisibleSize() const;
  void setZoomFollowsCursor(bool followsCursor, const QUuid& zoomID);
  void setSelectedZoomAmount(std::optional<double> amount);
  void addZoom();
  bool canSplitZoom() const;
  void splitZoom();
  void deleteZoom();
  void useZoomAmountForAll();

  // ---- Looks and presets ----
  KeystrokeStyle keystrokeStyle() const;
  double outputDuration() const;
  void chooseBackgroundImage();
  std::optional<std::filesystem::path> backgroundImageFile() const;
  // The rules write the colour (sRGB components 0...1) into one field of the look.
  using FrameColorRule = std::function<FrameStyle::Fill(const RecordingEdit&, const RGBColor&)>;
  using CursorColorRule = std::function<void(CursorStyle&, const RGBColor&)>;
  using KeysColorRule = std::function<void(KeystrokeStyle&, const RGBColor&)>;
  void changeFrameColor(const FrameColorRule& rule, double red, double green, double blue);
  void changeCursorColor(const CursorColorRule& rule, double red, double green, double blue);
  void changeKeysColor(const KeysColorRule& rule, double red, double green, double blue);
  std::optional<WebcamSpan> selectedWebcamSpan() const;
  WebcamStyle selectedWebcamStyle() const;
  void setWebcamShape(bool done, WebcamStyle::Shape shape);
  void setWebcamCorner(bool done, WebcamStyle::Corner corner);
  void setWebcamSize(bool done, double size);
  void setWebcamCornerRadius(bool done, double cornerRadius);
  void applyPreset(const LookPreset& preset);
  void updatePreset(const QUuid& presetID);
  void saveLookAsPreset(const std::string& name);

  // ---- Selection ----
  const std::optional<QUuid>& selectedZoomID() const { return selectedZoomID_; }
  const std::optional<QUuid>& selectedSpanID() const { return selectedSpanID_; }
  const std::optional<QUuid>& selectedKeySpanID() const { return selectedKeySpanID_; }
  const std::optional<QUuid>& selectedSpeedSpanID() const { return selectedSpeedSpanID_; }
  const std::optional<AudioSelection>& selectedAudio() const { return selectedAudio_; }
  const std::optional<Lane>& selectedLane() const { return selectedLane_; }
  // Selecting a block clears every other block selection and selects its lane.
  void setSelectedZoomID(std::optional<QUuid> id);
  void setSelectedSpanID(std::optional<QUuid> id);
  void setSelectedKeySpanID(std::optional<QUuid> id);
  void setSelectedSpeedSpanID(std::optional<QUuid> id);
  void setSelectedAudio(std::optional<AudioSelection> selection);
  void setSelectedLane(std::optional<Lane> lane);
  void deselectAll();
  void deleteSelectedBlock();

  // ---- Webcam, keystroke and audio lanes ----
  // The block a never-edited lane shows: the whole take, with defaultSpanID.
  template <class S>
  static S defaultBlock(double duration) {
    S span{};
    span.id = defaultSpanID();
    span.start = 0;
    span.end = duration;
    return span;
  }
  std::vector<WebcamSpan> webcamSpans() const;
  std::vector<KeySpan> keySpans() const;
  std::vector<AudioSpan> audioSpans(AudioTrack::Kind kind) const;
  // None for a list that is one plain block over the whole take (an untouched lane).
  static std::optional<std::vector<WebcamSpan>> webcamSpansOrNil(std::vector<WebcamSpan> spans,
                                                                 double duration);
  static std::optional<std::vector<AudioSpan>> audioSpansOrNil(std::vector<AudioSpan> spans,
                                                               double duration);
  static std::optional<std::vector<KeySpan>> keySpansOrNil(std::vector<KeySpan> spans,
                                                           double duration);
  void addWebcamSpan();
  void splitWebcamSpan();
  void deleteWebcamSpan();
  void resetWebcamSpanLook();
  void useWebcamLookForAll();
  void commitWebcamSpans(std::vector<WebcamSpan> spans);
  void changeWebcamSpansLive(const std::function<void(std::vector<WebcamSpan>&)>& change);
  static void changeSelectedWebcamSpanLook(std::vector<WebcamSpan>& spans, const QUuid& selectedID,
                                           const WebcamStyle& shared,
                                           const std::function<void(WebcamStyle&)>& change);
  void addKeySpan();
  void splitKeySpan();
  void deleteKeySpan();
  std::optional<KeySpan> selectedKeySpan() const;
  void commitKeySpans(std::vector<KeySpan> spans);
  void changeKeySpansLive(const std::function<void(std::vector<KeySpan>&)>& change);
  void setKeysShown(bool shown);
  void addAudioSpan(AudioTrack::Kind kind);
  void splitAudioSpan(AudioTrack::Kind kind);
  void deleteAudioSpan();
  void resetAudioSpanVolume();
  std::optional<AudioSpan> selectedAudioSpan() const;
  void commitAudioSpans(std::vector<AudioSpan> spans, AudioTrack::Kind kind);
  void changeAudioSpansLive(AudioTrack::Kind kind,
                            const std::function<void(std::vector<AudioSpan>&)>& change);
  static void setSelectedAudioVolumeInSpans(std::vector<AudioSpan>& spans,
                                            const AudioSelection& selection, double volume);

  // ---- Speed lane ----
  void addSpeedSpan();
  void splitSpeedSpan();
  void deleteSpeedSpan();
  std::optional<SpeedSpan> selectedSpeedSpan() const;
  void setSelectedSpeed(double speed);
  void setSelectedSpeedMutesSound(bool on);
  void commitSpeedSpans(std::vector<SpeedSpan> spans);
  void changeSpeedSpansLive(const std::function<void(std::vector<SpeedSpan>&)>& change);
  // Adds a 4x block without sound for each stretch of continuous typing; returns how many.
  int speedUpTyping();

 signals:
  // The writes of edit.json under way have all ended.
  void editSaved();
  void playerChanged();
  void errorMessageChanged();
  void editErrorChanged();
  void editReadOnlyChanged();
  void editChanged();
  void durationChanged();
  void sourceSizeChanged();
  void audioKindsChanged();
  void hasWebcamChanged();
  void hasKeysChanged();
  void keyPressTimesChanged();
  void currentTimeChanged();
  void isPlayingChanged();
  void isLoopingChanged();
  void selectedZoomIDChanged();
  void selectedSpanIDChanged();
  void selectedKeySpanIDChanged();
  void selectedSpeedSpanIDChanged();
  void selectedAudioChanged();
  void selectedLaneChanged();
  // A load ended, with a player or with errorMessage set.
  void loadFinished();

 private:
  friend class EditUndoCommand;

  // What kind of live change an interaction is made of.
  enum class InteractionKind { gesture, color };

  struct EndObserver {
    std::shared_ptr<PreviewItem> item;
    PreviewItem::ObserverID id = 0;
  };

  // Loading and playback.
  using BuildDone =
      std::function<void(PreviewModel&, std::optional<PreviewBuild>, const std::string& failure)>;
  // Builds the preview for `edit` on a pool thread; `done` runs on the main thread with the
  // build, or none and the failure's text, unless the model is gone by then.
  Task<void> buildPreview(RecordingEdit edit, BuildDone done);
  void finishLoad(std::uint64_t generation, std::optional<PreviewBuild> build,
                  const std::string& failure, const RecordingEdit& edit);
  void playerTimeChanged(double seconds);
  void updatePlaybackEnd();
  void playerDidReachEnd();
  void finishSeek();
  void installEndObserver(const std::shared_ptr<PreviewItem>& item);
  TrimRange trimRange() const { return edit_.trimRange(duration_); }

  // Commits.
  // The edit an interactive change of `kind` starts from; opens the interaction.
  RecordingEdit beginLiveChange(InteractionKind kind);
  // False when the edit was not taken: it equals the shown one, or edit.json is of a newer
  // version.
  bool commitEdit(const RecordingEdit& edit);
  void setEditReadOnly(bool on);
  void registerUndo(const RecordingEdit& before, const RecordingEdit& after);
  // Shows and saves an edit of an undo or redo step, adding no step.
  void applyUndoStep(const RecordingEdit& edit);
  // Encodes the edit and saves it off the main thread (saveEdit).
  void writeEdit(const RecordingEdit& edit);
  Task<void> saveEdit(std::string bytes, std::uint64_t write);
  void takeOverEditFile(const EditFileRead& file);
  void scheduleRender();
  // Brings the shared render plan up to the edit, one update at a time.
  Task<void> runRenderLoop();
  void applyRenderSettings(const RenderSettings& settings);
  void rebuildPreview();
  void finishRebuild(std::optional<PreviewBuild> build, const std::string& failure,
                     const RecordingEdit& builtFor);
  std::optional<media::AudioMix> audioMixFor(const RecordingEdit& edit) const;
  void startColorCommit();
  void dropStaleSelections();

  // Setters that notify on a change.
  void setErrorMessage(std::optional<std::string> message);
  void setEditError(std::optional<std::string> message);
  void setEdit(RecordingEdit edit);
  void setCurrentTime(double time);
  void setIsPlaying(bool playing);

  // Lanes.
  // Stores `zooms` as the zooms of `edit` and commits it.
  void commitZooms(std::vector<ZoomSegment> zooms, RecordingEdit edit);
  void changeLiveWith(const std::function<void(RecordingEdit&)>& change, InteractionKind kind);
  void changeWebcamLook(bool done, const std::function<void(WebcamStyle&)>& change);
  LookPresetStore& presetStore();

  RecordingBundle bundle_;
  PreviewModelServices services_;

  std::unique_ptr<PreviewPlayer> player_;
  std::optional<std::string> errorMessage_;
  std::optional<std::string> editError_;
  bool editReadOnly_ = false;
  RecordingEdit edit_;
  double duration_ = 0;
  QSizeF sourceSize_{16, 9};
  std::vector<AudioTrack::Kind> audioKinds_;
  bool hasWebcam_ = false;
  bool hasKeys_ = false;
  std::vector<double> keyPressTimes_;
  double currentTime_ = 0;
  bool isPlaying_ = false;
  bool isLooping_ = false;

  std::optional<QUuid> selectedZoomID_;
  std::optional<QUuid> selectedSpanID_;
  std::optional<QUuid> selectedKeySpanID_;
  std::optional<QUuid> selectedSpeedSpanID_;
  std::optional<AudioSelection> selectedAudio_;
  std::optional<Lane> selectedLane_;

  QPointer<QUndoStack> undoStack_;
  std::vector<ZoomSegment> automaticZooms_;
  std::shared_ptr<RenderPlanBox> box_;
  std::optional<AudioMixer> mixer_;
  std::optional<std::string> knownEditData_;
  std::optional<RecordingEdit> editBeforeInteraction_;
  InteractionKind interactionKind_ = InteractionKind::gesture;
  std::optional<PreviewPlayer::ObserverID> timeObserver_;
  std::optional<EndObserver> endObserver_;

  // A load whose generation is no longer current is dropped when it ends.
  std::uint64_t loadGeneration_ = 0;
  bool loading_ = false;
  // Counts the writes of edit.json, so that a poll's read that a write overtook is dropped and
  // only the newest write's outcome counts.
  std::uint64_t editWrites_ = 0;
  int savesUnderWay_ = 0;
  // Shared with the writes on the workers: they land one at a time, newest last.
  struct EditFileLane {
    std::mutex mutex;  // guards written, and the file while a write runs
    std::uint64_t written = 0;
  };
  std::shared_ptr<EditFileLane> editFileLane_ = std::make_shared<EditFileLane>();
  bool renderRunning_ = false;
  bool needsRender_ = false;
  bool rebuildRunning_ = false;
  bool rebuildAgain_ = false;
  bool isSeeking_ = false;
  std::optional<double> pendingSeek_;
  TimeMap playerMap_;
  // The speed blocks the current item's composition was cut for; the sound mix follows them,
  // not the shown edit's, until the item is rebuilt.
  std::optional<std::vector<SpeedSpan>> itemSpeedSpans_;
  // Counts the colour commits started and stopped; a wait that ends for an older count is
  // stale.
  std::uint64_t colorCommitGeneration_ = 0;
};

}  // namespace brimlet
