#pragma once
// An item's video output: what a caller pulls the item's frames from, in the pixel format its
// attributes ask for ('BGRA' only here). Added to an item with addOutput. Main thread.

#include "Platform/Foundation/NSObject.h"

#include <cstdint>

class NSDictionary;

class AVPlayerItemVideoOutput : public NSObject
{
public:
    // Null when the attributes ask for a pixel format other than 'BGRA'.
    static AVPlayerItemVideoOutput* videoOutputWithPixelBufferAttributes(NSDictionary* attributes); // autoreleased
    uint32_t pixelFormat() const { return m_PixelFormat; }
    NSDictionary* pixelBufferAttributes() const { return m_Attributes; }

private:
    explicit AVPlayerItemVideoOutput(NSDictionary* attributes);
    ~AVPlayerItemVideoOutput() override;

    NSDictionary* m_Attributes; // retained; may be null
    uint32_t m_PixelFormat;
};
