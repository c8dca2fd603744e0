// The constraint tests run inside the object model (types, game objects, transforms and their
// change dispatch) with the job system and the clip kernels' rotation-order signs, as the
// module's start-up fills them.

#include "Modules/Animation/Constraints/ConstraintTestTypes.h"
#include "Modules/Animation/orvane/RotationOrderSigns.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    DeviceInfoOverride::SetProcessorCount(4);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterGameCodeTypes();
        RegisterConstraintTestTypes();
    }, [] {
        InitializeJobSystem();
        orvane::InitRotationOrderSigns();
    }, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
