// The VR module's tests: the object model with the build settings, whose device list decides
// which definitions the registry keeps.
#include "Runtime/Misc/BuildSettings.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] { BuildSettings::RegisterClass("Core"); });
}
