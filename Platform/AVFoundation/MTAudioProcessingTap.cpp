/*
 * Implements the tap functions and the host side that drives a client's callbacks. Creation copies
 * the callback table and lets init fill the storage slot. Each hostProcess call prepares the tap
 * if that has not happened yet, lays out zeroed planes, publishes the source block in the m_Source
 * members and runs process. While that callback runs, MTAudioProcessingTapGetSourceAudio can copy
 * the published block into the client's buffers. The destructor ends the client's lifetime with
 * unprepare and finalize.
 */
#include "Platform/AVFoundation/MTAudioProcessingTap.h"

#include <algorithm>
#include <cstring>

OSStatus MTAudioProcessingTapCreate(CFAllocatorRef, const MTAudioProcessingTapCallbacks* callbacks, MTAudioProcessingTapCreationFlags flags,
                                    MTAudioProcessingTapRef* tapOut)
{
    if (tapOut == nullptr)
        return -1;
    *tapOut = nullptr;
    // Only process is required; the other callbacks are tested for null before each use.
    if (callbacks == nullptr || callbacks->version != kMTAudioProcessingTapCallbacksVersion_0 || callbacks->process == nullptr)
        return -1;
    MTAudioProcessingTap* tap = new MTAudioProcessingTap(*callbacks, flags);
    // init receives the address of the storage slot, so what it writes there is what
    // MTAudioProcessingTapGetStorage returns later. *tapOut is still null while it runs.
    if (callbacks->init != nullptr)
        callbacks->init(tap, callbacks->clientInfo, &tap->m_Storage);
    *tapOut = tap;
    return 0;
}

void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap)
{
    return tap != nullptr ? tap->m_Storage : nullptr;
}

OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, CMItemCount numberFrames, AudioBufferList* list, MTAudioProcessingTapFlags* flagsOut,
                                            CMTimeRange* timeRangeOut, CMItemCount* numberFramesOut)
{
    // m_Source is set only while hostProcess runs the process callback, so this test also rejects
    // calls made at other times.
    if (tap == nullptr || tap->m_Source == nullptr || list == nullptr)
        return -1;
    const CMItemCount frames = std::min(numberFrames, tap->m_SourceFrames);
    const uint32_t channels = std::min<uint32_t>(tap->m_SourceChannels, list->mNumberBuffers);
    for (uint32_t c = 0; c < channels; ++c)
    {
        AudioBuffer& buffer = list->mBuffers[c];
        float* plane = static_cast<float*>(buffer.mData);
        // Limits the copy to the floats the client's buffer can hold: 1024 bytes take 256 frames.
        const CMItemCount room = CMItemCount(buffer.mDataByteSize / sizeof(float));
        // Picks one channel out of the interleaved source. With 2 channels, frame 3 of channel 1
        // is read from index 3 * 2 + 1 = 7.
        for (CMItemCount k = 0; k < std::min(frames, room); ++k)
            plane[k] = tap->m_Source[size_t(k) * tap->m_SourceChannels + c];
    }
    if (flagsOut != nullptr)
        *flagsOut = 0;
    if (timeRangeOut != nullptr)
        *timeRangeOut = tap->m_SourceRange;
    if (numberFramesOut != nullptr)
        *numberFramesOut = frames;
    return 0;
}

MTAudioProcessingTap::MTAudioProcessingTap(const MTAudioProcessingTapCallbacks& callbacks, MTAudioProcessingTapCreationFlags flags)
    : m_Callbacks(callbacks), m_Flags(flags)
{
}

MTAudioProcessingTap::~MTAudioProcessingTap()
{
    // unprepare pairs with the first hostProcess, so a tap that never processed goes straight to
    // finalize.
    if (m_Prepared && m_Callbacks.unprepare != nullptr)
        m_Callbacks.unprepare(this);
    if (m_Callbacks.finalize != nullptr)
        m_Callbacks.finalize(this);
}

void MTAudioProcessingTap::hostProcess(const float* interleaved, CMItemCount frames, uint32_t channels, double sampleRate, CMTimeRange range,
                                       AudioBufferList& played)
{
    channels = std::min<uint32_t>(channels, 16);
    if (!m_Prepared)
    {
        m_Prepared = true;
        if (m_Callbacks.prepare != nullptr)
        {
            AudioStreamBasicDescription format{};
            format.mSampleRate = sampleRate;
            format.mFormatID = kAudioFormatLinearPCM;
            format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
            format.mChannelsPerFrame = channels;
            format.mBitsPerChannel = 32;
            format.mFramesPerPacket = 1;
            format.mBytesPerFrame = format.mBytesPerPacket = 4;
            m_Callbacks.prepare(this, frames, &format);
        }
    }
    // Planes start silent, so a process callback that writes nothing plays silence. With 512
    // frames and 2 channels this is 1024 floats, and channel 1 starts at 512. Refilling can move
    // the memory, so the pointers in an earlier played list last only until the next call.
    m_Planes.assign(size_t(frames) * channels, 0.0f);
    played.mNumberBuffers = channels;
    for (uint32_t c = 0; c < channels; ++c)
        played.mBuffers[c] = AudioBuffer{1, uint32_t(size_t(frames) * sizeof(float)), m_Planes.data() + size_t(c) * size_t(frames)};
    m_Source = interleaved;
    m_SourceFrames = frames;
    m_SourceChannels = channels;
    m_SourceRange = range;
    CMItemCount framesOut = 0;
    MTAudioProcessingTapFlags flagsOut = 0;
    m_Callbacks.process(this, frames, 0, &played, &framesOut, &flagsOut);
    // The caller's samples are only borrowed for the callback; clearing the pointer makes later
    // source requests fail.
    m_Source = nullptr;
}
