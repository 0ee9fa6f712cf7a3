#include "support/stall_watchdog.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brimlet::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kStackSignalOffset = 7;
constexpr int kMostFrames = 48;

// Written by the signal handler on the main thread, read by the watchdog.
void* stackFrames[kMostFrames];
std::atomic<int> stackDepth{-1};

void captureStack(int) { stackDepth.store(backtrace(stackFrames, kMostFrames)); }

struct Watch {
  std::chrono::milliseconds limit{};
  pthread_t mainThread{};
  pid_t mainTid = 0;
  clockid_t mainClock{};
  std::atomic<std::uint64_t> beats{0};
  std::atomic<int> paused{0};
  std::mutex mutex;  // guards reports
  std::vector<std::string> reports;
  std::unique_ptr<std::jthread> sampler;
};

Watch* watch = nullptr;

// The scheduler's state of the main thread: 'R' running or runnable, 'S'
// or 'D' asleep.
char mainThreadState() {
  std::ifstream stat("/proc/self/task/" + std::to_string(watch->mainTid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

Clock::duration mainThreadCpu() {
  timespec used{};
  clock_gettime(watch->mainClock, &used);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

std::string demangledFrame(const char* symbol) {
  // "program(_ZN7brimlet3fooEv+0x1c) [0x55...]"
  const std::string text(symbol);
  const auto open = text.find('(');
  const auto plus = text.find('+', open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
  const std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : mangled;
  std::free(name);
  return result;
}

std::string mainThreadFile(const char* name) {
  std::ifstream file("/proc/self/task/" + std::to_string(watch->mainTid) + "/" + name);
  std::string text;
  std::getline(file, text);
  return text;
}

// Where the kernel holds the main thread, for a stall in which it cannot
// run its signal handler (an uninterruptible wait: a disk, a device).
std::string kernelWait() {
  const std::string syscall = mainThreadFile("syscall");
  return "in the kernel (system call " + syscall.substr(0, syscall.find(' ')) + ", waiting in " +
         mainThreadFile("wchan") + ")";
}

// The main thread's stack now, as text; empty when it cannot be had.
std::string mainThreadStack() {
  stackDepth.store(-1);
  if (pthread_kill(watch->mainThread, SIGRTMIN + kStackSignalOffset) != 0) return {};
  // A loaded machine may take a while to give the main thread a CPU for its
  // handler; a thread in an uninterruptible wait runs it once the wait ends.
  for (int i = 0; i < 500 && stackDepth.load() < 0; ++i) std::this_thread::sleep_for(2ms);
  const int depth = stackDepth.load();
  if (depth <= 0) return {};
  char** symbols = backtrace_symbols(stackFrames, depth);
  if (symbols == nullptr) return {};
  std::ostringstream out;
  // The first two frames are the handler and the signal's return.
  for (int i = 2; i < depth; ++i) out << "\n    " << demangledFrame(symbols[i]);
  std::free(symbols);
  return out.str();
}

void reportStalls() {
  std::vector<std::string> reports;
  {
    std::lock_guard lock(watch->mutex);
    reports.swap(watch->reports);
  }
  for (const std::string& report : reports) ADD_FAILURE() << report;
}

void watchMainThread(std::stop_token stop) {
  std::uint64_t last = watch->beats.load();
  Clock::time_point since = Clock::now();
  Clock::duration cpuSince = mainThreadCpu();
  int samples = 0;
  int asleep = 0;
  std::string stack;
  std::string kernelStack;
  bool captured = false;
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(10ms);
    const std::uint64_t beats = watch->beats.load();
    const Clock::time_point now = Clock::now();
    if (beats != last || watch->paused.load() > 0) {
      const Clock::duration stalled = now - since;
      const Clock::duration cpu = mainThreadCpu() - cpuSince;
      // Blocked or busy; a thread that only waited for a CPU is not blamed.
      const bool blamed = cpu * 2 >= stalled || asleep * 2 >= samples;
      if (captured && blamed && watch->paused.load() == 0) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(stalled).count();
        std::string report =
            "the main thread stalled for " + std::to_string(ms) + " ms (limit " +
            std::to_string(watch->limit.count()) + " ms)" +
            (stack.empty() ? ", no stack to be had, " + kernelStack : ", in:" + stack);
        std::fprintf(stderr, "stall watchdog: %s\n", report.c_str());
        std::lock_guard lock(watch->mutex);
        watch->reports.push_back(std::move(report));
      }
      last = beats;
      since = now;
      cpuSince = mainThreadCpu();
      samples = 0;
      asleep = 0;
      stack.clear();
      kernelStack.clear();
      captured = false;
      continue;
    }
    ++samples;
    const char state = mainThreadState();
    if (state == 'S' || state == 'D') ++asleep;
    if (!captured && now - since > watch->limit) {
      captured = true;
      kernelStack = kernelWait();
      stack = mainThreadStack();
    }
  }
}

}  // namespace

void startStallWatchdog(std::chrono::milliseconds limit) {
  if (watch != nullptr) return;
  watch = new Watch;  // lives as long as the process
  watch->limit = limit;
  watch->mainThread = pthread_self();
  watch->mainTid = static_cast<pid_t>(syscall(SYS_gettid));
  pthread_getcpuclockid(watch->mainThread, &watch->mainClock);
  // backtrace loads what it needs on its first call: not in the handler.
  void* warm[4];
  backtrace(warm, 4);
  struct sigaction action {};
  action.sa_handler = captureStack;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGRTMIN + kStackSignalOffset, &action, nullptr);

  auto* beat = new QTimer(QCoreApplication::instance());
  beat->setTimerType(Qt::PreciseTimer);
  beat->setInterval(20);
  QObject::connect(beat, &QTimer::timeout, beat, [] {
    watch->beats.fetch_add(1);
    reportStalls();
  });
  beat->start();
  // Joined never: the process ends with it.
  watch->sampler = std::make_unique<std::jthread>(watchMainThread);
}

void stopStallWatchdog() {
  if (watch != nullptr) watch->paused.fetch_add(1);
}

StallWatchdogPause::StallWatchdogPause() {
  if (watch != nullptr) watch->paused.fetch_add(1);
}

StallWatchdogPause::~StallWatchdogPause() {
  if (watch != nullptr) {
    watch->beats.fetch_add(1);
    watch->paused.fetch_sub(1);
  }
}

}  // namespace brimlet::testing
