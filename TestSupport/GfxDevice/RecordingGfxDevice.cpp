#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxNullDeviceHooks.h"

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
