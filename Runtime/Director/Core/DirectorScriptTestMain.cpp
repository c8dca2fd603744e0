// The director's script tests: the engine-like process of the director tests with the script
// runtime started and the tests' behaviour classes registered (DirectorScriptTestTypes).

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Director/Core/DirectorScriptTestTypes.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    DeviceInfoOverride::SetProcessorCount(5);
    return RunTestsInObjectModel(argc, argv, &DirectorScriptTest::RegisterDirectorTestTypes, [] {
        if (!Tarnix::Initialize())
            std::abort();
        DirectorScriptTest::RegisterDirectorTestImage();
        Tarnix::RequireVerifiedMetadata("the director script test images");
        InitializeJobSystem();
    }, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
