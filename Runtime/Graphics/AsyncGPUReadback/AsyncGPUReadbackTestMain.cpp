// The read-back tests run inside the engine's start-up order (the registry initialisers make the
// managed manager) with the texture classes registered, and the script runtime started with
// the tests' delegate class (AsyncGPUReadbackTestCallback).
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include "Platform/Tarnix/Runtime.h"

#include <cstdlib>

void RegisterReadbackTestImage();

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] { Texture2D::RegisterClass(); }, [] {
        if (!Tarnix::Initialize())
            std::abort();
        RegisterReadbackTestImage();
        Tarnix::RequireVerifiedMetadata("the readback test images");
    });
}
