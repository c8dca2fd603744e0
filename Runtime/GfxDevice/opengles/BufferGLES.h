#pragma once
// The OpenGL ES device's buffer: a GfxBuffer whose bytes live in pooled data buffers (one for
// the contents, one for the counter of the counting compute kinds). A write that finds its
// data buffer too small or still read by the GPU takes another one from the pool instead.
// Render thread only.

#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstdint>
#include <vector>

class DataBufferGLES;

// Target bits of the compute kinds; 0x40 and 0x80 also keep a counter.
constexpr uint32_t kGfxBufferTargetComputeKinds = 0x10 | 0x20 | 0x40 | 0x80 | 0x100;
constexpr uint32_t kGfxBufferTargetCounterKinds = 0x40 | 0x80;
constexpr uint32_t kGfxBufferTargetConstant = 0x200;
constexpr uint32_t kGfxBufferTargetIndirectArguments = 0x100;

// What compute work records on a compute buffer: barrier-clock stamps of its last write by a GPU
// program and of its counter's, where its counter sits in the device's shared counter buffer
// (slot -1: in its own counter storage), and its texture-buffer texture (0: none).
struct ComputeBufferStateGLES
{
    uint64_t lastWriteClock = 0;
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
    int32_t counterSlot = -1;
    uint64_t counterClock = 0;
    uint32_t textureBufferID = 0;
};

// The pool usage of a buffer's target bits and usage mode; kDataBufferNoUsage for a compute
// kind when the device has no compute shaders.
uint32_t PoolUsageForBuffer(uint32_t target, uint32_t usageMode, bool hasCompute);

class BufferGLES : public GfxBuffer
{
public:
    enum Slot
    {
        kMainSlot,
        kCounterSlot
    };

    // The pool usage must not be kDataBufferNoUsage (the device refuses such buffers).
    explicit BufferGLES(const GfxBufferDesc& desc);
    // Both data buffers go back to the pool.
    ~BufferGLES() override;

    // The data buffers made (and filled with data, when given).
    void Init(const void* data);
    // A data buffer of at least size bytes that the GPU does not read, in the slot.
    DataBufferGLES* EnsureDataBuffer(Slot slot, int64_t size, uint32_t usage);
    // size bytes at offset replaced (the buffer's size when 0). The whole contents may move to
    // another data buffer when the GPU still reads this one; a part never does.
    void Upload(const void* data, int64_t offset, int64_t size);

    uint32_t GetPoolUsage() const { return m_PoolUsage; }
    DataBufferGLES* GetDataBuffer(Slot slot = kMainSlot) const { return slot == kMainSlot ? m_Main : m_Counter; }
    // The bytes a write collects when it cannot map (BeginBufferWrite / EndBufferWrite).
    std::vector<uint8_t>& GetStaging() { return m_Staging; }
    size_t GetWriteOffset() const { return m_WriteOffset; }
    void SetWriteOffset(size_t offset) { m_WriteOffset = offset; }
    // Null for buffers of no compute kind.
    ComputeBufferStateGLES* GetComputeState() { return IsCompute() ? &m_Compute : nullptr; }
    bool IsCompute() const { return (GetDesc().target & kGfxBufferTargetComputeKinds) != 0; }
    bool IsIndirectArguments() const { return (GetDesc().target & kGfxBufferTargetIndirectArguments) != 0; }

private:
    DataBufferGLES* m_Main = nullptr;
    DataBufferGLES* m_Counter = nullptr;
    uint32_t m_PoolUsage;
    std::vector<uint8_t> m_Staging;
    size_t m_WriteOffset = 0;
    ComputeBufferStateGLES m_Compute;
};
