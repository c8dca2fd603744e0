// The data builder's tests run inside the engine's start-up order with the core types and the
// global managers they write.

#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterInputTypes();
        RegisterMiscTypes();
    });
}
