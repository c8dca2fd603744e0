// The XR and VR tables' tests: the script runtime over the scripting tests' core image and test
// images of the XR and VR modules (the XR one lacks two required entries on purpose).
#include "Modules/XR/XRTestScripts.h"
#include "TestSupport/Scripting/ScriptingModuleTestMain.h"

int main(int argc, char** argv)
{
    return RunScriptingModuleTests(argc, argv, &XRTest::RegisterXRTestImages, "the XR test images");
}
