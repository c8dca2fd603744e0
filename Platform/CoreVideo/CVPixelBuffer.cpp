/*
 * Allocates pixel memory and frees it with the object that owns it. Creation checks the format,
 * then the size, takes zeroed heap memory or an IOSurface depending on the attributes, and fills
 * in the object last, so a refusal leaves *out null and nothing allocated. A null m_Surface marks
 * the pixels as heap memory, and the destructor relies on that.
 */
#include "Platform/CoreVideo/CVPixelBuffer.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Metal/MTLResource.h"

#include <cstdlib>
#include <cstring>
#include <new>

const char* const kCVPixelBufferPixelFormatTypeKey = "PixelFormatType";
const char* const kCVPixelBufferWidthKey = "Width";
const char* const kCVPixelBufferHeightKey = "Height";
const char* const kCVPixelBufferOpenGLESCompatibilityKey = "OpenGLESCompatibility";
const char* const kCVPixelBufferMetalCompatibilityKey = "MetalCompatibility";
const char* const kCVPixelBufferIOSurfacePropertiesKey = "IOSurfaceProperties";

CVPixelBuffer::~CVPixelBuffer()
{
    // Pixels inside a surface go with the surface and must not reach free; the test comes first,
    // while m_Surface still tells the two cases apart.
    if (m_Surface == nullptr)
        std::free(m_Pixels);
    NSReleaseAndClear(m_Surface);
    NSReleaseAndClear(m_Attributes);
}

CVReturn CVPixelBufferCreate(CFAllocatorRef, size_t width, size_t height, OSType pixelFormat, NSDictionary* attributes, CVPixelBuffer** out)
{
    *out = nullptr;
    size_t bytesPerPixel = 0;
    if (pixelFormat == kCVPixelFormatType_32BGRA)
        bytesPerPixel = 4;
    else if (pixelFormat == kCVPixelFormatType_DepthFloat16)
        bytesPerPixel = 2;
    else if (pixelFormat == kCVPixelFormatType_OneComponent8)
        bytesPerPixel = 1;
    else
        return kCVReturnInvalidPixelFormat;
    // With sides capped at 16384 and at most 4 bytes a pixel, the heap path needs at most 65536 *
    // 16384 = 2^30 bytes, so its arithmetic cannot overflow.
    if (width == 0 || height == 0 || width > kCVPixelBufferMaxSide || height > kCVPixelBufferMaxSide)
        return kCVReturnInvalidSize;

    // Only the key's presence counts; its value is not looked at.
    const bool onSurface = attributes != nullptr && attributes->objectForKey(kCVPixelBufferIOSurfacePropertiesKey) != nullptr;
    IOSurface* surface = nullptr;
    uint8_t* pixels = nullptr;
    size_t bytesPerRow = 0;
    if (onSurface)
    {
        try
        {
            // Running out of memory by exception becomes the same return code as a null surface.
            surface = IOSurface::create(width, height, pixelFormat, bytesPerPixel);
        }
        catch (const std::bad_alloc&)
        {
        }
        if (surface == nullptr)
            return kCVReturnAllocationFailed;
        pixels = static_cast<uint8_t*>(surface->baseAddress());
        bytesPerRow = surface->bytesPerRow();
    }
    else
    {
        // Rows padded to 64 bytes, as the platform's allocator pads them for its texture units.
        bytesPerRow = (width * bytesPerPixel + 63) & ~size_t(63);
        // For 33 pixels of 2 bytes, 66 rounds up to 128 bytes a row; calloc supplies the zero
        // fill.
        pixels = static_cast<uint8_t*>(std::calloc(height, bytesPerRow));
        if (pixels == nullptr)
            return kCVReturnAllocationFailed;
    }
    CVPixelBuffer* buffer = new (std::nothrow) CVPixelBuffer();
    if (buffer == nullptr)
    {
        // Nothing owns the pixels yet, so they are given back here by whichever path made them.
        if (surface != nullptr)
            surface->release();
        else
            std::free(pixels);
        return kCVReturnAllocationFailed;
    }
    buffer->m_Surface = surface;
    buffer->m_Width = width;
    buffer->m_Height = height;
    buffer->m_Format = pixelFormat;
    buffer->m_BytesPerRow = bytesPerRow;
    buffer->m_Pixels = pixels;
    if (attributes != nullptr)
        buffer->m_Attributes = static_cast<NSDictionary*>(attributes->retain());
    *out = buffer;
    return kCVReturnSuccess;
}
