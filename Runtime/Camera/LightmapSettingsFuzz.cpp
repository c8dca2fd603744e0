// libFuzzer target: stored lightmap settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then snapshotted and written to: the record
// stays whole and no texture table is bound.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void RegisterTypes()
    {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterCameraTypes();
    }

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
    StartObjectModel(&RegisterTypes);
    LightmapSettings* prototype = CreateObjectFromCode<LightmapSettings>();
    s_Tree = BuildRunningTypeTree(*prototype);
    Object::DestroyObject(prototype);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<LightmapSettings>(); },
                      [](LightmapSettings& settings) { CheckInvariants(settings); });
    return 0;
}
