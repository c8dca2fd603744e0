#include "Modules/Physics/PhysicsModule.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

const ModuleDescriptor kPhysicsModule = {.name = "Physics", .registerTypes = &RegisterPhysicsTypes};

void RegisterPhysicsTypes()
{
    TypeRegistration manager = MakeObjectTypeRegistration<PhysicsManager>("PhysicsManager", "", "Physics", 55);
    manager.initCallback = &PhysicsManager::InitializeClass;
    manager.cleanupCallback = &PhysicsManager::CleanupClass;
    GetTypeManager().RegisterType(manager);
    TypeRegistration material = MakeObjectTypeRegistration<PhysicMaterial>("PhysicMaterial", "", "Physics", 134);
    material.initCallback = &PhysicMaterial::InitializeClass;
    GetTypeManager().RegisterType(material);
}
