#include "Platform/AVFoundation/AVPlayerItemOutput.h"

#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/FoundationValues.h"

AVPlayerItemVideoOutput* AVPlayerItemVideoOutput::videoOutputWithPixelBufferAttributes(NSDictionary* attributes)
{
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
    NSReleaseAndClear(m_Attributes);
}
