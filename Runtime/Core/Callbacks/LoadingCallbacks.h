#pragma once
// The global callback arrays that scene and asset loading raise, with their signatures. Main
// thread, except loadingThreadCycle, which the loading thread raises once per cycle (register
// into it before the first load).

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <cstdint>

class AwakeFromLoadQueue;
class GameObject;
class TrelmScene;
template<typename T> class dynamic_array;

namespace LoadingCallbacks
{
    enum Array
    {
        kLevelLoaded = 0,
        kLoadingThreadCycle = 6,
        kPreloadStep = 7,
        kBeforeSceneAwake = 8,
        kAfterSceneAwake = 9,
        kSceneUnloaded = 10,
        kActiveSceneChanged = 11,
        kGameObjectSceneChanged = 12,
        kScenesMerged = 13,
        kUnusedAssetRoots = 14
    };

    // A scene load finished integrating.
    inline CallbackArrayRef<> LevelLoaded() { return GlobalCallbacks::Get().Array<>(kLevelLoaded); }
    inline CallbackArrayRef<> LoadingThreadCycle() { return GlobalCallbacks::Get().Array<>(kLoadingThreadCycle); }
    // A preload step ran (true: inside a scene's integration).
    inline CallbackArrayRef<bool> PreloadStep() { return GlobalCallbacks::Get().Array<bool>(kPreloadStep); }
    // Scene handle, its awake queue, load mode.
    inline CallbackArrayRef<int32_t, AwakeFromLoadQueue&, int> BeforeSceneAwake() { return GlobalCallbacks::Get().Array<int32_t, AwakeFromLoadQueue&, int>(kBeforeSceneAwake); }
    inline CallbackArrayRef<int32_t, AwakeFromLoadQueue&, int> AfterSceneAwake() { return GlobalCallbacks::Get().Array<int32_t, AwakeFromLoadQueue&, int>(kAfterSceneAwake); }
    // Scene handle.
    inline CallbackArrayRef<int32_t> SceneUnloaded() { return GlobalCallbacks::Get().Array<int32_t>(kSceneUnloaded); }
    // Previous active scene (or null), new active scene.
    inline CallbackArrayRef<TrelmScene*, TrelmScene*> ActiveSceneChanged() { return GlobalCallbacks::Get().Array<TrelmScene*, TrelmScene*>(kActiveSceneChanged); }
    // Game object, the scene it left (or null).
    inline CallbackArrayRef<GameObject&, TrelmScene*> GameObjectSceneChanged() { return GlobalCallbacks::Get().Array<GameObject&, TrelmScene*>(kGameObjectSceneChanged); }
    // Source, destination.
    inline CallbackArrayRef<TrelmScene*, TrelmScene*> ScenesMerged() { return GlobalCallbacks::Get().Array<TrelmScene*, TrelmScene*>(kScenesMerged); }
    // The unused-asset collection's roots (instance IDs), to append to.
    inline CallbackArrayRef<dynamic_array<int32_t>&> UnusedAssetRoots() { return GlobalCallbacks::Get().Array<dynamic_array<int32_t>&>(kUnusedAssetRoots); }
}
