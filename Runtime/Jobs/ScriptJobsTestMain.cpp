// The script-job tests run inside the object model with the script runtime started on the main
// thread, the test job class registered and the job queue's workers running the jobs.
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/ScriptJobsTestTypes.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(
        argc, argv, [] {},
        [] {
            if (!Tarnix::Initialize())
                std::abort();
            ScriptJobsTest::RegisterScriptJobTestClasses();
            Tarnix::RequireVerifiedMetadata("the script job test image");
            InitializeJobSystem();
        },
        [] {
            ShutdownJobSystem();
            CleanupJobSystem();
        });
}
