// The animation playable tests run in an engine-like process: memory, the registry initialisers
// (which make the director), the object model with the clip and controller classes and a job
// system for the director's stages.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    DeviceInfoOverride::SetProcessorCount(3);
    return RunTestsInObjectModel(argc, argv, [] {
        AnimationClip::RegisterClass();
        RuntimeAnimatorController::RegisterClass();
        AnimatorController::RegisterClass();
    }, &InitializeJobSystem, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
