// The clip tests run inside the object model (types, messages, the registry) with the humanoid
// binding names built as the module's start-up builds them.

#include "Modules/Animation/AnimationClipTestTypes.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, &RegisterAnimationClipTestTypes, &orvane::InitHumanoidBindingNames, &orvane::ReleaseHumanoidBindingNames);
}
