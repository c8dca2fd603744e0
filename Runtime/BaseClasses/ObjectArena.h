#pragma once
// ObjectArena: the memory of one class's objects, slots side by side in 64 KiB chunks. In the
// heap a scene's objects lie in the order it made them, each renderer between its game object,
// transform and their blocks; from an arena the renderers lie one after another, so a frame's
// walk over them reads lines and pages in order. A new object takes the first free slot of the
// lowest chunk that has one (a chunk is filled front to back before its freed slots are used
// again); a chunk whose last object goes is handed back. Any thread: one lock. An arena made
// without a type serves blocks of one size (one-transform hierarchies).
//
//   TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(SpriteRenderer)   // in place of the plain form
//
// The chunks count under kMemBaseObject whatever label an object was made under (a loaded
// object carries its file's); the object keeps its label. Classes derived from the class keep
// the heap. Object::DestructAndFree hands a block back to the arena of the object's exact type,
// and to the heap when that arena does not own it (an object made outside the factory).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

class ObjectArena
{
public:
    static constexpr size_t kChunkBytes = 64 * 1024;

    // objectSize and alignment (a power of two, at most 64) of the class's objects.
    ObjectArena(size_t objectSize, size_t alignment);
    ~ObjectArena();
    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;

    // An uninitialised slot, or null when no chunk can be had.
    void* Allocate();
    // Hands the slot back; false (nothing done) for a block the arena does not own or that does
    // not start a slot.
    bool Free(void* block);
    bool Owns(const void* block) const;

    size_t GetSlotBytes() const { return m_SlotBytes; }
    size_t GetSlotsPerChunk() const { return m_SlotsPerChunk; }
    size_t GetChunkCount() const;
    size_t GetLiveCount() const;

    // Lists the arena as the one of objects of exactly type (at most kMaxTypes types; false
    // past that, and the arena is then not used).
    bool ServeType(const TypeRecord* type);
    // The arena of objects of exactly type, or null. Any thread, no lock.
    static ObjectArena* OfType(const TypeRecord* type);
    static constexpr int kMaxTypes = 16;

private:
    struct Chunk
    {
        char* base;
        uint32_t bumped; // slots handed out from the front at least once
        uint32_t live;
        void* freeHead; // slots below bumped handed back, newest first
    };

    // The chunk holding block, or -1; under the lock.
    ptrdiff_t FindChunk(const void* block) const;
    bool AddChunk();

    size_t m_SlotBytes;
    size_t m_SlotsPerChunk;
    // Sorted by address; m_FirstWithSpace is the lowest index that may have a free slot.
    dynamic_array<Chunk> m_Chunks;
    size_t m_FirstWithSpace = 0;
    size_t m_Live = 0;
    // Nothing under it calls back into the arena: the two-add lock, not a recursive mutex.
    mutable SimpleLock m_Lock;
    const TypeRecord* m_Type = nullptr;
};

// An arena for the whole run, declared as a function-local static: built in place on first use
// and never destroyed, since its blocks may outlive static destruction (empty chunks are still
// handed back as their blocks go).
class ImmortalObjectArena
{
public:
    ImmortalObjectArena(size_t objectSize, size_t alignment) { new (m_Storage) ObjectArena(objectSize, alignment); }
    ImmortalObjectArena(const ImmortalObjectArena&) = delete;
    ImmortalObjectArena& operator=(const ImmortalObjectArena&) = delete;

    ObjectArena& Get() { return *std::launder(reinterpret_cast<ObjectArena*>(m_Storage)); }

private:
    alignas(ObjectArena) unsigned char m_Storage[sizeof(ObjectArena)];
};
static_assert(std::is_trivially_destructible_v<ImmortalObjectArena>);

// The arena of class T's objects. Null when the type list is full: T's objects then keep the heap.
template<class T>
ObjectArena* ObjectArenaOf()
{
    static ImmortalObjectArena storage(sizeof(T), alignof(T));
    static ObjectArena* arena = storage.Get().ServeType(T::GetTypeStatic()) ? &storage.Get() : nullptr;
    return arena;
}

template<class T>
Object* ProduceInArena(MemLabelId label)
{
    if (ObjectArena* arena = ObjectArenaOf<T>())
        if (void* slot = arena->Allocate())
            return new (slot) T(label);
    return TRELM_NEW(T, label)(label);
}

#define TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(ClassName) \
    TypeRecord ClassName::s_TypeRecord = TRELM_UNREGISTERED_TYPE_RECORD; \
    Object* ClassName::Produce(MemLabelId label, int) { return ProduceInArena<ClassName>(label); }
