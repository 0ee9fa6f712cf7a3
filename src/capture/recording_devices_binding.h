#pragma once

#include "capture/recording_controller.h"
#include "capture/recording_devices.h"

namespace brimlet {

// Shows `devices` through the controller's device and permission fields:
// stores each field into the controller now and on every change (the
// controller notifies its own observers on a change only), and freezes the
// devices while the controller is not idle. Both live on the main thread;
// the connections end when either goes.
void mirrorRecordingDevices(RecordingDevices& devices, RecordingController& controller);

// The controller's hooks that refresh the permission flags and the device
// lists through `devices`, which must outlive the controller.
void useRecordingDevices(RecordingDevices& devices, RecordingController::Services& services);

}  // namespace brimlet
