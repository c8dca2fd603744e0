/*
 * Registers two types with the global type manager; only the input manager's registration carries
 * an initialisation callback.
 */
#include "Runtime/Input/InputRegistration.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

void RegisterInputTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<TimeManager>("TimeManager", "", "Core", 5));
    TypeRegistration input = MakeObjectTypeRegistration<InputManager>("InputManager", "", "Core", 13);
    // InitializeClass builds the key name tables.
    input.initCallback = &InputManager::InitializeClass;
    types.RegisterType(input);
}
