#pragma once
// The change marking after a value write-back has stored new local values into a transform
// slot: the slot takes the bits of its changed channels (and the hierarchy's self-only bits),
// each descendant the bits its world values change by (a turn or scale moves the children, a
// scale turns them), both limited to the slots' interest masks; the hierarchy is queued with
// the change dispatch. Main thread, after the values were stored.

#include <cstdint>

struct TransformHierarchy;

struct TransformChannelChanges
{
    bool position = false;
    bool rotation = false;
    bool scale = false;

    bool Any() const { return position || rotation || scale; }
};

// Nothing when no channel changed.
void MarkWrittenTransform(TransformHierarchy& hierarchy, uint32_t index, const TransformChannelChanges& changes);
