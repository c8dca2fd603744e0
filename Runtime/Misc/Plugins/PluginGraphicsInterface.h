#pragma once
// The graphics interface the engine registers for native plug-ins (at start-up, order 0): the
// active device's renderer code, device-event callbacks and reserved event ids. A binary
// interface: the order and arguments stay as they are.

#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstdint>

constexpr TrelmInterfaceGUID kPluginGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

typedef void (*PluginDeviceEventCallback)(int eventType);

struct PluginGraphicsInterfaceTable
{
    // 4 until a device's initialise event stores its renderer code.
    int32_t (*GetRendererCode)();
    // Into the global device-event callbacks (at most 128; a full array logs and keeps out).
    void (*AddDeviceEventCallback)(PluginDeviceEventCallback callback);
    // Applied after an invocation in progress.
    void (*RemoveDeviceEventCallback)(PluginDeviceEventCallback callback);
    // Adds count to a process-wide counter starting at 11 and answers its new value.
    int32_t (*ReserveEventIds)(int32_t count);
};

// Its start-up, registered beside the plug-in loader's own code (order 0).
void RegisterPluginGraphicsInterface(void*);

const PluginGraphicsInterfaceTable& GetPluginGraphicsInterface();
