/*
 * Backs a graphics buffer with pooled data buffers. The target bits and usage mode are reduced
 * once, at construction, to a pool usage that later requests pass on. Init takes the storage and
 * fills it through Upload, which either writes into the present data buffer or lets
 * EnsureDataBuffer swap it for another.
 */
#include "Runtime/GfxDevice/opengles/BufferGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

namespace
{
    bool HasComputeShaders() { return (GetGraphicsCaps().shaderCaps & 0x4000u) != 0; }
}

uint32_t PoolUsageForBuffer(uint32_t target, uint32_t usageMode, bool hasCompute)
{
    // The kinds are tested in order, so a buffer with both compute and vertex bits gets compute
    // storage, and index wins over vertex.
    if ((target & kGfxBufferTargetComputeKinds) != 0)
        return hasCompute ? kDataBufferCompute : kDataBufferNoUsage;
    // Modes outside the five table entries count as 1, dynamic; mode 7 with the index bit gives
    // kDataBufferDynamicIndex.
    const uint32_t mode = usageMode < 5 ? usageMode : 1;
    if ((target & kGfxBufferTargetIndex) != 0)
    {
        static const uint32_t kIndex[5] = {kDataBufferStaticIndex, kDataBufferDynamicIndex, kDataBufferStreamIndex, kDataBufferDynamicIndex,
            kDataBufferDynamicIndex};
        return kIndex[mode];
    }
    if ((target & kGfxBufferTargetVertex) != 0)
    {
        static const uint32_t kVertex[5] = {kDataBufferStaticVertex, kDataBufferDynamicVertex, kDataBufferStreamVertex,
            kDataBufferGPUWrittenVertex, kDataBufferDynamicVertex};
        return kVertex[mode];
    }
    if ((target & kGfxBufferTargetConstant) != 0)
        return mode == 0 ? kDataBufferStaticConstant : kDataBufferDynamicConstant;
    return kDataBufferStaticVertex;
}

BufferGLES::BufferGLES(const GfxBufferDesc& desc)
    : GfxBuffer(desc)
    , m_PoolUsage(PoolUsageForBuffer(desc.target, desc.usage, HasComputeShaders()))
{
}

BufferGLES::~BufferGLES()
{
    if (m_Main != nullptr)
        m_Main->Release();
    if (m_Counter != nullptr)
        m_Counter->Release();
}

void BufferGLES::Init(const void* data)
{
    EnsureDataBuffer(kMainSlot, GetSize(), m_PoolUsage);
    if ((GetDesc().target & kGfxBufferTargetCounterKinds) != 0)
        EnsureDataBuffer(kCounterSlot, 4, kDataBufferCompute);
    if (data != nullptr)
        Upload(data, 0, GetSize());
}

DataBufferGLES* BufferGLES::EnsureDataBuffer(Slot slot, int64_t size, uint32_t usage)
{
    // A reference to the member, so releasing and replacing below updates the slot itself.
    DataBufferGLES*& buffer = slot == kMainSlot ? m_Main : m_Counter;
    // Replacing drops the old contents: a caller must rewrite what it still needs.
    if (buffer != nullptr && (buffer->GetSize() < size || buffer->IsInFlight()))
    {
        buffer->Release();
        buffer = nullptr;
    }
    if (buffer == nullptr)
        buffer = DataBuffersGLES::Get().Acquire(size, usage, (GetDesc().target & kGfxBufferTargetComputeKinds) != 0);
    if (buffer != nullptr && m_PoolUsage == kDataBufferGPUWrittenVertex)
        buffer->EnsureStorage(size);
    // Null when the pool had nothing to give; Upload checks for that.
    return buffer;
}

void BufferGLES::Upload(const void* data, int64_t offset, int64_t size)
{
    if (size <= 0)
        size = GetSize();
    // A part of the contents goes into the buffer that holds the rest, even while the GPU reads
    // it (GL orders the write after those reads): a fresh one would lose the bytes not written.
    const bool whole = offset == 0 && size >= int64_t(GetSize());
    // For a 64-byte buffer, 16 bytes at offset 32 stay in m_Main, while 64 bytes at offset 0 may
    // land in another one.
    DataBufferGLES* buffer = !whole && m_Main != nullptr && m_Main->GetSize() >= int64_t(GetSize()) ? m_Main
                                                                                                      : EnsureDataBuffer(kMainSlot, GetSize(), m_PoolUsage);
    if (buffer != nullptr)
        buffer->Upload(offset, size, data);
}
