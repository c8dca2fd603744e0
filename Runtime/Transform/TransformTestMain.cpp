// The transform tests run in an engine-like process: memory, the job system (4 workers), the
// registry initialisers (both change dispatches), and the object model with the core types and
// the transform test component, all set up by main on the main thread.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelTestMain.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/TransformTestSupport.h"

int main(int argc, char** argv)
{
    // The job system wraps the whole object model, so it starts first and stops last.
    InitializeMainThreadMemory();
    DeviceInfoOverride::SetProcessorCount(5);
    InitializeJobSystem();
    const int result = RunTestsInObjectModel(argc, argv, &RegisterTransformTestTypes);
    ShutdownJobSystem();
    CleanupJobSystem();
    return result;
}
