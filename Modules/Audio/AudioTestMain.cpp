// The audio tests run inside the engine's start-up order with the audio classes (and the player
// settings they read), behaviours and a test filter component registered; every manager they
// start runs on the kit's memory output (the boot option headless runs use). With
// TRELM_AUDIO_SCRIPT_RUNTIME the script runtime starts too (the script filters' buffers are
// managed arrays): the script-filter program only, as ThreadSanitizer cannot follow its
// collector.

#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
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
#ifdef TRELM_AUDIO_SCRIPT_RUNTIME
        if (!Tarnix::Initialize())
            std::abort();
#endif
    });
}
