#pragma once
// GlobalCallbacks: the process-wide record of 73 callback arrays (indexed 0..72) through which
// subsystems subscribe to engine-wide events. The subsystem that owns event i raises array i
// and fixes its signature; everyone registering into it uses the same one, for example
//     GlobalCallbacks::Get().Array<>(18).Register(&OnEngineStartedWithoutGraphics);
// Constant-initialised (all arrays empty before any static constructor runs); main thread.
//
// Arrays raised without arguments, by their owners: 1 time manager; 5, 24, 26, 39, 45 player
// start-up, unload and shut-down steps; 6, 22 scene and asset loading; 15 end of a completed
// scene load; 18, 20, 21 engine start without graphics, engine graphics, player graphics;
// 19 graphics device; 30 scripting manager; 34 audio configuration change; 69 global
// illumination and rendering. Lists 49 + t are the per-renderer-type lists, 68 the custom
// light providers. Scene and asset loading raise 0 (level loaded) and 6 (loading-thread cycle)
// without arguments and 7-14 with theirs (Runtime/PreloadManager/LoadingCallbacks.h). The player's
// start-up and life cycle raise 24, 25, 26 (object clean-up: before, during, after) and 28 (low
// memory) without arguments, 27 (pause, bool) and 29 (scene loaded, TrelmScene*)
// (Runtime/Core/Callbacks/PlayerLifeCycleCallbacks.h). 35 is run by the script cache with each new record (MonoScriptCache*).
// 17 carries the graphics-device events (int: 0 made, 1 shut down; Runtime/Misc/Plugins/Plugins.h).

#include "Runtime/Core/Callbacks/CallbackArray.h"

class GlobalCallbacks
{
public:
    static constexpr int kArrayCount = 73;

    static GlobalCallbacks& Get();

    template<typename... Args>
    CallbackArrayRef<Args...> Array(int index) { return CallbackArrayRef<Args...>(m_Arrays[index]); }

private:
    constexpr GlobalCallbacks() = default;
    GlobalCallbacks(const GlobalCallbacks&) = delete;
    GlobalCallbacks& operator=(const GlobalCallbacks&) = delete;

    static GlobalCallbacks s_Instance;
    CallbackArrayBase m_Arrays[kArrayCount] = {};
};
