// The game-object policy tests run inside the object model's start-up, with the game-object test
// components and a few classes of their own (see GameObjectUtilityTests.cpp); sprites, which the
// splash screen's logos refer to, are registered too.

#include "Runtime/2D/Common/Sprite.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/MiscTestTypes.h"

void RegisterGameObjectUtilityTestTypes();
void RegisterAddComponentTestTypes();

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameObjectTestTypes();
        RegisterScriptStandInTestType();
        RegisterGameObjectUtilityTestTypes();
        RegisterAddComponentTestTypes();
        RegisterMiscTypes();
        RegisterMiscTestTypes();
        Sprite::RegisterClass();
    });
}
