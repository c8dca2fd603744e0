#pragma once
// The engine's side of the audio kit's callbacks, installed by AudioManager::InitSoundSystem:
// memory under the audio labels, files through the engine's file accessor (so kit paths may be
// "res:" entries or files of the mounted data archive), the 3-D rolloff and the renderer output
// plug-in. The kit calls memory and file hooks from its loader and mixer threads too: they keep
// no state but the accessor each open makes.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

// The label the kit's memory of a type is charged to: stream file 1, stream decode 2, sample 4,
// anything else "FMODOther".
MemLabelId AudioKitMemoryLabel(uint32_t memoryType);
void* AudioKitAllocate(uint32_t size, uint32_t memoryType);
void* AudioKitReallocate(void* block, uint32_t size, uint32_t memoryType);
void AudioKitFree(void* block, uint32_t memoryType);

// Open answers 43 when no accessor can be made, 23 when the file does not open; close 19 for
// no handle or a failed close; read and seek 33 for no handle, 19 when the file refuses (a seek
// past the end), read 22 for a short read. Seeks are absolute.
AudioKit::Result AudioKitFileOpen(const char* name, uint32_t* fileSize, void** handle, void* userData);
AudioKit::Result AudioKitFileClose(void* handle, void* userData);
AudioKit::Result AudioKitFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
AudioKit::Result AudioKitFileSeek(void* handle, uint32_t position, void* userData);

// 1 for every channel: sources attenuate by distance themselves.
float AudioKitRolloff(AudioKit::Channel channel, float distance);

// "TrelmAudioRenderer": one driver; its initialisation records the output and asks for float
// samples. Registered at every start, never made the kit's output.
const AudioKit::OutputPluginDescription& RendererOutputPlugin();
struct RendererOutputState
{
    bool initialized = false;
    int sampleRate = 0;
    int channels = 0;
};
RendererOutputState& GetRendererOutputState();
