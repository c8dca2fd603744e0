/*
 * Hands out mapped buffers during a frame and repairs the pool at the frame's end. Acquire only
 * takes a ready slot or records a wish in wantedSize or wantedCount; it maps nothing itself, and
 * creates buffers only when the pool is empty. FinishFrame carries the wishes out, then maps what
 * was used or is new, so a refused request can succeed one frame later. Two parities, one flipped
 * by each hook phase, select the in-use flag each side works with. The buffers belong to one live
 * device at a time, and Shutdown or the loss of that device returns the pool to its initial state.
 */
#include "Modules/ParticleSystem/Geometry/ParticleBufferPool.h"

#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Devices whose persistent mappings the pool's scheme does not fit.
    bool IsExcludedRenderer(GfxDeviceRenderer renderer)
    {
        switch (int32_t(renderer))
        {
        case 13: case 16: case 18: case 21: case 22: case 23: return true;
        default: return false;
        }
    }

    void OnDeviceFrame(GfxDevice* device, int phase)
    {
        if (device != nullptr)
            GetParticleBufferPool().OnFrame(*device, phase);
    }

    // A plain function, because the quit list recognises a registered callback by its address.
    void ShutdownPool()
    {
        GetParticleBufferPool().Shutdown();
    }
}

uint32_t ParticleBufferGrowthSize(uint32_t bytes)
{
    // Zero needs this guard: its logarithm is minus infinity, which would lead to a size of 0.
    if (bytes <= 1)
        return 1;
    // The divisor is ln 1.5, so steps is the exponent rounded up. For 40000 bytes 10.597 / 0.405
    // is 26.1, which becomes 27, and 1.5^27 floors to 56815.
    const float steps = std::ceil(std::log(float(bytes)) / 0.4054651f);
    const float size = std::floor(std::pow(1.5f, steps));
    // 4294967040 is the largest float below 2^32. Converting anything larger to uint32_t is
    // undefined, so the size stops there.
    return size >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(size);
}

ParticleBufferPool::ParticleBufferPool()
    : m_Pools{Pool(kInitialVertexBytes), Pool(kInitialIndexBytes)}
    , m_Retired(kMemParticles)
{
}

// Deletes no device buffers, as the arrays hold raw pointers; Shutdown has to run while the device
// is alive.
ParticleBufferPool::~ParticleBufferPool() = default;

ParticleBufferPool& GetParticleBufferPool()
{
    static ParticleBufferPool pool;
    return pool;
}

// Claims the device as a side effect when the pool has no live owner. The serial tells a new
// device from a dead one at the same address, so m_Device is never trusted by pointer alone.
bool ParticleBufferPool::UsesDevice(GfxDevice& device)
{
    if (m_Device == &device && GfxDevice::IsAlive(m_Device, m_DeviceSerial))
        return true;
    if (m_Device != nullptr && GfxDevice::IsAlive(m_Device, m_DeviceSerial))
        return false;
    // The buffers went with their device.
    Forget();
    m_Device = &device;
    m_DeviceSerial = device.GetLiveSerial();
    return true;
}

// Drops the pointers without deleting anything, so it is for buffers already deleted or gone with
// their device. The hook fields stay, because the hook can still be registered with a living
// device.
void ParticleBufferPool::Forget()
{
    // The memory goes too: the pool itself lives until the process ends.
    for (Pool& pool : m_Pools)
    {
        pool.slots.clear_dealloc();
        pool.wantedSize = pool.initialSize;
        pool.wantedCount = 0;
    }
    m_Retired.clear_dealloc();
    m_ShutdownPending = false;
    // Shutdown's own phase 1 flipped Q alone.
    m_AcquireParity = 0;
    m_DeviceParity = 0;
    m_Device = nullptr;
    m_DeviceSerial = 0;
}

// May return null. Slots accept that: Acquire passes over them and FinishFrame leaves them
// unmapped.
GfxBuffer* ParticleBufferPool::CreatePoolBuffer(GfxDevice& device, uint32_t kind, uint32_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kind == kIndexKind ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = kind == kIndexKind ? 2 : 0;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, nullptr, 0);
    return buffer;
}

// Expects empty pools, since it appends a slot to each.
void ParticleBufferPool::Initialize(GfxDevice& device)
{
    for (int p = 0; p < 2; ++p)
    {
        Pool& pool = m_Pools[p];
        pool.wantedSize = pool.initialSize;
        pool.wantedCount = 1;
        ParticleBufferSlot slot;
        // Unmapped: the first phase 1 maps it.
        slot.buffer = CreatePoolBuffer(device, KindOf(p), pool.wantedSize);
        pool.slots.push_back(slot);
    }
    CallbackArrayRef<> quit = GlobalCallbacks::Get().BeforePlayerQuit();
    // The pool can be initialised again after a Shutdown, and the check keeps a single
    // registration.
    if (!quit.IsRegistered(&ShutdownPool))
        quit.Register(&ShutdownPool);
}

GeometryBufferHandle ParticleBufferPool::Acquire(GfxDevice& device, uint32_t kind, uint32_t bytes)
{
    if (m_HookDevice != &device || !GfxDevice::IsAlive(m_HookDevice, m_HookSerial))
    {
        device.RegisterFrameCallback(&OnDeviceFrame);
        m_HookDevice = &device;
        m_HookSerial = device.GetLiveSerial();
    }
    // UsesDevice comes last because it binds the pool to the device; a request refused for another
    // reason must not do that.
    if (!device.IsInsideFrame() || IsExcludedRenderer(device.GetRenderer()) || (kind != kVertexKind && kind != kIndexKind) || !UsesDevice(device))
        return GeometryBufferHandle();
    if (m_Pools[0].slots.empty())
        Initialize(device);

    // Keeps FinishFrame from replacing buffers or growing the slot array during the scan.
    ReadWriteLock::AutoReadLock lock(m_Lock);
    Pool& pool = PoolOf(kind);
    const int parity = m_AcquireParity;
    for (ParticleBufferSlot& slot : pool.slots)
    {
        // First fit. Right after Initialize the slot has no write pointer, so the very first
        // request gets an empty handle.
        if (slot.inUse[parity] != 0 || slot.writePointer == nullptr || slot.buffer == nullptr || slot.buffer->GetSize() < bytes)
            continue;
        slot.inUse[parity] = 1;
        GeometryBufferHandle handle;
        handle.buffer = slot.buffer;
        handle.valid = 1;
        handle.kind = kind;
        handle.writePointer = slot.writePointer;
        return handle;
    }
    // Each failed request counts: with one slot taken, two more requests raise wantedCount from 1
    // to 3.
    const bool allInUse = std::all_of(pool.slots.begin(), pool.slots.end(), [parity](const ParticleBufferSlot& slot) { return slot.inUse[parity] != 0; });
    if (allInUse)
        ++pool.wantedCount;
    // Slots of a pool are resized together, so the first one stands for all. Both wishes can be
    // recorded by one request, when the slots are taken and also too small.
    if (!pool.slots.empty() && (pool.slots[0].buffer == nullptr || pool.slots[0].buffer->GetSize() < bytes))
        pool.wantedSize = std::max(pool.wantedSize, ParticleBufferGrowthSize(bytes));
    return GeometryBufferHandle();
}

void ParticleBufferPool::OnFrame(GfxDevice& device, int phase)
{
    if (&device != m_Device || !GfxDevice::IsAlive(m_Device, m_DeviceSerial))
        return;
    if (phase == 0)
    {
        // With P and Q at 0, slots are taken under inUse[0]. Phase 0 makes P 1, then phase 1
        // clears inUse[0] and makes Q 1, so the two agree again for the next frame.
        m_AcquireParity ^= 1;
        return;
    }
    if (phase == 1)
        FinishFrame(device);
}

void ParticleBufferPool::FinishFrame(GfxDevice& device)
{
    // Every geometry job still writing into a pool buffer ends first.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->SyncGeometryJobs();
    // These were retired by an earlier call. Deleting before the resize below lets newly retired
    // buffers last until the next call.
    for (GfxBuffer* buffer : m_Retired)
        device.DeleteBuffer(buffer);
    m_Retired.clear();

    const int q = m_DeviceParity;
    for (int p = 0; p < 2; ++p)
    {
        Pool& pool = m_Pools[p];
        if (pool.slots.empty() || pool.slots[0].buffer == nullptr || pool.slots[0].buffer->GetSize() >= pool.wantedSize)
            continue;
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        for (ParticleBufferSlot& slot : pool.slots)
        {
            if (slot.buffer != nullptr)
                m_Retired.push_back(slot.buffer);
            // Only a slot unused at this parity still has the pool's own mapping to end; for a
            // used one the geometry job ends the write.
            if (slot.inUse[q] == 0 && slot.writePointer != nullptr)
                device.EndBufferWrite(slot.buffer, 0);
            slot.buffer = CreatePoolBuffer(device, KindOf(p), pool.wantedSize);
            slot.writePointer = nullptr;
        }
    }
    // Runs after the resize so that added slots get the new size. They start unmapped and the last
    // pass maps them.
    for (int p = 0; p < 2; ++p)
    {
        Pool& pool = m_Pools[p];
        if (pool.slots.empty() || pool.slots.size() >= pool.wantedCount)
            continue;
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        while (pool.slots.size() < pool.wantedCount)
        {
            ParticleBufferSlot slot;
            slot.buffer = CreatePoolBuffer(device, KindOf(p), pool.wantedSize);
            pool.slots.push_back(slot);
        }
    }
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (Pool& pool : m_Pools)
            for (ParticleBufferSlot& slot : pool.slots)
            {
                if (m_ShutdownPending)
                {
                    if (slot.inUse[q] == 0 && slot.writePointer != nullptr)
                        device.EndBufferWrite(slot.buffer, 0);
                    slot.writePointer = nullptr;
                }
                else if (slot.inUse[q] != 0 || slot.writePointer == nullptr)
                {
                    // Idle slots keep their mapping and skip this. A null buffer stays unmapped,
                    // though its flag is cleared.
                    slot.writePointer = slot.buffer != nullptr ? device.BeginBufferWrite(slot.buffer, 0, slot.buffer->GetSize()) : nullptr;
                    slot.inUse[q] = 0;
                }
            }
    }
    m_DeviceParity ^= 1;
    m_ShutdownPending = false;
}

void ParticleBufferPool::Shutdown()
{
    if (m_Pools[0].slots.empty())
        return;
    GfxDevice* device = m_Device;
    if (!GfxDevice::IsAlive(device, m_DeviceSerial))
    {
        Forget();
        return;
    }
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        m_ShutdownPending = true;
    }
    // The device is driven from this thread: its phase 1 runs here.
    FinishFrame(*device);
    // Deletion waits for the fence. The retired list includes buffers the FinishFrame call above
    // has just replaced.
    device->WaitOnCPUFence(device->InsertCPUFence());
    for (GfxBuffer* buffer : m_Retired)
        device->DeleteBuffer(buffer);
    for (Pool& pool : m_Pools)
        for (ParticleBufferSlot& slot : pool.slots)
            if (slot.buffer != nullptr)
                device->DeleteBuffer(slot.buffer);
    Forget();
}
