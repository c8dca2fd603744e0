// libFuzzer target: stored player settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then checked and awoken: afterwards the colour
// space is 0 or 1, the density lies in [30, 1000] and six stack-trace entries exist.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    // The running layout, for the checked read; kept for the whole run.
    TypeTree* s_Tree = nullptr;

    void CheckAndAwake(PlayerSettings& settings)
    {
        // Awoken before the check, as a loader may do.
        settings.AwakeFromLoad(kDidLoadFromDisk);
        settings.CheckConsistency();
        if (settings.GetColorSpace() != ColorSpace::Gamma && settings.GetColorSpace() != ColorSpace::Linear)
            __builtin_trap();
        if (settings.targetPixelDensity < 30 || settings.targetPixelDensity > 1000)
            __builtin_trap();
        if (settings.m_StackTraceTypes.size() != 6 || settings.xboxOnePresentImmediateThreshold > 100)
            __builtin_trap();
        for (int orientation = -1; orientation <= 4; ++orientation)
            (void)settings.GetAutoRotationAllowed(orientation);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterMiscTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<PlayerSettings>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<PlayerSettings>(); }, CheckAndAwake);
    ResetStackTraceLogTypes();
    return 0;
}
