// The analytics table's tests: the script runtime over the scripting tests' core image and a test
// image of the analytics module that lacks AnalyticsSessionInfo on purpose, and the managed
// collectors' image of the continuous-event tests.
#include "Modules/TrelmAnalytics/AnalyticsTestScripts.h"
#include "TestSupport/Scripting/ScriptingModuleTestMain.h"

namespace ScriptingCollectorTesting
{
void RegisterScriptingCollectorTestImage();
}

namespace
{
void RegisterTestImages()
{
    AnalyticsTest::RegisterAnalyticsTestImage();
    ScriptingCollectorTesting::RegisterScriptingCollectorTestImage();
}
}

int main(int argc, char** argv)
{
    return RunScriptingModuleTests(argc, argv, &RegisterTestImages, "the analytics test images");
}
