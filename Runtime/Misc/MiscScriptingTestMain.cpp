// The Misc tests that call script methods: inside the object model, with the script runtime
// started on the main thread and the tests' script images registered.
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Misc/MiscRegistration.h"

#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdlib>

void RegisterOnLoadTestImages();

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, &RegisterMiscTypes, [] {
        if (!Tarnix::Initialize())
            std::abort();
        RegisterOnLoadTestImages();
        Tarnix::RequireVerifiedMetadata("the Misc test images");
    });
}
