#pragma once
// One decoded sample: a video frame (its pixel buffer) or a run of interleaved PCM frames, with
// its presentation time and duration. Made by the asset reader; immutable once made. Any thread.

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"

#include <vector>

class CMSampleBuffer : public NSObject
{
public:
    // imageBuffer is retained.
    CMSampleBuffer(CMTime presentationTime, CMTime duration, CVPixelBuffer* imageBuffer);
    // Audio: interleaved 32-bit float frames of channels.
    CMSampleBuffer(CMTime presentationTime, CMTime duration, std::vector<float> samples, int channels);

    CMTime presentationTime() const { return m_PresentationTime; }
    CMTime duration() const { return m_Duration; }
    CVPixelBuffer* imageBuffer() const { return m_ImageBuffer; }
    const std::vector<float>& audioSamples() const { return m_Samples; }
    int audioChannels() const { return m_Channels; }
    size_t numSamples() const;

private:
    ~CMSampleBuffer() override;

    CMTime m_PresentationTime;
    CMTime m_Duration;
    CVPixelBuffer* m_ImageBuffer = nullptr;
    std::vector<float> m_Samples;
    int m_Channels = 0;
};
typedef CMSampleBuffer* CMSampleBufferRef;

inline CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBuffer* buffer) { return buffer->presentationTime(); }
inline CMTime CMSampleBufferGetDuration(CMSampleBuffer* buffer) { return buffer->duration(); }
// Null for an audio sample.
inline CVImageBufferRef CMSampleBufferGetImageBuffer(CMSampleBuffer* buffer) { return buffer->imageBuffer(); }
inline long CMSampleBufferGetNumSamples(CMSampleBuffer* buffer) { return long(buffer->numSamples()); }
