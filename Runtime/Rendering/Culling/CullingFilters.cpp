/*
 * Reduces scene nodes to the indices a camera or a shadow-casting light needs, testing plain
 * arrays of nodes and their world boxes. The camera path packs the planes into groups of four,
 * picks a walk built for that number of groups, and writes the surviving indices to a list. The
 * shadow path starts from a list already filled and compacts it in place, applying caster rules
 * and then, depending on the light, a sphere or planes. Both paths index nodes and bounds with the
 * same number, so the two arrays must stay parallel.
 */
#include "Runtime/Rendering/Culling/CullingFilters.h"

#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Simd/Float4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CullingFiltersDetail
{
    // All bits of the casting field set means the node is drawn for shadows alone. The camera walk
    // rejects that value, while IsShadowCaster accepts anything nonzero.
    constexpr uint32_t kShadowsOnly = SceneNode::kShadowCastingMask;

    // Group 0 means no LOD group and always passes. Otherwise the node's level bits must meet the
    // group's active bits: lodMask 2 passes against an active mask of 3 but not against 1. A
    // grouped node without LOD data is hidden.
    [[gnu::always_inline]] inline bool LODGroupVisible(const SceneNode& node, const CullingLODData* lodData)
    {
        const uint32_t group = node.lodWord & SceneNode::kLODGroupIndexMask;
        if (group == 0)
            return true;
        if (lodData == nullptr || node.lodDataIndex >= lodData->setCount)
            return false;
        const LODDataSet& set = lodData->sets[node.lodDataIndex];
        // The range test must stay first, because it guards the read of activeMasks.
        return group < set.groupCount && (node.lodMask & set.activeMasks[group]) != 0;
    }

    // The renderer's lightmap index word (its static and realtime indices) is -1.
    bool IsUnlightmapped(const BaseRenderer& renderer)
    {
        // Both halves must be 0xFFFF; one assigned index, static or realtime, makes the renderer
        // count as lightmapped.
        return renderer.GetLightmapIndex() == 0xFFFF && renderer.GetLightmapIndexDynamic() == 0xFFFF;
    }

    // The box of local extents e about centre, with axes X, Y, Z (scaled), reaches the inside of
    // every plane; a NaN reach is outside.
    bool OrientedBoxPlanesSoAVisible(const Vector3f& center, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ, const Vector3f& e,
                                     const PlanesSoA* planes, int paddedCount)
    {
        // paddedCount must be a multiple of four, since the division would drop a partial group.
        for (int g = 0; g < paddedCount / 4; ++g)
        {
            const PlanesSoA& p = planes[g];
            for (int i = 0; i < 4; ++i)
            {
                const Vector3f n(p.nx.GetPtr()[i], p.ny.GetPtr()[i], p.nz.GetPtr()[i]);
                // The axes carry the scale, so they are not normalised. With normal (1,0,0),
                // distance 0, centre x -2, axisX (2,0,0) and e.x 1, the reach is -2 + 2 = 0, which
                // still counts as inside.
                const float reach = p.d.GetPtr()[i] + Dot(n, center) + std::fabs(Dot(n, axisX)) * e.x + std::fabs(Dot(n, axisY)) * e.y + std::fabs(Dot(n, axisZ)) * e.z;
                if (!(reach >= 0.0f))
                    return false;
            }
        }
        return true;
    }

    // Inline in the cull's walk, which asks it of every node.
    [[gnu::always_inline]] inline bool SceneNodeCandidate(const SceneNode& node, const SceneCullingParameters& parameters, const CullingLODData* lodData)
    {
        // The layer bound comes before the shift, because shifting a 32-bit value by 32 or more is
        // undefined.
        if (node.renderer == nullptr || node.layer >= 32 || (parameters.cullingMask & (1u << node.layer)) == 0)
            return false;
        // A node removed while the scene is locked keeps its slot until the unlock, so the walk
        // still meets it and has to skip it.
        if (node.IsRemovedWhileLocked())
            return false;
        return LODGroupVisible(node, lodData);
    }

    [[gnu::always_inline]] inline bool IsCameraCandidate(const SceneNode& node, const SceneCullingParameters& parameters)
    {
        return (node.lodWord & kShadowsOnly) != kShadowsOnly && SceneNodeCandidate(node, parameters, parameters.lodData);
    }

    // The per-layer cull distance: around the camera position (0: no limit), or as the far
    // plane's normal with the layer's distance. The planar reach is summed as the plane tests
    // of Intersection.cpp sum it, so a box on the edge gets the same answer either way.
    struct LayerCullTest
    {
        // Slot 5 of the culling planes is taken as the far plane, so planar mode depends on that
        // plane order. The distances are borrowed and must outlive the test.
        explicit LayerCullTest(const SceneCullingParameters& parameters)
            : distances(parameters.layerCullDistances), mode(parameters.layerCull), position(parameters.position),
              normal(parameters.cullingPlanes[5].normal), magnitude(std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z))
        {
        }

        bool Passes(const SceneNode& node, const AABB& box) const
        {
            // The mask keeps the index within 32 entries even when the caller has not checked the
            // layer.
            const float d = distances[node.layer & 31];
            // Only the box centre is measured, so a large box is dropped once its centre is too
            // far, even if its near side is within range.
            if (mode == kLayerCullSpherical)
                return d == 0.0f || SqrMagnitude(box.m_Center - position) <= d * d;
            if (mode != kLayerCullPlanar)
                return true;
            const Vector3f& e = box.m_Extent;
            // The layer's distance replaces the far plane's own, and 0 is an ordinary distance
            // here. With normal (0,0,-1), d 50 and extent z 3, a centre at z 52 gives 1 and stays;
            // one at z 54 gives -1 and goes.
            const float reach = d + Dot(normal, box.m_Center) + magnitude.x * e.x + magnitude.y * e.y + magnitude.z * e.z;
            return !(reach < 0.0f);
        }

        const float* distances;
        uint32_t mode;
        Vector3f position;
        // Must stay declared before magnitude: members initialise in declaration order, and
        // magnitude is computed from normal.
        Vector3f normal;
        Vector3f magnitude;
    };

    constexpr int kMaxPlaneGroups = (SceneCullingParameters::kMaxCullingPlanes + 3) / 4;
    // The switch in CullSceneNodeRange ends at three groups, so a higher limit needs another case
    // there or the planes past the twelfth would go untested.
    static_assert(kMaxPlaneGroups == 3, "the walk is built for up to three groups of planes");

    // BoxPlanesSoAVisible's test with the planes and their normals' magnitudes loaded once for
    // a walk: the same sums in the same order, so the same answer for every box.
    template<int kGroups>
    struct FrustumTest
    {
        FrustumTest(const PlanesSoA* planes, int planeCount) : planeCount(planeCount)
        {
            using namespace math4;
            // Clearing the sign bit of each lane gives the absolute value.
            const float4 magnitudeBits = AsFloat(SplatInt(0x7FFFFFFF));
            for (int g = 0; g < kGroups; ++g)
            {
                nx[g] = LoadUnaligned(planes[g].nx.GetPtr());
                ny[g] = LoadUnaligned(planes[g].ny.GetPtr());
                nz[g] = LoadUnaligned(planes[g].nz.GetPtr());
                d[g] = LoadUnaligned(planes[g].d.GetPtr());
                ax[g] = And(nx[g], magnitudeBits);
                ay[g] = And(ny[g], magnitudeBits);
                az[g] = And(nz[g], magnitudeBits);
            }
            // Only real planes are spread out; plane 5, for example, comes from group 1, lane 1.
            // Entries from planeCount on stay unset and must not be read.
            for (int i = 0; i < planeCount; ++i)
            {
                const PlanesSoA& group = planes[i / 4];
                const int lane = i % 4;
                const float n[3] = { group.nx.GetPtr()[lane], group.ny.GetPtr()[lane], group.nz.GetPtr()[lane] };
                plane[i].nx = Splat(n[0]);
                plane[i].ny = Splat(n[1]);
                plane[i].nz = Splat(n[2]);
                plane[i].d = Splat(group.d.GetPtr()[lane]);
                plane[i].ax = And(plane[i].nx, magnitudeBits);
                plane[i].ay = And(plane[i].ny, magnitudeBits);
                plane[i].az = And(plane[i].nz, magnitudeBits);
            }
        }

        bool Visible(const AABB& box) const
        {
            using namespace math4;
            const Vector3f& c = box.m_Center;
            const Vector3f& e = box.m_Extent;
            const float4 cx = Splat(c.x), cy = Splat(c.y), cz = Splat(c.z);
            const float4 ex = Splat(e.x), ey = Splat(e.y), ez = Splat(e.z);
            const float4 zero = Splat(0.0f);
            float4 outside = zero;
            for (int g = 0; g < kGroups; ++g)
            {
                // Signed distance of the box corner farthest along each normal, for four planes at
                // once. Only a negative reach is outside, so a touching box is visible.
                const float4 reach = d[g] + nx[g] * cx + ny[g] * cy + nz[g] * cz + ax[g] * ex + ay[g] * ey + az[g] * ez;
                outside = Or(outside, CompareLess(reach, zero));
            }
            return MoveMask(outside) == 0;
        }

        // Four boxes at once, a plane at a time: each lane sums as Visible does for its box (the
        // padding planes repeat the last one, so they are left out). Bit k: box k is visible.
        uint32_t VisibleFour(const AABB* boxes) const
        {
            using namespace math4;
            // Lane k holds box k, so four boxes must be readable from the pointer.
            const float4 cx = Set(boxes[0].m_Center.x, boxes[1].m_Center.x, boxes[2].m_Center.x, boxes[3].m_Center.x);
            const float4 cy = Set(boxes[0].m_Center.y, boxes[1].m_Center.y, boxes[2].m_Center.y, boxes[3].m_Center.y);
            const float4 cz = Set(boxes[0].m_Center.z, boxes[1].m_Center.z, boxes[2].m_Center.z, boxes[3].m_Center.z);
            const float4 ex = Set(boxes[0].m_Extent.x, boxes[1].m_Extent.x, boxes[2].m_Extent.x, boxes[3].m_Extent.x);
            const float4 ey = Set(boxes[0].m_Extent.y, boxes[1].m_Extent.y, boxes[2].m_Extent.y, boxes[3].m_Extent.y);
            const float4 ez = Set(boxes[0].m_Extent.z, boxes[1].m_Extent.z, boxes[2].m_Extent.z, boxes[3].m_Extent.z);
            const float4 zero = Splat(0.0f);
            float4 outside = zero;
            for (int i = 0; i < planeCount; ++i)
            {
                const SplatPlane& q = plane[i];
                // Keep this order of additions the same as in Visible. Float sums depend on order,
                // and a box on the edge could otherwise change its answer with its place in the
                // range.
                const float4 reach = q.d + q.nx * cx + q.ny * cy + q.nz * cz + q.ax * ex + q.ay * ey + q.az * ez;
                outside = Or(outside, CompareLess(reach, zero));
            }
            // Outside bits 0101 become 1010, meaning boxes 1 and 3 are visible.
            return ~uint32_t(MoveMask(outside)) & 0xFu;
        }

        struct SplatPlane
        {
            math4::float4 nx, ny, nz, d, ax, ay, az;
        };

        math4::float4 nx[kGroups], ny[kGroups], nz[kGroups], d[kGroups], ax[kGroups], ay[kGroups], az[kGroups];
        SplatPlane plane[kGroups * 4];
        int planeCount;
    };

    // Without planes every box passes, and the packed array, which the caller leaves unfilled in
    // that case, is never read.
    template<>
    struct FrustumTest<0>
    {
        FrustumTest(const PlanesSoA*, int) {}
        bool Visible(const AABB&) const { return true; }
        uint32_t VisibleFour(const AABB*) const { return 0xFu; }
    };

    // Overwrites the list from its start, in ascending node order. The list needs room for end -
    // first indices; an empty range gives count 0.
    template<int kGroups>
    void CullRange(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, int32_t first, int32_t end, const PlanesSoA* planes,
                   VisibleIndexList& list)
    {
        const FrustumTest<kGroups> frustum(planes, parameters.cullingPlaneCount);
        const LayerCullTest layerTest(parameters);
        int32_t count = 0;
        // The frustum first, four boxes a step (the tests have no effects, so their order does
        // not change the answer).
        for (int32_t i = first; i < end;)
        {
            // Ten nodes are walked as 4, 4, 1, 1, so the four-box load never reads past end.
            const int32_t step = end - i >= 4 ? 4 : 1;
            const uint32_t visible = step == 4 ? frustum.VisibleFour(bounds + i) : (frustum.Visible(bounds[i]) ? 1u : 0u);
            // i advances in the loop header, so a continue still moves on to the next node.
            for (int32_t k = 0; k < step; ++k, ++i)
            {
                if ((visible & (1u << k)) == 0)
                    continue;
                const SceneNode& node = nodes[i];
                if (!IsCameraCandidate(node, parameters) || !layerTest.Passes(node, bounds[i]))
                    continue;
                // The stored index is into the whole node array, not relative to first.
                list.indices[count++] = i;
            }
        }
        list.count = count;
    }

    // kept never passes i, so a write only lands on an entry already read, and order is preserved.
    // Dropping 7 from {4, 7, 9} leaves {4, 9} with count 2.
    template<class Keep>
    void FilterInPlace(VisibleIndexList& list, Keep keep)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < list.count; ++i)
        {
            const int32_t index = list.indices[i];
            if (keep(index))
                list.indices[kept++] = index;
        }
        list.count = kept;
    }
}

// Uses the LOD data passed in rather than the one in parameters, and does not reject shadows-only
// nodes or test planes and layer distances.
bool IsSceneNodeCandidate(const SceneNode& node, const SceneCullingParameters& parameters, const CullingLODData* lodData)
{
    return CullingFiltersDetail::SceneNodeCandidate(node, parameters, lodData);
}

void CullSceneNodeRange(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, int32_t first, int32_t end, VisibleIndexList& list)
{
    using namespace CullingFiltersDetail;
    PlanesSoA packed[kMaxPlaneGroups];
    // The packed count is padded to a multiple of four: six planes become eight, hence two groups.
    // The plane count must not exceed kMaxCullingPlanes, or packed would overflow.
    const int groups = parameters.cullingPlaneCount > 0 ? PackPlanesSoA(parameters.cullingPlanes, parameters.cullingPlaneCount, packed) / 4 : 0;
    switch (groups)
    {
        case 0: CullRange<0>(parameters, nodes, bounds, first, end, packed, list); break;
        case 1: CullRange<1>(parameters, nodes, bounds, first, end, packed, list); break;
        case 2: CullRange<2>(parameters, nodes, bounds, first, end, packed, list); break;
        default: CullRange<3>(parameters, nodes, bounds, first, end, packed, list); break;
    }
}

bool PassesLayerCull(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    return CullingFiltersDetail::LayerCullTest(parameters).Passes(node, box);
}

// An empty list returns inverted bounds, +infinity for the minimum and -infinity for the maximum,
// so callers must allow for that before using the size or centre.
MinMaxAABB CalculateBoundsOfList(const AABB* bounds, const VisibleIndexList& list)
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf);
    Vector3f hi(-inf, -inf, -inf);
    for (int32_t i = 0; i < list.count; ++i)
    {
        const AABB& box = bounds[list.indices[i]];
        const Vector3f boxMin = box.GetMin();
        const Vector3f boxMax = box.GetMax();
        // The running value goes first on purpose of comparison: std::min and std::max return
        // their first argument when the other is NaN, so a NaN corner leaves the bounds unchanged.
        lo = Vector3f(std::min(lo.x, boxMin.x), std::min(lo.y, boxMin.y), std::min(lo.z, boxMin.z));
        hi = Vector3f(std::max(hi.x, boxMax.x), std::max(hi.y, boxMax.y), std::max(hi.z, boxMax.z));
    }
    return MinMaxAABB(lo, hi);
}

bool IsShadowCaster(const ShadowCasterCullingInfo& info, const SceneNode& node, const AABB& box)
{
    if ((node.lodWord & SceneNode::kShadowCastingMask) == 0 || node.renderer == nullptr)
        return false;
    if (info.skipLightmapped != 0 && !CullingFiltersDetail::IsUnlightmapped(*node.renderer))
        return false;
    // The layer bound protects both the shift and the distance table lookup below.
    if (node.layer >= 32 || (info.casterLayerMask & (1u << node.layer)) == 0)
        return false;
    const float s = info.shadowCullDistances != nullptr ? info.shadowCullDistances[node.layer] : 0.0f;
    // No table or a zero distance means no limit. This returns before the camera is dereferenced,
    // so info.camera matters only when a distance is set.
    if (s == 0.0f)
        return true;
    const ShadowCasterCameraData& camera = *info.camera;
    if (camera.layerCullSpherical)
        return SqrMagnitude(box.m_Center - camera.position) <= s * s;
    const Plane& plane = camera.layerCullPlane;
    const Vector3f& n = plane.normal;
    // Here the distance is added to the plane's own, moving the plane back by s. With normal
    // (0,0,1), plane distance 0, s 20 and extent z 3, a centre at z -22 gives 1 and casts; one at
    // z -24 gives -1 and does not.
    const float reach = plane.distance + s + Dot(n, box.m_Center) + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return reach >= 0.0f;
}

void FilterShadowCasters(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info)
{
    CullingFiltersDetail::FilterInPlace(list, [&](int32_t index) { return IsShadowCaster(info, nodes[index], bounds[index]); });
}

void FilterShadowCastersInSphere(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info)
{
    const Sphere sphere(info.sphereCenter, info.sphereRadius);
    CullingFiltersDetail::FilterInPlace(list, [&](int32_t index) {
        const AABB& box = bounds[index];
        // The sphere overlap runs only for nodes that pass the caster rules.
        return IsShadowCaster(info, nodes[index], box) && BoxSphereOverlap(box, sphere);
    });
}

void FilterDirectionalShadowCasters(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info)
{
    PlanesSoA packed[2];
    // info.planes must hold six planes; they pad to eight and fill both groups.
    const int padded = PackPlanesSoA(info.planes, 6, packed);
    CullingFiltersDetail::FilterInPlace(list, [&](int32_t index) {
        const SceneNode& node = nodes[index];
        const AABB& box = bounds[index];
        // IsShadowCaster has to run first, since it rules out the null renderer dereferenced
        // below. The world box then discards most misses without touching the renderer's
        // transform.
        if (!IsShadowCaster(info, node, box) || !BoxPlanesSoAVisible(box, packed, padded))
            return false;
        const TransformInfo& transform = node.renderer->GetTransformInfo();
        const Matrix4x4f& m = transform.worldMatrix;
        // The oriented box is tighter than the world box. A cube of half size 0.5 turned 45
        // degrees about z reaches 0.5 along the diagonal (0.707, 0.707, 0), while its world box
        // reaches 1.0, so a centre 0.8 outside that plane is dropped only here.
        return CullingFiltersDetail::OrientedBoxPlanesSoAVisible(m.MultiplyPoint3x4(transform.localAABB.m_Center), m.GetAxisX(), m.GetAxisY(), m.GetAxisZ(),
                                                                 transform.localAABB.m_Extent, packed, padded);
    });
}
