/*
 * Decides which shadow splits or point light faces each caster has to be drawn into, and hands
 * visible casters to per-type callbacks. For a directional light, each enabled split is turned
 * into a compact record, and each caster is tested against those records by sphere, by planes or
 * by both, giving a byte with one bit per split. Point lights get the same kind of byte from six
 * face frustums. The mask bytes can then be turned into one index list per split. Grouping by
 * renderer type is a separate path that works on the culling's visible lists and runs its
 * callbacks while the renderer scene is locked.
 */
#include "Runtime/Rendering/Shadows/ShadowCasterSplits.h"

#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

namespace ShadowCasterSplitsDetail
{
    // The smallest positive distance along the ray to a plane it leaves through; false when
    // it leaves through none.
    bool RayPlanesNearestHit(const Vector3f& origin, const Vector3f& direction, const Plane* planes, int planeCount, float& t, int& hit)
    {
        // On a false return t and hit keep whatever the caller put in them.
        bool found = false;
        for (int i = 0; i < planeCount; ++i)
        {
            const float along = Dot(planes[i].normal, direction);
            // Plane normals point into the volume, so only a negative dot product means the ray is
            // heading out. Nearly parallel planes are dropped before the division below.
            if (!(along < 0.0f && std::fabs(along) > 0.000001f))
                continue;
            // With the origin 6 units inside a plane and along at -0.5, the distance is 12. An
            // origin already behind the plane gives a negative value, which the next test rejects.
            const float distance = -planes[i].GetDistanceToPoint(origin) / along;
            if (distance > 0.0f && (!found || distance < t))
            {
                t = distance;
                hit = i;
                found = true;
            }
        }
        return found;
    }

    // The sphere holds the capsule between a and b of radius r whole.
    bool IsCapsuleInsideSphere(const Vector3f& a, const Vector3f& b, float r, const Vector3f& center, float radius)
    {
        const float limit = radius * radius;
        return limit > r * r + SqrMagnitude(a - center) && limit > r * r + SqrMagnitude(b - center);
    }
}

// Tells how far to sweep a caster's bounding sphere along the light until it has left the planes.
// The direction must be unit length, or t is not a distance and s below is not a cosine. The
// result is 0 when the ray leaves through no plane.
float CalculateShadowExtrusionLength(const Vector3f& direction, const AABB& caster, const Plane* planes, int planeCount, float casterRadius)
{
    float t = 0.0f;
    int hit = -1;
    if (!ShadowCasterSplitsDetail::RayPlanesNearestHit(caster.m_Center, direction, planes, planeCount, t, hit))
        return 0.0f;
    const float s = std::fabs(planes[hit].GetDistanceToPoint(caster.m_Center)) / (t + 0.0001f);
    // s is the slant's cosine up to rounding: a value past 1 would take the root of a negative.
    const float sine = std::sqrt(std::max(1.0f - s * s, 0.0f));
    // The centre crosses the plane at t, but a slanted exit leaves part of the sphere behind, so
    // radius times the slant's tangent is added. At 60 degrees and radius 2 that is about 3.46
    // more. A sine of 0 makes the quotient infinite and the extra term 0, while the small constant
    // bounds it for grazing exits.
    return t + casterRadius / (s / sine + 0.0001f);
}

uint8_t CalculateCasterSplitMask(uint8_t defaultMask, const AABB& caster, const ShadowSplitRecord* splits, int splitCount, const ShadowLightFrame& frame,
                                 const Plane* frustumPlanes, bool useSpheres)
{
    uint8_t mask = 0;
    if (useSpheres)
    {
        // The length of the half-extents is the radius of the sphere around the whole box.
        const float r = Magnitude(caster.m_Extent);
        const Vector3f& c = caster.m_Center;
        const float e = CalculateShadowExtrusionLength(frame.z, caster, frustumPlanes, 6, r);
        const Vector3f end = c + frame.z * e;
        const float cx = Dot(c, frame.x), cy = Dot(c, frame.y), cz = Dot(c, frame.z);
        for (int k = 0; k < splitCount; ++k)
        {
            const ShadowSplitRecord& split = splits[k];
            const float g = cx - split.lightSpaceCenter.x;
            const float h = cy - split.lightSpaceCenter.y;
            // Comparing squared distance across the light with the squared sum of radii treats the
            // caster as a point and the split sphere as grown by r.
            const float f = (r + split.sphereRadius) * (r + split.sphereRadius);
            const float across = g * g + h * h;
            // A caster is dropped if it misses the grown sphere sideways or lies past its far side
            // along the light. With r 1, split radius 4 and across 9, the root is 4, so it may sit
            // up to 4 beyond the centre. There is no limit towards the light, since shadows from
            // there still fall into the sphere.
            if (!(across <= f) || cz > split.lightSpaceCenter.z + std::sqrt(f - across))
                continue;
            mask |= split.bit;
            // Once this passes, later splits are not tested and their bits stay clear, so the
            // order of the records affects the result.
            if (ShadowCasterSplitsDetail::IsCapsuleInsideSphere(c, end, r, split.sphereCenter, split.sphereRadius))
                break;
        }
    }
    else
        mask = defaultMask;
    if (splitCount >= 2)
    {
        for (int k = 0; k < splitCount; ++k)
        {
            const ShadowSplitRecord& split = splits[k];
            // This step can only clear bits, so it narrows the sphere result or the default mask
            // and never adds a split.
            if ((mask & split.bit) != 0 && split.planeCount > 0 && !BoxPlanesVisible(caster, split.planes, split.planeCount))
                mask = uint8_t(mask & ~split.bit);
        }
    }
    return mask;
}

void PrepareSplitCasterCulling(uint8_t* masks, const AABB* casters, int casterCount, const ShadowSplitDescription* splits, int splitCount,
                               const ShadowLightFrame& frame, ShadowCullData& record, bool useSpheres)
{
    splitCount = std::clamp(splitCount, 0, kMaxShadowSplits);
    // Returning here leaves masks and the record's split planes untouched, so the caller must have
    // filled masks beforehand.
    if (splitCount == 0 || (splitCount == 1 && !useSpheres))
        return;
    ShadowSplitRecord records[kMaxShadowSplits];
    int enabled = 0;
    for (int j = 0; j < splitCount; ++j)
    {
        const ShadowSplitDescription& split = splits[j];
        if (!split.enabled)
            continue;
        // Records are packed but the bit keeps the original index: with splits 0 and 2 enabled,
        // records 0 and 1 carry bits 1 and 4.
        ShadowSplitRecord& out = records[enabled++];
        out.bit = uint8_t(1u << j);
        out.sphereCenter = split.sphereCenter;
        out.sphereRadius = split.sphereRadius;
        if (useSpheres)
            out.lightSpaceCenter = Vector3f(Dot(split.sphereCenter, frame.x), Dot(split.sphereCenter, frame.y), Dot(split.sphereCenter, frame.z));
        if (splitCount == 1)
        {
            out.planeCount = 0;
            continue;
        }
        // The camera's frustum cut down to the split's depth range.
        Plane frustum[6];
        std::copy_n(record.frustumPlanes, 6, frustum);
        Plane& nearPlane = frustum[kFrustumNear];
        Plane& farPlane = frustum[kFrustumFar];
        // Moves the plane to pass through the split's depth on the view axis, keeping its normal.
        // For a camera at the origin looking along +z, a near normal of +z and a split starting at
        // 10 give a distance of -10.
        nearPlane.distance = -Dot(nearPlane.normal, record.position + record.viewDirection * split.nearDistance);
        farPlane.distance = -Dot(farPlane.normal, record.position + record.viewDirection * split.farDistance);
        const bool skip[6] = { true, true, true, true, j == 0, j == splitCount - 1 };
        // The factors relate the split's depths to the camera's own planes: a near plane of 0.3
        // and a split starting at 15 give 50.
        const float nearFactor = split.nearDistance / record.nearPlane;
        const float farFactor = split.farDistance / record.farPlane;
        out.planeCount = CalculateShadowCasterCullingPlanes(record.orthographic != 0, frustum, record.clipToWorld, record.position, kLightDirectional,
                                                            frame.z, out.planes, skip, nearFactor, farFactor);
        // The planes are also stored in the caller's record, indexed by the original split number
        // rather than the packed one.
        ShadowSplitCullingPlanes& entry = record.splitCullingPlanes[j];
        entry.planeCount = out.planeCount;
        std::copy_n(out.planes, out.planeCount, entry.planes);
    }
    // Four splits give 15, one set bit for each.
    const uint8_t defaultMask = uint8_t((1u << splitCount) - 1);
    for (int k = 0; k < casterCount; ++k)
        masks[k] = CalculateCasterSplitMask(defaultMask, casters[k], records, enabled, frame, record.frustumPlanes, useSpheres);
}

void CalculatePointLightFaceMasks(uint8_t* masks, const AABB* casters, int casterCount, const Matrix4x4f* views, const Matrix4x4f* projections,
                                  ShadowCullData* record)
{
    Plane faces[6][6];
    for (int j = 0; j < 6; ++j)
    {
        Matrix4x4f face;
        // Projection times view maps world space to clip space, so the extracted planes can be
        // tested against the casters' boxes directly.
        MultiplyMatrices4x4(projections[j], views[j], face);
        ExtractProjectionPlanes(face, faces[j]);
        if (record != nullptr)
        {
            ShadowSplitCullingPlanes& entry = record->splitCullingPlanes[j];
            entry.planeCount = 6;
            std::copy_n(faces[j], 6, entry.planes);
        }
    }
    for (int k = 0; k < casterCount; ++k)
    {
        // A caster that spans several faces gets several bits, and one that touches none ends with
        // 0. Only the first four planes of each face take part, although the record receives all
        // six.
        uint8_t mask = 0;
        for (int j = 0; j < 6; ++j)
            if (BoxPlanesVisible(casters[k], faces[j], 4))
                mask = uint8_t(mask | (1u << j));
        masks[k] = mask;
    }
}

void BuildPerSplitCasterLists(dynamic_array<int32_t>* lists, const uint8_t* masks, const int32_t* casterIndices, int casterCount, int splitCount)
{
    // The lists array needs splitCount constructed elements, whose old contents are replaced.
    // Masks and casterIndices run in parallel, and a caster with mask 5 has its index put in lists
    // 0 and 2, in input order.
    for (int i = 0; i < splitCount; ++i)
    {
        lists[i] = dynamic_array<int32_t>(kMemTempJobAlloc);
        for (int k = 0; k < casterCount; ++k)
            if ((masks[k] >> i) & 1u)
                lists[i].push_back(casterIndices[k]);
    }
}

void GroupShadowCastersByRendererType(const ShadowedLightCullData& shadowed, const CullingCameraInfo& casterContext)
{
    constexpr int kTypes = CullResults::kRendererTypeCount;
    bool takesPart[kTypes];
    // Types without a registered callback are left out early, so nothing is gathered for them.
    for (int type = 0; type < kTypes; ++type)
        takesPart[type] = GlobalCallbacks::Get().RendererTypeVisible(type).GetCount() != 0;
    dynamic_array<BaseRenderer*> buckets[kTypes];
    dynamic_array<const SceneNode*> bucketNodes[kTypes];
    for (int type = 0; type < kTypes; ++type)
    {
        buckets[type] = dynamic_array<BaseRenderer*>(kMemTempAlloc);
        bucketNodes[type] = dynamic_array<const SceneNode*>(kMemTempAlloc);
    }
    const SceneCullingParameters& parameters = shadowed.cullingParameters;
    for (int32_t l = 0; l < shadowed.listCount && l < parameters.rendererCount; ++l)
    {
        if (l == kModuleRenderersB)
            continue;
        const VisibleIndexList& visible = shadowed.visible[l];
        const SceneNode* nodes = parameters.renderers[l].nodes;
        for (int32_t i = 0; i < visible.count; ++i)
        {
            const SceneNode& node = nodes[visible.indices[i]];
            if (node.renderer == nullptr)
                continue;
            const uint32_t type = node.GetRendererType() & BaseRenderer::kTypeMask;
            if (type < uint32_t(kTypes) && takesPart[type])
            {
                // Both arrays grow together, so entry i of one belongs to entry i of the other.
                // The nodes are kept by address and must stay in place until the filtering below.
                buckets[type].push_back(node.renderer);
                bucketNodes[type].push_back(&node);
            }
        }
    }
    // Locked, the scene keeps every node where the culling found it and marks the ones
    // destroyed meanwhile, so each bucket can drop them before it is handed out.
    RendererScene& scene = GetRendererScene();
    scene.SetPreventAddRemoveRenderer(true);
    for (int type = 0; type < kTypes; ++type)
    {
        // Filtering happens just before each type's own callback, because a callback for an
        // earlier type may have destroyed renderers waiting in this bucket.
        dynamic_array<BaseRenderer*>& bucket = buckets[type];
        size_t kept = 0;
        // Compacts in place: kept never passes i, so no unread entry is overwritten. The node
        // array is not compacted and no longer matches the bucket afterwards.
        for (size_t i = 0; i < bucket.size(); ++i)
            if (!bucketNodes[type][i]->IsRemovedWhileLocked())
                bucket[kept++] = bucket[i];
        bucket.resize_uninitialized(kept);
        if (!bucket.empty())
            GlobalCallbacks::Get().RendererTypeVisible(type).Invoke(bucket.data(), int(bucket.size()), casterContext);
    }
    // The lock has to outlast the last callback, and any new early exit above must release it too.
    scene.SetPreventAddRemoveRenderer(false);
}
