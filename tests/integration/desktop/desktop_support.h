#pragma once

// Helpers of the tests that drive the shared test display: xdotool for the
// pointer and keyboard, and waiting while Qt's event loop runs.

#include <QRect>
#include <QStringList>
#include <functional>
#include <optional>

#include "capture/picked_source.h"

namespace brimlet::testing {

// Runs xdotool with `arguments`; true when it succeeded.
bool xdotool(const QStringList& arguments);

// Runs the event loop until `done` holds or `seconds` pass; whether it holds.
bool waitUntil(const std::function<bool()>& done, double seconds = 5);

// Runs the event loop for `seconds`.
void spin(double seconds);

bool haveDisplay();

// The first display of the test display's server as the picker gives it;
// none when no display is listed.
std::optional<PickedSource> firstDisplaySource();

}  // namespace brimlet::testing
