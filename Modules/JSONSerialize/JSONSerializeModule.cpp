/*
 * Builds the function tables for the JSON read and write kinds and enters them in the engine's
 * registry of transfer kinds. Starting the module only hooks the scripts-loaded callback; each
 * such callback then drops the old tables and builds new ones. The flag below records that
 * registration was done, not that the tables still exist, which is why EnsureJSONSerializeKinds
 * asks the registry itself.
 */
#include "Modules/JSONSerialize/JSONSerializeModule.h"

#include "Modules/JSONSerialize/Public/JSONScriptFieldTransfers.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldValues.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationClasses.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"

namespace
{
    bool s_JSONSerializeModuleInitialized = false;

    void RegisterKindsForLoadedScripts()
    {
        // The clean-up has to come first: with the flag still set, the initialisation would return
        // early and keep the old tables.
        CleanupJSONSerializeModule();
        InitializeJSONSerializeModule();
    }

    void RegisterKind(uint16_t kind, void (*fill)(TransferScriptingTraits&))
    {
        // The table is handed to the registry at the end, and no code here deletes it.
        TransferScriptingTraits* traits = TRELM_NEW(TransferScriptingTraits, kMemSerialization)();
        fill(*traits);
        AppendJSONWrappedValueRows(kind, *traits);
        AppendJSONStyleRow(kind, *traits);
        FillJSONManagedReferenceTransfers(kind, *traits);
        traits->objectReference.klass = GetSerializationClasses().object;
        traits->objectReference.hasObjectReferences = true;
        RegisterTransferFunctionTraits(kind, traits);
    }
}

void InitializeJSONSerializeModule()
{
    if (s_JSONSerializeModuleInitialized)
        return;
    s_JSONSerializeModuleInitialized = true;
    RegisterKind(kScriptTransferJSONRead, &FillJSONReadTransferFunctionTraits);
    RegisterKind(kScriptTransferJSONWrite, &FillJSONWriteTransferFunctionTraits);
}

void CleanupJSONSerializeModule()
{
    if (!s_JSONSerializeModuleInitialized)
        return;
    s_JSONSerializeModuleInitialized = false;
    RegisterTransferFunctionTraits(kScriptTransferJSONRead, nullptr);
    RegisterTransferFunctionTraits(kScriptTransferJSONWrite, nullptr);
}

void EnsureJSONSerializeKinds()
{
    if (GetTransferFunctionTraits(kScriptTransferJSONRead) != nullptr && GetTransferFunctionTraits(kScriptTransferJSONWrite) != nullptr)
        return;
    // The flag may still be set although a table is gone, so it is reset to let the initialisation
    // run. Both kinds are then registered, even if just one was missing.
    s_JSONSerializeModuleInitialized = false;
    InitializeJSONSerializeModule();
}

const ModuleDescriptor kJSONSerializeModule = {.name = "JSONSerialize",
                                               .linkedRank = 14,
                                               .load = &StartJSONSerializeModule,
                                               .unload = &StopJSONSerializeModule};

void StartJSONSerializeModule()
{
    GlobalCallbacks::Get().ScriptsLoaded().Register(&RegisterKindsForLoadedScripts);
}

void StopJSONSerializeModule()
{
    // Unhooked before the clean-up, so that a later script load cannot bring the kinds back.
    GlobalCallbacks::Get().ScriptsLoaded().Unregister(&RegisterKindsForLoadedScripts);
    CleanupJSONSerializeModule();
}
