#pragma once
// One bit per particle slot (light selection, trigger state): Boost's dynamic_bitset over 32-bit
// blocks, bit i being bit i mod 32 of block i / 32, its blocks in labelled engine memory.

#include "Runtime/Allocator/MemoryManager.h"

#include <boost/dynamic_bitset.hpp>

#include <cstddef>
#include <cstdint>
#include <new>

// A standard allocator carrying the label of the buffer it serves.
template<class T>
class ParticleBitAllocator
{
public:
    typedef T value_type;

    explicit ParticleBitAllocator(MemLabelId label) noexcept : m_Label(label) {}
    template<class U>
    ParticleBitAllocator(const ParticleBitAllocator<U>& other) noexcept : m_Label(other.GetLabel()) {}

    T* allocate(size_t count)
    {
        void* memory = TRELM_MALLOC_ALIGNED(m_Label, count * sizeof(T), alignof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) noexcept { FreeLabelled(pointer, m_Label); }

    MemLabelId GetLabel() const { return m_Label; }
    template<class U>
    bool operator==(const ParticleBitAllocator<U>& other) const noexcept { return m_Label == other.GetLabel(); }
    template<class U>
    bool operator!=(const ParticleBitAllocator<U>& other) const noexcept { return !(*this == other); }

private:
    MemLabelId m_Label;
};

typedef boost::dynamic_bitset<uint32_t, ParticleBitAllocator<uint32_t>> ParticleBitSet;

inline void CopyParticleBit(ParticleBitSet& destination, size_t destinationIndex, const ParticleBitSet& source, size_t sourceIndex)
{
    destination[destinationIndex] = source[sourceIndex];
}
