// The life-cycle tests run inside the object model's start-up with the settings, input and
// test component classes and the engine's behaviour classes registered.

#include "Runtime/BaseClasses/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterInputTypes();
        RegisterMiscTypes();
        RegisterGameObjectTestTypes();
        RegisterMonoBehaviourType();
    });
}
