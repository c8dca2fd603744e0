#pragma once
// What the render settings reach of the lighting systems built over them (the light component,
// the reflection probes, halos and flares): each member null until its system installs it, and
// then the settings do without.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/PendingAssetClasses.h"

class LightListEntry;

struct RenderSettingsHooks
{
    // The reflection-probe system's default reflection (a cube texture, maybe empty, and its
    // intensity).
    void (*setDefaultReflection)(const PPtr<Cubemap>& texture, float intensity) = nullptr;
    // One light's halo and flare refresh.
    void (*refreshHalo)(LightListEntry& light) = nullptr;
    void (*refreshFlare)(LightListEntry& light) = nullptr;
};
// Each system sets its own members on a copy of the installed hooks.
void SetRenderSettingsHooks(const RenderSettingsHooks& hooks);
const RenderSettingsHooks& GetRenderSettingsHooks();
