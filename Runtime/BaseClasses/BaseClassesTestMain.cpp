// The object-model tests run inside the engine's start-up order: registry initialisers, type
// registration and numbering, message numbering, manager table, class callbacks.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseClassesTestTypes.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

// The first two run-time IDs of the process, taken before any test makes an object.
int32_t g_FirstRunTimeInstanceIDs[2];

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    InitializeMainThreadMemory();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterCoreModuleTypes();
    RegisterBaseClassesTestTypes();
    RegisterGameObjectTestTypes();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();

    g_FirstRunTimeInstanceIDs[0] = Object::NewInstanceID();
    g_FirstRunTimeInstanceIDs[1] = Object::NewInstanceID();

    const int result = RUN_ALL_TESTS();

    CleanupObjectModel();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    return result;
}
