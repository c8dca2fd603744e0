#include "Runtime/GameCode/GameCodeTestTypes.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_OBJECT_CLASS(DelayedCallTarget)

void RegisterGameCodeTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<DelayedCallTarget>("DelayedCallTarget", "", "Core", 200001));
}
