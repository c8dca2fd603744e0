// The data builder's tests run inside the engine's start-up order with the core types, the
// global managers and the grid they write.

#include "Modules/Grid/Public/GridRegistration.h"
#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterInputTypes();
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterGridTypes();
    });
}
