#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Serialize/ManagedProxyScope.h"
#include "Runtime/Transform/FatherLoopCheck.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <atomic>

namespace
{
    // The callback-state value under which SendMessage is refused.
    const uint32_t kSendMessageRefused = 4;

    // Row per runtime type index, 0xFF until first asked. Filled lazily from any thread: every
    // writer stores the same value, so relaxed order is enough.
    std::atomic<uint8_t> s_RowCache[TypeManager::kMaxRuntimeTypes];
    struct RowCacheInit
    {
        RowCacheInit()
        {
            for (std::atomic<uint8_t>& row : s_RowCache)
                row.store(0xFF, std::memory_order_relaxed);
        }
    } s_RowCacheInit;

    bool IsExactly(const TypeRecord* type, const char* name)
    {
        const TypeRecord* named = GetTypeManager().FindTypeByName(name);
        return named != nullptr && named == type;
    }

    // The passes over a row touch each object once, and a whole file's objects outgrow the
    // caches long before its end is read: the object a few entries on is fetched meanwhile. A
    // prefetch never faults, so an entry whose object was destroyed meanwhile does no harm.
    constexpr size_t kObjectsAhead = 8;
    inline void PrefetchObjectAhead(const dynamic_array<AwakeFromLoadQueue::Item>& row, size_t index)
    {
        if (index + kObjectsAhead < row.size())
            __builtin_prefetch(row[index + kObjectsAhead].object);
    }

    bool IsDerivedFromNamed(const TypeRecord* type, const char* name)
    {
        const TypeRecord* named = GetTypeManager().FindTypeByName(name);
        return named != nullptr && named->IsNumbered() && type->IsDerivedFrom(named);
    }

    int ComputeRow(const TypeRecord* type)
    {
        if (const ExecutionOrderManager* manager = GetExecutionOrderManager())
        {
            const int32_t row = manager->GetAwakeQueue(type);
            if (row >= 0 && row < AwakeFromLoadQueue::kRowCount)
                return row;
        }
        if (IsDerivedFromNamed(type, "Transform"))
            return AwakeFromLoadQueue::kTransformsRow;
        if (IsDerivedFromNamed(type, "MonoBehaviour"))
            return AwakeFromLoadQueue::kScriptsRow;
        if (type == GameObject::GetTypeStatic())
            return AwakeFromLoadQueue::kGameObjectsRow;
        if (IsExactly(type, "Animator"))
            return AwakeFromLoadQueue::kAnimatorsRow;
        if (IsExactly(type, "Rigidbody") || IsExactly(type, "Rigidbody2D"))
            return AwakeFromLoadQueue::kRigidbodiesRow;
        if (IsDerivedFromNamed(type, "Collider2D"))
            return AwakeFromLoadQueue::kColliders2DRow;
        if (IsExactly(type, "Canvas"))
            return AwakeFromLoadQueue::kCanvasRow;
        if (IsExactly(type, "Grid"))
            return AwakeFromLoadQueue::kGridRow;
        if (IsExactly(type, "Tilemap"))
            return AwakeFromLoadQueue::kTilemapRow;
        if (type->IsDerivedFrom(Component::GetTypeStatic()))
            return AwakeFromLoadQueue::kComponentsRow;
        if (IsDerivedFromNamed(type, "GameManager"))
            return AwakeFromLoadQueue::kManagersRow;
        if (IsExactly(type, "Material"))
            return AwakeFromLoadQueue::kMaterialsRow;
        if (IsExactly(type, "Shader"))
            return AwakeFromLoadQueue::kShadersRow;
        if (IsDerivedFromNamed(type, "Texture"))
            return AwakeFromLoadQueue::kTexturesRow;
        return AwakeFromLoadQueue::kAssetsRow;
    }

}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<Item>& row : m_Rows)
        row = dynamic_array<Item>(label);
}

int AwakeFromLoadQueue::RowForType(const TypeRecord* type)
{
    const uint32_t index = type->runtimeTypeIndex;
    if (index >= TypeManager::kMaxRuntimeTypes)
        return ComputeRow(type);
    uint8_t row = s_RowCache[index].load(std::memory_order_relaxed);
    if (row == 0xFF)
    {
        row = uint8_t(ComputeRow(type));
        s_RowCache[index].store(row, std::memory_order_relaxed);
    }
    return row;
}

void AwakeFromLoadQueue::ExpectEntries(size_t count)
{
    m_Expected = m_Added + count;
}

void AwakeFromLoadQueue::Add(Object& object)
{
    const TypeRecord* type = object.GetType();
    const Item item = { &object, object.GetInstanceID(), type };
    dynamic_array<Item>& row = m_Rows[RowForType(type)];
    if (row.capacity() == 0 && m_Expected > m_Added)
        row.reserve(m_Expected - m_Added);
    row.push_back(item);
    ++m_Added;
    m_RegisteredAt = kNotRegisteredHere;
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    for (const dynamic_array<Item>& row : m_Rows)
    {
        if (!row.empty())
            return false;
    }
    return true;
}

void AwakeFromLoadQueue::Clear()
{
    for (dynamic_array<Item>& row : m_Rows)
        row.clear_dealloc();
    m_Expected = m_Added = 0;
    m_RegisteredAt = kNotRegisteredHere;
}

void AwakeFromLoadQueue::RegisterObjects()
{
    Object::LockObjectRegistry();
    bool everyEntry = true;
    for (const dynamic_array<Item>& row : m_Rows)
    {
        for (size_t i = 0; i < row.size(); ++i)
        {
            PrefetchObjectAhead(row, i);
            const Item& item = row[i];
            everyEntry &= Object::RegisterInstanceIDNoLock(item.object, item.type) && item.object->GetInstanceID() == item.instanceID;
        }
    }
    m_RegisteredAt = everyEntry ? Object::GetUnregistrationCount() : kNotRegisteredHere;
    Object::UnlockObjectRegistry();
}

Object* AwakeFromLoadQueue::Resolve(const Item& item) const
{
    if (m_RegisteredAt != kNotRegisteredHere && Object::GetUnregistrationCount() == m_RegisteredAt)
        return item.object;
    return Object::IDToPointer(item.instanceID);
}

void AwakeFromLoadQueue::CheckConsistencyOfAll()
{
    const uint32_t previousFlags = SetDisallowSendMessageFlags(kSendMessageRefused);
    // The transforms' father-loop checks share their walks over the whole load.
    FatherLoopPass fatherLoops;
    for (const dynamic_array<Item>& row : m_Rows)
    {
        // A repair may destroy or add objects: each entry is looked up at its turn.
        for (size_t i = 0; i < row.size(); ++i)
        {
            PrefetchObjectAhead(row, i);
            if (Object* object = Resolve(row[i]))
                object->CheckConsistency();
        }
    }
    SetDisallowSendMessageFlags(previousFlags);
}

void AwakeFromLoadQueue::CheckConsistencyOf(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    const uint32_t previousFlags = SetDisallowSendMessageFlags(kSendMessageRefused);
    object->CheckConsistency();
    SetDisallowSendMessageFlags(previousFlags);
}

void AwakeFromLoadQueue::AwakeRowSortedByID(int rowIndex)
{
    dynamic_array<Item>& row = m_Rows[rowIndex];
    // A whole file's objects mostly arrive in ID order already, or as one run in ID order that
    // starts inside the activation queue's table and wraps at its end: one pass to see which.
    const auto byID = [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; };
    Item* const split = std::is_sorted_until(row.begin(), row.end(), byID);
    if (split != row.end())
    {
        if (byID(row.back(), row.front()) && std::is_sorted(split, row.end(), byID))
            std::rotate(row.begin(), split, row.end());
        else
            std::sort(row.begin(), row.end(), byID);
    }

    ManagedProxyScope proxyScope;
    // Loaded game objects re-evaluate their active state once the whole group is known. The
    // class was recorded on entry: only game objects need their look-up.
    for (const Item& item : row)
    {
        if (!item.type->IsDerivedFrom(GameObject::GetTypeStatic()))
            continue;
        if (Object* object = Resolve(item))
            static_cast<GameObject*>(object)->ResetActiveCache();
    }

    const bool refuseMessages = rowIndex == kGameObjectsRow;
    const uint32_t previousFlags = refuseMessages ? SetDisallowSendMessageFlags(kSendMessageRefused) : 0;
    for (size_t i = 0; i < row.size(); ++i)
    {
        PrefetchObjectAhead(row, i);
        if (Object* object = Resolve(row[i]))
            object->AwakeFromLoad(kDidLoadFromDisk);
    }
    if (refuseMessages)
        SetDisallowSendMessageFlags(previousFlags);
}

void AwakeFromLoadQueue::AwakeAllSortedByID()
{
    for (int row = 0; row < kRowCount; ++row)
        AwakeRowSortedByID(row);
}

void AwakeFromLoadQueue::AwakeAll(int mode)
{
    const ExecutionOrderManager* orders = GetExecutionOrderManager();
    dynamic_array<Item>& scripts = m_Rows[kScriptsRow];
    std::stable_sort(scripts.begin(), scripts.end(), [orders](const Item& a, const Item& b) {
        const int32_t orderA = orders != nullptr ? orders->GetExecutionOrder(a.instanceID, a.type) : 0;
        const int32_t orderB = orders != nullptr ? orders->GetExecutionOrder(b.instanceID, b.type) : 0;
        if (orderA != orderB)
            return orderA < orderB;
        return a.instanceID > b.instanceID;
    });

    for (const dynamic_array<Item>& row : m_Rows)
    {
        for (const Item& item : row)
        {
            ManagedProxyScope proxyScope;
            if (Object* object = Resolve(item))
                object->AwakeFromLoad(mode);
        }
    }
}

void AwakeFromLoadQueue::BuildTransformHierarchies()
{
    // By ID, each at its turn: a build runs the hierarchy's callbacks, which may destroy objects.
    const dynamic_array<Item>& row = m_Rows[kTransformsRow];
    for (size_t i = 0; i < row.size(); ++i)
    {
        Object* object = Object::IDToPointer(row[i].instanceID);
        if (object == nullptr || !object->IsDerivedFrom(Transform::GetTypeStatic()))
            continue;
        Transform* transform = static_cast<Transform*>(object);
        if (transform->GetHierarchy() == nullptr)
            transform->BuildHierarchy();
    }
}
