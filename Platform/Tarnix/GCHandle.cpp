#include "Platform/Tarnix/GCHandle.h"

#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/MetaAllocator.h"

#include <gc/gc.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

// Handle value: bits 0-1 kind (1 weak, 2 strong), bits 2-11 generation, bits 12-31 slot index.
// Slots sit in chunks that never move, so reads need no lock. Strong chunks are collector
// memory that is scanned but never collected; weak chunks are not scanned and hold hidden
// pointers registered as disappearing links, which the collector clears.
// A slot serves one handle per generation and is retired once its generations are used up, so
// a stale handle never equals a later one. Each kind holds up to 2^20 handles at once and hands
// out 2^30 over the life of the process.
namespace Tarnix
{
namespace
{
constexpr uint32_t kWeak = 1;
constexpr uint32_t kStrong = 2;
constexpr uint32_t kGenerationShift = 2;
constexpr uint32_t kGenerationBits = 10;
constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
constexpr uint32_t kIndexShift = kGenerationShift + kGenerationBits;
constexpr uint16_t kRetired = 0xffff; // matches no handle's generation
constexpr uint32_t kChunkSlots = 4096;
constexpr uint32_t kMaxChunks = (1u << (32 - kIndexShift)) / kChunkSlots;

struct HandleTable
{
    std::atomic<void**> chunks[kMaxChunks];
    std::atomic<uint16_t*> generations[kMaxChunks];
    uint32_t slotCount = 0;
    std::vector<uint32_t, MetaAllocator<uint32_t>> freeSlots;
};

std::mutex s_HandleLock;
HandleTable s_Tables[2]; // [0] weak, [1] strong
uint32_t s_InUse = 0;

HandleTable& TableOf(uint32_t kind)
{
    return s_Tables[kind == kStrong ? 1 : 0];
}

void** SlotOf(const HandleTable& table, uint32_t index)
{
    void** chunk = table.chunks[index / kChunkSlots].load(std::memory_order_acquire);
    return chunk ? &chunk[index % kChunkSlots] : nullptr;
}

uint16_t GenerationOf(const HandleTable& table, uint32_t index)
{
    uint16_t* generations = table.generations[index / kChunkSlots].load(std::memory_order_acquire);
    // Read without the table lock while Free may bump it: an atomic access, not a plain one.
    return generations ? std::atomic_ref<uint16_t>(generations[index % kChunkSlots]).load(std::memory_order_relaxed)
                       : kRetired;
}

uint32_t Allocate(uint32_t kind, Object* object)
{
    std::lock_guard<std::mutex> lock(s_HandleLock);
    HandleTable& table = TableOf(kind);
    uint32_t index;
    if (!table.freeSlots.empty())
    {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    }
    else
    {
        index = table.slotCount;
        uint32_t chunk = index / kChunkSlots;
        if (chunk >= kMaxChunks)
        {
            TARNIX_LOG_ERROR("Tarnix: out of GC handles");
            return GCHandle::kNone;
        }
        if (!table.chunks[chunk].load(std::memory_order_relaxed))
        {
            size_t bytes = kChunkSlots * sizeof(void*);
            void* slots = kind == kStrong ? GC_MALLOC_UNCOLLECTABLE(bytes) : GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes);
            void* generations = MetaAllocate(kChunkSlots * sizeof(uint16_t), alignof(uint16_t), __FILE__, __LINE__);
            if (!slots)
            {
                MetaFree(generations, __FILE__, __LINE__);
                return GCHandle::kNone;
            }
            std::memset(slots, 0, bytes);
            std::memset(generations, 0, kChunkSlots * sizeof(uint16_t));
            table.generations[chunk].store(static_cast<uint16_t*>(generations), std::memory_order_release);
            table.chunks[chunk].store(static_cast<void**>(slots), std::memory_order_release);
        }
        ++table.slotCount;
    }
    void** slot = SlotOf(table, index);
    if (kind == kStrong)
        *slot = object;
    else if (object)
    {
        *slot = reinterpret_cast<void*>(GC_HIDE_POINTER(object));
        GC_GENERAL_REGISTER_DISAPPEARING_LINK(slot, object);
    }
    else
        *slot = nullptr;
    ++s_InUse;
    return (index << kIndexShift) | (static_cast<uint32_t>(GenerationOf(table, index)) << kGenerationShift) | kind;
}

// Decodes a handle; null when it is malformed, out of range or stale.
void** Resolve(uint32_t handle, uint32_t& kind)
{
    kind = handle & 3u;
    if (kind != kWeak && kind != kStrong)
        return nullptr;
    const HandleTable& table = TableOf(kind);
    uint32_t index = handle >> kIndexShift;
    void** slot = SlotOf(table, index);
    if (!slot || GenerationOf(table, index) != ((handle >> kGenerationShift) & kGenerationMask))
        return nullptr;
    return slot;
}

void* RevealWeak(void* slot)
{
    void* hidden = *static_cast<void**>(slot);
    return hidden ? GC_REVEAL_POINTER(reinterpret_cast<GC_hidden_pointer>(hidden)) : nullptr;
}
} // namespace

uint32_t GCHandle::NewStrong(Object* object)
{
    return Allocate(kStrong, object);
}

uint32_t GCHandle::NewWeak(Object* object)
{
    return Allocate(kWeak, object);
}

Object* GCHandle::GetTarget(uint32_t handle)
{
    uint32_t kind;
    void** slot = Resolve(handle, kind);
    if (!slot)
        return nullptr;
    if (kind == kStrong)
        return static_cast<Object*>(*slot);
    // Under the collector's lock, so a collection cannot clear the link between read and use.
    return static_cast<Object*>(GC_call_with_alloc_lock(&RevealWeak, slot));
}

void GCHandle::Free(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(s_HandleLock);
    uint32_t kind;
    void** slot = Resolve(handle, kind);
    if (!slot)
    {
        TARNIX_LOG_ERROR("Tarnix: freeing invalid or stale GC handle 0x%08x", handle);
        return;
    }
    if (kind == kWeak)
        GC_unregister_disappearing_link(slot);
    *slot = nullptr;
    HandleTable& table = TableOf(kind);
    uint32_t index = handle >> kIndexShift;
    std::atomic_ref<uint16_t> generation(
        table.generations[index / kChunkSlots].load(std::memory_order_relaxed)[index % kChunkSlots]);
    const uint16_t current = generation.load(std::memory_order_relaxed);
    if (current == kGenerationMask)
        generation.store(kRetired, std::memory_order_relaxed);
    else
    {
        generation.store(static_cast<uint16_t>(current + 1), std::memory_order_relaxed);
        table.freeSlots.push_back(index);
    }
    --s_InUse;
}

uint32_t GCHandle::GetCount()
{
    std::lock_guard<std::mutex> lock(s_HandleLock);
    return s_InUse;
}
} // namespace Tarnix
