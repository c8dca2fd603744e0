/*
 * Builds a bounding volume tree over the scene entries that have a shape. Rebuild gathers their
 * positions in m_Indices, and Build then reorders that array in place while appending nodes to
 * m_Nodes. A leaf covers a run of m_Indices, so the entries themselves are never moved.
 */
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>

namespace PhysicsKit
{
namespace
{
DBounds Merge(const DBounds& a, const DBounds& b)
{
    return {{std::min(a.minimum.x, b.minimum.x), std::min(a.minimum.y, b.minimum.y), std::min(a.minimum.z, b.minimum.z)},
        {std::max(a.maximum.x, b.maximum.x), std::max(a.maximum.y, b.maximum.y), std::max(a.maximum.z, b.maximum.z)}};
}

// Gives twice the centre: bounds from 2 to 6 yield 8. The halving is left out because the values
// are only compared with each other.
double Centre(const DBounds& b, int axis)
{
    return axis == 0 ? b.minimum.x + b.maximum.x : axis == 1 ? b.minimum.y + b.maximum.y : b.minimum.z + b.maximum.z;
}
}

void BroadPhase::Rebuild(const KitVector<SceneEntry>& entries)
{
    // Records which change count this tree reflects, even when it turns out empty.
    m_BuiltAt = m_Changes;
    m_Nodes.clear();
    m_Indices.clear();
    for (uint32_t i = 0; i < entries.size(); ++i)
        if (entries[i].shape)
            m_Indices.push_back(i);
    // Build reads its first index unconditionally, so it needs a range that is not empty.
    if (m_Indices.empty())
        return;
    m_Nodes.reserve(2 * (m_Indices.size() / kLeafSize + 1));
    Build(entries, 0, uint32_t(m_Indices.size()));
}

// Median split on the longest axis of the centres: the tree's depth stays near log2(n / 4), so
// the queries' fixed stack always holds it.
uint32_t BroadPhase::Build(const KitVector<SceneEntry>& entries, uint32_t begin, uint32_t end)
{
    // Kept as an index because the recursive calls append to m_Nodes and may move its storage.
    const uint32_t self = uint32_t(m_Nodes.size());
    m_Nodes.emplace_back();
    DBounds bounds = entries[m_Indices[begin]].bounds;
    DBounds centres = {{Centre(bounds, 0), Centre(bounds, 1), Centre(bounds, 2)}, {Centre(bounds, 0), Centre(bounds, 1), Centre(bounds, 2)}};
    for (uint32_t i = begin + 1; i < end; ++i)
    {
        const DBounds& b = entries[m_Indices[i]].bounds;
        bounds = Merge(bounds, b);
        const DVec3 c = {Centre(b, 0), Centre(b, 1), Centre(b, 2)};
        centres = Merge(centres, {c, c});
    }
    m_Nodes[self].bounds = bounds;
    if (end - begin <= kLeafSize)
    {
        m_Nodes[self].first = begin;
        m_Nodes[self].count = end - begin;
        return self;
    }
    const DVec3 extent = {centres.maximum.x - centres.minimum.x, centres.maximum.y - centres.minimum.y, centres.maximum.z - centres.minimum.z};
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(m_Indices.begin() + begin, m_Indices.begin() + middle, m_Indices.begin() + end, [&](uint32_t a, uint32_t b) {
        const double ca = Centre(entries[a].bounds, axis), cb = Centre(entries[b].bounds, axis);
        // Ties fall back to the entry index, which makes the split well defined even when all
        // centres coincide.
        return ca < cb || (ca == cb && a < b);
    });
    // The left child lands right after its parent, at self + 1, so only the right child's index is
    // stored. In a leaf, first is a position in m_Indices instead.
    Build(entries, begin, middle);
    m_Nodes[self].first = Build(entries, middle, end);
    return self;
}
}
