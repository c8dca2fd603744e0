#pragma once
// Shared by the audio source's files (and the listener's): the file named in the source's log
// lines, the call-form error, the running manager and the liveness check after a call out.

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>

class AudioManager;
class Object;

// "<file>(<line>) : Error executing <call> (<kit text>)" for a failed kit call; nothing for 0.
void LogAudioSourceCall(AudioKit::Result result, const char* call, int line);
// The audio manager when audio runs: null when there is none or its audio is disabled.
AudioManager* GetRunningAudioManager();
// The object is still the one registered under its instance ID (a call out may destroy it).
bool StillAlive(int32_t instanceID, const Object* object);
