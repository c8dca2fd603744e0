#pragma once
// Asks for the playable trees a walk reaches a few items on, one pointer hop an item: a tree's
// handle node, playables, ports records and input arrays lie a chain deep, so a tree met cold
// waits on one miss after another, while several trees in flight meet theirs side by side.
// Reads only what a traversal reads, so the trees may not change while it runs (a job's walk:
// the topology changes on the main thread between jobs); stops at a handle that no longer holds
// its object and at a destroyed playable. Loops in a graph only repeat hops: each tree is given
// up after kDepth of them.

#include "Runtime/Director/Core/PlayableHandle.h"

#include <cstdint>

class PlayableTreePrefetch
{
public:
    // Trees in flight; a walk starts the tree kDepth items ahead of the one it works on.
    static constexpr int kDepth = 12;

    // The tree under handle, in the slot of the oldest one; its node is asked for now.
    void Start(const PlayableHandle& handle);
    // Every tree in flight one hop further.
    void Step();

private:
    static constexpr int kWidth = 8;
    enum Kind : uint8_t
    {
        kNode,
        kPlayable,
        kPorts,
        kInputs
    };
    struct Item
    {
        const void* at;
        uint32_t version; // a node's
        Kind kind;
    };
    // A step reads one half and fills the other, so it never copies the items back.
    struct Front
    {
        Item items[2][kWidth];
        int count = 0;
        int current = 0;
    };
    Front m_Fronts[kDepth];
    int m_Next = 0;
};
