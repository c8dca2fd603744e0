// The life-cycle tests run inside the object model's start-up with the settings, input and
// test component classes registered.

#include "Runtime/BaseClasses/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterInputTypes();
        RegisterMiscTypes();
        RegisterGameObjectTestTypes();
    });
}
