/*
 * Keeps each ComputeBuffer on a global linked list and pairs it with at most one device buffer.
 * The constructor links the object first and then asks CreateGpuBuffer for an id and storage,
 * which may yield nothing, so the methods that use the device buffer test it for null. FindByID
 * walks the list to turn an id held elsewhere back into an object. The destructor gives up the
 * device buffer and the id, then unlinks.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogTiers.h"

#include <limits>

#define TRELM_LOG_SOURCE "Runtime/Shaders/ComputeBuffer"

ComputeBuffer* ComputeBuffer::s_First = nullptr;

uint32_t ComputeBufferTargetBits(uint32_t type)
{
    uint32_t target = 0;
    if ((type & kComputeBufferRaw) != 0)
        target |= 0x20;
    if ((type & kComputeBufferAppend) != 0)
        target |= 0x40;
    if ((type & kComputeBufferCounter) != 0)
        target |= 0x80;
    if ((type & kComputeBufferConstant) != 0)
        target |= 0x200;
    if ((type & kComputeBufferIndirectArguments) != 0)
        target |= 0x100;
    // 0x10 is left out only for a raw, constant or indirect buffer without the structured flag.
    // Type 1 gives 0x20 and type 1 | 16 gives 0x30, while types 0 and 2 fall to the second test
    // and give 0x10 and 0x50.
    const bool viewable = (target & (0x20 | 0x100 | 0x200)) != 0;
    if ((type & kComputeBufferStructured) != 0 && viewable)
        target |= 0x10;
    if (!viewable)
        target |= 0x10;
    return target;
}

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, uint32_t usage)
    : m_Count(count)
    , m_Stride(stride)
    , m_Type(type)
    , m_Usage(usage)
{
    m_Next = s_First;
    if (s_First != nullptr)
        s_First->m_Prev = this;
    s_First = this;
    CreateGpuBuffer();
}

ComputeBuffer::~ComputeBuffer()
{
    if (m_Buffer != nullptr && IsGfxDeviceValid())
        GetGfxDevice().DeleteBuffer(m_Buffer);
    m_Buffer = nullptr;
    // Freed on its own test, because CreateGpuBuffer takes the id before the device buffer and may
    // end up with the id alone.
    if (m_ID != 0)
        GfxDevice::FreeComputeBufferID(m_ID);
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        s_First = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
}

void ComputeBuffer::CreateGpuBuffer()
{
    if ((GetGraphicsCaps().shaderCaps & 0x4000u) == 0 || !IsGfxDeviceValid() || m_Buffer != nullptr)
        return;
    // The device describes sizes in 32 bits.
    const uint64_t size = m_Count * m_Stride;
    // Dividing the product back catches a 64-bit wrap: 2^33 elements of 2^31 bytes wrap to 0, and
    // 0 / 2^31 is not 2^33. A zero stride skips the test, since it cannot divide, and gives size
    // 0.
    if (m_Stride != 0 && (size / m_Stride != m_Count || size > std::numeric_limits<uint32_t>::max() || m_Stride > std::numeric_limits<uint32_t>::max()))
    {
        TRELM_ERROR("ComputeBuffer of %llu elements of %llu bytes is too large", static_cast<unsigned long long>(m_Count), static_cast<unsigned long long>(m_Stride));
        return;
    }
    // An id from an earlier call that got no device buffer is used again.
    if (m_ID == 0)
        m_ID = GfxDevice::CreateComputeBufferID();
    GfxBufferDesc desc;
    desc.size = uint32_t(size);
    desc.target = ComputeBufferTargetBits(m_Type);
    desc.usage = m_Usage;
    desc.flags = 0;
    desc.stride = uint32_t(m_Stride);
    desc.id = m_ID;
    GfxDevice& device = GetGfxDevice();
    m_Buffer = device.CreateBuffer(desc);
    if (m_Buffer != nullptr)
        device.UpdateBuffer(m_Buffer, nullptr, 0);
}

void ComputeBuffer::SetData(GfxDevice& device, const void* source, size_t count, size_t offset)
{
    if (source == nullptr || count == 0 || m_Buffer == nullptr)
        return;
    device.SetComputeBufferData(m_Buffer, source, count, offset);
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    if (m_Buffer == nullptr || !HasCounter() || !IsGfxDeviceValid())
        return;
    GetGfxDevice().SetComputeBufferCounterValue(m_Buffer, int(value));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t offset)
{
    if (source == nullptr || destination == nullptr || source->m_Buffer == nullptr || destination->m_Buffer == nullptr || !IsGfxDeviceValid())
        return;
    if ((offset & 3u) != 0)
        TRELM_WARNING("dstOffsetBytes must be a multiple of 4");
    if (source->HasCounter())
        GetGfxDevice().CopyComputeBufferCount(source->m_Buffer, destination->m_Buffer, offset);
}

ComputeBuffer* ComputeBuffer::FindByID(ComputeBufferID id)
{
    if (id == 0)
        return nullptr;
    for (ComputeBuffer* buffer = s_First; buffer != nullptr; buffer = buffer->m_Next)
        if (buffer->m_ID == id)
            return buffer;
    return nullptr;
}
