// The canvas tests run inside the object model (the slots' materials are live objects) with
// the job system the batch rebuilds run on.
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {}, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
