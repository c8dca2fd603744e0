/*
 * Builds, copies and relinks the block of per-slot arrays behind a transform hierarchy. Create
 * puts each slot on the free chain; CopySubtree or ReserveFront takes slots from its front,
 * LinkChain and UnlinkChain splice used chains, and FreeChain gives slots back. The chain
 * functions change links only, so the caller keeps m_Parent and m_SubtreeSize in step, the latter
 * with AddSubtreeSize; RaiseChanges relies on those sizes to know where a subtree ends. Apart from
 * Destroy, the editing functions do not complete the fence, so that is up to the caller.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <cassert>
#include <cstddef>
#include <new>

namespace
{
    // The header comes first, with no parent entry; each later entry names it as entry 0 and gives
    // the field that receives the array's address. Alignments fall from 16 to 1, so arrays laid
    // out in this order need no padding between them. m_Next gets twice the capacity because the
    // previous links share it.
    void AddMembers(BatchAllocator& batch, TransformHierarchy** h, uint32_t capacity)
    {
        batch.Add(reinterpret_cast<void**>(h), -1, sizeof(TransformHierarchy), 1, alignof(TransformHierarchy));
        batch.Add(offsetof(TransformHierarchy, m_Local), 0, sizeof(TransformTRS), capacity, 16);
        batch.Add(offsetof(TransformHierarchy, m_Owner), 0, sizeof(Transform*), capacity, 8);
        batch.Add(offsetof(TransformHierarchy, m_Changed), 0, sizeof(uint64_t), capacity, 8);
        batch.Add(offsetof(TransformHierarchy, m_Interest), 0, sizeof(uint64_t), capacity, 8);
        batch.Add(offsetof(TransformHierarchy, m_Parent), 0, sizeof(int32_t), capacity, 4);
        batch.Add(offsetof(TransformHierarchy, m_SubtreeSize), 0, sizeof(uint32_t), capacity, 4);
        batch.Add(offsetof(TransformHierarchy, m_HierarchyInterest), 0, sizeof(uint32_t), capacity, 4);
        batch.Add(offsetof(TransformHierarchy, m_Next), 0, sizeof(int32_t), size_t(capacity) * 2, 4);
        batch.Add(offsetof(TransformHierarchy, m_ScaleKind), 0, sizeof(uint8_t), capacity, 1);
    }

    // The blocks of one-transform hierarchies (every root without children: a scene's sprites)
    // side by side, with no heap block header each; larger hierarchies keep the heap.
    ObjectArena& OneTransformArena()
    {
        static ImmortalObjectArena arena = [] {
            BatchAllocator layout;
            TransformHierarchy* unused = nullptr;
            AddMembers(layout, &unused, 1);
            return ImmortalObjectArena(size_t(layout.GetTotalSize()), size_t(layout.GetAlignment()));
        }();
        return arena.Get();
    }
}

TransformHierarchy* TransformHierarchy::Create(uint32_t capacity, MemLabelId label)
{
    TransformHierarchy* h = nullptr;
    BatchAllocator batch;
    AddMembers(batch, &h, capacity);
    // The header's pointer fields are written by Commit before the header is constructed, so
    // construct the scalars one by one instead of placement-constructing the whole record.
    const TransformKindMasks* kinds = GetTransformChangeDispatch().GetKindMasks();
    if (kinds == nullptr)
        return nullptr;
    // Arena blocks fit capacity 1 only. If the arena has none to give, slot stays null and the
    // heap serves the request, so such a hierarchy can live in either place.
    void* slot = capacity == 1 ? OneTransformArena().Allocate() : nullptr;
    if ((slot != nullptr ? batch.CommitInto(slot) : batch.Commit(label)) == nullptr)
    {
        if (slot != nullptr)
            OneTransformArena().Free(slot);
        return nullptr;
    }
    new (&h->m_Fence) JobFence();
    h->m_Capacity = capacity;
    h->m_FreeHead = capacity > 0 ? 0 : -1;
    h->m_QueueSlot = -1;
    h->m_ChangedAny = 0;
    h->m_InterestAny = 0;
    h->m_MemLabel = label;
    h->m_Kinds = kinds;
    // Prev() adds m_Capacity to m_Next, so both must be set by now. With capacity 3 the next links
    // become 1, 2, -1 and the previous ones -1, 0, 1. m_Local is left unset and must be written
    // before it is read.
    int32_t* prev = h->Prev();
    for (uint32_t i = 0; i < capacity; ++i)
    {
        h->m_Next[i] = i + 1 < capacity ? int32_t(i + 1) : -1;
        prev[i] = int32_t(i) - 1;
        h->m_Parent[i] = -1;
        h->m_SubtreeSize[i] = 0;
        h->m_Owner[i] = nullptr;
        h->m_Changed[i] = 0;
        h->m_Interest[i] = 0;
        h->m_HierarchyInterest[i] = 0;
        h->m_ScaleKind[i] = 0;
    }
    return h;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // Jobs may still use the arrays, and the dispatch's list may point to this block, so both ties
    // are cut before the memory goes.
    SyncTransformHierarchy(*hierarchy);
    GetTransformChangeDispatch().DequeueHierarchy(*hierarchy);
    // The arena's Free returns false for a block it does not own, which is how a one-slot
    // hierarchy from the heap gets to FreeLabelled.
    if (hierarchy->m_Capacity != 1 || !OneTransformArena().Free(hierarchy))
        FreeLabelled(hierarchy, hierarchy->m_MemLabel);
}

void SyncTransformHierarchy(TransformHierarchy& hierarchy)
{
    if (!hierarchy.m_Fence.IsNull())
        SyncFence(hierarchy.m_Fence);
}

namespace
{
    struct CopyPair
    {
        int32_t src;
        int32_t dst;
    };
}

TransformSlotRange CopySubtree(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, bool masked, uint64_t keepInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest)
{
    const uint32_t count = src.m_SubtreeSize[srcSlot];
    // Ancestors of the slot being copied, so each copy learns its parent's new slot.
    CopyPair* stack = static_cast<CopyPair*>(TRELM_MALLOC(kMemTempAlloc, sizeof(CopyPair) * count));
    int depth = 0;
    const int32_t first = dst.m_FreeHead;
    int32_t last = -1;
    int32_t from = int32_t(srcSlot);
    int32_t to = first;
    uint64_t changedAny = 0, interestAny = 0;
    for (uint32_t n = 0; n < count; ++n)
    {
        assert(to != -1 && "CopySubtree: not enough free slots");
        dst.m_Local[to] = src.m_Local[from];
        dst.m_ScaleKind[to] = src.m_ScaleKind[from];
        dst.m_SubtreeSize[to] = src.m_SubtreeSize[from];
        dst.m_Owner[to] = src.m_Owner[from];
        uint64_t interest = src.m_Interest[from];
        uint32_t hierarchyInterest = src.m_HierarchyInterest[from];
        if (masked)
        {
            interest &= keepInterest;
            hierarchyInterest &= keepHierarchyInterest;
        }
        // Only bits the copy is interested in survive: interest 01, changed 10 and extraChanged 01
        // give 01.
        uint64_t changed = interest & (src.m_Changed[from] | extraChanged);
        dst.m_Interest[to] = interest;
        dst.m_Changed[to] = changed;
        dst.m_HierarchyInterest[to] = hierarchyInterest;
        changedAny |= changed;
        interestAny |= interest;

        // Pops finished branches until the top is this slot's parent. With A { C, D }, C is popped
        // before D is placed under A. The first slot's parent was never pushed, so its copy gets
        // -1 as parent.
        while (depth > 0 && stack[depth - 1].src != src.m_Parent[from])
            --depth;
        dst.m_Parent[to] = depth > 0 ? stack[depth - 1].dst : -1;
        stack[depth++] = CopyPair{ from, to };

        last = to;
        // The free links of dst already give the order of the copies, so they are cut only after
        // the loop.
        to = dst.m_Next[to];
        from = src.m_Next[from];
    }
    TRELM_FREE(kMemTempAlloc, stack);
    dst.m_ChangedAny |= changedAny;
    dst.m_InterestAny |= interestAny;
    if (last != -1)
    {
        dst.m_FreeHead = dst.m_Next[last];
        if (dst.m_FreeHead != -1)
            dst.Prev()[dst.m_FreeHead] = -1;
        dst.m_Next[last] = -1;
        dst.Prev()[first] = -1;
    }
    return TransformSlotRange{ count > 0 ? first : -1, last };
}

TransformSlotRange CopyTree(const TransformHierarchy& src, uint32_t srcSlot, TransformHierarchy& dst, bool masked, uint64_t keepInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest)
{
    assert(dst.m_FreeHead == 0 && "CopyTree: the destination must be fresh");
    return CopySubtree(src, srcSlot, dst, masked, keepInterest, extraChanged, keepHierarchyInterest);
}

void ReserveFront(TransformHierarchy& h, int32_t last)
{
    assert(h.m_FreeHead == 0 && last >= 0 && uint32_t(last) < h.m_Capacity);
    h.m_FreeHead = h.m_Next[last];
    if (h.m_FreeHead != -1)
        h.Prev()[h.m_FreeHead] = -1;
    h.m_Next[last] = -1;
}

void LinkChain(TransformHierarchy& h, int32_t after, int32_t first, int32_t last)
{
    int32_t next = h.m_Next[after];
    h.m_Next[last] = next;
    if (next != -1)
        h.Prev()[next] = last;
    h.m_Next[after] = first;
    h.Prev()[first] = after;
}

void UnlinkChain(TransformHierarchy& h, int32_t first, int32_t last)
{
    int32_t prev = h.Prev()[first];
    int32_t next = h.m_Next[last];
    if (prev != -1)
        h.m_Next[prev] = next;
    if (next != -1)
        h.Prev()[next] = prev;
    h.Prev()[first] = -1;
    h.m_Next[last] = -1;
}

// The chain must already be unlinked: its old neighbours are not repaired here.
void FreeChain(TransformHierarchy& h, int32_t first, int32_t last)
{
    h.m_Next[last] = h.m_FreeHead;
    if (h.m_FreeHead != -1)
        h.Prev()[h.m_FreeHead] = last;
    h.m_FreeHead = first;
    h.Prev()[first] = -1;
}

void AddSubtreeSize(TransformHierarchy& h, int32_t slot, int32_t delta)
{
    // Unsigned wrap makes a negative delta subtract: 5 plus uint32_t(-3) is 2. m_Parent must still
    // lead to the old ancestors when sizes are taken back.
    for (; slot != -1; slot = h.m_Parent[slot])
        h.m_SubtreeSize[slot] += uint32_t(delta);
}

void RaiseChanges(TransformHierarchy& h, uint32_t slot, uint64_t ownMask, uint64_t subtreeMask)
{
    uint64_t raised = h.m_Interest[slot] & ownMask;
    h.m_Changed[slot] |= raised;
    // m_InterestAny holds every interest a slot has: when it misses the mask, no slot below takes a bit.
    const uint32_t count = (subtreeMask & h.m_InterestAny) != 0 ? h.m_SubtreeSize[slot] : 0;
    // The slot itself is done above, so a subtree of 4 leaves 3 to visit. The countdown, not the
    // end of the chain, stops the walk, since m_Next can run on past the subtree.
    uint32_t left = count > 1 ? count - 1 : 0;
    int32_t i = h.m_Next[slot];
    while (left != 0)
    {
        // A run of consecutive slots (the usual layout) is walked by index, so the next slot
        // does not wait for the load of the chain link; the link is only compared.
        for (;;)
        {
            const uint64_t bits = h.m_Interest[i] & subtreeMask;
            h.m_Changed[i] |= bits;
            raised |= bits;
            if (--left == 0)
                break;
            const int32_t next = h.m_Next[i];
            // With the chain 1, 2, 3, 7 the inner loop runs over 1 to 3, then jumps to 7 and
            // starts a new run.
            if (next != i + 1)
            {
                i = next;
                break;
            }
            ++i;
        }
    }
    h.m_ChangedAny |= raised;
}
