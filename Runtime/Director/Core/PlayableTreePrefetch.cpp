/*
 * Moves a ring of tree walks forward one pointer hop per Step, asking for the memory that the
 * following Step will read. Start places a handle's node in the oldest slot, and Step then turns
 * nodes into playables, playables into port records, and those into the sources of their inputs.
 * Each hop reads what the one before requested, so calls to Step need other work between them to
 * be of use.
 */
#include "Runtime/Director/Core/PlayableTreePrefetch.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableConnections.h"
#include "Runtime/Threads/PrefetchForRead.h"

#include <algorithm>

void PlayableTreePrefetch::Start(const PlayableHandle& handle)
{
    Front& front = m_Fronts[m_Next];
    // The slot advances for a null handle too, so each Start takes exactly one slot and drops
    // whatever that slot still held.
    m_Next = m_Next + 1 < kDepth ? m_Next + 1 : 0;
    front.count = 0;
    if (handle.node == nullptr)
        return;
    PrefetchLines<sizeof(HandleNode)>(handle.node);
    // The lowest bit of the version is cleared before it is compared with the node's: 7 is looked
    // up as 6.
    front.items[front.current][front.count++] = Item{ handle.node, handle.version & ~1u, kNode };
}

void PlayableTreePrefetch::Step()
{
    for (Front& front : m_Fronts)
    {
        const Item* const items = front.items[front.current];
        Item* const next = front.items[front.current ^ 1];
        int count = 0;
        auto push = [&](const void* at, Kind kind) {
            // Items beyond the eighth are dropped, which bounds the work per tree however wide it
            // is.
            if (count < kWidth)
                next[count++] = Item{ at, 0, kind };
        };
        for (int i = 0; i < front.count; ++i)
        {
            const Item& item = items[i];
            switch (item.kind)
            {
            case kNode:
            {
                const HandleNode& node = *static_cast<const HandleNode*>(item.at);
                // A node given to another object has a different version, so its new object is not
                // followed.
                if (node.version == item.version && node.object != nullptr)
                {
                    PrefetchLines<128>(node.object);
                    push(node.object, kPlayable);
                }
                break;
            }
            case kPlayable:
            {
                const Playable& playable = *static_cast<const Playable*>(item.at);
                if (!playable.HasFlag(Playable::kFlagDestroyed) && playable.GetConnections() != nullptr)
                {
                    PrefetchLines<sizeof(PlayableConnections)>(playable.GetConnections());
                    push(playable.GetConnections(), kPorts);
                }
                break;
            }
            case kPorts:
            {
                const PlayableConnections& ports = *static_cast<const PlayableConnections*>(item.at);
                if (!ports.inputs.empty())
                {
                    PrefetchForRead(ports.inputs.data(), std::min<size_t>(ports.inputs.size(), kWidth) * sizeof(PlayableInput));
                    // The record is queued again, not the array, because the next step needs the
                    // array's size as well as its data.
                    push(&ports, kInputs);
                }
                break;
            }
            case kInputs:
            {
                const PlayableConnections& ports = *static_cast<const PlayableConnections*>(item.at);
                for (const PlayableInput& input : ports.inputs)
                {
                    if (count == kWidth)
                        break;
                    if (input.source != nullptr)
                    {
                        PrefetchLines<128>(input.source);
                        push(input.source, kPlayable);
                    }
                }
                break;
            }
            }
        }
        // The half just filled becomes the one to read. A front left with no items idles until
        // Start reuses it.
        front.current ^= 1;
        front.count = count;
    }
}
