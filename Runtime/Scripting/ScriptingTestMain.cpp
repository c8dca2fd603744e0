// The scripting tests run inside the object model, with the script runtime started on the
// main thread and the test images registered.
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/Scripting/ManagedAttributeTestTypes.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Scripting/CoreInvokerTestScripts.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdlib>

// Two callbacks split the setup: the first registers native types only, the second starts the
// runtime and fills it. In the second the order matters, with internal calls first, then the
// runtime, then the images.
int main(int argc, char** argv)
{
    // A local of main marks the stack top because its frame outlives every call made from here.
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        ScriptingTest::RegisterScriptingNativeTestTypes();
        MonoTest::RegisterMonoNativeTestTypes();
    }, [] {
        ScriptingTest::RegisterScriptingTestInternalCalls();
        ScriptingTest::RegisterListedInternalCalls();
        // Without a runtime the process ends here, before the image registrations below.
        if (!Tarnix::Initialize())
            std::abort();
        ScriptingTest::RegisterScriptingTestImage();
        ScriptingTest::RegisterScriptingEngineTestImages();
        CoreInvokerTest::RegisterCoreInvokerTestScripts(Tarnix::Image::Find("TrelmEngine.CoreModule.dll"));
        MonoTest::RegisterMonoTestClasses();
        AttributeTest::RegisterAttributeTestClasses();
        Tarnix::RequireVerifiedMetadata("the scripting test images");
    });
}
