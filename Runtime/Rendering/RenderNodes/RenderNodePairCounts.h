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
    // The slots are left unwritten: only taken ones are read.
    RenderNodePairCounts() {}
    RenderNodePairCounts(const RenderNodePairCounts&) = delete;
    RenderNodePairCounts& operator=(const RenderNodePairCounts&) = delete;
    ~RenderNodePairCounts() { Flush(); }

    // Applies every counted pair.
    void Flush()
    {
        m_Taken.LetGoEach([this](uint32_t index) { ApplySlot(m_Slots[index]); });
    }

    void Add(SharedObject* first, SharedObject* second)
    {
        const uint32_t home = uint32_t((uint64_t(reinterpret_cast<uintptr_t>(first)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
        for (uint32_t probe = 0; probe < kProbes; ++probe)
        {
            const uint32_t index = (home + probe) & kSlotMask;
            Slot& slot = m_Slots[index];
            if (!m_Taken.IsTaken(index))
            {
                m_Taken.Take(index);
                slot = Slot{ first, second, 1 };
                return;
            }
            if (slot.first == first && slot.second == second)
            {
                ++slot.count;
                return;
            }
        }
        // Every probed slot counts another pair: the home slot's is applied now.
        Slot& slot = m_Slots[home];
        const Slot applied = slot;
        slot = Slot{ first, second, 1 };
        ApplySlot(applied);
    }

private:
    // No member initialisers: read only once taken.
    struct Slot
    {
        SharedObject* first;
        SharedObject* second;
        int32_t count;
    };

    static void ApplySlot(const Slot& slot)
    {
        if (slot.first != nullptr)
            Apply(slot.first, slot.count);
        if (slot.second != nullptr)
            Apply(slot.second, slot.count);
    }

    static constexpr uint32_t kSlotBits = 7;
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
    static constexpr uint32_t kProbes = 4;
    SharedObjectDeferredDetail::TakenSlots<(1u << kSlotBits)> m_Taken;
    Slot m_Slots[1u << kSlotBits];
};

// Add(first, second) counts a reference to take to each; they are taken when applied.
using RenderNodePairReferences = RenderNodePairCounts<SharedObjectDeferredDetail::AddReferences>;
// Add(first, second) counts a reference to drop from each; they are dropped when applied.
using RenderNodePairReleases = RenderNodePairCounts<SharedObject::ReleaseReferences>;
