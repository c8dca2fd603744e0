// The time and input tests (the touch records read the player settings) run inside the engine's start-up order, with their classes registered.

#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterInputTypes();
    });
}
