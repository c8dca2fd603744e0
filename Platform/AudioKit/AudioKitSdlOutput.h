#pragma once
// SDL2 audio as the kit's output: a float32 device whose callback thread is the mixer thread.
// Driver 0 is SDL's default device; drivers 1.. are SDL's named playback devices.
#include "Platform/AudioKit/AudioKitOutput.h"

namespace AudioKit
{
// One count of SDL's audio subsystem, taken (false when SDL cannot start it) and given back.
bool SdlAudioHold();
void SdlAudioLetGo();
int SdlDriverCount();
bool SdlDriverInfo(int index, DriverInfo* info);
Output* CreateSdlOutput(SystemState& system, int driver, Result* result);
} // namespace AudioKit
