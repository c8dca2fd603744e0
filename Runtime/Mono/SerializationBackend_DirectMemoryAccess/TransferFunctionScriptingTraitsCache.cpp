#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    dynamic_array<TransferScriptingTraits*>& GetTraitsTable()
    {
        static dynamic_array<TransferScriptingTraits*> s_Table(kMemSerialization);
        return s_Table;
    }

    RegisterRuntimeInitializeAndCleanup s_TraitsNode(nullptr, [](void*) { DestroyTransferFunctionTraits(); });

    void StoreTraits(uint8_t index, TransferScriptingTraits* traits)
    {
        dynamic_array<TransferScriptingTraits*>& table = GetTraitsTable();
        if (index >= table.size())
            table.resize_initialized(size_t(index) + 1, nullptr);
        if (table[index] != nullptr)
            TRELM_DELETE(table[index], kMemSerialization);
        table[index] = traits;
    }
}

void InitializeBuiltinTransferFunctionTraits()
{
    RefreshSerializationClasses();
    const struct
    {
        uint16_t kind;
        void (*fill)(TransferScriptingTraits&);
    } kinds[] = {
        { kScriptTransferBinaryRead, &FillBinaryReadTransferFunctionTraits },
        { kScriptTransferBinaryWrite, &FillBinaryWriteTransferFunctionTraits },
        { kScriptTransferTypeTree, &FillTypeTreeTransferFunctionTraits },
        { kScriptTransferRemap, &FillRemapTransferFunctionTraits },
        { kScriptTransferSafeBinaryRead, &FillSafeBinaryReadTransferFunctionTraits },
    };
    for (const auto& entry : kinds)
    {
        TransferScriptingTraits* traits = TRELM_NEW(TransferScriptingTraits, kMemSerialization)();
        entry.fill(*traits);
        traits->objectReference.klass = GetSerializationClasses().object;
        traits->objectReference.hasObjectReferences = true;
        StoreTraits(GetTransferKindNumber(entry.kind), traits);
    }
}

void RegisterTransferFunctionTraits(uint16_t key, TransferScriptingTraits* traits)
{
    StoreTraits(GetTransferKindNumber(key), traits);
}

const TransferScriptingTraits* GetTransferFunctionTraits(uint16_t key)
{
    const dynamic_array<TransferScriptingTraits*>& table = GetTraitsTable();
    const uint8_t index = GetTransferKindNumber(key);
    return index < table.size() ? table[index] : nullptr;
}

void DestroyTransferFunctionTraits()
{
    dynamic_array<TransferScriptingTraits*>& table = GetTraitsTable();
    for (TransferScriptingTraits*& traits : table)
    {
        if (traits != nullptr)
            TRELM_DELETE(traits, kMemSerialization);
        traits = nullptr;
    }
    table.clear_dealloc();
}
