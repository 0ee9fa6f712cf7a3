#pragma once

// The desktop's ScreenCast portal (org.freedesktop.portal.ScreenCast on the
// session bus): it asks the user which monitor or window to share, in a
// dialog of the desktop's own, and hands out a PipeWire node with its
// picture. Main thread: every call is a sequence that awaits its answers
// through the portal's one request path (platform/portal/portal_request.h),
// with a time limit on every call but Start, which waits as long as the
// user's dialog stays open. Worker threads wait for these sequences with
// waitOnMainThread (base/async_task.h). Throws CaptureError.

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async_task.h"
#include "platform/file_descriptor.h"

namespace brimlet::platform::wayland {

// The portal's source types and cursor modes, as its bit masks.
enum CastSourceType : std::uint32_t { monitorSource = 1, windowSource = 2 };
enum CastCursorMode : std::uint32_t { cursorHidden = 1, cursorEmbedded = 2, cursorMetadata = 4 };

struct CastStream {
  std::uint32_t nodeID = 0;
  std::uint32_t sourceType = monitorSource;
  // In the desktop's logical pixels; empty when the portal does not say.
  QSize size;
  QPoint position;
};

struct CastSession {
  // The session's object path; it stays open until closed or ended by the
  // desktop.
  QString handle;
  std::vector<CastStream> streams;
  std::uint32_t cursorMode = cursorHidden;
  // For a later session of the same source without a dialog.
  std::optional<std::string> restoreToken;
};

struct CastRequest {
  // Any of CastSourceType; what the portal cannot offer is left out.
  std::uint32_t sourceTypes = monitorSource | windowSource;
  // Metadata where offered, else hidden: the cursor is never in the picture.
  bool wantsCursorMetadata = true;
  std::optional<std::string> restoreToken;
};

class ScreenCastPortal {
 public:
  // Whether a portal with ScreenCast answers on the session bus, asked
  // with a short time limit.
  static Task<bool> isAvailable();
  // The same for a worker thread, never the main one: waits for the answer,
  // which comes through the main thread; false without one (Brimlet quits).
  static bool isAvailableFromWorker();
  // CreateSession, SelectSources and Start. Start waits as long as the
  // user's dialog stays open; none when the user cancels it.
  static Task<std::optional<CastSession>> open(CastRequest request);
  // A PipeWire connection that sees the session's streams.
  static Task<FileDescriptor> openPipeWireRemote(QString sessionHandle);
  // Asks the portal to close the session and returns at once. Never
  // throws; any thread.
  static void close(const QString& sessionHandle);
};

}  // namespace brimlet::platform::wayland
