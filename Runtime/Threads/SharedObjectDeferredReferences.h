#pragma once
// References counted before they are taken or dropped. A holder that takes many references to a
// few dozen objects (a preparation job's sprite nodes to one material's data and to the meshes
// and buffers of an atlas page's sprites) counts them here per object and adds each object's
// count in one step when it flushes, not with an atomic add a node: on objects that every worker
// references, those adds pulled their lines between all of them. Until the flush the references
// are only counted, so the objects must stay held by others (their owners) until then.
// Releases are counted the same way (a render node queue's clear drops the references of
// thousands of nodes to the same few objects): each object's count is dropped in one step, and
// the last holder's step destroys it, so an object outlives its last counted release until the
// flush.

#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

namespace SharedObjectDeferredDetail
{
    // Which of a table's slots hold something, a bit each: a table's slots are then left
    // unwritten until taken, and a flush visits only the taken ones. A preparation job's
    // tables (a few KB) were cleared as each job began and walked whole as it ended, for the
    // few dozen slots its nodes use.
    template<uint32_t kSlots>
    class TakenSlots
    {
    public:
        static_assert(kSlots % 64 == 0, "whole words of slots");

        bool IsTaken(uint32_t slot) const { return (m_Words[slot / 64] & (uint64_t(1) << (slot % 64))) != 0; }
        void Take(uint32_t slot) { m_Words[slot / 64] |= uint64_t(1) << (slot % 64); }

        // visit(slot) for each taken slot, lowest first, each let go before its visit (so a
        // visit may take slots again, which are then visited too).
        template<class Visit>
        void LetGoEach(Visit visit)
        {
            for (uint32_t word = 0; word < kSlots / 64; ++word)
            {
                while (m_Words[word] != 0)
                {
                    const uint32_t bit = uint32_t(__builtin_ctzll(m_Words[word]));
                    m_Words[word] &= m_Words[word] - 1;
                    visit(word * 64 + bit);
                }
            }
        }

    private:
        uint64_t m_Words[kSlots / 64] = {};
    };

    // Counts per object in slots by address; when the slots probed for an object all count
    // others, the first one's count is applied and it counts the object. Apply(object, count)
    // takes or drops count references.
    template<void (*Apply)(SharedObject*, int32_t)>
    class Counts
    {
    public:
        // The slots are left unwritten: only taken ones are read.
        Counts() {}
        Counts(const Counts&) = delete;
        Counts& operator=(const Counts&) = delete;
        ~Counts() { Flush(); }

        // One reference to object (null is left alone).
        void Add(SharedObject* object)
        {
            if (object == nullptr)
                return;
            const uint32_t home = SlotOf(object);
            for (uint32_t probe = 0; probe < kProbes; ++probe)
            {
                const uint32_t index = (home + probe) & kSlotMask;
                Slot& slot = m_Counts[index];
                if (!m_Taken.IsTaken(index))
                {
                    m_Taken.Take(index);
                    slot.object = object;
                    slot.count = 1;
                    return;
                }
                if (slot.object == object)
                {
                    ++slot.count;
                    return;
                }
            }
            // Every probed slot counts another object: the home slot's is applied now.
            Slot& slot = m_Counts[home];
            const Slot applied = slot;
            slot.object = object;
            slot.count = 1;
            Apply(applied.object, applied.count);
        }

        // Applies every counted reference.
        void Flush()
        {
            m_Taken.LetGoEach([this](uint32_t index) {
                const Slot applied = m_Counts[index];
                Apply(applied.object, applied.count);
            });
        }

    private:
        // Slots are probed from the object's home slot on: a job's nodes reference a few dozen
        // objects, and where two of them shared a slot each swap applied a count, an atomic
        // add on a line every worker's job writes.
        static constexpr uint32_t kSlotBits = 8;
        static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
        static constexpr uint32_t kProbes = 16;

        // No member initialisers: read only once taken.
        struct Slot
        {
            SharedObject* object;
            int32_t count;
        };

        // The address is mixed fully: a single multiply clustered objects allocated at some
        // strides (48 bytes apart, 64 objects fell into three runs longer than the probe window).
        static uint32_t SlotOf(const SharedObject* object)
        {
            uint64_t h = uint64_t(uintptr_t(object));
            h ^= h >> 33;
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 33;
            h *= 0xC4CEB9FE1A85EC53ull;
            h ^= h >> 33;
            return uint32_t(h >> (64 - kSlotBits));
        }

        TakenSlots<(1u << kSlotBits)> m_Taken;
        Slot m_Counts[1u << kSlotBits];
    };

    inline void AddReferences(SharedObject* object, int32_t count) { object->AddRefs(count); }
}

// Add(object) counts a reference to take; Flush (or the destructor) takes them.
class SharedObjectDeferredReferences : public SharedObjectDeferredDetail::Counts<SharedObjectDeferredDetail::AddReferences>
{
};

// Add(object) counts a reference to drop; Flush (or the destructor) drops them.
class SharedObjectDeferredReleases : public SharedObjectDeferredDetail::Counts<SharedObject::ReleaseReferences>
{
};
