// The XR and VR tables' tests: the script runtime over the scripting tests' core image and test
// images of the XR and VR modules (the XR one lacks two required entries on purpose).
#include "Modules/XR/XRTestScripts.h"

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
        XRTest::RegisterXRTestImages();
        Tarnix::RequireVerifiedMetadata("the XR test images");
    });
}
