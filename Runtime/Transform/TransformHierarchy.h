#pragma once
// TransformHierarchy: the live local values of every transform under one root, as parallel
// per-slot arrays in one block (made by the batch allocator), ordered depth-first through
// m_Next. Jobs stream over the arrays without touching Transform objects; a job working on
// them is recorded in m_Fence, and every main-thread access completes it first.
//
//   Layout ......... header, then positions/rotations/scales (16-byte records), parents,
//                    subtree sizes, owners, scale kinds, changed, interest, hierarchy interest,
//                    next and previous (one array of twice the capacity)
//   Chains ......... used slots: one depth-first chain from slot 0; free slots: a chain from
//                    m_FreeHead. A subtree is the m_SubtreeSize[i] slots from i along m_Next.
//   Primitives ..... Create/Destroy, CopySubtree/CopyTree, chain (un)linking, subtree sizes
//
// Main thread only, except for jobs ordered through m_Fence. Nothing here takes a lock.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Transform;
struct TransformAccess;

// One slot's local values; w of position and scale is 0.
struct alignas(16) TransformTRS
{
    Vector3f t;
    float tW;
    Quaternionf q;
    Vector3f s;
    float sW;
};
static_assert(sizeof(TransformTRS) == 48, "three 4-float vectors per slot");

// The change dispatch's systems for the kinds a setter raises, as they were when a hierarchy
// last took them. The dispatch makes one record for each set it has had and keeps it until it
// is destroyed; hierarchies share them, read-only.
struct TransformKindMasks
{
    uint64_t local;
    uint64_t translation;
    uint64_t rotation;
    uint64_t scale;
};

struct TransformHierarchy
{
    JobFence m_Fence;
    uint32_t m_Capacity;
    int32_t m_FreeHead;
    TransformTRS* m_Local;
    int32_t* m_Parent;
    uint32_t* m_SubtreeSize;
    Transform** m_Owner; // main thread only
    int32_t m_QueueSlot; // in the change dispatch's list; -1 not listed, -2 during a dispatch
    MemLabelId m_MemLabel;
    uint64_t m_ChangedAny; // upper bound of uncollected change bits
    const TransformKindMasks* m_Kinds; // the dispatch's, taken at creation and interest changes
    uint64_t* m_Changed;
    uint64_t* m_Interest;
    uint64_t m_InterestAny; // never reduced
    uint32_t* m_HierarchyInterest;
    uint8_t* m_ScaleKind;
    // Two arrays in one: next slots, then previous slots (Prev()). The header ends on 16 bytes,
    // so a one-transform hierarchy's local pose follows it without a gap.
    int32_t* m_Next;

    int32_t* Prev() { return m_Next + m_Capacity; }
    const int32_t* Prev() const { return m_Next + m_Capacity; }

    // A fresh hierarchy: every slot free, chained 0..capacity-1. Null when memory runs out.
    static TransformHierarchy* Create(uint32_t capacity, MemLabelId label);
    // Null ignored. Completes the fence and leaves the change dispatch's list first.
    static void Destroy(TransformHierarchy* hierarchy);

    // From the root down to slot (inclusive): a world point into slot's local space, in place.
    // Reciprocal scale is 0 for components below 1e-9.
    static void InverseTransformPoint(const TransformAccess& slot, Vector3f& point);
    // The same for a world rotation (negative scales mirror it as the world getters do).
    static void InverseTransformRotation(const TransformAccess& slot, Quaternionf& rotation);
    // The same for a world pose.
    static void InversePositionAndRotation(const TransformAccess& slot, Vector3f& position, Quaternionf& rotation);
};

static_assert(sizeof(TransformHierarchy) == 128, "the hierarchy header is 128 bytes: every transform of its own pays it");

// What every value-level operation works on.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;
};

struct TransformSlotRange
{
    int32_t first;
    int32_t last;
};

// Completes and clears the hierarchy's fence (main thread).
void SyncTransformHierarchy(TransformHierarchy& hierarchy);

// Copies the subtree of srcSlot, depth-first, into slots taken from the front of dst's free
// chain (the caller guarantees room). masked (cloning) keeps only the given interests;
// extraChanged is raised where the new interest allows. The copies form the chain first..last.
TransformSlotRange CopySubtree(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, bool masked, uint64_t keepInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest);
// The same into slots 0..n-1 of a fresh, empty dst.
TransformSlotRange CopyTree(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, bool masked, uint64_t keepInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest);
// Takes slots 0..last of a fresh hierarchy out of the free chain as one used chain.
void ReserveFront(TransformHierarchy& hierarchy, int32_t last);
// Inserts the chain first..last right after slot after.
void LinkChain(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
// Removes first..last; its neighbours are joined.
void UnlinkChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
// Pushes first..last in front of the free chain.
void FreeChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
// delta added to slot and every ancestor up to the root.
void AddSubtreeSize(TransformHierarchy& hierarchy, int32_t slot, int32_t delta);
// ORs (interest & ownMask) into slot and (interest & subtreeMask) into the rest of its
// subtree; the raised bits also go into m_ChangedAny.
void RaiseChanges(TransformHierarchy& hierarchy, uint32_t slot, uint64_t ownMask, uint64_t subtreeMask);
