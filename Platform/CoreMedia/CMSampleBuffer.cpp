/*
 * Holds one sample as either a retained image or a vector of interleaved floats, and derives the
 * sample count from whichever is present.
 */
#include "Platform/CoreMedia/CMSampleBuffer.h"

#include <utility>

CMSampleBuffer::CMSampleBuffer(CMTime presentationTime, CMTime duration, CVPixelBuffer* imageBuffer)
    : m_PresentationTime(presentationTime), m_Duration(duration)
{
    if (imageBuffer != nullptr)
        m_ImageBuffer = static_cast<CVPixelBuffer*>(imageBuffer->retain());
}

CMSampleBuffer::CMSampleBuffer(CMTime presentationTime, CMTime duration, std::vector<float> samples, int channels)
    : m_PresentationTime(presentationTime), m_Duration(duration), m_Samples(std::move(samples)), m_Channels(channels)
{
}

CMSampleBuffer::~CMSampleBuffer()
{
    NSReleaseAndClear(m_ImageBuffer);
}

size_t CMSampleBuffer::numSamples() const
{
    if (m_ImageBuffer != nullptr)
        return 1;
    // Counts frames, not floats: 1024 floats in 2 channels give 512. Without channels the answer
    // is 0 instead of a division by zero.
    return m_Channels > 0 ? m_Samples.size() / size_t(m_Channels) : 0;
}
