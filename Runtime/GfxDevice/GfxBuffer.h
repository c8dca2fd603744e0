#pragma once
// A device buffer: the description it was made from and its two links in the device's list of
// live buffers. Back ends derive their buffer record from it.

#include <cstdint>

// Usage bit of a buffer whose contents are written once.
constexpr uint32_t kGfxBufferUsageStatic = 0;
constexpr uint32_t kGfxBufferUsageDynamic = 1;
// Target bits.
constexpr uint32_t kGfxBufferTargetVertex = 1;
constexpr uint32_t kGfxBufferTargetIndex = 2;

// Update flag: the bytes stay valid until the device has consumed them, so a device that
// records commands for later may keep the pointer instead of copying the bytes.
constexpr uint32_t kGfxBufferUpdateDataStaysValid = 1;

struct GfxBufferDesc
{
    uint32_t size = 0;     // bytes
    uint32_t target = 0;   // target bits
    uint32_t usage = 0;
    uint32_t flags = 0;
    uint32_t stride = 0;   // bytes of one element (2 or 4 for indices)
    int32_t id = 0;
    uint64_t reserved = 0;
};

static_assert(sizeof(GfxBufferDesc) == 32, "the buffer description is 32 bytes");

class GfxBuffer
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    uint32_t GetSize() const { return m_Desc.size; }
    uint32_t GetStride() const { return m_Desc.stride; }
    // Topology the buffer's indices are drawn with (DrawBuffersDefaultTopology).
    int32_t GetTopology() const { return m_Topology; }
    void SetTopology(int32_t topology) { m_Topology = topology; }

protected:
    // A back end whose storage is another's memory (the dynamic vertex buffer) follows its size.
    void SetDescSize(uint32_t size) { m_Desc.size = size; }

private:
    friend class GfxDevice;
    GfxBufferDesc m_Desc;
    int32_t m_Topology = 0;
    // The device's buffer list; null when not linked.
    GfxBuffer* m_Prev = nullptr;
    GfxBuffer* m_Next = nullptr;
};
