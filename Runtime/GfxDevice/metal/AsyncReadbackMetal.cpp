// Asynchronous read-back: a blit from the source into a shared buffer of its own, and a completion
// handler on the GPU thread that copies (for textures: converts) the bytes into the caller's
// destination and then marks the record ready; the command buffer is committed at once.

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AsyncReadbackDesc.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sched.h>

namespace
{
    // Kinds 0 to 5 are accepted. Only buffer and volume need names, because every other accepted
    // kind takes the shared slice-by-slice texture path.
    constexpr int kKindBuffer = 0, kKindTexture3D = 2, kLastKind = 5;
    constexpr int kRecordsPerChunk = 64;

    // The status crosses threads: the data is written before it turns 0 (release) and read after
    // 0 is seen (acquire).
    std::atomic_ref<int32_t> Status(GfxAsyncReadbackData& data) { return std::atomic_ref<int32_t>(data.status); }

    // The request fits a source of that size, slice count and mip count.
    bool Fits(const AsyncReadbackDesc& r, uint64_t width, uint64_t height, uint64_t slices, uint64_t mips, bool texture, bool volume)
    {
        // Negatives go first because the checks below cast to uint64_t: x = -1 with width = 1
        // would wrap round to a sum of 0 and pass the range test.
        if (r.resource == 0 || r.destination == nullptr || r.x < 0 || r.y < 0 || r.z < 0 || r.width < 0 || r.height < 0 || r.depth < 0 || r.mip < 0)
            return false;
        // A texture request must name an uncompressed destination format, while a buffer request
        // must leave the format at 0 because its bytes are copied unconverted.
        if (texture ? (r.graphicsFormat == 0 || IsCompressedFormat(uint32_t(r.graphicsFormat))) : r.graphicsFormat != 0)
            return false;
        // The bound of 64 protects the shifts below, since shifting a 64-bit value by 64 or more
        // is undefined.
        if (uint64_t(r.mip) >= mips || r.mip >= 64)
            return false;
        // Each level halves the extent but never drops below 1: a width of 64 at mip 2 is 16, and
        // at mip 7 still 1.
        const uint64_t w = std::max<uint64_t>(width >> r.mip, 1), h = std::max<uint64_t>(height >> r.mip, 1);
        // A volume loses depth with each mip, but array layers and cube faces keep their number at
        // every level.
        const uint64_t d = volume ? std::max<uint64_t>(slices >> r.mip, 1) : slices;
        // The sums are taken in 64 bits, so two large ints cannot overflow. A region may end
        // exactly on the edge: x = 0 with width 64 fits a size of 64, x = 1 does not.
        return uint64_t(r.x) + uint64_t(r.width) <= w && uint64_t(r.y) + uint64_t(r.height) <= h && uint64_t(r.z) + uint64_t(r.depth) <= d;
    }

    // Returns null for a length of 0 too, so an empty buffer range passes Fits but still leaves
    // its record failed. The caller adopts the new reference.
    MTLBuffer* NewReadbackBuffer(NSUInteger length)
    {
        MTLDevice* device = GetMetalGlobals().device.get();
        // Shared storage lets the completion handler read the contents directly once the GPU is
        // done, with no synchronising blit.
        return device != nullptr && length != 0 ? device->newBufferWithLength(length, MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModeShared)) : nullptr;
    }
}

struct AsyncReadbackDataMetal : GfxAsyncReadbackData
{
};

GfxAsyncReadbackData* GfxDeviceMetal::CreateAsyncReadbackData()
{
    // The pool is made on first use. Its block size is one record and its chunk size 64 of them,
    // so the record type must stay the one constructed below.
    if (!m_ReadbackPool)
        m_ReadbackPool = std::make_unique<MemoryPool>(kMemGfxDevice, true, "AsyncDataPool", int(sizeof(AsyncReadbackDataMetal)), int(sizeof(AsyncReadbackDataMetal)) * kRecordsPerChunk);
    void* block = m_ReadbackPool->Allocate();
    return block != nullptr ? new (block) AsyncReadbackDataMetal() : nullptr;
}

void GfxDeviceMetal::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    // A copy in flight writes into the record and its destination: it ends first.
    UpdateAsyncReadbackData(data, true);
    // The memory belongs to the pool, so the destructor is called by hand and the block handed
    // back, never deleted.
    data->~GfxAsyncReadbackData();
    m_ReadbackPool->Deallocate(data);
}

// Without wait there is nothing to do, because the completion handler changes the status by itself
// and callers just read it.
void GfxDeviceMetal::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    if (data == nullptr || !wait)
        return;
    // Ends on ready and on failed alike. The acquire load makes the delivered bytes visible to
    // this thread once ready is seen.
    while (Status(*data).load(std::memory_order_acquire) == GfxAsyncReadbackData::kStatusInProgress)
        sched_yield();
}

// The record stays failed through every early return and turns to in progress only once the copy
// is encoded and its handler attached. The destination must stay valid until the status leaves in
// progress.
void GfxDeviceMetal::RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc& request)
{
    if (data == nullptr)
        return;
    // Metal allows one open encoder per command buffer, so the current pass has to end before a
    // blit encoder can be opened.
    FinishCurrentPass(true);
    // A request that cannot run says so: a record that finished an earlier one must not read
    // as ready.
    Status(*data).store(GfxAsyncReadbackData::kStatusFailed, std::memory_order_release);
    if (request.dimension < 0 || request.dimension > kLastKind)
        return;
    MTLRef<MTLBuffer> readback;
    // Set by whichever branch runs and called later from the completion handler, so it may hold
    // only values, never the request reference or locals.
    std::function<void(const uint8_t* bytes)> deliver;
    if (request.dimension == kKindBuffer)
    {
        BufferMetal* buffer = FindComputeBuffer(request.resource);
        if (buffer == nullptr)
            return;
        MetalBufferAllocation& allocation = buffer->GetAllocationForUpdate();
        allocation.frame = GetMetalCurrentFrame();
        // For a buffer x and width count bytes, and the extents of 1 leave mip 0 as the only valid
        // level.
        if (!allocation.buffer || !Fits(request, buffer->GetDesc().size, 1, 1, 1, false, false))
            return;
        readback = MTLRef<MTLBuffer>::Adopt(NewReadbackBuffer(NSUInteger(request.width)));
        MTLBlitCommandEncoder* blit = readback ? GetBlitEncoder() : nullptr;
        if (blit == nullptr)
            return;
        // The source position adds up three offsets: the allocation's place in its Metal buffer,
        // the data's place in the allocation, and the requested x.
        blit->copyFromBuffer(allocation.buffer.get(), allocation.offset + buffer->GetDataOffset() + NSUInteger(request.x), readback.get(), 0, NSUInteger(request.width));
        EndBlitEncoder();
        const size_t size = size_t(request.width);
        void* destination = request.destination;
        deliver = [destination, size](const uint8_t* bytes) { std::memcpy(destination, bytes, size); };
    }
    else
    {
        const MetalTextureEntry* entry = m_Textures.Find(TextureID(request.resource));
        MTLTexture* source = entry != nullptr ? entry->texture : nullptr;
        if (source == nullptr)
            return;
        const bool volume = request.dimension == kKindTexture3D;
        const MTLTextureType type = source->textureType();
        // The slice count comes from the texture itself, not from the request's kind, so a cube
        // read as kind 1 still offers six faces.
        const NSUInteger slices = volume ? source->depth() * source->arrayLength()
            : type == MTLTextureType1DArray || type == MTLTextureType2DArray ? source->arrayLength() : type == MTLTextureTypeCube ? 6 : 1;
        if (!Fits(request, source->width(), source->height(), slices, source->mipmapLevelCount(), true, volume))
            return;
        const int sourceFormat = GetEngineFormatForMetalPixelFormat(source->pixelFormat());
        const int destinationFormat = GraphicsFormatToTextureFormat(uint32_t(request.graphicsFormat));
        const NSUInteger pixel = NSUInteger(GetMetalPixelFormatBytesPerPixel(source->pixelFormat()));
        // The blit lays out texels by Metal's pixel size and the conversion reads them by the
        // engine's, so the two must agree. Both images must also be valid at this size before the
        // handler builds them.
        if (pixel == 0 || int(pixel) != GetBytesPerPixelForTextureFormat(sourceFormat) || !IsValidImage(request.width, request.height, destinationFormat) ||
            !IsValidImage(request.width, request.height, sourceFormat))
            return;
        // Rows and slices are packed without padding: 8 x 8 texels of 4 bytes give a row of 32 and
        // an image of 256 bytes.
        const NSUInteger row = pixel * NSUInteger(request.width), image = row * NSUInteger(request.height);
        const NSUInteger count = NSUInteger(std::max(request.depth, 1));
        readback = MTLRef<MTLBuffer>::Adopt(NewReadbackBuffer(image * count));
        MTLBlitCommandEncoder* blit = readback ? GetBlitEncoder() : nullptr;
        if (blit == nullptr)
            return;
        // A volume is copied in one go, with z in the origin and the count as depth. Other
        // textures need one copy per slice, each placed s * image bytes into the buffer.
        const MTLSize size{NSUInteger(request.width), NSUInteger(request.height), volume ? count : 1};
        if (volume)
            blit->copyFromTexture(source, 0, NSUInteger(request.mip), MTLOrigin{NSUInteger(request.x), NSUInteger(request.y), NSUInteger(request.z)}, size, readback.get(), 0, row, image);
        else
            for (NSUInteger s = 0; s < count; ++s)
                blit->copyFromTexture(source, NSUInteger(request.z) + s, NSUInteger(request.mip), MTLOrigin{NSUInteger(request.x), NSUInteger(request.y), 0}, size, readback.get(), s * image, row, image);
        EndBlitEncoder();
        const int width = request.width, height = request.height;
        // The destination has its own row size, as its format may have another pixel size than the
        // source.
        const uint32_t destinationRow = GetRowBytesForTextureFormat(width, destinationFormat);
        uint8_t* destination = static_cast<uint8_t*>(request.destination);
        deliver = [=](const uint8_t* bytes) {
            for (NSUInteger s = 0; s < count; ++s)
            {
                const ImageReference from(width, height, int(row), sourceFormat, const_cast<uint8_t*>(bytes) + s * image);
                const ImageReference to(width, height, int(destinationRow), destinationFormat, destination + s * NSUInteger(destinationRow) * NSUInteger(height));
                BlitImage(to, from, kImageBlitCopy);
            }
        };
    }
    MTLCommandBuffer* commands = GetCommandBuffer(true);
    if (commands == nullptr)
        return;
    GfxAsyncReadbackData* record = data;
    // The handler must be added before the commit. Its copy of readback keeps the buffer alive
    // until the bytes are delivered.
    commands->addCompletedHandler([readback, deliver, record](MTLCommandBuffer* done) {
        // A command buffer that failed copied nothing: the record fails, so no wait hangs.
        if (done->status() != MTLCommandBufferStatusCompleted)
            return Status(*record).store(GfxAsyncReadbackData::kStatusFailed, std::memory_order_release);
        deliver(static_cast<const uint8_t*>(readback->contents()));
        // This is the last touch of the record, since a waiting thread may delete it as soon as it
        // sees the status.
        Status(*record).store(GfxAsyncReadbackData::kStatusReady, std::memory_order_release);
    });
    // This must come before the commit: a handler that finished first would have its ready
    // overwritten, and a wait would spin forever.
    Status(*data).store(GfxAsyncReadbackData::kStatusInProgress, std::memory_order_release);
    Commit(kCommitNoWait);
}
