// The audio tests run inside the engine's start-up order with the audio classes (and the player
// settings they read), behaviours and a test filter component registered; every manager they
// start runs on the kit's memory output (the boot option headless runs use); the job system
// runs the DSP graph's node jobs. The script-filter
// tests have a main of their own (AudioScriptFilterTestMain) that starts the script runtime.

#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterAudioTypes();
        RegisterAudioSourceTestTypes();
    }, [] {
        GetBootConfigData().Set("audio-output", "memory");
        InitializeJobSystem();
    }, [] {
        ShutdownJobSystem();
        CleanupJobSystem();
    });
}
