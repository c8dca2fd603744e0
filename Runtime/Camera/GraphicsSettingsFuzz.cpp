// libFuzzer target: stored graphics settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then queried: every built-in index answers, the
// tiers (clamped) resolve a rendering path and the keyword words are whole.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/GraphicsSettings.h"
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

    void CheckInvariants(GraphicsSettings& settings)
    {
        for (int type = -1; type <= 8; ++type)
            settings.GetBuiltinShaderSettings(type);
        for (int tier = -1; tier <= 3; ++tier)
            (void)settings.GetTierSettings(tier).renderingPath;
        settings.ResolveRenderingPath(-1);
        for (const PlatformShaderDefines& defines : settings.GetShaderDefinesPerShaderCompiler())
            (void)defines.defines[2];
        settings.GetSpritesDefaultMaterial(0);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterTypes);
    GraphicsSettings* prototype = CreateObjectFromCode<GraphicsSettings>();
    s_Tree = BuildRunningTypeTree(*prototype);
    Object::DestroyObject(prototype);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<GraphicsSettings>(); },
                      [](GraphicsSettings& settings) { CheckInvariants(settings); });
    return 0;
}
