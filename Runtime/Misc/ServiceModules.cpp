/*
 * Registers the Game Center module with its three callbacks. Start and stop share one flag, which
 * IsGameCenterModuleStarted reports; start also passes the platform's queue-processing hook to the
 * module interfaces.
 */
#include "Runtime/Misc/ServiceModules.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
    constexpr uint16_t kUIRendererMarkerFlags = 8;
    ProfilerMarker s_DrawRangesMarker(0, "UIR.DrawRanges", kUIRendererMarkerFlags);
    ProfilerMarker s_DrawChainMarker(0, "UIR.DrawChain", kUIRendererMarkerFlags);

    ModuleComponentRequirements s_GameCenterModule = { "GameCenter", nullptr, 0 };
    bool s_GameCenterStarted = false;

    void GameCenterStart()
    {
        // A second start without a stop between them does not install the pump again.
        if (s_GameCenterStarted)
            return;
        s_GameCenterStarted = true;
        SetGameCenterCallbackPump(GetPlatformHooks().gameCenter.processCallbackQueue);
    }

    void GameCenterIntermediate() {}

    // Clears just the flag, so that a later start installs the pump again.
    void GameCenterStop() { s_GameCenterStarted = false; }
}

// The analytics service registers here once its services exist.
void RegisterServiceModules(RuntimeCallbackRegistry& registry)
{
    registry.RegisterModule(&s_GameCenterModule, &GameCenterStart, &GameCenterIntermediate, &GameCenterStop);
}

bool IsGameCenterModuleStarted()
{
    return s_GameCenterStarted;
}
