// The audio tests run inside the engine's start-up order with the audio classes (and the player
// settings they read), behaviours and a test filter component registered, and the script
// runtime started (the script filters' buffers are managed arrays); every manager they start
// runs on the kit's memory output (the boot option headless runs use).

#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Platform/Tarnix/Runtime.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"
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
        // The script filters' buffers are managed float arrays.
        if (!Tarnix::Initialize())
            std::abort();
    });
}
