#pragma once
// What the audio start asks of the process: the output the boot option "audio-output" selects
// (memory, wav:<file> or none; headless runs and tests), and whether a person is there to hear
// that the device failed.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class PlayerSettings;

struct AudioOutputChoice
{
    int32_t outputType = 0; // the kit's output type; 0: the platform's device
    core::string wavPath;   // the WAV output's file
};

// value: the option's text, null for none. An unknown value is warned about and gives the
// platform's device.
AudioOutputChoice ParseAudioOutputOption(const char* value);
// The process's boot option.
AudioOutputChoice GetBootAudioOutput();

// The platform session the kit starts with, from the player settings (null: none loaded):
// category 4 when preparing for recording, else 2 when other audio is muted, else 1. The kit
// here has no session to apply it to and ignores it.
struct AudioSessionData
{
    int32_t category = 1;
    uint8_t forceSpeakerOutput = 0;
    uint8_t mixWithOthers = 1;
};
AudioSessionData AudioSessionFromPlayerSettings(const PlayerSettings* player);

// False when the arguments hold "-batchmode", "-automated", "-runTests", "-runEditorTests",
// "-runNativeTests" or "-headless", or the boot options hold "batchmode" (headless players set it).
bool IsInteractiveSession();
