#pragma once
// What the audio start asks of the process: the output the boot option "audio-output" selects
// (memory, wav:<file> or none; headless runs and tests), and whether a person is there to hear
// that the device failed.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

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

// False when the arguments hold "-batchmode", "-automated", "-runTests", "-runEditorTests",
// "-runNativeTests" or "-headless", or the boot options hold "batchmode" (headless players set it).
bool IsInteractiveSession();
