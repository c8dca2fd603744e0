/*
 * Hands the audio kit plain functions for memory, files, rolloff and a renderer output plug-in.
 * Memory calls turn the kit's type number into an engine label and pass on to the labelled
 * allocator. Open creates one heap record per file and returns it as the kit's opaque handle; read
 * and seek work on the position kept in that record, and close deletes it. The plug-in's init
 * writes the one process-wide state that GetRendererOutputState hands out.
 */
#include "Modules/Audio/Public/AudioKitCallbacks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <algorithm>
#include <cstdio>

namespace
{
    // An open kit file: reads go by offset, so every handler serves them (archives, "res:").
    struct AudioKitFile
    {
        FileAccessor accessor;
        uint64_t position = 0;
        uint64_t size = 0;
    };

    const char* const kRendererName = "TrelmAudioRenderer";
    constexpr size_t kKitAlignment = 16;

    AudioKit::Result RendererDriverCount(void*, int* count)
    {
        *count = 1;
        return AudioKit::ResultOk;
    }

    AudioKit::Result RendererDriverName(void*, int, char* name, int length)
    {
        // snprintf cuts the name to fit and still terminates it: a length of 6 yields "Trelm".
        if (name != nullptr && length > 0)
            std::snprintf(name, size_t(length), "%s", kRendererName);
        return AudioKit::ResultOk;
    }

    AudioKit::Result RendererInit(void*, int sampleRate, int channels, int32_t* format)
    {
        // Each init overwrites the same shared state, so it holds the values of the latest call.
        RendererOutputState& state = GetRendererOutputState();
        state.initialized = true;
        state.sampleRate = sampleRate;
        state.channels = channels;
        if (format != nullptr)
            *format = AudioKit::FormatPcmFloat;
        return AudioKit::ResultOk;
    }

    AudioKit::OutputPluginDescription MakeRendererPlugin()
    {
        AudioKit::OutputPluginDescription description;
        std::snprintf(description.name, sizeof(description.name), "%s", kRendererName);
        description.version = 0x00010000;
        description.getNumDrivers = &RendererDriverCount;
        description.getDriverName = &RendererDriverName;
        description.init = &RendererInit;
        return description;
    }
}

MemLabelId AudioKitMemoryLabel(uint32_t memoryType)
{
    // Whole values are compared, not bits: 3 matches no case and lands in the default label,
    // although it is 1 and 2 combined.
    switch (memoryType)
    {
    case AudioKit::MemoryStreamFile:
        return kMemFMODStreamFile;
    case AudioKit::MemoryStreamDecode:
        return kMemFMODStreamDecode;
    case AudioKit::MemorySample:
        return kMemFMODSample;
    default:
        return kMemFMODOther;
    }
}

void* AudioKitAllocate(uint32_t size, uint32_t memoryType)
{
    return AllocateLabelled(size, kKitAlignment, AudioKitMemoryLabel(memoryType), kAllocateOptionNone, __FILE__, __LINE__);
}

void* AudioKitReallocate(void* block, uint32_t size, uint32_t memoryType)
{
    return ReallocateLabelled(block, size, kKitAlignment, AudioKitMemoryLabel(memoryType), kAllocateOptionNone, __FILE__, __LINE__);
}

void AudioKitFree(void* block, uint32_t memoryType)
{
    FreeLabelled(block, AudioKitMemoryLabel(memoryType));
}

// The outputs are written only after every check has passed, so a failed open leaves the caller's
// size and handle as they were. On success the record belongs to the kit until AudioKitFileClose.
AudioKit::Result AudioKitFileOpen(const char* name, uint32_t* fileSize, void** handle, void*)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return AudioKit::ResultInvalidParam;
    AudioKitFile* file = TRELM_NEW(AudioKitFile, kMemAudio)();
    if (file == nullptr)
        return AudioKit::ResultMemory;
    const core::string path = PathToAbsolutePath(name);
    if (!file->accessor.Open(path.c_str(), kFileOpenRead))
    {
        TRELM_DELETE(file, kMemAudio);
        return AudioKit::ResultFileNotFound;
    }
    // The kit counts in 32 bits: a larger file cannot be one of its sounds.
    file->size = file->accessor.GetSize();
    // Checked before the cast below, which would report a file of 4294967296 bytes as 0.
    if (file->size > UINT32_MAX)
    {
        file->accessor.Close();
        TRELM_DELETE(file, kMemAudio);
        return AudioKit::ResultFileBad;
    }
    *fileSize = uint32_t(file->size);
    *handle = file;
    return AudioKit::ResultOk;
}

AudioKit::Result AudioKitFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return AudioKit::ResultFileBad;
    AudioKitFile* file = static_cast<AudioKitFile*>(handle);
    // The result is kept because the record goes away even when the close fails; the handle is
    // dead either way.
    const bool closed = file->accessor.Close();
    TRELM_DELETE(file, kMemAudio);
    return closed ? AudioKit::ResultOk : AudioKit::ResultFileBad;
}

AudioKit::Result AudioKitFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (handle == nullptr)
        return AudioKit::ResultFileHandle;
    AudioKitFile* file = static_cast<AudioKitFile*>(handle);
    // The inner min keeps the unsigned subtraction from wrapping. With 10 bytes, position 8 and a
    // request for 4, wanted is 2: both bytes are delivered, the position becomes 10 and the answer
    // is end of data.
    const uint64_t wanted = std::min<uint64_t>(size, file->size - std::min(file->position, file->size));
    uint64_t read = 0;
    if (wanted > 0 && !file->accessor.ReadAt(file->position, wanted, buffer, &read))
        return AudioKit::ResultFileBad;
    read = std::min(read, wanted);
    file->position += read;
    if (bytesRead != nullptr)
        *bytesRead = uint32_t(read);
    // A request for 0 bytes is Ok even at the end of the file, since 0 is not less than 0.
    return read < size ? AudioKit::ResultFileEndOfData : AudioKit::ResultOk;
}

AudioKit::Result AudioKitFileSeek(void* handle, uint32_t position, void*)
{
    if (handle == nullptr)
        return AudioKit::ResultFileHandle;
    AudioKitFile* file = static_cast<AudioKitFile*>(handle);
    // A position equal to the size is accepted; the next non-empty read then delivers 0 bytes and
    // end of data.
    if (position > file->size)
        return AudioKit::ResultFileBad;
    file->position = position;
    return AudioKit::ResultOk;
}

float AudioKitRolloff(AudioKit::Channel, float)
{
    return 1.0f;
}

const AudioKit::OutputPluginDescription& RendererOutputPlugin()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const AudioKit::OutputPluginDescription s_Plugin = MakeRendererPlugin();
    return s_Plugin;
}

RendererOutputState& GetRendererOutputState()
{
    static RendererOutputState s_State;
    return s_State;
}
