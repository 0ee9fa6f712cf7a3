#include "fake_preview_player.h"

#include <mutex>

namespace brimlet::editor_testing {

PreviewItem::ObserverID FakePreviewItem::addEndObserver(std::function<void()> handler) {
  const ObserverID id = nextID++;
  endObservers[id] = std::move(handler);
  return id;
}

void FakePreviewItem::reachEnd() {
  const auto observers = endObservers;
  for (const auto& [id, handler] : observers) handler();
}

FakePreviewPlayer::~FakePreviewPlayer() {
  // A player that goes away still delivers every completion it owes.
  while (!pendingCompletions.empty()) completeSeek(false);
}

void FakePreviewPlayer::seek(media::MediaTime time, media::MediaTime toleranceBefore,
                             media::MediaTime toleranceAfter, SeekCompletion completion) {
  seeks.push_back({time, toleranceBefore, toleranceAfter, static_cast<bool>(completion)});
  if (completion) pendingCompletions.push_back(std::move(completion));
}

void FakePreviewPlayer::replaceCurrentItem(std::shared_ptr<PreviewItem> item) {
  item_ = std::move(item);
  ++replacedItems;
}

PreviewPlayer::ObserverID FakePreviewPlayer::addPeriodicTimeObserver(
    media::MediaTime interval, std::function<void(media::MediaTime)> handler) {
  const ObserverID id = nextID_++;
  timeObservers[id] = std::move(handler);
  timeObserverIntervals.push_back(interval);
  return id;
}

void FakePreviewPlayer::completeSeek(bool finished) {
  if (pendingCompletions.empty()) throw std::logic_error("no seek is in flight");
  SeekCompletion completion = std::move(pendingCompletions.front());
  pendingCompletions.pop_front();
  completion(finished);
}

void FakePreviewPlayer::tick(media::MediaTime time) {
  const auto observers = timeObservers;
  for (const auto& [id, handler] : observers) handler(time);
}

PreviewBuild FakePreviewFactory::makePreviewItem(const RecordingBundle& bundle,
                                                 const RecordingEdit& edit) {
  if (beforeBuild) beforeBuild();
  {
    std::lock_guard lock(mutex_);
    builtEdits.push_back(edit);
    if (failure) throw std::runtime_error(*failure);
  }
  auto plan = std::make_shared<const RenderPlan>(RenderPlan::make(bundle, false, edit));
  PreviewBuild build;
  auto item = std::make_shared<FakePreviewItem>();
  item->video = PreviewVideoComposition::forSettings(*plan->settings());
  build.item = item;
  build.box = std::make_shared<RenderPlanBox>(std::move(plan));
  std::lock_guard lock(mutex_);
  build.mixer = mixer;
  return build;
}

std::unique_ptr<PreviewPlayer> FakePreviewFactory::makePlayer(std::shared_ptr<PreviewItem> item) {
  auto made = std::make_unique<FakePreviewPlayer>(std::move(item));
  player = made.get();
  return made;
}

}  // namespace brimlet::editor_testing
