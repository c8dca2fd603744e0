/*
 * Looks up a pool by name in the shared registry when the component starts and passes the
 * component's own transform to it for adoption.
 */
#include "Scripts/Kits/Pooling/PreRuntimePoolItem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

namespace Pooling
{
void PreRuntimePoolItem::Ctor()
{
    m_StartIdle = true;
}

void PreRuntimePoolItem::Start()
{
    SpawnPool* pool = nullptr;
    // A null name never reaches the registry; it ends in the same error as an unknown one. The
    // pool must therefore be registered before this Start runs.
    if (m_PoolName == nullptr || !PoolManager::GetRegistry()->TryGetValue(m_PoolName, pool))
    {
        LogError("PreRuntimePoolItem " + NameOf(this) + ": no pool named '" + Utf8(m_PoolName) + "'");
        return;
    }
    // The last argument is the inverse of the field: m_KeepParent false passes true.
    pool->AdoptInstance(GetTransform(), m_PrefabName, m_StartIdle, !m_KeepParent);
}

void RegisterPreRuntimePoolItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<PreRuntimePoolItem>(game, "", "PreRuntimePoolItem")
        .Field("poolName", &PreRuntimePoolItem::m_PoolName)
        .Field("prefabName", &PreRuntimePoolItem::m_PrefabName)
        .Field("startIdle", &PreRuntimePoolItem::m_StartIdle)
        .Field("keepParent", &PreRuntimePoolItem::m_KeepParent)
        .Constructor<&PreRuntimePoolItem::Ctor>()
        .Method("Start", &PreRuntimePoolItem::Start, MethodAttributes::Private);
}
} // namespace Pooling
