/*
 * Owns the transfer function tables in an array indexed by kind number. Initialization builds a
 * table for each of the five built-in kinds and stores it once it is complete, while other kinds
 * are added through RegisterTransferFunctionTraits. Storing a table frees the one it replaces, so
 * initialization can be repeated.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferenceTransfers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldWrappedValues.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    // One slot per kind number (a byte), so lookups need no range check beyond the type.
    TransferScriptingTraits* s_TraitsByKind[256] = {};

    // Has no initialize callback, only cleanup; filling the tables needs an explicit call.
    RegisterRuntimeInitializeAndCleanup s_TraitsNode(nullptr, [](void*) { DestroyTransferFunctionTraits(); });

    void StoreTraits(uint8_t index, TransferScriptingTraits* traits)
    {
        // Pointers into the old table, such as entries found earlier, dangle after this.
        if (s_TraitsByKind[index] != nullptr)
            TRELM_DELETE(s_TraitsByKind[index], kMemSerialization);
        s_TraitsByKind[index] = traits;
    }
}

void InitializeBuiltinTransferFunctionTraits()
{
    // Has to come first, because the object class read from it below goes into every table.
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
        AppendWrappedValueRows(entry.kind, *traits);
        AppendStyleRow(entry.kind, *traits);
        FillManagedReferenceTransfers(entry.kind, *traits);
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
    // Keys with the same kind number share a slot: the remap key 263 reads slot 7.
    return s_TraitsByKind[GetTransferKindNumber(key)];
}

void DestroyTransferFunctionTraits()
{
    // Iterates by reference so that the slot itself is nulled. Later lookups then return null, and
    // a second call frees nothing twice.
    for (TransferScriptingTraits*& traits : s_TraitsByKind)
    {
        if (traits != nullptr)
            TRELM_DELETE(traits, kMemSerialization);
        traits = nullptr;
    }
}
