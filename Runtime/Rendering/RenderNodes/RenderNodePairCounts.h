#pragma once
// References to two objects a render node holds together (a sprite's mesh and its buffers),
// counted per pair in one probe of a small table: a run of nodes cycles through an atlas
// page's few dozen pairs. A slot's count is applied to both objects when another pair wants
// the slot, and every slot's at a flush or when the table goes. Until then the references are
// only counted, so the objects must stay held by others; releases counted here keep an object
// alive until its count is applied. Either object may be null.

#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Threads/SharedObjectDeferredReferences.h"

#include <cstddef>
#include <cstdint>

template<void (*Apply)(SharedObject*, int32_t)>
class RenderNodePairCounts
{
public:
    RenderNodePairCounts() = default;
    RenderNodePairCounts(const RenderNodePairCounts&) = delete;
    RenderNodePairCounts& operator=(const RenderNodePairCounts&) = delete;
    ~RenderNodePairCounts() { Flush(); }

    // Applies every counted pair.
    void Flush()
    {
        for (Slot& slot : m_Slots)
            ApplySlot(slot);
    }

    void Add(SharedObject* first, SharedObject* second)
    {
        const size_t home = size_t((uint64_t(reinterpret_cast<uintptr_t>(first)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
        for (size_t probe = 0; probe < kProbes; ++probe)
        {
            Slot& slot = m_Slots[(home + probe) & kSlotMask];
            if (slot.count == 0 || (slot.first == first && slot.second == second))
            {
                slot.first = first;
                slot.second = second;
                ++slot.count;
                return;
            }
        }
        // Every probed slot counts another pair: the home slot's is applied now.
        Slot& slot = m_Slots[home];
        ApplySlot(slot);
        slot = Slot{ first, second, 1 };
    }

private:
    struct Slot
    {
        SharedObject* first = nullptr;
        SharedObject* second = nullptr;
        int32_t count = 0;
    };

    static void ApplySlot(Slot& slot)
    {
        if (slot.count == 0)
            return;
        if (slot.first != nullptr)
            Apply(slot.first, slot.count);
        if (slot.second != nullptr)
            Apply(slot.second, slot.count);
        slot = Slot{};
    }

    static constexpr int kSlotBits = 7;
    static constexpr size_t kSlotMask = (size_t(1) << kSlotBits) - 1;
    static constexpr size_t kProbes = 4;
    Slot m_Slots[size_t(1) << kSlotBits];
};

// Add(first, second) counts a reference to take to each; they are taken when applied.
using RenderNodePairReferences = RenderNodePairCounts<SharedObjectDeferredDetail::AddReferences>;
// Add(first, second) counts a reference to drop from each; they are dropped when applied.
using RenderNodePairReleases = RenderNodePairCounts<SharedObject::ReleaseReferences>;
