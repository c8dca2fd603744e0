#pragma once
// The pooling kit's instance hooks: the callback types through which a game replaces how pooled
// instances are made and destroyed, and the static pair every spawn pool without its own falls
// back to. A per-pool hook wins over the static one, the static one over the engine. Each call
// reads the hooks at that moment. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Quaternion.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GameObject;
}

namespace Pooling
{
// (prefab GameObject, position, rotation) -> the new instance's GameObject; combined callbacks
// run in order and the last one's result counts.
class InstantiateCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(InstantiateCallback, Tarnix::MulticastDelegate)
public:
    // Script exceptions of a callback pass on to the caller.
    TrelmEngine::GameObject* Call(TrelmEngine::GameObject* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
};

// (instance GameObject) -> nothing.
class DestroyCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(DestroyCallback, Tarnix::MulticastDelegate)
public:
    void Call(TrelmEngine::GameObject* instance);
};

class PoolInstanceHooks : public Tarnix::Object
{
    TARNIX_CLASS(PoolInstanceHooks, Tarnix::Object)
public:
    // The static instantiate hook, else the engine's instantiate at the pose.
    static TrelmEngine::GameObject* CreateInstance(TrelmEngine::GameObject* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    // The static destroy hook, else the engine's destroy at the end of the frame.
    static void DisposeInstance(TrelmEngine::GameObject* instance);

    static inline InstantiateCallback* s_InstantiateHook = nullptr;
    static inline DestroyCallback* s_DestroyHook = nullptr;
};

void RegisterPoolInstanceHooks(Tarnix::Image* game);
} // namespace Pooling
