#pragma once
// The audio kit's file hooks over a download stream: a clip made from a stream opens it as a
// sound with these hooks and the stream as the info's user data (the name the kit passes is
// only a label). They run on the kit's file threads and lock the stream around each access.

#include "Platform/AudioKit/AudioKitTypes.h"

class IWWWStream;

namespace StreamFileCallbacks
{
// The codes the hooks answer beside the kit's own.
constexpr AudioKit::Result kSeekFailed = AudioKit::ResultFileCouldNotSeek;
constexpr AudioKit::Result kTimedOut = AudioKit::ResultTimeout;

// Sets the four hooks and stream as the user data of info.
void InstallIn(AudioKit::CreateSoundInfo& info, IWWWStream* stream);

AudioKit::Result Open(const char* name, uint32_t* fileSize, void** handle, void* userData);
AudioKit::Result Close(void* handle, void* userData);
AudioKit::Result Read(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
AudioKit::Result Seek(void* handle, uint32_t position, void* userData);

// How long Open waits for the stream to learn its size (5 s; tests shorten it).
void SetOpenTimeLimitForTests(double seconds);
} // namespace StreamFileCallbacks
