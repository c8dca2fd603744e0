// The animation playable tests run in an engine-like process: memory, the registry initialisers
// (which make the director), the object model and a job system for the director's stages.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    DeviceInfoOverride::SetProcessorCount(3);
    return RunTestsInObjectModel(argc, argv, [] {}, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
