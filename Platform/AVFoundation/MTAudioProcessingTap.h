#pragma once
// Audio processing taps: a client's callbacks on an audio track's decoded samples, set on an
// audio mix's input parameters. The tap is made with its storage (init), prepared with the most
// frames a call asks for and the stream format, runs process for each block (which takes the
// source samples with MTAudioProcessingTapGetSourceAudio and may silence or change them), and is
// finalized when its last reference goes. Here an item feeds its taps when a host or a test asks
// (AVPlayerItem::hostProcessAudio): the track's decoded samples from the item's time on, one
// buffer a channel of 32-bit floats. Any thread; one process call at a time per tap.

#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/CFBase.h"
#include "Platform/Foundation/NSObject.h"

#include <cstdint>
#include <vector>

typedef int32_t OSStatus;
typedef long CMItemCount;
typedef uint32_t MTAudioProcessingTapFlags;
typedef uint32_t MTAudioProcessingTapCreationFlags;

constexpr MTAudioProcessingTapCreationFlags kMTAudioProcessingTapCreationFlag_PreEffects = 1;
constexpr MTAudioProcessingTapCreationFlags kMTAudioProcessingTapCreationFlag_PostEffects = 2;
constexpr int kMTAudioProcessingTapCallbacksVersion_0 = 0;

struct AudioBuffer
{
    uint32_t mNumberChannels;
    uint32_t mDataByteSize;
    void* mData;
};

// Buffers for as many channels as the format has (here never more than 16).
struct AudioBufferList
{
    uint32_t mNumberBuffers;
    AudioBuffer mBuffers[16];
};

class MTAudioProcessingTap;
typedef MTAudioProcessingTap* MTAudioProcessingTapRef;

struct MTAudioProcessingTapCallbacks
{
    int version;
    void* clientInfo;
    void (*init)(MTAudioProcessingTapRef tap, void* clientInfo, void** tapStorageOut);
    void (*finalize)(MTAudioProcessingTapRef tap);
    void (*prepare)(MTAudioProcessingTapRef tap, CMItemCount maxFrames, const AudioStreamBasicDescription* processingFormat);
    void (*unprepare)(MTAudioProcessingTapRef tap);
    void (*process)(MTAudioProcessingTapRef tap, CMItemCount numberFrames, MTAudioProcessingTapFlags flags, AudioBufferList* bufferListInOut,
                    CMItemCount* numberFramesOut, MTAudioProcessingTapFlags* flagsOut);
};

// 0 and the tap (one reference) in *tapOut; -1 (nothing made) for a missing process callback or
// an unknown version.
OSStatus MTAudioProcessingTapCreate(CFAllocatorRef allocator, const MTAudioProcessingTapCallbacks* callbacks, MTAudioProcessingTapCreationFlags flags,
                                    MTAudioProcessingTapRef* tapOut);
void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap);
// Inside process: the block's source samples into the list's buffers, the time range they
// cover and the frames got; -1 outside a process call.
OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, CMItemCount numberFrames, AudioBufferList* bufferListInOut,
                                            MTAudioProcessingTapFlags* flagsOut, CMTimeRange* timeRangeOut, CMItemCount* numberFramesOut);

class MTAudioProcessingTap : public NSObject
{
public:
    MTAudioProcessingTapCreationFlags creationFlags() const { return m_Flags; }
    bool isPrepared() const { return m_Prepared; }

    // --- Host side (the item that plays the track) ---
    // Prepares once (max frames, the format), then runs process over the samples (interleaved,
    // channels a frame, starting at time); the list the tap returned, as the track would play.
    void hostProcess(const float* interleaved, CMItemCount frames, uint32_t channels, double sampleRate, CMTimeRange range, AudioBufferList& played);

private:
    friend OSStatus MTAudioProcessingTapCreate(CFAllocatorRef, const MTAudioProcessingTapCallbacks*, MTAudioProcessingTapCreationFlags, MTAudioProcessingTapRef*);
    friend void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef);
    friend OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef, CMItemCount, AudioBufferList*, MTAudioProcessingTapFlags*, CMTimeRange*,
                                                       CMItemCount*);
    MTAudioProcessingTap(const MTAudioProcessingTapCallbacks& callbacks, MTAudioProcessingTapCreationFlags flags);
    ~MTAudioProcessingTap() override;

    MTAudioProcessingTapCallbacks m_Callbacks;
    MTAudioProcessingTapCreationFlags m_Flags;
    void* m_Storage = nullptr;
    bool m_Prepared = false;
    // The block of the process call in progress.
    const float* m_Source = nullptr;
    CMItemCount m_SourceFrames = 0;
    uint32_t m_SourceChannels = 0;
    CMTimeRange m_SourceRange{};
    std::vector<float> m_Planes; // one plane a channel, what the list's buffers point at
};
