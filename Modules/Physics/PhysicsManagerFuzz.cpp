// libFuzzer target: the physics manager's settings read from stored bytes by both readers, then
// loaded: the layer matrix always 32 entries, the iteration counts in [1, 255], the contact
// offset above 0. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
TypeTree* s_Tree = nullptr;

PhysicsManager* MakeManager()
{
    return static_cast<PhysicsManager*>(
        Object::CreateByType(Object::GetTypeStatic(), PhysicsManager::GetTypeStatic(), 0, kMemDefault, kCreateObjectDefault));
}

void CheckLoaded(PhysicsManager& manager)
{
    manager.AwakeFromLoad(0);
    if (manager.GetLayerCollisionMatrix().size() != size_t(PhysicsManager::kLayerCount))
        __builtin_trap();
    for (int32_t iterations : { manager.GetDefaultSolverIterations(), manager.GetDefaultSolverVelocityIterations() })
        if (iterations < 1 || iterations > 255)
            __builtin_trap();
    if (!(manager.GetDefaultContactOffset() > 0.0f))
        __builtin_trap();
    for (int layer = 0; layer < PhysicsManager::kLayerCount; ++layer)
        manager.GetIgnoreLayerCollision(layer, 31 - layer);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterPhysicsTypes);
    s_Tree = BuildRunningTypeTreeOf(&MakeManager);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, &MakeManager, [](Object& object) { CheckLoaded(static_cast<PhysicsManager&>(object)); });
    return 0;
}
