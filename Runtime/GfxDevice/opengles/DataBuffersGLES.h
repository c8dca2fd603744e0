#pragma once
// GL buffer names recycled across the process: DataBufferGLES wraps one name with its usage,
// size and the frames it was last allocated, written and bound in; DataBuffersGLES is the one
// pool they return to. A buffer the GPU may still read (bound in a frame the GPU has not
// finished) waits in the pending list; the pool learns once per frame which frames are done
// (through fences where GL has them, else assuming four frames of slack), frees what is no
// longer read and deletes what stayed unused for long. Render thread only, no locks; GL work
// goes through the current ApiGLES.

#include "Runtime/GfxDevice/opengles/ApiGLESCaches.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

// Pool usages: the index of the pool's free list.
enum DataBufferUsageGLES : uint32_t
{
    kDataBufferStaticVertex, kDataBufferDynamicVertex, kDataBufferStreamVertex, kDataBufferGPUWrittenVertex,
    kDataBufferStaticIndex, kDataBufferDynamicIndex, kDataBufferStreamIndex,
    kDataBufferStaticConstant, kDataBufferDynamicConstant, kDataBufferCompute, kDataBufferOther,
    kDataBufferUsageCount,
    kDataBufferNoUsage = 0xFFFFFFFFu
};

class DataBuffersGLES;

class DataBufferGLES
{
public:
    // No GL name yet: storage comes with the first allocation or upload.
    DataBufferGLES(DataBuffersGLES& pool, int64_t size, uint32_t usage);
    // Deletes the GL name when there is one.
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Allocate(int64_t size, const void* data);
    void EnsureStorage(int64_t size);
    // A whole-buffer upload without storage is one glBufferData.
    void Upload(int64_t offset, int64_t size, const void* data);
    void* Map(int64_t offset, int64_t length, uint32_t access);
    void Flush(int64_t offset, int64_t length);
    bool Unmap();
    void CopyFrom(const DataBufferGLES& source, int64_t sourceOffset, int64_t offset, int64_t size);
    void MarkWritten();
    // Every bind or draw that lets the GPU read the buffer.
    void MarkBound();
    // Back to the pool: free when the GPU no longer reads it, else pending.
    void Release();

    uint32_t GetName() const { return m_Name; }
    int64_t GetSize() const { return m_Size; }
    uint32_t GetUsage() const { return m_Usage; }
    bool HasStorage() const { return m_HasStorage; }
    uint32_t GetLastBindFrame() const { return m_LastBindFrame; }
    uint32_t GetLastWriteFrame() const { return m_LastWriteFrame; }
    bool IsInFlight() const;
    // The context is gone: the name is dropped without a GL call.
    void ForgetName() { m_Name = 0; }
    // The binding target of the usage.
    BufferTargetGLES Target() const;

private:

    DataBuffersGLES& m_Pool;
    uint32_t m_Name = 0;
    int64_t m_Size;
    uint32_t m_Usage;
    uint32_t m_GLUsage;
    bool m_HasStorage = false;
    bool m_ReadOnlyMapping = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastWriteFrame = 0;
    uint32_t m_LastBindFrame = 0;
};

// The GL usage hint and binding target of a pool usage. False for an unknown usage.
bool DataBufferUsageTargets(uint32_t usage, uint32_t& glUsage, BufferTargetGLES& target);

class DataBuffersGLES
{
public:
    // The pool, made on first use.
    static DataBuffersGLES& Get();
    // Null before the first use and after Shutdown.
    static DataBuffersGLES* GetIfExists();
    // Destroys the pool with every buffer and its GL name.
    static void Shutdown();

    DataBuffersGLES() = default;
    ~DataBuffersGLES();
    DataBuffersGLES(const DataBuffersGLES&) = delete;
    DataBuffersGLES& operator=(const DataBuffersGLES&) = delete;

    // A buffer of at least size bytes of the usage: a free one that fits (exactly for the
    // dynamic vertex, dynamic index and compute usages, else at most half again as large), or
    // a new one; clear zeroes its first size bytes. Null, logged, for an unknown usage.
    DataBufferGLES* Acquire(int64_t size, uint32_t usage, bool clear);
    // Once per presented frame: completed frames, pending buffers freed, every tenth frame the
    // buffers unused for long deleted.
    void OnFrameEnd();
    // Every pending and free buffer deleted with its GL name; ForgetAll without GL calls.
    void Destroy();
    void ForgetAll();

    // Any thread (a threaded device's main thread asks whether a GPU fence passed).
    uint32_t GetCurrentFrame() const { return m_CurrentFrame.load(std::memory_order_acquire); }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame.load(std::memory_order_acquire); }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(uint32_t usage) const { return usage < kDataBufferUsageCount ? m_Free[usage].size() : 0; }
    // Whether the address is in a free list (a deleted buffer's address is not).
    bool IsFree(const DataBufferGLES* buffer) const;

private:
    friend class DataBufferGLES;
    void Return(DataBufferGLES* buffer);
    void Evict();
    void Delete(DataBufferGLES* buffer);

    struct Fence
    {
        void* sync;
        uint32_t frame;
    };
    std::atomic<uint32_t> m_CurrentFrame{4};
    std::atomic<uint32_t> m_CompletedFrame{0};
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<int64_t, DataBufferGLES*> m_Free[kDataBufferUsageCount];
    std::deque<Fence> m_Fences; // oldest first
};
