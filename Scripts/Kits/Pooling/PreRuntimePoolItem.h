#pragma once
// PreRuntimePoolItem (component menu "Pre-Runtime Pool Item"): at Start it hands its object,
// already in the scene, to the named pool's prefab pool of the named prefab, idle
// (deactivated) or active, under the pool's container unless it keeps its parent. Once only;
// a missing pool logs an error and leaves the object as it is. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pooling
{
class PreRuntimePoolItem : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(PreRuntimePoolItem, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();

    Tarnix::String* m_PoolName;
    Tarnix::String* m_PrefabName;
    bool m_StartIdle;
    bool m_KeepParent;
};

void RegisterPreRuntimePoolItem(Tarnix::Image* game);
} // namespace Pooling
