#pragma once
// An item's video output: what a caller pulls the item's frames from, in the pixel format its
// attributes ask for ('BGRA' only here). Once added to an item it decodes the item's first
// enabled video track on the caller's thread, as the frames are asked for: the frame shown at an
// item time (through a composition's scale, the source's frame at the mapped time), new when it
// differs from the last one handed out. Going back in time starts the decoding again there.
// Main thread.

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

#include <cstdint>
#include <memory>

class AVPlayerItem;
class CMSampleBuffer;
class CVPixelBuffer;
class MovieFile;
class NSDictionary;

class AVPlayerItemVideoOutput : public NSObject
{
public:
    // Null when the attributes ask for a pixel format other than 'BGRA'.
    static AVPlayerItemVideoOutput* videoOutputWithPixelBufferAttributes(NSDictionary* attributes); // autoreleased
    uint32_t pixelFormat() const { return m_PixelFormat; }
    NSDictionary* pixelBufferAttributes() const { return m_Attributes; }

    // Whether the frame at the item time is one not yet handed out (false before the item is
    // ready, without a video track, or past the last frame's decoding).
    bool hasNewPixelBufferForItemTime(CMTime itemTime);
    // That frame with one reference (null when there is none); *displayTime (when asked) gets
    // its item time.
    CVPixelBuffer* copyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime);

private:
    friend class AVPlayerItem;
    explicit AVPlayerItemVideoOutput(NSDictionary* attributes);
    ~AVPlayerItemVideoOutput() override;
    // The item it was added to, null when removed (not retained: the item holds it).
    void SetItem(AVPlayerItem* item);
    // The frame covering the source time, decoded up to it; null when there is none.
    CMSampleBuffer* FrameAt(CMTime sourceTime);
    bool StartDecoding(CMTime sourceTime);
    void DropFrames();

    NSDictionary* m_Attributes; // retained; may be null
    uint32_t m_PixelFormat;
    AVPlayerItem* m_Item = nullptr;
    std::unique_ptr<MovieFile> m_Movie;
    bool m_Failed = false;          // the track cannot be decoded: no frames
    CMSampleBuffer* m_Current = nullptr; // retained
    CMSampleBuffer* m_Next = nullptr;    // retained
    CMTime m_LastHanded = kCMTimeInvalid;
};
