#include "capture/take_recovery.h"

#include <QLoggingCategory>
#include <chrono>
#include <cmath>
#include <mutex>

#include "capture/recording_finishing.h"
#include "media/caf_file_writer.h"
#include "media/video_decoder.h"
#include "model/journal_event_log.h"
#include "model/look_preset_store.h"
#include "model/recording_bundle.h"
#include "model/take_journal.h"
#include "platform/atomic_file.h"

namespace brimlet {

namespace fs = std::filesystem;

namespace {

Q_LOGGING_CATEGORY(recoveryLog, "brimlet.recovery")

constexpr double kFrameRate = 60;

// One recovery at a time: two of them (the launch's and an editor's, say)
// would write the same files.
std::mutex& recoveryLock() {
  static std::mutex lock;
  return lock;
}

// The latest picture from `from` on, with the end of its display.
std::optional<double> lastFrameFrom(media::VideoDecoder& decoder, double from) {
  std::optional<double> last;
  try {
    if (from > 0) {
      decoder.seek(from);
    } else {
      decoder.rewind();
    }
    while (const std::optional<media::DecodedFrame> frame = decoder.next()) {
      last = frame->time;
    }
  } catch (const std::exception&) {
    // A file cut off while it was written ends in a damaged packet: what
    // decoded before it is the take.
  }
  if (!last) return std::nullopt;
  return *last + 1.0 / kFrameRate;
}

// What the start would have put in meta.json, for a take whose journal
// does not tell (one from a build without journals): a display of the
// video's size.
RecordingMeta metaFromVideo(const fs::path& movie, int width, int height) {
  RecordingMeta meta;
  meta.version = 1;
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(movie, error);
  meta.createdAt = error ? std::chrono::system_clock::now()
                         : std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                               std::chrono::file_clock::to_sys(written));
  meta.source.kind = RecordingMeta::Source::Kind::display;
  meta.captureRect = Rect{0, 0, static_cast<double>(width), static_cast<double>(height)};
  meta.pointPixelScale = 1;
  meta.videoWidth = width;
  meta.videoHeight = height;
  meta.frameRate = 60;
  return meta;
}

TakeRecoveryOutcome failed(std::string reason) {
  return {TakeRecoveryOutcome::Kind::failed, std::move(reason), 0};
}

TakeRecoveryOutcome recover(const fs::path& folder, const FirstEditRecipe& recipe) {
  const RecordingBundle bundle{folder};
  const fs::path journalFile = takeJournalFile(folder);
  std::error_code error;
  const bool hasJournal = fs::is_regular_file(fs::symlink_status(journalFile, error));
  // Held to the end: no take starts recording into the folder meanwhile.
  std::optional<platform::FileDescriptor> lock;
  if (hasJournal) {
    lock = lockLeftJournal(journalFile);
    if (!lock) return {TakeRecoveryOutcome::Kind::beingRecorded, {}, 0};
  }
  if (fs::exists(fs::symlink_status(bundle.metaFile(), error))) {
    // The stop or an earlier recovery wrote meta.json last: all is there.
    if (hasJournal) fs::remove(journalFile, error);
    return {};
  }
  if (!fs::is_regular_file(fs::symlink_status(bundle.screenVideoFile(), error))) {
    return failed("the take has no video (recording.mov is missing)");
  }

  std::unique_ptr<media::VideoDecoder> decoder;
  try {
    decoder = media::VideoDecoder::open(bundle.screenVideoFile());
    if (decoder) decoder->start(1);
  } catch (const std::exception& e) {
    return failed(std::string("recording.mov cannot be read: ") + e.what());
  }
  if (!decoder) return failed("recording.mov holds no video");
  // The index of a fragmented file reaches its last whole fragment: the
  // last seconds decode quickly; only a file whose index tells nothing is
  // decoded from its start.
  std::optional<double> end;
  const double indexed = decoder->end();
  if (std::isfinite(indexed) && indexed > 0) {
    for (const double back : {2.0, 10.0, 60.0}) {
      if ((end = lastFrameFrom(*decoder, std::max(0.0, indexed - back)))) break;
      if (indexed - back <= 0) break;
    }
  }
  if (!end) end = lastFrameFrom(*decoder, 0);
  if (!end) return failed("recording.mov holds no picture that can be decoded");
  const int width = decoder->width();
  const int height = decoder->height();
  decoder.reset();

  std::optional<JournalEventLog> events;
  if (hasJournal) events.emplace(journalFile);
  const TakeJournalRecords none;
  const TakeJournalRecords& records = events ? events->records() : none;

  RecordingMeta meta =
      records.take ? *records.take : metaFromVideo(bundle.screenVideoFile(), width, height);
  const std::optional<double> firstEvent = events ? events->firstTime() : std::nullopt;
  const TakeTiming timing = takeTiming(std::nullopt, records.screenStart, firstEvent);
  std::vector<TakeRecorders::RecordedAudio> audio;
  for (const JournalAudioStart& track : records.audio) {
    // A track is part of the take only with its file, which the crash may
    // have cut inside a frame.
    if (fs::is_regular_file(bundle.audioFile(track.kind), error)) {
      media::trimUnfinishedCaf(bundle.audioFile(track.kind));
      audio.push_back({track.kind, track.time});
    }
  }
  std::sort(audio.begin(), audio.end(),
            [](const auto& a, const auto& b) { return enumName(a.kind) < enumName(b.kind); });
  std::optional<double> webcam = records.webcamStart;
  if (!fs::is_regular_file(bundle.webcamVideoFile(), error)) webcam.reset();
  alignTracks(meta, timing, audio, webcam);
  meta.duration = *end;

  bool typing = false;
  if (events) {
    typing = events->write(bundle, timing.origin);
  } else {
    bundle.writeEvents(EventLog{1, {}});
  }
  // The pictures were written as they came; only their list is missing.
  bundle.writeCursors(records.cursors, {});
  // An edit already there is the stop's or an earlier recovery's.
  if (!fs::exists(fs::symlink_status(bundle.editFile(), error))) {
    const LookPresetStore* looks = recipe.looks;
    const RecordingEdit edit = makeFirstEdit(
        recipe.format, looks ? recipe.look : std::nullopt,
        [looks, &bundle](const LookPreset& look, const RecordingEdit& base) {
          return LookPresetStore::applyPreset(look, base, looks->folder(), bundle.folder);
        },
        typing);
    if (!isEmptyEdit(edit)) {
      platform::writeFileAtomically(bundle.editFile(), RecordingEdit::encodeJSON(edit));
    }
  }
  platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
  if (hasJournal) fs::remove(journalFile, error);
  return {TakeRecoveryOutcome::Kind::recovered, {}, meta.duration};
}

}  // namespace

TakeRecoveryOutcome completeUnfinishedTake(const fs::path& folder, const FirstEditRecipe& recipe) {
  const std::lock_guard guard(recoveryLock());
  if (!isUnfinishedTake(folder)) return {};
  try {
    TakeRecoveryOutcome outcome = recover(folder, recipe);
    if (outcome.kind == TakeRecoveryOutcome::Kind::recovered) {
      qCInfo(recoveryLog, "recovered %s (%.1f s)", folder.c_str(), outcome.duration);
    } else if (outcome.kind == TakeRecoveryOutcome::Kind::failed) {
      qCWarning(recoveryLog, "cannot recover %s: %s", folder.c_str(), outcome.reason.c_str());
    }
    return outcome;
  } catch (const std::exception& e) {
    qCWarning(recoveryLog, "cannot recover %s: %s", folder.c_str(), e.what());
    return failed(e.what());
  }
}

}  // namespace brimlet
