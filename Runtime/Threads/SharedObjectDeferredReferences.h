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
    struct Count
    {
        SharedObject* object = nullptr;
        int32_t count = 0;
    };

    // Counts per object in slots by address; when the slots probed for an object all count
    // others, the first one's count is applied and it counts the object. Apply(object, count)
    // takes or drops count references.
    template<void (*Apply)(SharedObject*, int32_t)>
    class Counts
    {
    public:
        Counts() = default;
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
                Count& slot = m_Counts[(home + probe) & kSlotMask];
                if (slot.object == object || slot.object == nullptr)
                {
                    slot.object = object;
                    ++slot.count;
                    return;
                }
            }
            // Every probed slot counts another object: the home slot's is applied now.
            Count& slot = m_Counts[home];
            ApplyCount(slot);
            slot.object = object;
            slot.count = 1;
        }

        // Applies every counted reference.
        void Flush()
        {
            for (Count& count : m_Counts)
                ApplyCount(count);
        }

    private:
        // Slots are probed from the object's home slot on: a job's nodes reference a few dozen
        // objects, and where two of them shared a slot each swap applied a count, an atomic
        // add on a line every worker's job writes.
        static constexpr uint32_t kSlotBits = 8;
        static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
        static constexpr uint32_t kProbes = 16;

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

        static void ApplyCount(Count& count)
        {
            if (count.count != 0)
                Apply(count.object, count.count);
            count = Count{};
        }

        Count m_Counts[1u << kSlotBits];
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
