/*
 * Transfers a script object by running the command list of its class for a given transfer kind.
 * The typed entry points pass their transfer as an untyped pointer with the matching kind to
 * TransferWithCommands, which sets up a registry for managed references and runs the commands.
 * RunClassSerializationCommands takes the list from the class record or builds a temporary one,
 * and RunSerializationCommands steps through it with a cursor. Managed references are transferred
 * last, after all fields.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferenceTransfers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"

namespace
{
    void TransferWithCommands(uint16_t kind, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                              const ClassSerializationCommands** cachedCommands)
    {
        if (klass == nullptr)
            return;
        // A fresh registry serves this one transfer. The scope is declared after it and so ends
        // before the registry is destroyed.
        ManagedReferencesRegistry registry;
        ManagedReferencesRegistry::Scope current(registry);
        RunClassSerializationCommands(kind, transfer, instance, klass, cachedCommands);
        if (!registry.IsEmpty())
            TransferManagedReferences(kind, transfer, registry, instance != nullptr);
    }
}

void RunClassSerializationCommands(uint16_t kind, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                   const ClassSerializationCommands** cachedCommands)
{
    if (klass == nullptr)
        return;
    // Keeps the record (and any table a lookup meets) alive for the whole run.
    SerializationCache::ReadScope scope;
    // A null cachedCommands means that the caller keeps no cache. A pointer to null is filled in
    // below, so the next run with it skips the lookup.
    const ClassSerializationCommands* record = cachedCommands != nullptr ? *cachedCommands : nullptr;
    if (record == nullptr)
    {
        record = SerializationCache::Get(klass);
        if (cachedCommands != nullptr)
            *cachedCommands = record;
    }
    const SerializationCommandList* list = record != nullptr ? record->Find(kind) : nullptr;
    // Declared outside the block because list may point to it until the run has finished.
    SerializationCommandList temporary;
    if (list == nullptr)
    {
        const TransferScriptingTraits* traits = GetTransferFunctionTraits(kind);
        if (traits == nullptr)
            return;
        const SerializationBuildContext context { klass, 0, kind, traits };
        EmitSerializationCommandsForClass(context, temporary, nullptr, false, nullptr);
        list = &temporary;
    }
    const SerializationCommand* first = list->commands.data();
    const int32_t total = int32_t(list->commands.size());
    SerializationCommandCursor cursor { first, first, first + total, total, total };
    const TransferTarget root { true, instance, klass, -1, nullptr, nullptr, nullptr };
    RunSerializationCommands(cursor, transfer, root);
}

void RunSerializationCommands(SerializationCommandCursor& cursor, void* transfer, const TransferTarget& target)
{
    // Works on a copy, so the caller's target keeps its own transfer, cursor and array slot. The
    // slot is cleared so that a nested run does not inherit it.
    TransferTarget local = target;
    local.transfer = transfer;
    local.cursor = &cursor;
    local.arraySlot = nullptr;
    while (cursor.current < cursor.end)
    {
        const SerializationCommand& command = *cursor.current;
        // Advances before the call, so the command finds the cursor on its successor and can
        // consume nested commands by moving it further. With three plain commands, remaining is 2,
        // then 1, then 0.
        ++cursor.current;
        cursor.remaining = int32_t(cursor.end - cursor.current);
        command.function(command, local);
    }
}

void TransferScriptObjectStreamWrite(BinaryStreamWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                     const ClassSerializationCommands** cachedCommands)
{
    // The kind selects functions that receive the transfer as void*, so kind and transfer type
    // must match. The compiler cannot check this pairing here or in the entry points below.
    TransferWithCommands(kScriptTransferBinaryWrite, &transfer, instance, klass, cachedCommands);
}

void TransferScriptObjectStreamRead(BinaryStreamRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                    const ClassSerializationCommands** cachedCommands)
{
    TransferWithCommands(kScriptTransferBinaryRead, &transfer, instance, klass, cachedCommands);
}

void TransferScriptObjectRemap(PPtrRemapper& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                   const ClassSerializationCommands** cachedCommands)
{
    TransferWithCommands(kScriptTransferRemap, &transfer, instance, klass, cachedCommands);
}

void TransferScriptObjectTypeTree(TypeTreeBuilder& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                  const ClassSerializationCommands** cachedCommands)
{
    TransferWithCommands(kScriptTransferTypeTree, &transfer, instance, klass, cachedCommands);
}

void TransferScriptObjectSafeRead(SafeBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                  const ClassSerializationCommands** cachedCommands)
{
    TransferWithCommands(kScriptTransferSafeBinaryRead, &transfer, instance, klass, cachedCommands);
}
