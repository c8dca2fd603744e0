/*
 * Answers which awake row a type uses and in what order an object runs. The constructor fills one
 * entry per numbered type, indexed by runtimeTypeIndex, and both kinds of query read that table
 * through a bounds check. For an object that hosts a script, ScriptOrder takes the order from its
 * script cache before the table is asked.
 */
#include "Runtime/Mono/ExecutionOrderManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ExecutionOrderEntry
{
    int32_t awakeQueue;
    int32_t executionOrder;
};

struct ExecutionOrderEntries
{
    dynamic_array<ExecutionOrderEntry> entries{ kMemBaseObject };
};

namespace
{
    ExecutionOrderManager* s_Manager = nullptr;

    // True for a script host, with its script's order (0 without a script cache).
    bool ScriptOrder(Object* object, int32_t& order)
    {
        IManagedObjectHost* host = object != nullptr ? IManagedObjectHost::FromObject(object) : nullptr;
        if (host == nullptr)
            return false;
        const MonoScriptCache* cache = host->GetManagedReference().GetScriptCache();
        // Only this one number is read, so no ordering with other memory is needed.
        order = cache != nullptr ? cache->executionOrder.load(std::memory_order_relaxed) : 0;
        return true;
    }
}

ExecutionOrderManager* GetExecutionOrderManager()
{
    return s_Manager;
}

ExecutionOrderManager::ExecutionOrderManager()
    : m_Entries(TRELM_NEW(ExecutionOrderEntries, kMemBaseObject)())
{
    const ExecutionOrderEntry defaults = { kNoAwakeQueue, 0 };
    m_Entries->entries.resize_initialized(GetTypeManager().GetNumberedTypeCount(), defaults);
}

ExecutionOrderManager::~ExecutionOrderManager()
{
    TRELM_DELETE(m_Entries, kMemBaseObject);
}

void ExecutionOrderManager::Create()
{
    // A second call keeps the manager that is already there.
    if (s_Manager == nullptr)
        s_Manager = TRELM_NEW(ExecutionOrderManager, kMemBaseObject)();
}

void ExecutionOrderManager::Destroy()
{
    TRELM_DELETE(s_Manager, kMemBaseObject);
    s_Manager = nullptr;
}

int32_t ExecutionOrderManager::GetAwakeQueue(const TypeRecord* type) const
{
    // An index past the table gets the default: with 10 entries, index 10 gives 19.
    if (type == nullptr || type->runtimeTypeIndex >= m_Entries->entries.size())
        return kNoAwakeQueue;
    return m_Entries->entries[type->runtimeTypeIndex].awakeQueue;
}

int32_t ExecutionOrderManager::TypeOrder(const TypeRecord* type) const
{
    if (type == nullptr || type->runtimeTypeIndex >= m_Entries->entries.size())
        return 0;
    return m_Entries->entries[type->runtimeTypeIndex].executionOrder;
}

int32_t ExecutionOrderManager::GetExecutionOrder(int32_t instanceID) const
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return 0;
    int32_t order = 0;
    // A script order of 0 counts as an answer; the type's entry is used only when the object hosts
    // no script.
    return ScriptOrder(object, order) ? order : TypeOrder(object->GetType());
}

int32_t ExecutionOrderManager::GetExecutionOrder(int32_t instanceID, const TypeRecord* type) const
{
    int32_t order = 0;
    // An ID that is not loaded gives a null object, which ScriptOrder refuses, so the type passed
    // in decides.
    return ScriptOrder(Object::IDToPointer(instanceID), order) ? order : TypeOrder(type);
}
