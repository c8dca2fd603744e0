/*
 * Keeps buffers, textures and surfaces in plain CPU memory and counts what heaps hand out. A heap
 * owns no bytes: Take charges a size, the resource allocates its own memory, and the charge goes
 * back through Give once, in makeAliasable or in the destructor. A root texture works out one
 * Layout of level offsets and slice size, and its views reuse it with a base level and slice. The
 * replaceRegion and getBytes calls pass an access check and then meet in standInCopyRegion, which
 * does the range checks and the copying.
 */
#include "Platform/Metal/MTLResource.h"

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <algorithm>
#include <cstring>

namespace
{
    bool IsCube(MTLTextureType type) { return type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray; }
    // The shift is capped at 63 because shifting a 64-bit value by its full width is undefined. A
    // size never drops below 1: a width of 5 gives 5, 2, 1, 1 for levels 0 to 3.
    NSUInteger Mip(NSUInteger size, NSUInteger level) { return std::max<NSUInteger>(size >> std::min<NSUInteger>(level, 63), 1); }
    // Works for multiples that are not powers of two, but the multiple must not be zero.
    // RoundUp(300, 256) is (300 + 255) / 256 * 256 = 512.
    NSUInteger RoundUp(NSUInteger value, NSUInteger multiple) { return (value + multiple - 1) / multiple * multiple; }

    // Height counts in rows of blocks, so a compressed level is sized by its blocks and not by its
    // texels.
    NSUInteger LevelBytes(const MTLPixelFormatInfo& info, NSUInteger w, NSUInteger h, NSUInteger d, NSUInteger samples)
    {
        return MTLPixelFormatRowBytes(info, w) * MTLPixelFormatBlockRows(info, h) * d * samples;
    }
}

// ---------------------------------------------------------------- resources
MTLResource::MTLResource(MTLDevice* device, MTLResourceOptions options, MTLHeap* heap, NSUInteger allocatedSize)
    : m_Device(device), m_Heap(heap), m_Options(options), m_AllocatedSize(allocatedSize)
{
}

MTLResource::~MTLResource()
{
    // m_Heap still holds its reference while this body runs, so the heap is alive to take the
    // charge back. An aliasable resource has already returned it.
    if (m_Heap && !m_Aliasable)
        m_Heap->Give(m_AllocatedSize);
}

// Only the accounting changes: the resource keeps its own bytes and stays usable until it is
// destroyed.
void MTLResource::makeAliasable()
{
    MTLStandInCount("makeAliasable");
    // A second call must not reach Give, which would subtract the same size twice from the heap's
    // unsigned counter.
    if (!m_Heap || m_Aliasable)
        return;
    m_Aliasable = true;
    m_Heap->Give(m_AllocatedSize);
}

MTLPurgeableState MTLResource::setPurgeableState(MTLPurgeableState state)
{
    const MTLPurgeableState previous = m_Purgeable;
    // KeepCurrent makes the call a pure query. The state is only recorded; no contents are dropped
    // for any value.
    if (state != MTLPurgeableStateKeepCurrent)
        m_Purgeable = state;
    return previous;
}

// The rounding to 256 must match the amount newBufferWithLength takes, since m_AllocatedSize is
// what the destructor gives back. The memory itself is exactly length bytes and starts zeroed.
MTLBuffer::MTLBuffer(MTLDevice* device, NSUInteger length, MTLResourceOptions options, MTLHeap* heap)
    : MTLResource(device, options, heap, heap != nullptr ? RoundUp(length, 256) : length), m_Bytes(new uint8_t[length]()), m_Length(length)
{
}

// ---------------------------------------------------------------- textures
MTLTexture::MTLTexture(MTLDevice* device, const MTLTextureDescriptor& d, MTLHeap* heap, IOSurface* surface)
    : MTLResource(device, d.resourceOptions(), heap, heap != nullptr ? RoundUp(StandInByteSize(d), 4096) : StandInByteSize(d)),
      m_Type(d.textureType()), m_Format(d.pixelFormat()), m_Info(MTLPixelFormatGetInfo(d.pixelFormat())), m_Width(d.width()),
      m_Height(d.textureType() == MTLTextureType1D || d.textureType() == MTLTextureType1DArray ? 1 : d.height()),
      m_Depth(d.textureType() == MTLTextureType3D ? d.depth() : 1), m_Levels(d.mipmapLevelCount()),
      m_ArrayLength(d.textureType() == MTLTextureType2DArray || d.textureType() == MTLTextureType1DArray || d.textureType() == MTLTextureTypeCubeArray ? d.arrayLength() : 1),
      m_Samples(d.sampleCount()), m_Usage(d.usage()), m_Surface(surface)
{
    // The format must have an info entry, because the level sizes below are read through m_Info.
    // Dimensions a type does not use were forced to 1 above, whatever the descriptor says.
    auto layout = std::make_shared<Layout>();
    NSUInteger offset = 0;
    // Levels lie back to back within a slice. An 8x8 texture of 4-byte texels with four levels
    // takes 256, 64, 16 and 4 bytes, so the offsets are 0, 256, 320 and 336 and a slice is 340
    // bytes.
    for (NSUInteger level = 0; level < m_Levels; ++level)
    {
        layout->levelOffsets.push_back(offset);
        offset += LevelBytes(*m_Info, Mip(m_Width, level), Mip(m_Height, level), Mip(m_Depth, level), m_Samples);
    }
    layout->sliceBytes = offset;
    // With a surface the texture writes straight into the surface's memory, so the layout has to
    // fit in it. The shared pointer keeps those bytes alive for the texture and its views.
    if (surface != nullptr)
        layout->memory = surface->standInMemory();
    else
        layout->memory = std::make_shared<std::vector<uint8_t>>(offset * sliceCount());
    m_Layout = std::move(layout);
}

// The view's size is the parent's size at its first level: starting at level 1 of a 64x64 texture
// gives 32x32. Bases add up, so a view of a view still indexes the root's layout directly. It
// passes no heap and a size of 0, because the root already carries the charge.
MTLTexture::MTLTexture(MTLTexture* parent, MTLPixelFormat format, MTLTextureType type, MTLRange levels, MTLRange slices)
    : MTLResource(parent->device(), parent->resourceOptions(), nullptr, 0), m_Type(type), m_Format(format), m_Info(MTLPixelFormatGetInfo(format)),
      m_Width(parent->levelWidth(levels.location)), m_Height(parent->levelHeight(levels.location)), m_Depth(parent->levelDepth(levels.location)),
      m_Levels(levels.length), m_ArrayLength(IsCube(type) ? slices.length / 6 : slices.length), m_Samples(parent->m_Samples),
      m_Usage(parent->m_Usage), m_FramebufferOnly(parent->m_FramebufferOnly), m_Layout(parent->m_Layout), m_Parent(parent),
      m_BaseLevel(parent->m_BaseLevel + levels.location), m_BaseSlice(parent->m_BaseSlice + slices.location)
{
}

// Repeats the sums of the root constructor from the descriptor alone, so a size can be known
// before a texture exists. The two must change together, or the charged size and the allocated
// bytes drift apart. A format without info gives 0.
NSUInteger MTLTexture::StandInByteSize(const MTLTextureDescriptor& d)
{
    const MTLPixelFormatInfo* info = MTLPixelFormatGetInfo(d.pixelFormat());
    if (info == nullptr)
        return 0;
    const MTLTextureType type = d.textureType();
    const NSUInteger height = type == MTLTextureType1D || type == MTLTextureType1DArray ? 1 : d.height();
    const NSUInteger depth = type == MTLTextureType3D ? d.depth() : 1;
    const bool arrayed = type == MTLTextureType2DArray || type == MTLTextureType1DArray || type == MTLTextureTypeCubeArray;
    // The array length counts for array types only. With an array length of 4, a cube has 6 slices
    // and a cube array 24.
    const NSUInteger slices = (arrayed ? d.arrayLength() : 1) * (IsCube(type) ? 6 : 1);
    NSUInteger bytes = 0;
    for (NSUInteger level = 0; level < d.mipmapLevelCount(); ++level)
        bytes += LevelBytes(*info, Mip(d.width(), level), Mip(height, level), Mip(depth, level), d.sampleCount());
    return bytes * slices;
}

IOSurface* MTLTexture::iosurface() const { return m_Surface.get(); }
NSUInteger MTLTexture::sliceCount() const { return m_ArrayLength * (IsCube(m_Type) ? 6 : 1); }
NSUInteger MTLTexture::levelWidth(NSUInteger level) const { return Mip(m_Width, level); }
NSUInteger MTLTexture::levelHeight(NSUInteger level) const { return Mip(m_Height, level); }
NSUInteger MTLTexture::levelDepth(NSUInteger level) const { return Mip(m_Depth, level); }
// Samples of a texel sit next to each other, so they widen the row: 10 texels of 4 bytes at 4
// samples make 160 bytes.
NSUInteger MTLTexture::levelRowBytes(NSUInteger level) const { return MTLPixelFormatRowBytes(*m_Info, levelWidth(level)) * m_Samples; }
NSUInteger MTLTexture::levelImageBytes(NSUInteger level) const { return levelRowBytes(level) * MTLPixelFormatBlockRows(*m_Info, levelHeight(level)); }

// Level and slice are relative to this texture and are not checked here, so callers must keep them
// in range. With the 340-byte slices above, level 1 of slice 0 in a view based at level 1, slice 1
// starts at 340 + 320 = 660.
uint8_t* MTLTexture::standInLevelBytes(NSUInteger level, NSUInteger slice) const
{
    return m_Layout->memory->data() + (m_BaseSlice + slice) * m_Layout->sliceBytes + m_Layout->levelOffsets[m_BaseLevel + level];
}

// Both directions share this code, and toTexture picks which side memcpy writes. Every check comes
// before the first byte moves, so a refused region leaves both sides untouched. A stride of 0
// means tightly packed.
bool MTLTexture::standInCopyRegion(MTLRegion region, NSUInteger level, NSUInteger slice, uint8_t* linear, NSUInteger bytesPerRow, NSUInteger bytesPerImage, bool toTexture) const
{
    const MTLPixelFormatInfo& info = *m_Info;
    if (level >= m_Levels || slice >= sliceCount())
    {
        MTLStandInReportError("texture '%s': level %llu or slice %llu out of range", label().c_str(), (unsigned long long)level, (unsigned long long)slice);
        return false;
    }
    // The row size below counts one sample per texel, while multisample rows in the texture are
    // m_Samples times wider.
    if (m_Samples > 1)
    {
        MTLStandInReportError("texture '%s': multisample textures cannot be copied by region", label().c_str());
        return false;
    }
    const NSUInteger w = levelWidth(level), h = levelHeight(level), d = levelDepth(level);
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    // Only the origin has to sit on a block boundary; a size that ends inside a block is rounded
    // up further down.
    const bool blockAligned = o.x % info.blockWidth == 0 && o.y % info.blockHeight == 0;
    // Limits are rounded up to whole blocks, so a 2x2 level of a 4x4-block format accepts a 4x4
    // region. The size is compared first, which keeps the unsigned subtraction for the origin from
    // wrapping.
    const bool inside = s.width <= RoundUp(w, info.blockWidth) && o.x <= RoundUp(w, info.blockWidth) - s.width &&
        s.height <= RoundUp(h, info.blockHeight) && o.y <= RoundUp(h, info.blockHeight) - s.height && s.depth <= d && o.z <= d - s.depth;
    const bool wholeLevel = o.x == 0 && o.y == 0 && s.width >= w && s.height >= h;
    if (!blockAligned || !inside || (MTLPixelFormatIsPVRTC(m_Format) && !wholeLevel))
    {
        MTLStandInReportError("texture '%s': region {%llu,%llu,%llu %llux%llux%llu} outside level %llu (%llux%llux%llu)", label().c_str(),
            (unsigned long long)o.x, (unsigned long long)o.y, (unsigned long long)o.z, (unsigned long long)s.width, (unsigned long long)s.height,
            (unsigned long long)s.depth, (unsigned long long)level, (unsigned long long)w, (unsigned long long)h, (unsigned long long)d);
        return false;
    }
    // An empty region succeeds once its position has passed the checks, and the linear pointer is
    // not touched.
    if (s.width == 0 || s.height == 0 || s.depth == 0)
        return true;
    uint8_t* base = standInLevelBytes(level, slice);
    const NSUInteger levelRow = levelRowBytes(level), levelImage = levelImageBytes(level);
    if (MTLPixelFormatIsPVRTC(m_Format))
    {
        // PVRTC levels move whole (their blocks are not laid out in rows).
        for (NSUInteger z = 0; z < s.depth; ++z)
        {
            uint8_t* image = base + (o.z + z) * levelImage;
            // bytesPerRow plays no part for these formats; only the image stride is honoured.
            uint8_t* other = linear + z * (bytesPerImage != 0 ? bytesPerImage : levelImage);
            std::memcpy(toTexture ? image : other, toTexture ? other : image, levelImage);
        }
        return true;
    }
    // Six texels of a 4-wide block format need (6 + 3) / 4 = 2 blocks.
    const NSUInteger blocksWide = (s.width + info.blockWidth - 1) / info.blockWidth;
    const NSUInteger blockRows = (s.height + info.blockHeight - 1) / info.blockHeight;
    const NSUInteger rowBytes = blocksWide * info.bytesPerBlock;
    const NSUInteger sourceRow = bytesPerRow != 0 ? bytesPerRow : rowBytes;
    const NSUInteger sourceImage = bytesPerImage != 0 ? bytesPerImage : sourceRow * blockRows;
    // A stride shorter than a row would make rows overlap in linear memory. The image stride is
    // used only to reach the second and later depth images, so it is checked only when there are
    // several.
    if (sourceRow < rowBytes || (s.depth > 1 && sourceImage < sourceRow * blockRows))
    {
        MTLStandInReportError("texture '%s': %llu bytes per row for rows of %llu bytes", label().c_str(), (unsigned long long)sourceRow, (unsigned long long)rowBytes);
        return false;
    }
    for (NSUInteger z = 0; z < s.depth; ++z)
        for (NSUInteger row = 0; row < blockRows; ++row)
        {
            // Origins are turned into block units: x = 8 with 4-wide blocks of 16 bytes is 32
            // bytes into the row.
            uint8_t* texels = base + (o.z + z) * levelImage + (o.y / info.blockHeight + row) * levelRow + (o.x / info.blockWidth) * info.bytesPerBlock;
            uint8_t* other = linear + z * sourceImage + row * sourceRow;
            std::memcpy(toTexture ? texels : other, toTexture ? other : texels, rowBytes);
        }
    return true;
}

// Guards the public CPU calls only. The GPU's path calls standInCopyRegion directly and so reaches
// private textures too.
bool MTLTexture::CPUAccessAllowed(const char* what) const
{
    if (storageMode() == MTLStorageModePrivate || storageMode() == MTLStorageModeMemoryless || m_FramebufferOnly)
    {
        MTLStandInReportError("%s on texture '%s' that the CPU cannot reach (storage %u%s)", what, label().c_str(), unsigned(storageMode()), m_FramebufferOnly ? ", framebuffer only" : "");
        return false;
    }
    return true;
}

void MTLTexture::replaceRegion(MTLRegion region, NSUInteger level, NSUInteger slice, const void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage)
{
    MTLStandInCount("replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:");
    m_FillThread = std::this_thread::get_id();
    // The const_cast only fits the shared signature: with toTexture true the linear side is read,
    // not written.
    if (CPUAccessAllowed("replaceRegion"))
        standInCopyRegion(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage, true);
}

void MTLTexture::replaceRegion(MTLRegion region, NSUInteger level, const void* bytes, NSUInteger bytesPerRow)
{
    MTLStandInCount("replaceRegion:mipmapLevel:withBytes:bytesPerRow:");
    m_FillThread = std::this_thread::get_id();
    // Writes slice 0. An image stride of 0 makes the depth images of a 3-D region follow each
    // other without gaps.
    if (CPUAccessAllowed("replaceRegion"))
        standInCopyRegion(region, level, 0, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, 0, true);
}

void MTLTexture::getBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, MTLRegion region, NSUInteger level, NSUInteger slice) const
{
    MTLStandInCount("getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:");
    if (CPUAccessAllowed("getBytes"))
        standInCopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, false);
}

void MTLTexture::getBytes(void* bytes, NSUInteger bytesPerRow, MTLRegion region, NSUInteger level) const
{
    MTLStandInCount("getBytes:bytesPerRow:fromRegion:mipmapLevel:");
    if (CPUAccessAllowed("getBytes"))
        standInCopyRegion(region, level, 0, static_cast<uint8_t*>(bytes), bytesPerRow, 0, false);
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format)
{
    return newTextureViewWithPixelFormat(format, m_Type, MTLRange{0, m_Levels}, MTLRange{0, sliceCount()});
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, MTLRange levels, MTLRange slices)
{
    MTLStandInCount("newTextureViewWithPixelFormat:textureType:levels:slices:");
    const MTLPixelFormatInfo* info = MTLPixelFormatGetInfo(format);
    // Equal block size and dimensions let the view use the root's level offsets unchanged, as
    // every level keeps its byte size.
    const bool sameTexel = info != nullptr && info->bytesPerBlock == m_Info->bytesPerBlock && info->blockWidth == m_Info->blockWidth && info->blockHeight == m_Info->blockHeight;
    // Each location is tested before it is subtracted, so the lengths cannot wrap. Of four levels,
    // {1,3} fits and {2,3} does not. Cube views need whole sets of six faces.
    const bool rangesFit = levels.length > 0 && levels.location < m_Levels && levels.length <= m_Levels - levels.location && slices.length > 0 &&
        slices.location < sliceCount() && slices.length <= sliceCount() - slices.location && (!IsCube(type) || slices.length % 6 == 0);
    if (!sameTexel || !rangesFit)
    {
        MTLStandInReportError("texture view of '%s' with format %u, levels {%llu,%llu}, slices {%llu,%llu} does not fit", label().c_str(), unsigned(format),
            (unsigned long long)levels.location, (unsigned long long)levels.length, (unsigned long long)slices.location, (unsigned long long)slices.length);
        return nullptr;
    }
    return new MTLTexture(this, format, type, levels, slices);
}

// ---------------------------------------------------------------- heaps, fences, surfaces
MTLHeap::MTLHeap(MTLDevice* device, const MTLHeapDescriptor& descriptor)
    : m_Device(device), m_StorageMode(descriptor.storageMode()), m_CacheMode(descriptor.cpuCacheMode()), m_Size(descriptor.size())
{
}

MTLHeap::~MTLHeap() = default;

// Charges the bytes or fails without changing the counter. When another thread changes m_Used
// first, the exchange reloads used and the room is tested again, so two callers cannot both win
// the last space. With 768 of 1024 used, 256 fits and 512 does not.
bool MTLHeap::Take(NSUInteger bytes)
{
    NSUInteger used = m_Used.load();
    do
    {
        if (bytes > m_Size || used > m_Size - bytes)
            return false;
    } while (!m_Used.compare_exchange_weak(used, used + bytes));
    return true;
}

// Rounds the free bytes down to the alignment: 1000 free at 256 gives 768. The answer is a
// snapshot, and another thread may take the room before the caller does.
NSUInteger MTLHeap::maxAvailableSizeWithAlignment(NSUInteger alignment) const
{
    const NSUInteger free = m_Size - std::min(m_Size, m_Used.load());
    return alignment > 1 ? free / alignment * alignment : free;
}

MTLPurgeableState MTLHeap::setPurgeableState(MTLPurgeableState state)
{
    const MTLPurgeableState previous = m_Purgeable;
    if (state != MTLPurgeableStateKeepCurrent)
        m_Purgeable = state;
    return previous;
}

MTLBuffer* MTLHeap::newBufferWithLength(NSUInteger length, MTLResourceOptions options)
{
    MTLStandInCount("newBufferWithLength:options:");
    // Bits 4 to 7 of the options hold the storage mode and are replaced by the heap's; the other
    // bits stay the caller's.
    const MTLResourceOptions heapOptions = (options & ~0xF0u) | uint32_t(m_StorageMode) << 4;
    // Zero length is refused before Take, so nothing is charged for a buffer that is never made.
    if (length == 0 || !Take(RoundUp(length, 256)))
        return nullptr;
    return new MTLBuffer(m_Device.get(), length, heapOptions, this);
}

MTLTexture* MTLHeap::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    MTLStandInCount("newTextureWithDescriptor:");
    if (descriptor == nullptr)
        return nullptr;
    // The storage mode is forced on a copy, which leaves the caller's descriptor as it was. Adopt
    // takes over the copy's reference, so it is released on return.
    MTLRef<MTLTextureDescriptor> inHeap = MTLRef<MTLTextureDescriptor>::Adopt(descriptor->copy());
    inHeap->setStorageMode(m_StorageMode);
    return m_Device->MakeTexture(inHeap.get(), this, nullptr);
}

MTLFence::MTLFence(MTLDevice* device) : m_Device(device) {}
MTLFence::~MTLFence() = default;

IOSurface::IOSurface(NSUInteger width, NSUInteger height, uint32_t pixelFormat, NSUInteger bytesPerElement)
    : m_Width(width), m_Height(height), m_PixelFormat(pixelFormat), m_BytesPerElement(bytesPerElement),
      m_Memory(std::make_shared<std::vector<uint8_t>>(width * height * bytesPerElement))
{
}

IOSurface* IOSurface::create(NSUInteger width, NSUInteger height, uint32_t pixelFormat, NSUInteger bytesPerElement)
{
    // The limits bound the allocation at 16384 * 16384 * 16 bytes, or 4 GiB.
    if (width == 0 || height == 0 || bytesPerElement == 0 || width > 16384 || height > 16384 || bytesPerElement > 16)
        return nullptr;
    return new IOSurface(width, height, pixelFormat, bytesPerElement);
}
