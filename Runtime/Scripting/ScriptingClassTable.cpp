/*
 * Resolves a module's class and method names into an array of handles, one slot for each entry.
 * Tables chain themselves together while statics are constructed, and start-up walks that chain.
 * Both Get and the walk go through BuildNow, which calls the module's build function, and that in
 * turn calls Build. After Free the next Get on the main thread builds the slots again.
 */
#include "Runtime/Scripting/ScriptingClassTable.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/CurrentThread.h"

#include <cstring>

namespace
{
    // Constant-initialised, so tables linking themselves from static constructors find it.
    constinit ScriptingClassTable* s_FirstTable = nullptr;
    const int kAllocationLine = 20;
}

ScriptingClassTable::ScriptingClassTable(const char* assembly, const char* sourceFile, const ScriptingClassTableEntry* entries, size_t count,
                                         TableFunction build, TableFunction free)
    : m_Assembly(assembly), m_SourceFile(sourceFile), m_Entries(entries), m_Count(count), m_BuildFunction(build), m_FreeFunction(free)
{
    // Walking a pointer to the link appends at the end and needs no special case for an empty
    // list.
    ScriptingClassTable** link = &s_FirstTable;
    while (*link != nullptr)
        link = &(*link)->m_Next;
    *link = this;
}

void* const* ScriptingClassTable::Get()
{
    // Other threads fall through and return whatever is there, so they never allocate or run
    // lookups.
    if (m_Slots == nullptr && IsMainThread() && Scripting::IsRuntimeInitialized())
        BuildNow();
    return m_Slots;
}

void ScriptingClassTable::BuildNow()
{
    m_BuildFunction();
    // A table that was freed and is built again passes here with the same pair, which the lists
    // must still hold once.
    CommonScriptingClasses::RegisterInitAndCleanup(m_BuildFunction, m_FreeFunction);
}

void ScriptingClassTable::Build()
{
    Free();
    const size_t bytes = m_Count * sizeof(void*);
    void** slots = static_cast<void**>(AllocateLabelledAligned(bytes, kMemScriptManager, 8, m_SourceFile, kAllocationLine));
    // The slots are published before the loop fills them, so without zeroing a lookup that reads
    // this table would see garbage instead of null.
    memset(slots, 0, bytes);
    m_Slots = slots;
    m_MissingRequired = 0;
    for (size_t i = 0; i < m_Count; ++i)
    {
        const ScriptingClassTableEntry& entry = m_Entries[i];
        void* handle;
        if (entry.kind == ScriptingClassTableEntry::kClass)
            handle = entry.required ? CommonScriptingClasses::RequireClass(m_Assembly, entry.nameSpace, entry.className)
                                    : CommonScriptingClasses::FindClass(m_Assembly, entry.nameSpace, entry.className);
        else
            handle = const_cast<Tarnix::Method*>(
                entry.required ? CommonScriptingClasses::RequireMethod(m_Assembly, entry.nameSpace, entry.className, entry.methodName)
                               : CommonScriptingClasses::FindMethod(m_Assembly, entry.nameSpace, entry.className, entry.methodName));
        m_Slots[i] = handle;
        if (handle == nullptr && entry.required)
            ++m_MissingRequired;
    }
}

void ScriptingClassTable::Free()
{
    if (m_Slots == nullptr)
        return;
    // The label has to match the one used for the allocation in Build.
    FreeLabelled(m_Slots, kMemScriptManager);
    m_Slots = nullptr;
    m_MissingRequired = 0;
}

const ScriptingClassTableEntry* ScriptingClassTable::GetFirstMissingRequired() const
{
    // Null is returned both for an absent table and for a complete one; GetSlots tells them apart.
    if (m_Slots == nullptr)
        return nullptr;
    for (size_t i = 0; i < m_Count; ++i)
        if (m_Entries[i].required && m_Slots[i] == nullptr)
            return &m_Entries[i];
    return nullptr;
}

void ScriptingClassTable::BuildAllAbsent()
{
    // Tables whose assembly does not open are passed over, otherwise each of their required
    // entries would be reported missing at start-up.
    for (ScriptingClassTable* table = s_FirstTable; table != nullptr; table = table->m_Next)
        if (table->m_Slots == nullptr && Scripting::OpenAssemblyImage(table->m_Assembly) != nullptr)
            table->BuildNow();
}
