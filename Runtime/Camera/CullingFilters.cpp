/*
 * Narrows lists of scene-node indices for camera and shadow culling. PrefilterSceneNodes fills a
 * list from a range of nodes, and the frustum and layer-distance filters then shrink it. The
 * shadow filters share IsShadowCaster, two of them adding a sphere or a six-plane test. An index
 * addresses the node array and the bounds array alike, so the two must stay parallel. Planes face
 * inwards: a box passes while its furthest reach along the normal is not below zero.
 */
#include "Runtime/Camera/CullingFilters.h"

#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CullingFiltersDetail
{
    constexpr uint32_t kShadowsOnly = SceneNode::kShadowCastingMask;

    // Group 0 means the node has no LOD group and passes. For other groups, missing data or an
    // index out of range hides the node. With an active mask of 0x2 for group 2, a node in that
    // group with lodMask 0x2 passes and one with 0x1 does not.
    bool LODGroupVisible(const SceneNode& node, const CullingLODData* lodData)
    {
        const uint32_t group = node.lodWord & SceneNode::kLODGroupIndexMask;
        if (group == 0)
            return true;
        if (lodData == nullptr || node.lodDataIndex >= lodData->setCount)
            return false;
        const LODDataSet& set = lodData->sets[node.lodDataIndex];
        return group < set.groupCount && (node.lodMask & set.activeMasks[group]) != 0;
    }

    // The renderer's lightmap index word (its static and realtime indices) is -1.
    bool IsUnlightmapped(const BaseRenderer& renderer)
    {
        return renderer.GetLightmapIndex() == 0xFFFF && renderer.GetLightmapIndexDynamic() == 0xFFFF;
    }

    // The box of local extents e about centre, with axes X, Y, Z (scaled), reaches the inside of
    // every plane; a NaN reach is outside.
    bool OrientedBoxPlanesSoAVisible(const Vector3f& center, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ, const Vector3f& e,
                                     const PlanesSoA* planes, int paddedCount)
    {
        for (int g = 0; g < paddedCount / 4; ++g)
        {
            const PlanesSoA& p = planes[g];
            for (int i = 0; i < 4; ++i)
            {
                const Vector3f n(p.nx.GetPtr()[i], p.ny.GetPtr()[i], p.nz.GetPtr()[i]);
                // Signed distance of the centre plus the box's half-size along the normal. The
                // axes carry the scale, so e stays in local units: for normal (1,0,0), d 10,
                // centre x -13, axisX (2,0,0) and e.x 1, with the other axes perpendicular to the
                // normal, the reach is 10 - 13 + 2 = -1, outside.
                const float reach = p.d.GetPtr()[i] + Dot(n, center) + std::fabs(Dot(n, axisX)) * e.x + std::fabs(Dot(n, axisY)) * e.y + std::fabs(Dot(n, axisZ)) * e.z;
                // Written as a negated >= so that NaN, which fails every comparison, is rejected
                // too.
                if (!(reach >= 0.0f))
                    return false;
            }
        }
        return true;
    }

    // Compacts the list in one pass. kept never exceeds i, so a write cannot overwrite an index
    // that is still to be read, and the survivors keep their order.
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

bool IsSceneNodeCandidate(const SceneNode& node, const SceneCullingParameters& parameters, const CullingLODData* lodData)
{
    // The layer is checked against 32 before the shift, since shifting a 32-bit value by 32 or
    // more is undefined.
    if (node.renderer == nullptr || node.layer >= 32 || (parameters.cullingMask & (1u << node.layer)) == 0)
        return false;
    if (node.IsRemovedWhileLocked())
        return false;
    return CullingFiltersDetail::LODGroupVisible(node, lodData);
}

// Overwrites the list from its start, whatever count it had. There is no capacity check, so the
// list needs room for end - first indices.
void PrefilterSceneNodes(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t first, int32_t end, VisibleIndexList& list)
{
    int32_t count = 0;
    for (int32_t i = first; i < end; ++i)
    {
        const SceneNode& node = nodes[i];
        // Skips a node only when all the shadow-casting bits are set: 3u << 30 is skipped, while
        // 1u << 30 casts shadows and is still drawn.
        if ((node.lodWord & CullingFiltersDetail::kShadowsOnly) == CullingFiltersDetail::kShadowsOnly)
            continue;
        if (IsSceneNodeCandidate(node, parameters, parameters.lodData))
            list.indices[count++] = i;
    }
    list.count = count;
}

void CullSceneNodesByFrustum(const SceneCullingParameters& parameters, const AABB* bounds, VisibleIndexList& list)
{
    // With no planes there is nothing to reject a box, so the list stays as it is.
    if (parameters.cullingPlaneCount <= 0)
        return;
    // The + 3 rounds up to whole groups of four: 6 planes need 2 groups, 9 need 3.
    PlanesSoA packed[(SceneCullingParameters::kMaxCullingPlanes + 3) / 4];
    const int padded = PackPlanesSoA(parameters.cullingPlanes, parameters.cullingPlaneCount, packed);
    CullingFiltersDetail::FilterInPlace(list, [&](int32_t index) { return BoxPlanesSoAVisible(bounds[index], packed, padded); });
}

// Spherical mode compares only the box's centre with the camera position, while planar mode takes
// the box's extent into account. Any other mode passes every node.
bool PassesLayerCull(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    const float d = parameters.layerCullDistances[node.layer & 31];
    switch (parameters.layerCull)
    {
        case kLayerCullSpherical:
            return d == 0.0f || SqrMagnitude(box.m_Center - parameters.position) <= d * d;
        case kLayerCullPlanar:
        {
            // Reuses the direction of culling plane 5, the far plane, with the layer's own
            // distance, so the planes must be set first. With normal -z and distance 20, a box of
            // extent 1 centred at z 21.5 reaches 20 - 21.5 + 1 = -0.5 and is culled; one at z 19
            // reaches 2 and stays.
            const Plane farPlane(parameters.cullingPlanes[5].normal, d);
            return BoxPlanesVisible(box, &farPlane, 1);
        }
        default:
            return true;
    }
}

void CullSceneNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, VisibleIndexList& list)
{
    // PassesLayerCull accepts everything in other modes, so the walk over the list is skipped.
    if (parameters.layerCull != kLayerCullPlanar && parameters.layerCull != kLayerCullSpherical)
        return;
    CullingFiltersDetail::FilterInPlace(list, [&](int32_t index) { return PassesLayerCull(nodes[index], bounds[index], parameters); });
}

MinMaxAABB CalculateBoundsOfList(const AABB* bounds, const VisibleIndexList& list)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inverted so that the first box replaces both corners without a special case.
    Vector3f lo(inf, inf, inf);
    Vector3f hi(-inf, -inf, -inf);
    for (int32_t i = 0; i < list.count; ++i)
    {
        const AABB& box = bounds[list.indices[i]];
        const Vector3f boxMin = box.GetMin();
        const Vector3f boxMax = box.GetMax();
        // The running value is the first argument of std::min and std::max, so a NaN coordinate
        // compares false and leaves the bound unchanged.
        lo = Vector3f(std::min(lo.x, boxMin.x), std::min(lo.y, boxMin.y), std::min(lo.z, boxMin.z));
        hi = Vector3f(std::max(hi.x, boxMax.x), std::max(hi.y, boxMax.y), std::max(hi.z, boxMax.z));
    }
    return MinMaxAABB(lo, hi);
}

// Accepts nodes with any shadow-casting bit, including those PrefilterSceneNodes drops as
// shadow-only. The order of the tests matters: the renderer is known to be non-null before its
// lightmap indices are read, and the layer to be below 32 before it is used as a shift and an
// array index.
bool IsShadowCaster(const ShadowCasterCullingInfo& info, const SceneNode& node, const AABB& box)
{
    if ((node.lodWord & SceneNode::kShadowCastingMask) == 0 || node.renderer == nullptr)
        return false;
    if (info.skipLightmapped != 0 && !CullingFiltersDetail::IsUnlightmapped(*node.renderer))
        return false;
    if (node.layer >= 32 || (info.casterLayerMask & (1u << node.layer)) == 0)
        return false;
    // No distance array, or a distance of 0, means no limit for the layer; info.camera is read
    // only past this point.
    const float s = info.shadowCullDistances != nullptr ? info.shadowCullDistances[node.layer] : 0.0f;
    if (s == 0.0f)
        return true;
    const ShadowCasterCameraData& camera = *info.camera;
    if (camera.layerCullSpherical)
        return SqrMagnitude(box.m_Center - camera.position) <= s * s;
    const Plane& plane = camera.layerCullPlane;
    const Vector3f& n = plane.normal;
    // Moves the camera's plane outwards by s, then tests the box's reach. With normal -z, plane
    // distance 0 and s 20, a box of extent 1 at z 21.5 gives -0.5 and is dropped.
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
        // The caster test runs first, so rejected nodes skip the sphere test.
        return IsShadowCaster(info, nodes[index], box) && BoxSphereOverlap(box, sphere);
    });
}

void FilterDirectionalShadowCasters(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info)
{
    PlanesSoA packed[2];
    // info.planes must hold six planes; padded to eight they fill both groups.
    const int padded = PackPlanesSoA(info.planes, 6, packed);
    CullingFiltersDetail::FilterInPlace(list, [&](int32_t index) {
        const SceneNode& node = nodes[index];
        const AABB& box = bounds[index];
        // The world box is tested first as the cheaper check. A rotated object's world box can
        // cross a plane that the object's own box lies wholly behind, so survivors are tested
        // again with their local box placed by the world matrix.
        if (!IsShadowCaster(info, node, box) || !BoxPlanesSoAVisible(box, packed, padded))
            return false;
        const TransformInfo& transform = node.renderer->GetTransformInfo();
        const Matrix4x4f& m = transform.worldMatrix;
        return CullingFiltersDetail::OrientedBoxPlanesSoAVisible(m.MultiplyPoint3x4(transform.localAABB.m_Center), m.GetAxisX(), m.GetAxisY(), m.GetAxisZ(),
                                                                 transform.localAABB.m_Extent, packed, padded);
    });
}
