/*
 * Maps each script class to one ClassSerializationCommands record through a GfxDoubleCache that is
 * created at runtime initialization and destroyed at cleanup. Get looks a class up and, on a miss,
 * builds its record and offers it to the cache. Clear and the cleanup path give records back
 * through ReleaseRecord. While no cache exists the shared pointer is null, and the public
 * functions then do nothing.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"

#include "Runtime/Core/Containers/GfxDoubleCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    struct CacheEntry
    {
        // Owned by the cache once inserted; null means no record, which is how Get recognises a
        // miss.
        ClassSerializationCommands* record;
    };

    struct CommandsHashMapHasher
    {
        size_t operator()(uint64_t key) const { return size_t(CityHash64(&key, sizeof(key))); }
    };

    typedef GfxDoubleCache<uint64_t, CacheEntry, CommandsHashMapHasher> CommandsCache;
    CommandsCache* s_CommandsCache = nullptr;

    static_assert(sizeof(CommandsCache::ReadScope) <= sizeof(void*) && alignof(CommandsCache::ReadScope) <= alignof(void*),
                  "the header's scope storage holds the cache's scope");

    // The key is the complement of the class pointer, so no class meets the reserved keys.
    uint64_t ClassKey(ScriptingClassPtr klass)
    {
        return ~uint64_t(reinterpret_cast<uintptr_t>(klass));
    }

    void ReleaseRecord(CacheEntry& entry)
    {
        FreeClassSerializationCommands(entry.record);
    }

    void CreateCommandsCache(void*)
    {
        s_CommandsCache = TRELM_NEW(CommandsCache, kMemSerializationCache)(kMemSerializationCache, CacheEntry { nullptr });
    }

    void DestroyCommandsCache(void*)
    {
        // The entries hold raw pointers, so the records are freed before the cache that lists them
        // goes.
        s_CommandsCache->ClearImmediately(&ReleaseRecord);
        TRELM_DELETE(s_CommandsCache, kMemSerializationCache);
        s_CommandsCache = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_CommandsCacheNode(&CreateCommandsCache, &DestroyCommandsCache);
}

const ClassSerializationCommands* SerializationCache::Get(ScriptingClassPtr klass)
{
    if (klass == nullptr || s_CommandsCache == nullptr)
        return nullptr;
    const uint64_t key = ClassKey(klass);
    const CacheEntry found = s_CommandsCache->Find(key);
    if (found.record != nullptr)
        return found.record;
    ClassSerializationCommands* built = BuildClassSerializationCommands(klass);
    bool inserted = false;
    // Insert hands back the entry that is in the table. If threads A and B both missed and A
    // inserted first, B gets inserted == false, frees its own copy and returns A's record.
    const CacheEntry stored = s_CommandsCache->Insert(key, CacheEntry { built }, &inserted);
    if (!inserted)
        FreeClassSerializationCommands(built);
    return stored.record;
}

void SerializationCache::Clear()
{
    if (s_CommandsCache != nullptr)
        s_CommandsCache->Clear(&ReleaseRecord);
}

size_t SerializationCache::GetRecordCount()
{
    return s_CommandsCache != nullptr ? s_CommandsCache->GetCount() : 0;
}

SerializationCache::ReadScope::ReadScope() : m_Active(s_CommandsCache != nullptr)
{
    if (m_Active)
        new (m_Storage) CommandsCache::ReadScope(*s_CommandsCache);
}

SerializationCache::ReadScope::~ReadScope()
{
    // m_Active decides, not the current cache pointer: a scope opened without a cache constructed
    // nothing in m_Storage. Placement new needs this explicit destructor call.
    if (m_Active)
        reinterpret_cast<CommandsCache::ReadScope*>(m_Storage)->~ReadScope();
}
