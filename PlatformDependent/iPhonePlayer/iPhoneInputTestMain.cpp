// The touch records' tests (they read the player settings and drive the input manager) run
// inside the engine's start-up order, with their classes registered.

#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterInputTypes();
    });
}
