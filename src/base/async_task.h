#pragma once

// Sequences that wait (a countdown, a recorder's start, a take's stop and
// finishing, a picker, a preview's load, a device query, a write to disk)
// are C++20 coroutines on the main thread. `Task<T>` is such a coroutine;
// inside it, `co_await inBackground(context, work)` runs blocking work on a
// worker thread of the pools of base/work_pools.h, `co_await
// sleepFor(context, d)` waits on a timer, and `co_await untilSignal(sender,
// signal)` waits for a signal. Each of them resumes the coroutine on the
// main thread, through the event loop. Work that runs for long and reports
// as it goes (an export) starts on a WorkPool directly and posts back; a
// device's own loop is a thread of its own (a SerialQueue or a capture
// thread).
//
// Abandoning: each wait names a `context` object (the owner whose members
// the sequence uses). When that object is gone by the time the wait ends,
// the sequence is not resumed: its frame is destroyed instead (running the
// destructors of its locals, which must therefore not use the context), and
// so is every sequence that awaits it, up to the first one that nobody
// awaits. A sequence thus never runs on after its owner died.
//
// Tasks start at once, when called, and run on the calling (main) thread up
// to their first wait. A Task object may be dropped: the sequence runs on by
// itself. Its result (or the exception that ended it) is had by awaiting it.
// Main thread only (asserted in debug builds), except for the work given to
// inBackground.
//
// Rule: the operand of co_await is always a named local (`auto stopping =
// stop(); co_await stopping;`), never an expression that makes temporaries
// with destructors (a lambda, a Task, arguments of class type): the compiler
// of Debian 12 destroys such temporaries twice when the coroutine suspends
// (GCC 12.2).

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "base/main_thread.h"
#include "base/work_pools.h"

namespace brimlet {

template <class T = void>
class Task;

namespace async_detail {

struct StateBase {
  std::exception_ptr error;
  bool done = false;
  // The frame was destroyed before it finished (its owner went away).
  bool abandoned = false;
  // The coroutine awaiting this one, resumed when it finishes.
  std::coroutine_handle<> continuation;
};

template <class T>
struct State : StateBase {
  std::optional<T> value;
};

template <>
struct State<void> : StateBase {};

template <class T>
struct PromiseBase {
  std::shared_ptr<State<T>> state = std::make_shared<State<T>>();

  // A frame destroyed before it finished takes its awaiter with it: that one
  // would otherwise wait forever.
  ~PromiseBase() {
    if (state->done) return;
    state->abandoned = true;
    if (auto waiting = std::exchange(state->continuation, {})) waiting.destroy();
  }

  std::suspend_never initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
      std::shared_ptr<State<T>> kept = self.promise().state;
      std::coroutine_handle<> next = std::exchange(kept->continuation, {});
      self.destroy();
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() {
    state->error = std::current_exception();
    state->done = true;
  }
};

template <class T>
struct Promise : PromiseBase<T> {
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& value) {
    this->state->value.emplace(std::forward<U>(value));
    this->state->done = true;
  }
};

template <>
struct Promise<void> : PromiseBase<void> {
  Task<void> get_return_object();
  void return_void() { state->done = true; }
};

// Resumes a waiting coroutine once, on the main thread; destroys it instead
// when the context is gone, or when the resumption never comes (the event
// loop ended first).
class Resumption {
 public:
  Resumption(std::coroutine_handle<> handle, const QObject* context)
      : handle_(handle), context_(context) {}
  ~Resumption() {
    if (!fired_ && handle_) handle_.destroy();
  }
  Resumption(const Resumption&) = delete;
  Resumption& operator=(const Resumption&) = delete;

  // Main thread.
  void fire() {
    BRIMLET_ASSERT_MAIN_THREAD();
    if (fired_) return;
    fired_ = true;
    if (context_) {
      handle_.resume();
    } else {
      handle_.destroy();
    }
  }

  // Any thread: fires on the main thread through the event loop.
  static void post(std::shared_ptr<Resumption> resumption) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the last reference destroys the frame
    QMetaObject::invokeMethod(
        app, [resumption = std::move(resumption)] { resumption->fire(); }, Qt::QueuedConnection);
  }

 private:
  std::coroutine_handle<> handle_;
  QPointer<const QObject> context_;
  bool fired_ = false;
};

template <class R>
struct BackgroundJob {
  std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};
  std::exception_ptr error;
  std::shared_ptr<Resumption> resumption;
};

}  // namespace async_detail

template <class T>
class Task {
 public:
  using promise_type = async_detail::Promise<T>;

  explicit Task(std::shared_ptr<async_detail::State<T>> state) : state_(std::move(state)) {}

  bool isDone() const { return state_->done; }
  // The sequence was given up because its owner went away.
  bool isAbandoned() const { return state_->abandoned; }

  // Holds the state by address: the Task awaited is a named local of the
  // awaiting frame and outlives the wait.
  struct Awaiter {
    async_detail::State<T>* state;
    bool await_ready() const noexcept { return state->done; }
    bool await_suspend(std::coroutine_handle<> waiting) {
      if (state->abandoned) {
        waiting.destroy();
        return true;
      }
      state->continuation = waiting;
      return true;
    }
    T await_resume() {
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_.get()}; }

 private:
  std::shared_ptr<async_detail::State<T>> state_;
};

template <class T>
Task<T> async_detail::Promise<T>::get_return_object() {
  return Task<T>(this->state);
}
inline Task<void> async_detail::Promise<void>::get_return_object() { return Task<void>(state); }

// Runs `work` on a thread of `pool` and gives its result (or rethrows what
// it threw) back on the main thread. `work` takes no argument, or the
// std::stop_token that the shutdown requests (base/work_pools.h). It must
// own or share whatever it uses: it may outlive the context, which it must
// not touch.
template <class F>
auto inBackground(const QObject* context, WorkPoolName pool, F work) {
  constexpr bool takesToken = std::is_invocable_v<F&, std::stop_token>;
  using R = typename std::conditional_t<takesToken, std::invoke_result<F&, std::stop_token>,
                                        std::invoke_result<F&>>::type;
  struct Awaiter {
    const QObject* context;
    WorkPoolName pool;
    F work;
    std::shared_ptr<async_detail::BackgroundJob<R>> job =
        std::make_shared<async_detail::BackgroundJob<R>>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
      BRIMLET_ASSERT_MAIN_THREAD();
      job->resumption = std::make_shared<async_detail::Resumption>(waiting, context);
      workPool(pool).start([job = job, work = std::move(work)](std::stop_token stop) mutable {
        try {
          const auto call = [&]() -> decltype(auto) {
            if constexpr (takesToken) {
              return work(stop);
            } else {
              return work();
            }
          };
          if constexpr (std::is_void_v<R>) {
            call();
            job->result = true;
          } else {
            job->result.emplace(call());
          }
        } catch (...) {
          job->error = std::current_exception();
        }
        async_detail::Resumption::post(std::exchange(job->resumption, {}));
      });
    }
    R await_resume() {
      if (job->error) std::rethrow_exception(job->error);
      if constexpr (!std::is_void_v<R>) return std::move(*job->result);
    }
  };
  return Awaiter{context, pool, std::move(work)};
}

// inBackground on the pool for work that mostly waits.
template <class F>
auto inBackground(const QObject* context, F work) {
  return inBackground(context, WorkPoolName::waiting, std::move(work));
}

// A sequence that waitOnMainThread waited for never ended: it was
// abandoned, the event loop ended first, or the wait was asked to stop.
class SequenceAbandoned : public std::runtime_error {
 public:
  SequenceAbandoned() : std::runtime_error("the program is quitting") {}
};

namespace async_detail {

template <class T>
struct MainThreadWait {
  std::mutex mutex;  // guards the three below
  std::condition_variable ended;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;

  void finish(std::exception_ptr failure) {
    std::lock_guard lock(mutex);
    if (value || error) return;
    error = failure;
    ended.notify_all();
  }
};

// Ends the wait as abandoned unless the sequence ended it first; held by
// the posted call and then by the sequence's frame, whichever goes last.
template <class T>
struct MainThreadWaitGuard {
  explicit MainThreadWaitGuard(std::shared_ptr<MainThreadWait<T>> waiting)
      : wait(std::move(waiting)) {}
  ~MainThreadWaitGuard() { wait->finish(std::make_exception_ptr(SequenceAbandoned())); }
  MainThreadWaitGuard(const MainThreadWaitGuard&) = delete;
  MainThreadWaitGuard& operator=(const MainThreadWaitGuard&) = delete;

  std::shared_ptr<MainThreadWait<T>> wait;
};

template <class T>
Task<void> runForWait(std::shared_ptr<MainThreadWaitGuard<T>> guard,
                      std::function<Task<T>()> sequence) {
  try {
    Task<T> running = sequence();
    if constexpr (std::is_void_v<T>) {
      co_await running;
      std::lock_guard lock(guard->wait->mutex);
      guard->wait->value = true;
    } else {
      T value = co_await running;
      std::lock_guard lock(guard->wait->mutex);
      guard->wait->value.emplace(std::move(value));
    }
    guard->wait->ended.notify_all();
  } catch (...) {
    guard->wait->finish(std::current_exception());
  }
}

}  // namespace async_detail

// For worker threads, never the main one: starts `sequence` on the main
// thread and blocks until it ends, with its result or what it threw. Throws
// SequenceAbandoned when it never ends (abandoned, or the event loop ended
// first) or `stop` is requested first (the program quits). Called on the
// main thread, which would wait for itself for ever, it throws
// std::logic_error at once.
template <class T>
T waitOnMainThread(std::function<Task<T>()> sequence, std::stop_token stop) {
  if (QCoreApplication::instance() != nullptr && isMainThread()) {
    throw std::logic_error("a wait for the main thread was made on the main thread");
  }
  auto wait = std::make_shared<async_detail::MainThreadWait<T>>();
  {
    auto guard = std::make_shared<async_detail::MainThreadWaitGuard<T>>(wait);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) throw SequenceAbandoned();
    QMetaObject::invokeMethod(
        app,
        [guard = std::move(guard), sequence = std::move(sequence)]() mutable {
          async_detail::runForWait<T>(std::move(guard), std::move(sequence));
        },
        Qt::QueuedConnection);
  }
  std::unique_lock lock(wait->mutex);
  while (!wait->value && !wait->error) {
    if (stop.stop_requested()) throw SequenceAbandoned();
    wait->ended.wait_for(lock, std::chrono::milliseconds(50));
  }
  if (wait->error) std::rethrow_exception(wait->error);
  if constexpr (!std::is_void_v<T>) return std::move(*wait->value);
}

// Waits `duration` on a precise timer of the monotonic clock.
inline auto sleepFor(const QObject* context, std::chrono::milliseconds duration) {
  struct Awaiter {
    const QObject* context;
    std::chrono::milliseconds duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
      auto resumption = std::make_shared<async_detail::Resumption>(waiting, context);
      QTimer::singleShot(duration, Qt::PreciseTimer, QCoreApplication::instance(),
                         [resumption] { resumption->fire(); });
    }
    void await_resume() const noexcept {}
  };
  return Awaiter{context, duration};
}

// Waits for the next emission of `signal` by `sender`, which is also the
// context: a sender destroyed first abandons the wait.
template <class Sender, class Signal>
auto untilSignal(Sender* sender, Signal signal) {
  struct Awaiter {
    Sender* sender;
    Signal signal;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
      auto resumption = std::make_shared<async_detail::Resumption>(waiting, sender);
      auto connection = std::make_shared<QMetaObject::Connection>();
      *connection =
          QObject::connect(sender, signal, QCoreApplication::instance(), [resumption, connection] {
            QObject::disconnect(*connection);
            // The resumption may end this slot's
            // owner: let go of it first.
            auto kept = resumption;
            kept->fire();
          });
    }
    void await_resume() const noexcept {}
  };
  return Awaiter{sender, signal};
}

}  // namespace brimlet
