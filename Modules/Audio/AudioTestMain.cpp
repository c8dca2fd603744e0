// The audio tests run inside the engine's start-up order with the audio classes (and the player
// settings they read) registered; every manager they start runs on the kit's memory output (the
// boot option headless runs use).

#include "Modules/Audio/AudioModuleRegistration.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/TestSupport/ObjectModel/ObjectModelTestMain.h"

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterMiscTypes();
        RegisterAudioTypes();
    }, [] { GetBootConfigData().Set("audio-output", "memory"); });
}
