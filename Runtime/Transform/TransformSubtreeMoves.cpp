/*
 * Moves whole subtrees of slots, either by relinking them inside one hierarchy or by copying them
 * to another and then freeing or destroying the source storage. The moves rely on a subtree being
 * one unbroken run of the chain, from its first slot to the one GetLastSubtreeSlot finds. The slot
 * count n is taken off the old ancestor path and added to the new one.
 */
#include "Runtime/Transform/TransformSubtreeMoves.h"

#include <cassert>

int32_t GetLastSubtreeSlot(const TransformHierarchy& h, int32_t slot)
{
    // Follows size - 1 links: a subtree of 3 takes two steps, and a leaf returns itself.
    int32_t last = slot;
    for (uint32_t n = 1; n < h.m_SubtreeSize[slot]; ++n)
        last = h.m_Next[last];
    return last;
}

int32_t MoveSubtreeWithin(TransformHierarchy& h, int32_t slot, int32_t newParent, int32_t after)
{
    assert(slot != 0 && "the root of a hierarchy has no parent to leave");
    const int32_t n = int32_t(h.m_SubtreeSize[slot]);
    const int32_t last = GetLastSubtreeSlot(h, slot);
    // newParent and after must lie outside the moved subtree, or the run would be linked into
    // itself. The old parent's sizes are reduced before m_Parent[slot] is overwritten, because
    // that entry still leads to the old path.
    UnlinkChain(h, slot, last);
    AddSubtreeSize(h, h.m_Parent[slot], -n);
    LinkChain(h, after, slot, last);
    h.m_Parent[slot] = newParent;
    AddSubtreeSize(h, newParent, n);
    return slot;
}

namespace
{
    int32_t LinkCopy(TransformHierarchy& dst, TransformSlotRange copied, int32_t newParent, int32_t after)
    {
        LinkChain(dst, after, copied.first, copied.last);
        dst.m_Parent[copied.first] = newParent;
        // The size is read from the copy because MoveTreeInto has already destroyed the source.
        AddSubtreeSize(dst, newParent, int32_t(dst.m_SubtreeSize[copied.first]));
        return copied.first;
    }
}

int32_t MoveSubtreeAcross(TransformHierarchy& src, int32_t slot, TransformHierarchy& dst, int32_t newParent, int32_t after)
{
    assert(&src != &dst && slot != 0);
    const int32_t n = int32_t(src.m_SubtreeSize[slot]);
    const TransformSlotRange copied = CopySubtree(src, uint32_t(slot), dst, false, 0, 0, 0);
    const int32_t last = GetLastSubtreeSlot(src, slot);
    UnlinkChain(src, slot, last);
    AddSubtreeSize(src, src.m_Parent[slot], -n);
    FreeChain(src, slot, last);
    return LinkCopy(dst, copied, newParent, after);
}

int32_t MoveTreeInto(TransformHierarchy* src, TransformHierarchy& dst, int32_t newParent, int32_t after)
{
    const TransformSlotRange copied = CopySubtree(*src, 0, dst, false, 0, 0, 0);
    TransformHierarchy::Destroy(src);
    return LinkCopy(dst, copied, newParent, after);
}

TransformHierarchy* DetachSubtree(TransformHierarchy& src, int32_t slot, MemLabelId label)
{
    assert(slot != 0);
    const int32_t n = int32_t(src.m_SubtreeSize[slot]);
    TransformHierarchy* dst = TransformHierarchy::Create(uint32_t(n), label);
    if (dst == nullptr)
        return nullptr;
    CopyTree(src, uint32_t(slot), *dst, false, 0, 0, 0);
    const int32_t last = GetLastSubtreeSlot(src, slot);
    UnlinkChain(src, slot, last);
    FreeChain(src, slot, last);
    AddSubtreeSize(src, src.m_Parent[slot], -n);
    dst->m_Parent[0] = -1;
    return dst;
}

TransformHierarchy* ReallocateHierarchyStorage(TransformHierarchy* h, uint32_t capacity)
{
    assert(capacity >= h->m_SubtreeSize[0]);
    TransformHierarchy* grown = TransformHierarchy::Create(capacity, h->m_MemLabel);
    if (grown == nullptr)
        return nullptr;
    SyncTransformHierarchy(*h);
    CopyTree(*h, 0, *grown, false, 0, 0, 0);
    // The old storage goes only once the copy is complete, so a failed allocation leaves h usable.
    TransformHierarchy::Destroy(h);
    return grown;
}
