#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace brimlet {

// SIGTERM, SIGINT and SIGHUP (a `kill`, Ctrl+C in the terminal, the end of
// the session) turned into a quit request on the main thread. The handler
// only writes one byte to a pipe, which is all a signal handler may safely
// do; the notifier reads it in the event loop. One instance per process;
// while it lives the three signals no longer end the process by themselves.
class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

  // False when the pipe could not be made: the signals then keep their
  // default action.
  bool isInstalled() const { return notifier_ != nullptr; }

 signals:
  // A signal arrived; `number` is the last one read.
  void quitRequested(int number);

 private:
  void readPending();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace brimlet
