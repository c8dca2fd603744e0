// The analytics table's tests: the script runtime over the scripting tests' core image and a test
// image of the analytics module that lacks AnalyticsSessionInfo on purpose.
#include "Modules/TrelmAnalytics/AnalyticsTestScripts.h"

#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] { ScriptingTest::RegisterScriptingNativeTestTypes(); }, [] {
        if (!Tarnix::Initialize())
            std::abort();
        ScriptingTest::RegisterScriptingEngineTestImages();
        AnalyticsTest::RegisterAnalyticsTestImage();
        Tarnix::RequireVerifiedMetadata("the analytics test image");
    });
}
