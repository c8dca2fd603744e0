// The director tests run in an engine-like process: memory, the registry initialisers (which
// make the director), the object model and the job system (4 workers), set up by main on the
// main thread. No script runtime, so ThreadSanitizer can follow the job-evaluated graphs.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    DeviceInfoOverride::SetProcessorCount(5);
    return RunTestsInObjectModel(argc, argv, [] {}, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
