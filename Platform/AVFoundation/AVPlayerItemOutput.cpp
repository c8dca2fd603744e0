/*
 * Serves video frames for an item time by running a decoder forward on demand. Both public calls
 * turn the item time into the source's and go through FrameAt, which opens the movie at first use
 * and keeps two samples: the one shown and the one after it, whose start tells when the shown one
 * is over. Handing a frame out records its time, and the check for a new frame compares against
 * that record. Changing the item clears all of this state.
 */
#include "Platform/AVFoundation/AVPlayerItemOutput.h"

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVComposition.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/MovieFile.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/FoundationValues.h"

#include <cstring>

AVPlayerItemVideoOutput* AVPlayerItemVideoOutput::videoOutputWithPixelBufferAttributes(NSDictionary* attributes)
{
    // A missing attribute, or a value that is not a number, is accepted and means BGRA.
    const NSNumber* format = attributes != nullptr ? dynamic_cast<const NSNumber*>(attributes->objectForKey(kCVPixelBufferPixelFormatTypeKey)) : nullptr;
    if (format != nullptr && uint32_t(format->longLongValue()) != kCVPixelFormatType_32BGRA)
        return nullptr;
    return static_cast<AVPlayerItemVideoOutput*>((new AVPlayerItemVideoOutput(attributes))->autorelease());
}

AVPlayerItemVideoOutput::AVPlayerItemVideoOutput(NSDictionary* attributes)
    : m_Attributes(attributes != nullptr ? static_cast<NSDictionary*>(attributes->retain()) : nullptr), m_PixelFormat(kCVPixelFormatType_32BGRA)
{
}

AVPlayerItemVideoOutput::~AVPlayerItemVideoOutput()
{
    DropFrames();
    NSReleaseAndClear(m_Attributes);
}

void AVPlayerItemVideoOutput::SetItem(AVPlayerItem* item)
{
    m_Item = item;
    DropFrames();
    m_Movie.reset();
    m_Failed = false;
    m_LastHanded = kCMTimeInvalid;
}

void AVPlayerItemVideoOutput::DropFrames()
{
    NSReleaseAndClear(m_Current);
    NSReleaseAndClear(m_Next);
}

bool AVPlayerItemVideoOutput::StartDecoding(CMTime sourceTime)
{
    DropFrames();
    m_Movie.reset();
    AVAsset* asset = m_Item->asset();
    // A composition is decoded from its source asset, so the time given here must already be the
    // source's.
    if (AVMutableComposition* composition = dynamic_cast<AVMutableComposition*>(asset))
        asset = composition->sourceAsset();
    const AVAssetTrack* track = nullptr;
    for (AVPlayerItemTrack* itemTrack : m_Item->tracks())
        if (itemTrack->isEnabled() && std::strcmp(itemTrack->assetTrack()->mediaType(), AVMediaTypeVideo) == 0)
        {
            track = itemTrack->assetTrack();
            break;
        }
    std::string error;
    std::unique_ptr<MovieByteSource> source = asset != nullptr && track != nullptr ? asset->openByteSource(error) : nullptr;
    m_Movie = source != nullptr ? MovieFile::open(std::move(source), error) : nullptr;
    if (m_Movie == nullptr || !m_Movie->startDecoding(track->streamIndex(), sourceTime, kCMTimeInvalid, error))
    {
        m_Movie.reset();
        // Stays set until SetItem, so a track that cannot be decoded is not opened again at every
        // call.
        m_Failed = true;
        return false;
    }
    m_Current = m_Movie->nextSample(error);
    m_Next = m_Current != nullptr ? m_Movie->nextSample(error) : nullptr;
    return m_Current != nullptr;
}

CMSampleBuffer* AVPlayerItemVideoOutput::FrameAt(CMTime sourceTime)
{
    if (m_Item == nullptr || m_Failed || m_Item->status() != AVPlayerItemStatusReadyToPlay || !CMTIME_IS_NUMERIC(sourceTime))
        return nullptr;
    // The decoder only runs forward. With the shown frame at 2.0 s, a request for 1.5 s opens the
    // movie again there.
    const bool behind = m_Current != nullptr && CMTimeCompare(sourceTime, m_Current->presentationTime()) < 0;
    if ((m_Movie == nullptr || behind) && !StartDecoding(sourceTime))
        return nullptr;
    std::string error;
    // Steps until the next frame lies after the time: with frames at 0, 0.04 and 0.08 s, a request
    // for 0.05 s stops at 0.04. Without a next frame the last one stays.
    while (m_Next != nullptr && CMTimeCompare(m_Next->presentationTime(), sourceTime) <= 0)
    {
        NSReleaseAndClear(m_Current);
        m_Current = m_Next;
        m_Next = m_Movie->nextSample(error);
    }
    return m_Current;
}

namespace
{
CMTime SourceTime(AVPlayerItem* item, CMTime itemTime)
{
    if (AVMutableComposition* composition = item != nullptr ? dynamic_cast<AVMutableComposition*>(item->asset()) : nullptr)
        return composition->sourceTimeForTime(itemTime);
    return itemTime;
}
} // namespace

bool AVPlayerItemVideoOutput::hasNewPixelBufferForItemTime(CMTime itemTime)
{
    CMSampleBuffer* frame = FrameAt(SourceTime(m_Item, itemTime));
    // Frames are told apart by start time. Asking does not mark the frame as handed out; only the
    // copy below does.
    return frame != nullptr && frame->imageBuffer() != nullptr
        && (CMTIME_IS_INVALID(m_LastHanded) || CMTimeCompare(frame->presentationTime(), m_LastHanded) != 0);
}

CVPixelBuffer* AVPlayerItemVideoOutput::copyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime)
{
    CMSampleBuffer* frame = FrameAt(SourceTime(m_Item, itemTime));
    if (frame == nullptr || frame->imageBuffer() == nullptr)
        return nullptr;
    m_LastHanded = frame->presentationTime();
    // The caller gets back the time it asked for, not the start of the frame; nothing is written
    // when there is no frame.
    if (displayTime != nullptr)
        *displayTime = itemTime;
    return static_cast<CVPixelBuffer*>(frame->imageBuffer()->retain());
}
