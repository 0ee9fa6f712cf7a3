#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>

namespace brimlet {

namespace {

constexpr std::array<int, 3> quitSignalNumbers{SIGTERM, SIGINT, SIGHUP};

// Read end [0] and write end [1]; both non-blocking, so a burst of signals
// can never block the handler.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (signalPipe[0] >= 0) return;  // another instance already listens
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::readPending);
  struct sigaction action = {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : quitSignalNumbers) ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  if (notifier_ == nullptr) return;
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int number : quitSignalNumbers) ::sigaction(number, &action, nullptr);
  notifier_.reset();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

void QuitSignals::readPending() {
  unsigned char bytes[16];
  int last = 0;
  for (;;) {
    const ssize_t count = ::read(signalPipe[0], bytes, sizeof bytes);
    if (count <= 0) break;
    last = bytes[count - 1];
  }
  if (last != 0) emit quitRequested(last);
}

}  // namespace brimlet
