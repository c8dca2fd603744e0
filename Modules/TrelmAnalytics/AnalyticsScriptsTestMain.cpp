// The analytics table's tests: the script runtime over the scripting tests' core image and a test
// image of the analytics module that lacks AnalyticsSessionInfo on purpose.
#include "Modules/TrelmAnalytics/AnalyticsTestScripts.h"
#include "TestSupport/Scripting/ScriptingModuleTestMain.h"

int main(int argc, char** argv)
{
    return RunScriptingModuleTests(argc, argv, &AnalyticsTest::RegisterAnalyticsTestImage, "the analytics test image");
}
