/*
 * Registers Behaviour as an abstract type with its init and cleanup callbacks, then
 * DelayedCallManager, under the fixed IDs 8 and 98, in the registry that GetTypeManager returns.
 */
#include "Runtime/GameCode/GameCodeRegistration.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"

void RegisterGameCodeTypes()
{
    TypeManager& types = GetTypeManager();
    TypeRegistration behaviour = MakeObjectTypeRegistration<Behaviour>("Behaviour", "", "Core", 8, kTypeIsAbstract);
    behaviour.initCallback = &Behaviour::InitializeClass;
    behaviour.cleanupCallback = &Behaviour::CleanupClass;
    types.RegisterType(behaviour);
    types.RegisterType(MakeObjectTypeRegistration<DelayedCallManager>("DelayedCallManager", "", "Core", 98));
}
