#pragma once
// ParticleBufferPool: a few vertex and index buffers that stay mapped for CPU writes from one
// frame to the next, so a camera pass's particle geometry takes a whole buffer without asking
// the device. Two pools (vertex kind 1, index kind 2) of slots; each slot has a buffer, its
// write pointer and one in-use flag per parity. The main thread acquires for parity P; the
// device's frame hook flips P (phase 0) and, on the device's thread (phase 1), deletes retired
// buffers, replaces buffers smaller than the wanted size, adds wanted slots and maps again the
// slots used for parity Q before flipping Q. A request no slot can serve records what would
// have served it (one slot more, or a size of the next power of 1.5) and returns an empty
// handle: the caller then uses the device's shared dynamic buffers for that frame.
//
// The devices' frame hook reaches the one pool, GetParticleBufferPool.
//
// The geometry-job service maps the range a batch writes and ends the write when the batch's
// slot ends; the pool's own mapping marks a slot as free to be handed out.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;

// A buffer for one batch's geometry; all zero when empty.
struct GeometryBufferHandle
{
    GfxBuffer* buffer = nullptr;
    uint8_t valid = 0;
    uint32_t kind = 0;
    uint32_t offset = 0;
    void* writePointer = nullptr;
};

struct ParticleBufferSlot
{
    GfxBuffer* buffer = nullptr;
    // Null while unmapped.
    void* writePointer = nullptr;
    uint8_t inUse[2] = {0, 0};
};

class ParticleBufferPool
{
public:
    static constexpr uint32_t kVertexKind = 1;
    static constexpr uint32_t kIndexKind = 2;
    static constexpr uint32_t kInitialVertexBytes = 32768;
    static constexpr uint32_t kInitialIndexBytes = 8192;

    ParticleBufferPool();
    ~ParticleBufferPool();
    ParticleBufferPool(const ParticleBufferPool&) = delete;
    ParticleBufferPool& operator=(const ParticleBufferPool&) = delete;

    // A mapped buffer of at least bytes of the kind for parity P, or an empty handle (outside a
    // frame, on a device that does not use the pool, or no slot fits). Main thread.
    GeometryBufferHandle Acquire(GfxDevice& device, uint32_t kind, uint32_t bytes);
    // One unmapped buffer of the initial size per pool; Shutdown joins the quit list.
    void Initialize(GfxDevice& device);
    // The device's frame hook: phase 0 flips P, phase 1 resizes and remaps.
    void OnFrame(GfxDevice& device, int phase);
    // Unmaps every slot and deletes every buffer (nothing without slots).
    void Shutdown();

    size_t GetSlotCount(uint32_t kind) const { return PoolOf(kind).slots.size(); }
    const ParticleBufferSlot& GetSlot(uint32_t kind, size_t index) const { return PoolOf(kind).slots[index]; }
    uint32_t GetWantedSize(uint32_t kind) const { return PoolOf(kind).wantedSize; }
    uint32_t GetWantedCount(uint32_t kind) const { return PoolOf(kind).wantedCount; }
    size_t GetRetiredCount() const { return m_Retired.size(); }

private:
    struct Pool
    {
        explicit Pool(uint32_t initial) : slots(kMemParticles), initialSize(initial), wantedSize(initial) {}
        dynamic_array<ParticleBufferSlot> slots;
        uint32_t initialSize;
        uint32_t wantedSize;
        uint32_t wantedCount = 0;
    };

    Pool& PoolOf(uint32_t kind) { return m_Pools[kind == kIndexKind ? 1 : 0]; }
    const Pool& PoolOf(uint32_t kind) const { return m_Pools[kind == kIndexKind ? 1 : 0]; }
    static uint32_t KindOf(int pool) { return pool == 0 ? kVertexKind : kIndexKind; }
    // Whether the pool serves this device now; forgets the buffers of a device that is gone.
    bool UsesDevice(GfxDevice& device);
    GfxBuffer* CreatePoolBuffer(GfxDevice& device, uint32_t kind, uint32_t size);
    void FinishFrame(GfxDevice& device);
    void Forget();

    Pool m_Pools[2];
    dynamic_array<GfxBuffer*> m_Retired;
    int m_AcquireParity = 0;
    int m_DeviceParity = 0;
    bool m_ShutdownPending = false;
    // The device that owns the buffers, and the one the frame hook is registered with.
    GfxDevice* m_Device = nullptr;
    uint64_t m_DeviceSerial = 0;
    GfxDevice* m_HookDevice = nullptr;
    uint64_t m_HookSerial = 0;
    ReadWriteLock m_Lock;
};

ParticleBufferPool& GetParticleBufferPool();

// ⌊1.5^⌈ln bytes / ln 1.5⌉⌋ in single precision: the size a pool grows to for a request.
uint32_t ParticleBufferGrowthSize(uint32_t bytes);
