/*
 * Combines the player setting, read afresh on each query, with one process-wide flag that a
 * scene-unload callback puts back to 1, so a cleared flag matters in mode 2 until the next unload.
 */
#include "Runtime/Rendering/Cameras/MemorylessDepth.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<MemorylessDepthFlag> s_Flag(kMemRenderer, "Graphics", "MemorylessDepthFlag");

    void ResetOnSceneUnload(int32_t) { s_Flag->value = 1; }

    int32_t Mode()
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr ? settings->framebufferDepthMemorylessMode : 0;
    }
}

// Registration follows the object's lifetime: the callback writes through s_Flag, so the
// destructor has to unregister the same function.
MemorylessDepthFlag::MemorylessDepthFlag() : value(1) { GlobalCallbacks::Get().SceneUnloaded().Register(&ResetOnSceneUnload); }

MemorylessDepthFlag::~MemorylessDepthFlag() { GlobalCallbacks::Get().SceneUnloaded().Unregister(&ResetOnSceneUnload); }

MemorylessDepthFlag& GetMemorylessDepthFlag() { return *s_Flag; }

void SetMemorylessDepthFlag(MemorylessDepthFlag& flag, uint8_t value) { flag.value = value; }

bool ShouldUseMemorylessDepth(const MemorylessDepthFlag& flag)
{
    const int32_t mode = Mode();
    return mode == 1 || (mode == 2 && flag.value != 0);
}

bool IsMemorylessDepthForced() { return Mode() == 1; }
