#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace brimlet {

// A mailbox of one for values that a worker hands to the main thread, such
// as the pictures of a view: a newer value replaces the one still waiting,
// so at most one waits however long the main thread is held up, and what
// it shows when it comes back is the newest. Any thread.
//
// The sender puts a value and, when put() says the slot was empty, posts
// one delivery; the delivery takes whatever is there by then.
template <class T>
class LatestSlot {
 public:
  // True when the slot was empty: the caller posts a delivery.
  bool put(T value) {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = !value_.has_value();
    if (!wasEmpty) ++replaced_;
    value_ = std::move(value);
    return wasEmpty;
  }

  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }

  // The values replaced before they were taken.
  std::int64_t replaced() const {
    std::lock_guard lock(mutex_);
    return replaced_;
  }

 private:
  mutable std::mutex mutex_;  // guards value_ and replaced_
  std::optional<T> value_;
  std::int64_t replaced_ = 0;
};

}  // namespace brimlet
