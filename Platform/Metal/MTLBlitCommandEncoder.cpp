/*
 * Records blit calls now and carries them out later on the CPU. A method first puts its call line
 * in the trace through Record, then, for copies, fills and mipmaps, queues a lambda with AddWork
 * that the command buffer runs in Execute. Arguments are checked inside that lambda, so a bad
 * range or a nil object shows up as a failed command buffer and not at the call. Synchronisation,
 * optimisation and fence calls leave a trace line and queue no work.
 */
#include "Platform/Metal/MTLCommandBuffer.h"

#include "Platform/Metal/MTLRenderPassExecution.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <cstring>
#include <vector>

namespace
{
    // Compares size with the room left after offset instead of adding the two, since an unsigned
    // sum could wrap. With length 16, offset 12 takes size 4 but not 5, and offset 16 takes only
    // size 0.
    bool RangeInside(NSUInteger offset, NSUInteger size, NSUInteger length) { return offset <= length && size <= length - offset; }

    // Bytes a region takes in linear memory with these pitches.
    NSUInteger LinearBytes(const MTLTexture& t, MTLSize size, NSUInteger bytesPerRow, NSUInteger bytesPerImage)
    {
        const MTLPixelFormatInfo& info = t.formatInfo();
        // An empty region needs no bytes. Without this exit the unsigned depth - 1 and rows - 1
        // below would wrap to huge values.
        if (size.width == 0 || size.height == 0 || size.depth == 0)
            return 0;
        const NSUInteger rows = MTLPixelFormatBlockRows(info, size.height);
        const NSUInteger rowBytes = MTLPixelFormatRowBytes(info, size.width);
        // Zero bytesPerImage means the images follow one another with no gap beyond the row pitch.
        const NSUInteger image = bytesPerImage != 0 ? bytesPerImage : bytesPerRow * rows;
        // The last row counts only its own bytes, so a buffer may end without the final row's
        // padding. For 100x10x2 texels of 4 bytes with bytesPerRow 512 and bytesPerImage 0 this is
        // 5120 + 9 * 512 + 400 = 10128, not 10240.
        return (size.depth - 1) * image + (rows - 1) * bytesPerRow + rowBytes;
    }

    // A slice of the region's z range: 3-D textures copy depth planes of one slice, the others one
    // slice of depth 1.
    MTLRegion RegionOf(MTLOrigin origin, MTLSize size) { return {origin, size}; }
}

void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, MTLBuffer* destination, NSUInteger destinationOffset, NSUInteger size)
{
    if (!Record(MTLTraceLine("copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:", source, sourceOffset, destination, destinationOffset, size)))
        return;
    // The lambda captures these references by value, so it holds both buffers itself until the
    // command buffer drops its work.
    MTLRef<MTLBuffer> from(source), to(destination);
    AddWork([=](std::string& message) {
        // The comma expression stores the message and returns false, which makes Execute stop and
        // report that message.
        if (!from || !to || !RangeInside(sourceOffset, size, from->length()) || !RangeInside(destinationOffset, size, to->length()))
            return message = "copyFromBuffer:toBuffer: range outside a buffer", false;
        // Source and destination may be the same buffer with overlapping ranges, which memcpy does
        // not allow.
        std::memmove(to->standInBytes() + destinationOffset, from->standInBytes() + sourceOffset, size);
        return true;
    });
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
    MTLTexture* destination, NSUInteger destinationSlice, NSUInteger destinationLevel, MTLOrigin destinationOrigin)
{
    if (!Record(MTLTraceLine("copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:",
            source, sourceSlice, sourceLevel, sourceOrigin, sourceSize, destination, destinationSlice, destinationLevel, destinationOrigin)))
        return;
    MTLRef<MTLTexture> from(source), to(destination);
    AddWork([=](std::string& message) {
        // The bytes are read in the source's layout and written in the destination's, so block
        // size and width must agree. The pixel formats themselves may differ.
        if (!from || !to || from->formatInfo().bytesPerBlock != to->formatInfo().bytesPerBlock || from->formatInfo().blockWidth != to->formatInfo().blockWidth ||
            from->sampleCount() != to->sampleCount())
            return message = "copyFromTexture:toTexture: between textures of different texel sizes or sample counts", false;
        const NSUInteger rowBytes = MTLPixelFormatRowBytes(from->formatInfo(), sourceSize.width);
        const NSUInteger rows = MTLPixelFormatBlockRows(from->formatInfo(), sourceSize.height);
        // Staging is tightly packed: 64x32 texels of 4 bytes give 256 bytes a row and 8192 an
        // image. A depth of 0 is sized as 1.
        std::vector<uint8_t> staging(rowBytes * rows * std::max<NSUInteger>(sourceSize.depth, 1));
        // The whole region is read before anything is written, so overlapping regions of one
        // texture do not disturb each other. If the read fails, the write is not tried and the
        // destination stays as it was.
        if (!from->standInCopyRegion(RegionOf(sourceOrigin, sourceSize), sourceLevel, sourceSlice, staging.data(), rowBytes, rowBytes * rows, false) ||
            !to->standInCopyRegion(RegionOf(destinationOrigin, sourceSize), destinationLevel, destinationSlice, staging.data(), rowBytes, rowBytes * rows, true))
            return message = "copyFromTexture:toTexture: region outside a texture", false;
        return true;
    });
}

// Shared body of both texture and buffer copies; toTexture picks the direction. The texture and
// buffer arguments keep their places whichever one is the source.
void MTLBlitCommandEncoder::TextureBufferCopy(const char* line, MTLTexture* texture, NSUInteger slice, NSUInteger level, MTLOrigin origin, MTLSize size,
    MTLBuffer* buffer, NSUInteger offset, NSUInteger bytesPerRow, NSUInteger bytesPerImage, bool toTexture)
{
    if (!Record(line))
        return;
    MTLRef<MTLTexture> t(texture);
    MTLRef<MTLBuffer> b(buffer);
    AddWork([=](std::string& message) {
        if (!t || !b)
            return message = "a copy between a texture and a buffer without one of them", false;
        const NSUInteger bytes = LinearBytes(*t, size, bytesPerRow, bytesPerImage);
        // The buffer range is checked before its pointer is offset and handed on; the texture's
        // own bounds are left to standInCopyRegion.
        if (!RangeInside(offset, bytes, b->length()))
            return message = "a texture copy reaches past its buffer's end", false;
        if (!t->standInCopyRegion(RegionOf(origin, size), level, slice, b->standInBytes() + offset, bytesPerRow, bytesPerImage, toTexture))
            return message = "a texture copy's region is outside its texture", false;
        return true;
    });
}

void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, NSUInteger sourceBytesPerRow, NSUInteger sourceBytesPerImage, MTLSize sourceSize,
    MTLTexture* destination, NSUInteger destinationSlice, NSUInteger destinationLevel, MTLOrigin destinationOrigin)
{
    // The temporary string behind c_str() lives until this whole call returns, and Record makes
    // its own string from it, so the lambda must not capture the line.
    TextureBufferCopy(MTLTraceLine("copyFromBuffer:sourceOffset:sourceBytesPerRow:sourceBytesPerImage:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:",
                          source, sourceOffset, sourceBytesPerRow, sourceBytesPerImage, sourceSize, destination, destinationSlice, destinationLevel, destinationOrigin).c_str(),
        destination, destinationSlice, destinationLevel, destinationOrigin, sourceSize, source, sourceOffset, sourceBytesPerRow, sourceBytesPerImage, true);
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
    MTLBuffer* destination, NSUInteger destinationOffset, NSUInteger destinationBytesPerRow, NSUInteger destinationBytesPerImage)
{
    TextureBufferCopy(MTLTraceLine("copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:destinationOffset:destinationBytesPerRow:destinationBytesPerImage:",
                          source, sourceSlice, sourceLevel, sourceOrigin, sourceSize, destination, destinationOffset, destinationBytesPerRow, destinationBytesPerImage).c_str(),
        source, sourceSlice, sourceLevel, sourceOrigin, sourceSize, destination, destinationOffset, destinationBytesPerRow, destinationBytesPerImage, false);
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    if (!Record(MTLTraceLine("generateMipmapsForTexture:", texture)))
        return;
    MTLRef<MTLTexture> t(texture);
    // A nil texture is still recorded and fails only when the work runs.
    AddWork([t](std::string& message) { return t ? MTLStandInGenerateMipmaps(*t, message) : (message = "generateMipmapsForTexture: nil", false); });
}

void MTLBlitCommandEncoder::fillBuffer(MTLBuffer* buffer, MTLRange range, uint8_t value)
{
    // The cast makes the value go into the trace as a number, since uint8_t is a character type.
    if (!Record(MTLTraceLine("fillBuffer:range:value:", buffer, range, unsigned(value))))
        return;
    MTLRef<MTLBuffer> b(buffer);
    AddWork([=](std::string& message) {
        if (!b || !RangeInside(range.location, range.length, b->length()))
            return message = "fillBuffer:range:value: range outside the buffer", false;
        std::memset(b->standInBytes() + range.location, value, range.length);
        return true;
    });
}

void MTLBlitCommandEncoder::synchronizeResource(MTLResource* resource) { Record(MTLTraceLine("synchronizeResource:", resource)); }

void MTLBlitCommandEncoder::optimizeContentsForGPUAccess(MTLTexture* texture)
{
    // Tested before Record, so a call refused here leaves no trace line.
    if (!MTLProtocolDeclaresInstanceMethod("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:"))
        return MTLStandInReportError("optimizeContentsForGPUAccess: is not on this system");
    Record(MTLTraceLine("optimizeContentsForGPUAccess:", texture));
}

bool MTLBlitCommandEncoder::respondsToSelector(std::string_view selector) const
{
    // Uses the same test as the method above, so a caller that asks first does not run into its
    // error.
    return selector == "optimizeContentsForGPUAccess:" && MTLProtocolDeclaresInstanceMethod("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:");
}

void MTLBlitCommandEncoder::waitForFence(MTLFence* fence) { Record(MTLTraceLine("waitForFence:", fence)); }
void MTLBlitCommandEncoder::updateFence(MTLFence* fence) { Record(MTLTraceLine("updateFence:", fence)); }
