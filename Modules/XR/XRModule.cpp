#include "Modules/XR/XRModule.h"

#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRFrameHooks.h"

#include <iterator>

namespace
{
    bool s_Loaded = false;

    XRFrameHooks* LoadedHooks()
    {
        return s_Loaded ? XRFrameHooks::GetIfCreated() : nullptr;
    }

    void EarlyUpdateCell(const ModuleFrame&)
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaiseEarlyUpdate();
    }

    void UpdateCell(const ModuleFrame&)
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaiseUpdate();
    }

    void FixedUpdateCell(const ModuleFrame&)
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaiseFixedUpdate();
    }

    void FrameStarted()
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaiseFrameStarted();
    }

    void FrameComplete()
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaiseFrameComplete();
    }

    void PostPresent()
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaisePostPresent();
    }

    const ModuleCell kCells[] = {
        {"Initialization/XREarlyUpdate", &EarlyUpdateCell},
        {"EarlyUpdate/XRUpdate", &UpdateCell},
        {"FixedUpdate/XRFixedUpdate", &FixedUpdateCell},
    };

    const ModuleFrameHooks kFrameHooks = {.frameStarted = &FrameStarted, .frameComplete = &FrameComplete, .framePostPresent = &PostPresent};
}

const ModuleDescriptor kXRModule = {.name = "XR",
                                    .load = &LoadXRModule,
                                    .unload = &UnloadXRModule,
                                    .cells = kCells,
                                    .cellCount = std::size(kCells),
                                    .frameHooks = &kFrameHooks};

void LoadXRModule()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    XRStats::RegisterInterface();
    XRTrace::RegisterInterface();
}

void UnloadXRModule()
{
    s_Loaded = false;
}

bool IsXRModuleLoaded()
{
    return s_Loaded;
}
