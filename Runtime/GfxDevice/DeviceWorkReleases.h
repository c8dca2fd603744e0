#pragma once
// References that recorded device work reads through, dropped in the device's order. A geometry
// job reads its meshes when the device runs it: at once on a device that carries work out as it
// is recorded, later on a threaded device's render thread, after the main thread has moved on
// and may have dropped every other reference. References handed over here are dropped once the
// device has carried out everything recorded before them.

#include "Runtime/Threads/SharedObject.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;

struct SharedObjectReferenceCount
{
    SharedObject* object;
    int32_t count; // > 0
};

// Drops each entry's count references to its object once the device has carried out the work
// recorded so far: a threaded device's render thread drops them behind that work, any other
// device at once. When the hand-over cannot be allocated, waits for the device's work and drops
// them here. The device's recording thread.
void ReleaseAfterDeviceWork(GfxDevice& device, const SharedObjectReferenceCount* references, size_t count);
