// libFuzzer target: stored graphics settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then queried: every built-in index answers, the
// tiers (clamped) resolve a rendering path and the keyword words are whole.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Quality/GraphicsSettings.h"

#include "TestSupport/Rendering/CameraFuzzSupport.h"

namespace
{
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
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<GraphicsSettings>(data, size, [](GraphicsSettings& object) { CheckInvariants(object); });
    return 0;
}
