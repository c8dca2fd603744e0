#include "Runtime/BaseClasses/ObjectModelStartup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/ReplacedClassMap.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

void InitializeObjectModelTypes()
{
    TypeManager& types = GetTypeManager();
    types.BuildTypeIndices();
    BuildReplacedClassMap();
    GetMessageHandler().Initialize(Object::GetTypeStatic());
    GetManagerSlotTable().Initialize();
    types.CallInitCallbacks();
}

void PostInitializeObjectModel()
{
    GetTypeManager().CallPostInitCallbacks();
    GetMessageHandler().ResolveCallbacks();
}

void CleanupObjectModel()
{
    GetMessageHandler().Cleanup();
    GetTypeManager().CallCleanupCallbacks();
    ClearReplacedClassMap();
}

void StartObjectModel(void (*registerTypes)())
{
    InitializeMainThreadMemory();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterCoreModuleTypes();
    registerTypes();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();
}

void StopObjectModel()
{
    CleanupObjectModel();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
}
