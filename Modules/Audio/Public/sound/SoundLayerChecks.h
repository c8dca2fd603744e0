#pragma once
// What every file of the sound layer shares: the main-thread check, the error line of a failed
// kit call, and the user-data record kit callbacks find their owner by.

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>

// False, after the error "Function <signature> may only be called from main thread!", on any
// other thread; the caller then answers its empty result. A debug build under a debugger breaks.
bool CheckSoundMainThread(const char* signature);

// A failed kit call the work goes past: "<file>(<line>) : Error executing <call> (<kit text>)".
// Nothing for success.
void LogSoundCallError(AudioKit::Result result, const char* call, const char* file, int line);

// Handed to the kit as a sound's or channel's user data. The tag names the owner's type, so a
// callback that finds another tag leaves the data alone.
struct SoundUserData
{
    uint32_t tag;
    void* owner;
    const char* typeText;
};

// The CRC-32 of typeText, computed once per text by the caller (keep it in a static).
uint32_t SoundUserDataTag(const char* typeText);
