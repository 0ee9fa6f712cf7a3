#include "base/published_pointer.h"

#include <mutex>

namespace brimlet {
namespace {

std::mutex lock;  // guards `latest`
std::optional<QPointF> latest;

}  // namespace

void publishPointerPosition(QPointF at) {
  const std::scoped_lock guard(lock);
  latest = at;
}

void forgetPointerPosition() {
  const std::scoped_lock guard(lock);
  latest.reset();
}

std::optional<QPointF> publishedPointerPosition() {
  const std::scoped_lock guard(lock);
  return latest;
}

}  // namespace brimlet
