#pragma once
// ExecutionOrderManager: per runtime type, the awake-from-load row its objects go to (19 = the
// loader's own class table decides) and the execution order of objects of that type that carry
// no script. Entries take their defaults when the manager is made and never change. An object
// that hosts a script answers with its script cache's order instead. Main thread; lookups from
// the loading thread only read.

#include <cstdint>

struct TypeRecord;
struct ExecutionOrderEntries;

class ExecutionOrderManager
{
public:
    static constexpr int32_t kNoAwakeQueue = 19;

    // Sized to the numbered types; call after the type numbering.
    static void Create();
    static void Destroy();

    ExecutionOrderManager();
    ~ExecutionOrderManager();
    ExecutionOrderManager(const ExecutionOrderManager&) = delete;
    ExecutionOrderManager& operator=(const ExecutionOrderManager&) = delete;

    // kNoAwakeQueue when none is kept for the type (or the type is unnumbered).
    int32_t GetAwakeQueue(const TypeRecord* type) const;
    // 0 when no object of that ID is loaded; a script host's script order (0 without a script
    // cache); else its type's entry.
    int32_t GetExecutionOrder(int32_t instanceID) const;
    // The same, but an object that is not loaded or hosts no script answers with the given
    // type's entry.
    int32_t GetExecutionOrder(int32_t instanceID, const TypeRecord* type) const;
    bool CompareExecutionOrder(int32_t instanceIDA, int32_t instanceIDB) const { return GetExecutionOrder(instanceIDA) < GetExecutionOrder(instanceIDB); }

private:
    int32_t TypeOrder(const TypeRecord* type) const;

    ExecutionOrderEntries* m_Entries;
};

// Null before Create and after Destroy.
ExecutionOrderManager* GetExecutionOrderManager();
