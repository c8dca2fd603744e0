#include "Runtime/GameCode/GameCodeRegistration.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/DelayedCallManager.h"

void RegisterGameCodeTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<DelayedCallManager>("DelayedCallManager", "", "Core", 98));
}
