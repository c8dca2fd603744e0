#pragma once
// The storage halves of re-parenting and sibling moves: whole subtrees moved as depth-first
// chains within one hierarchy, into another one, or out into a hierarchy of their own. Slot
// data (values, masks, owners) travels; subtree sizes change along the ancestor paths only.
// Owners' back-references (hierarchy, slot) are the caller's to update afterwards, walking
// m_SubtreeSize[first] slots from the returned first slot. Main thread, fences completed.

#include "Runtime/Transform/TransformHierarchy.h"

// The last slot of slot's subtree in chain order.
int32_t GetLastSubtreeSlot(const TransformHierarchy& hierarchy, int32_t slot);
// slot's subtree becomes a child of newParent, its chain placed right after slot after
// (newParent itself, or the last slot of a sibling's subtree). Returns slot.
int32_t MoveSubtreeWithin(TransformHierarchy& hierarchy, int32_t slot, int32_t newParent, int32_t after);
// slot's subtree of src is copied into dst (which must have room) under newParent, after slot
// after; src's slots are freed. Returns the first slot in dst.
int32_t MoveSubtreeAcross(TransformHierarchy& src, int32_t slot, TransformHierarchy& dst, int32_t newParent, int32_t after);
// A root's whole hierarchy copied into dst under newParent, after slot after; src is destroyed.
int32_t MoveTreeInto(TransformHierarchy* src, TransformHierarchy& dst, int32_t newParent, int32_t after);
// slot's subtree leaves src for a new hierarchy of exactly its size (root in slot 0); src's
// slots are freed. Null when memory runs out (src unchanged).
TransformHierarchy* DetachSubtree(TransformHierarchy& src, int32_t slot, MemLabelId label);
// The whole tree copied into a new hierarchy of the given capacity (same label); the old one
// is destroyed. Null when memory runs out (the old one is kept).
TransformHierarchy* ReallocateHierarchyStorage(TransformHierarchy* hierarchy, uint32_t capacity);
