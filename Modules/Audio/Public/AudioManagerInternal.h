#pragma once
// Shared by the audio manager's files: its log tag, the call-form error line, and the route of
// the kit's system events to the manager that owns the system.

#include "Platform/AudioKit/AudioKit.h"

class AudioManager;

// A failing kit call the operation goes past: "<file>(<line>) : Error executing <call> (<text>)".
void LogFailedAudioCall(AudioKit::Result result, const char* call, int line);

// The manager whose system raises the kit's system events (the kit's callback has no user data).
void SetAudioSystemOwner(AudioManager* manager);
// Forgets manager when it is the owner.
void ClearAudioSystemOwner(AudioManager* manager);
AudioKit::Result AudioSystemEventCallback(AudioKit::System* system, int32_t type, void* data1, void* data2);
