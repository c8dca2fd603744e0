#pragma once
// ComputeBuffer: a GPU buffer of a fixed element count and stride that compute kernels read and
// write, under a ComputeBufferID that kernels, property sheets and indirect dispatches name. It
// owns one device buffer (none without compute shaders). Every live buffer is on one global
// list, newest first. Main thread.

#include "Runtime/GfxDevice/ComputeKernel.h"

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;

// Type flags.
enum ComputeBufferType : uint32_t
{
    kComputeBufferRaw = 1,
    kComputeBufferAppend = 2,
    kComputeBufferCounter = 4,
    kComputeBufferConstant = 8,
    kComputeBufferStructured = 16,
    kComputeBufferIndirectArguments = 256,
};

// The device buffer's target bits of the type flags.
uint32_t ComputeBufferTargetBits(uint32_t type);

class ComputeBuffer
{
public:
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, uint32_t usage);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // The id and the device buffer with storage; nothing without compute shaders.
    void CreateGpuBuffer();
    // count bytes from source at offset into the buffer.
    void SetData(GfxDevice& device, const void* source, size_t count, size_t offset);
    // The hidden counter of the append and counter kinds.
    void SetCounterValue(uint32_t value);
    // The source's counter into destination at offset (a multiple of 4, else warned).
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t offset);

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    ComputeBufferID GetID() const { return m_ID; }
    GfxBuffer* GetGfxBuffer() const { return m_Buffer; }
    bool HasCounter() const { return (m_Type & (kComputeBufferAppend | kComputeBufferCounter)) != 0; }

    // The live buffer of the id, else null.
    static ComputeBuffer* FindByID(ComputeBufferID id);
    static ComputeBuffer* GetFirst() { return s_First; }
    ComputeBuffer* GetNext() const { return m_Next; }

private:
    uint64_t m_Count;
    uint64_t m_Stride;
    ComputeBufferID m_ID = 0;
    uint32_t m_Type;
    uint32_t m_Usage;
    GfxBuffer* m_Buffer = nullptr;
    ComputeBuffer* m_Prev = nullptr;
    ComputeBuffer* m_Next = nullptr;
    static ComputeBuffer* s_First;
};
