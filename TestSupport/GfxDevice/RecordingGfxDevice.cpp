/*
 * Supplies recording devices in two ways: through a creator hook that makes one on demand, or by
 * building one at once, making it current and widening the global capabilities for render texture
 * tests.
 */
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxNullDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    GfxDevice* MakeRecordingDevice()
    {
        return TRELM_NEW(RecordingGfxDevice, kMemGfxDevice)();
    }
}

void InstallRecordingGfxDeviceCreator()
{
    SetGfxNullDeviceHooks({&MakeRecordingDevice});
}

RecordingGfxDevice* InstallRenderTextureFuzzDevice()
{
    auto* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 256;
    // Sets the low sixteen capability bits.
    caps.formatCaps[8] = 0xffffu;
    caps.formatCaps[90] = 0xffffu;
    caps.formatCaps[92] = 0xffffu;
    return device;
}
