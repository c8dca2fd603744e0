#pragma once
// TypeManager: registers every engine class's TypeRecord with its class ID, numbers them
// depth-first so each class's subtree is one contiguous index range, and finds types by class
// ID, by name and by runtime index.
//
// Threads: registration, BuildTypeIndices and the callback runs happen on the main thread at
// start-up and shutdown. After numbering the type table, the class-ID map and the name map are
// read without locks from any thread; only the placeholder map changes later, under its
// reader/writer lock.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/TypeRecord.h"

#include <cstdint>

template<typename T> class dynamic_array;
struct TypeManagerMaps;

// What a class hands to RegisterType. record.base points at the base class's storage; the
// module routine fills factory, module, callbacks and attributes before registering.
struct TypeRegistration
{
    TypeRecord record;
    TypeRecord* storage;
    TypeCallback initCallback;
    TypeCallback postInitCallback;
    TypeCallback cleanupCallback;
};

class TypeManager
{
public:
    // The type table and the flag word's 11-bit index both stop at 1,024 numbered types.
    static constexpr uint32_t kMaxRuntimeTypes = 1024;

    explicit TypeManager(MemLabelId label);
    ~TypeManager();
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // Before BuildTypeIndices only. A class ID already registered logs a conflict; the later
    // record then wins in the maps.
    void RegisterType(const TypeRegistration& registration);
    // Message parameter types: module "undefined", size 0, no base, no factory.
    void RegisterNonObjectType(int32_t classID, TypeRecord* storage, const char* name, const char* classNamespace);

    // Numbers every registered record depth-first (siblings in class-name order), fills the
    // type table and the attribute class sets. Once, after all registrations.
    void BuildTypeIndices();

    const TypeRecord* FindTypeByClassID(int32_t classID) const;
    // The record for a class ID nobody registered, made on first request (size -1, no factory).
    // Any thread.
    const TypeRecord* ClassIDToPlaceholderType(int32_t classID);
    const TypeRecord* FindTypeByName(const char* name, bool caseInsensitive = false) const;
    // Appends type's whole subtree in index order, type first.
    void FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& result, bool excludeAbstract) const;

    // Init and post-init in ascending class-ID order; cleanup in descending order.
    void CallInitCallbacks();
    void CallPostInitCallbacks();
    void CallCleanupCallbacks();

    uint32_t GetNumberedTypeCount() const { return m_NumberedTypeCount; }

    // The record numbered index, or null.
    const TypeRecord* GetTypeByRuntimeIndex(uint32_t index) const { return index < m_NumberedTypeCount ? m_RuntimeTypeTable[index] : nullptr; }

private:
    enum CallbackKind { kInit, kPostInit, kCleanup };
    void CallCallbacks(CallbackKind kind, bool descending);

    MemLabelId m_Label;
    TypeManagerMaps* m_Maps;
    uint32_t m_NumberedTypeCount;
    const TypeRecord* m_RuntimeTypeTable[kMaxRuntimeTypes];
};

// The process-wide manager, created (label BaseObject) before the object registry at start-up.
TypeManager& GetTypeManager();
// Start-up and shutdown of the process-wide manager (the object registry's init record calls them).
void CreateTypeManager();
void DestroyTypeManager();
