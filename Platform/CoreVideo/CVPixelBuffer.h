#pragma once
// Pixel buffers in CPU memory: one plane of rows, each padded to 64 bytes, in the formats the
// video layer reads ('BGRA', four bytes a pixel; 'hdep', one 16-bit float) and 'L008' (one byte). The attribute keys
// are kept as given; only the pixel format, width and height are read back, and the presence of
// kCVPixelBufferIOSurfacePropertiesKey, which puts the pixels in an IOSurface (its rows are
// tight) that Metal textures can share. Any thread, one writer at a time.

#include "Platform/Foundation/CFBase.h"

#include <cstddef>
#include <cstdint>

class IOSurface;
class NSDictionary;

typedef int32_t CVReturn;
enum : CVReturn
{
    kCVReturnSuccess = 0,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
    kCVReturnAllocationFailed = -6662,
    kCVReturnInvalidPixelFormat = -6680,
    kCVReturnInvalidSize = -6681,
};

typedef uint32_t OSType;
constexpr OSType kCVPixelFormatType_32BGRA = 0x42475241;                 // 'BGRA'
constexpr OSType kCVPixelFormatType_DepthFloat16 = 0x68646570;           // 'hdep'
constexpr OSType kCVPixelFormatType_OneComponent8 = 0x4C303038;          // 'L008'

extern const char* const kCVPixelBufferPixelFormatTypeKey;
extern const char* const kCVPixelBufferWidthKey;
extern const char* const kCVPixelBufferHeightKey;
extern const char* const kCVPixelBufferOpenGLESCompatibilityKey;
extern const char* const kCVPixelBufferMetalCompatibilityKey;
extern const char* const kCVPixelBufferIOSurfacePropertiesKey;

class CVPixelBuffer : public NSObject
{
public:
    size_t width() const { return m_Width; }
    size_t height() const { return m_Height; }
    OSType pixelFormat() const { return m_Format; }
    size_t bytesPerRow() const { return m_BytesPerRow; }
    uint8_t* baseAddress() const { return m_Pixels; }
    // The attributes it was made with (retained; may be null).
    NSDictionary* attributes() const { return m_Attributes; }
    // The surface holding the pixels, or null for a buffer made without IOSurface properties.
    IOSurface* iosurface() const { return m_Surface; }

private:
    friend CVReturn CVPixelBufferCreate(CFAllocatorRef, size_t, size_t, OSType, NSDictionary*, CVPixelBuffer**);
    CVPixelBuffer() = default;
    ~CVPixelBuffer() override;

    size_t m_Width = 0;
    size_t m_Height = 0;
    OSType m_Format = 0;
    size_t m_BytesPerRow = 0;
    uint8_t* m_Pixels = nullptr; // owned unless the surface holds them
    NSDictionary* m_Attributes = nullptr;
    IOSurface* m_Surface = nullptr; // retained
};
typedef CVPixelBuffer* CVPixelBufferRef;
typedef CVPixelBuffer* CVImageBufferRef;

// The largest side a buffer takes (the largest texture side of the platform's devices).
constexpr size_t kCVPixelBufferMaxSide = 16384;

// A zero-filled buffer into *out (one reference). Refuses (*out null) a size of 0 or past the
// largest side, a format other than the two, or memory it cannot have.
CVReturn CVPixelBufferCreate(CFAllocatorRef allocator, size_t width, size_t height, OSType pixelFormat, NSDictionary* attributes,
    CVPixelBuffer** out);
inline size_t CVPixelBufferGetWidth(CVPixelBuffer* buffer) { return buffer->width(); }
inline size_t CVPixelBufferGetHeight(CVPixelBuffer* buffer) { return buffer->height(); }
inline size_t CVPixelBufferGetBytesPerRow(CVPixelBuffer* buffer) { return buffer->bytesPerRow(); }
inline OSType CVPixelBufferGetPixelFormatType(CVPixelBuffer* buffer) { return buffer->pixelFormat(); }
inline void* CVPixelBufferGetBaseAddress(CVPixelBuffer* buffer) { return buffer->baseAddress(); }
inline IOSurface* CVPixelBufferGetIOSurface(CVPixelBuffer* buffer) { return buffer->iosurface(); }
// The memory never moves: locking is a no-op that always succeeds.
inline CVReturn CVPixelBufferLockBaseAddress(CVPixelBuffer*, uint64_t) { return kCVReturnSuccess; }
inline CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBuffer*, uint64_t) { return kCVReturnSuccess; }
