// libFuzzer target: stored lightmap settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then snapshotted and written to: the record
// stays whole and no texture table is bound.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/Camera/CameraFuzzSupport.h"

namespace
{
    void CheckInvariants(LightmapSettings& settings)
    {
        SharedLightmapSettingsData* snapshot = settings.AcquireSharedData();
        if (!snapshot->lightmapTextureIDs.empty() || snapshot->hasShadowMasks || snapshot->giModeCode == 2)
            __builtin_trap();
        settings.GetGISettingsForWriting().m_BounceScale = 2.0f;
        if (snapshot->refCount.load() != 1)
            __builtin_trap();
        snapshot->Release();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<LightmapSettings>(data, size, [](LightmapSettings& object) { CheckInvariants(object); });
    return 0;
}
