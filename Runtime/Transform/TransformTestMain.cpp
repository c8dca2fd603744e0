// The transform tests run in an engine-like process: memory, the registry initialisers (both
// change dispatches), the job system (4 workers) and the object model with the core types and
// the transform test component, all set up by main on the main thread.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/TransformTestSupport.h"

int main(int argc, char** argv)
{
    // As in the engine, the job system starts once the registry initialisers ran and stops
    // before their cleanups (workers read the boot configuration the cleanups clear).
    DeviceInfoOverride::SetProcessorCount(5);
    return RunTestsInObjectModel(argc, argv, &RegisterTransformTestTypes, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
