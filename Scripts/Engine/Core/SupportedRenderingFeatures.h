#pragma once
// TrelmEngine.Rendering.SupportedRenderingFeatures: the lighting features the active render
// pipeline supports, which the engine asks about by name (the four ...ByRef entry points, each
// writing its answer through the pointer it passes). Without a pipeline the active instance holds
// the defaults: every bake type and the mixed modes 0, 1 and 2 supported, fallback mode 2.
// Flags 1, 2 and 4 stand for mixed modes 0, 1 and 2 and for bake types 1, 2 and 4. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine::Rendering
{
class SupportedRenderingFeatures : public Tarnix::Object
{
    TARNIX_CLASS(SupportedRenderingFeatures, Tarnix::Object)
public:
    static SupportedRenderingFeatures* New();
    void Ctor();
    static void Cctor();

    // A new default instance first when none is active.
    static SupportedRenderingFeatures* GetActive();
    static void SetActive(SupportedRenderingFeatures* features);

    int32_t GetDefaultMixedLightingModes() { return defaultMixedLightingModes; }
    int32_t GetMixedLightingModes() { return mixedLightingModes; }
    int32_t GetLightmapBakeTypes() { return lightmapBakeTypes; }
    int32_t GetLightmapsModes() { return lightmapsModes; }

    // The engine's questions about the active instance; each answer goes through the pointer
    // (a 32-bit mode, else one byte 0 or 1).
    static void FallbackMixedLightingModeByRef(void* mode);
    static void IsMixedLightingModeSupportedByRef(int32_t mode, void* answer);
    static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* answer);
    static void IsLightmapsModeSupportedByRef(int32_t mode, void* answer);

    // The same rules as plain answers.
    static int32_t FallbackMixedLightingMode();
    static bool IsMixedLightingModeSupported(int32_t mode);
    static bool IsLightmapBakeTypeSupported(int32_t bakeType);

    // In field order; the settings between the four used fields and after them are not read
    // in this system.
    int32_t leadingSetting;
    int32_t defaultMixedLightingModes;
    int32_t mixedLightingModes;
    int32_t lightmapBakeTypes;
    int32_t lightmapsModes;
    bool toggle0, toggle1, toggle2, toggle3;
    int32_t trailingSetting;
    bool lastToggle;

    static inline SupportedRenderingFeatures* s_Active = nullptr;
};

void RegisterSupportedRenderingFeatures(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Rendering
