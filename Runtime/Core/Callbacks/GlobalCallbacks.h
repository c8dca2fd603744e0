#pragma once
// GlobalCallbacks: the process-wide record of the engine-wide events, one callback array each.
// The events are listed once, in GlobalCallbackList.h (name, index, arguments); each becomes an
// accessor of its name whose type fixes the signature, so a callback of another signature does
// not compile:
//     GlobalCallbacks::Get().AfterEngineStartWithoutGraphics().Register(&OnEngineStarted);
// The renderer types' visible-renderer events are one family, indexed by type. Constant-
// initialised (all arrays empty before any static constructor runs); main thread.

#include "Runtime/Core/Callbacks/CallbackArray.h"

#include <cstddef>
#include <cstdint>

class AwakeFromLoadQueue;
class BaseRenderer;
class Camera;
class CullResults;
class GameObject;
class RenderNodeQueue;
class TrelmScene;
struct CullingCameraInfo;
struct CustomActiveLights;
struct LightCullingJobHeader;
struct ParticleRenderPassContext;
struct MonoScriptCache;
struct SceneLoadTimings;
template<typename T> class dynamic_array;

class GlobalCallbacks
{
public:
    static constexpr int kArrayCount = 73;
    // Renderer type t's event is array kRendererTypeBase + t.
    static constexpr int kRendererTypeBase = 49;
    static constexpr int kRendererTypeCount = 16;

    static GlobalCallbacks& Get();

#define TRELM_GLOBAL_CALLBACK(name, index, ...) \
    CallbackArrayRef<__VA_ARGS__> name() { return CallbackArrayRef<__VA_ARGS__>(m_Arrays[index]); }
#include "Runtime/Core/Callbacks/GlobalCallbackList.h"
#undef TRELM_GLOBAL_CALLBACK

    // Renderer type 0..15 (CullResults.h): its visible renderers after a cull, or one renderer
    // that became visible for the current camera. A type outside the range is a programming error.
    CallbackArrayRef<BaseRenderer* const*, int, const CullingCameraInfo&> RendererTypeVisible(int type);

    // Callbacks registered over every array.
    int GetRegisteredCount() const;

private:
    constexpr GlobalCallbacks() = default;
    GlobalCallbacks(const GlobalCallbacks&) = delete;
    GlobalCallbacks& operator=(const GlobalCallbacks&) = delete;

    static GlobalCallbacks s_Instance;
    CallbackArrayBase m_Arrays[kArrayCount] = {};
};
