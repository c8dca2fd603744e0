#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogTiers.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#define TRELM_LOG_SOURCE "Runtime/ScriptingBackend/Tarnix/ScriptingWrapperClassTable"

// The wrapper-class table is read without a lock by any thread that binds a wrapper (loading
// threads do) and replaced by the main thread when the script manager rebuilds it. It is one
// block, so a reader sees a count and entries that belong together; a replaced block is freed
// only after every reader that may hold it has left (two reader counts, flipped by each
// replacement: a replacement waits for the count of the readers that came before it).
namespace
{
    struct WrapperClassTable
    {
        size_t count;
        // `count` entries follow.
        const ScriptingClassPtr* Entries() const { return reinterpret_cast<const ScriptingClassPtr*>(this + 1); }
        ScriptingClassPtr* Entries() { return reinterpret_cast<ScriptingClassPtr*>(this + 1); }
    };

    std::atomic<WrapperClassTable*> s_WrapperClassTable{nullptr};
    std::atomic<uint64_t> s_WrapperTableGeneration{0};
    std::atomic<uint32_t> s_WrapperTableReaders[2];

    class TableReader
    {
    public:
        TableReader()
        {
            // A reader that counted itself in a generation already replaced backs out: the
            // replacement may not have waited for it.
            for (;;)
            {
                m_Generation = s_WrapperTableGeneration.load();
                s_WrapperTableReaders[m_Generation & 1].fetch_add(1);
                if (s_WrapperTableGeneration.load() == m_Generation)
                    break;
                s_WrapperTableReaders[m_Generation & 1].fetch_sub(1);
            }
        }
        ~TableReader() { s_WrapperTableReaders[m_Generation & 1].fetch_sub(1); }
        TableReader(const TableReader&) = delete;
        TableReader& operator=(const TableReader&) = delete;

        const WrapperClassTable* Get() const { return s_WrapperClassTable.load(); }

    private:
        uint64_t m_Generation = 0;
    };

    // Null for no table, and (reported) when the block size would overflow.
    WrapperClassTable* CopyTable(const ScriptingClassPtr* classes, size_t count)
    {
        if (classes == nullptr)
            return nullptr;
        TRELM_ERROR_FAIL_COND_V(count > (SIZE_MAX - sizeof(WrapperClassTable)) / sizeof(ScriptingClassPtr), nullptr, "Wrapper class table of %zu entries refused: too large", count);
        const size_t bytes = sizeof(WrapperClassTable) + count * sizeof(ScriptingClassPtr);
        auto* table = static_cast<WrapperClassTable*>(TRELM_MALLOC_ALIGNED(kMemScriptManager, bytes, alignof(WrapperClassTable)));
        table->count = count;
        if (count > 0)
            memcpy(table->Entries(), classes, count * sizeof(ScriptingClassPtr));
        return table;
    }

    // Every reader counted before the flip has left once the count it used drops to zero; later
    // readers count in the other one and see the new table.
    void WaitForEarlierReaders()
    {
        const uint64_t before = s_WrapperTableGeneration.fetch_add(1);
        while (s_WrapperTableReaders[before & 1].load() != 0)
            std::this_thread::yield();
    }
}

namespace Scripting
{
    void SetScriptingClassTable(const ScriptingClassPtr* classesByTypeIndex, size_t count)
    {
        WrapperClassTable* replaced = s_WrapperClassTable.exchange(CopyTable(classesByTypeIndex, count));
        if (replaced == nullptr)
            return;
        WaitForEarlierReaders();
        TRELM_FREE(kMemScriptManager, replaced);
    }

    ScriptingClassPtr GetScriptingClassForNativeType(const TypeRecord* type)
    {
        TableReader reader;
        const WrapperClassTable* table = reader.Get();
        if (table == nullptr)
            return nullptr;
        const ScriptingClassPtr* entries = table->Entries();
        for (const TypeRecord* t = type; t != nullptr && t != ::Object::GetTypeStatic(); t = t->base)
        {
            const uint32_t index = t->runtimeTypeIndex;
            if (index < table->count && entries[index] != nullptr)
                return entries[index];
        }
        return nullptr;
    }
}
