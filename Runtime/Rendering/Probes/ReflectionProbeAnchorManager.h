#pragma once
// ReflectionProbeAnchorManager: the world positions of the transforms renderers name as their
// probe anchor, kept up to date for culling and the render node fills. An anchor is tracked
// from its first reference to its last; while its object does not exist (not loaded yet, or
// its hierarchy went away) it is pending and resolved again by the next Update. Main thread;
// node fill jobs read positions after Update.

#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class ReflectionProbeAnchorManager
{
public:
    ReflectionProbeAnchorManager();
    ~ReflectionProbeAnchorManager();
    ReflectionProbeAnchorManager(const ReflectionProbeAnchorManager&) = delete;
    ReflectionProbeAnchorManager& operator=(const ReflectionProbeAnchorManager&) = delete;

    // Creates the instance and its two transform systems; Cleanup undoes both.
    static void Initialize();
    static void Cleanup();

    // Instance ID 0 is ignored.
    void AddAnchorReference(int32_t anchorID);
    void RemoveAnchorReference(int32_t anchorID);
    // Resolves pending anchors and recomputes the positions of anchors whose transforms moved.
    // At the start of every cull and every render node preparation.
    void Update();

    bool IsAnchor(int32_t transformID) const;
    // The cached world position; (0, 0, 0) for an anchor never resolved or not tracked.
    Vector3f GetAnchorPosition(int32_t anchorID) const;
    // Where a renderer samples probes: without an anchor its own box and -1 for both; with an
    // anchor holding a registered cube probe its own box, that probe's data index and
    // importance; else a box of its extents at the anchor and -1 for both.
    void GetProbeSampleBounds(int32_t anchorID, const AABB& nodeBounds, AABB& out, int16_t& probeIndex, int16_t& probeImportance) const;

    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct Anchor
    {
        int32_t id;
        int32_t pending;
        int32_t references;
        Vector3f position;
        // The anchor's registered cube probe (-1: none), found at each Update.
        int16_t probeIndex = -1;
        int16_t probeImportance = -1;
    };
    struct IDHash
    {
        uint32_t operator()(int32_t id) const;
        uint32_t operator()(const Anchor& anchor) const { return (*this)(anchor.id); }
    };
    struct AnchorEqual
    {
        bool operator()(const Anchor& a, int32_t id) const { return a.id == id; }
        bool operator()(const Anchor& a, const Anchor& b) const { return a.id == b.id; }
    };

    // The anchor's transform when it exists: interest set, position cached, no longer pending.
    bool Resolve(Anchor& anchor);
    void SetInterest(int32_t transformID, bool interested) const;
    static void OnHierarchyChanged(const struct TransformAccess* pairs, uint32_t count);

    core::hash_set<int32_t, IDHash> m_Pending;
    core::hash_set<Anchor, IDHash, AnchorEqual> m_Anchors;
    int32_t m_ChangeSystem = -1;
    int32_t m_HierarchySystem = -1;
};

// Null before Initialize and after Cleanup.
ReflectionProbeAnchorManager* GetReflectionProbeAnchorManagerPtr();
