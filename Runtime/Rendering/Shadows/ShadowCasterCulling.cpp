/*
 * Finds, for each shadowed light, the scene nodes that can throw a shadow into the camera's view.
 * A camera record is filled first; each light then derives its caster planes from that record, and
 * one job per non-empty node list culls in batches, joins the survivors and frees itself. The
 * light's done fence covers these jobs and, when bounds are wanted, a last job that merges them.
 * Jobs point into the light's entry and the camera record, so both must stay in place until that
 * fence completes. Batch renderer groups are culled afterwards, once the jobs have been synced.
 */
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace ShadowCasterCullingDetail
{
    // Each frustum plane's direction in clip space.
    const Vector3f kClipDirections[6] = {
        Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1),
    };
    // The side planes around the frustum: left, bottom, right, top.
    const int kSideCycle[4] = { kFrustumLeft, kFrustumBottom, kFrustumRight, kFrustumTop };

    // Multiplies by a column-major matrix, so the w row is elements 3, 7, 11 and 15, then divides
    // by w. A point whose w is almost zero has no finite position and comes back as the origin
    // instead of as infinities.
    Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
    {
        const float* m = clipToWorld.m_Data;
        const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
        if (std::fabs(w) <= 1e-7f)
            return Vector3f::zero;
        const float x = m[0] * clip.x + m[4] * clip.y + m[8] * clip.z + m[12];
        const float y = m[1] * clip.x + m[5] * clip.y + m[9] * clip.z + m[13];
        const float z = m[2] * clip.x + m[6] * clip.y + m[10] * clip.z + m[14];
        return Vector3f(x / w, y / w, z / w);
    }

    // How each frustum plane stands to the light: facing it (and so taken), and valid (fit to
    // form silhouette edges).
    struct PlaneFacing
    {
        // Exactly one of two adjacent planes facing the light makes their shared edge part of the
        // frustum's outline as the light sees it.
        bool faces[6];
        bool valid[6];
    };
}

// The share of the shadow distance by which the culling sphere's centre is pushed ahead of the
// camera. It shrinks as the view widens: 60 degrees gives 0.4 * (1 - 60/180) = 0.267, 90 degrees
// gives 0.2, and 180 or more gives 0.
float GetShadowSphereOffsetFactor(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

// Copies what the light set-up and the jobs need from the camera into one record, so this has to
// run before any light is set up against it. The shadow distance is taken as given and is not
// clamped to the far plane.
void SetupShadowCullData(const SceneCullingParameters& parameters, const Shader* replacementShader, CullResults* results, bool stableFit,
                         ShadowCullData& record, float shadowDistance)
{
    const CameraCullingProperties& camera = parameters.camera;
    record.worldToCamera = camera.worldToCamera;
    record.cameraToWorld = camera.cameraToWorld;
    record.worldToClip = camera.worldToClip;
    record.clipToWorld = camera.clipToWorld;
    record.cullingMatrix = camera.cullingMatrix;
    record.stereoWorldToClip[0] = camera.stereoWorldToClip[0];
    record.stereoWorldToClip[1] = camera.stereoWorldToClip[1];
    record.cullingMask = int32_t(parameters.cullingMask);
    record.position = parameters.position;
    record.viewDirection = camera.viewDirection;
    record.up = camera.up;
    record.right = camera.right;
    record.stereo = parameters.isStereo != 0 ? 1 : 0;
    record.orthographic = parameters.lodParameters.isOrthographic != 0 ? 1 : 0;
    std::copy_n(parameters.cullingPlanes, 6, record.frustumPlanes);
    std::copy_n(camera.shadowCullPlanes, 6, record.shadowCullPlanes);
    record.nearPlane = camera.nearClip;
    record.farPlane = camera.farClip;
    record.fieldOfView = parameters.lodParameters.fieldOfView;
    std::memcpy(record.layerCullDistances, camera.layerCullDistances, sizeof(record.layerCullDistances));
    record.casterCamera.layerCullSpherical = camera.layerCullSpherical != 0 ? 1 : 0;
    record.casterCamera.position = parameters.position;
    // Facing back along the view through the camera: a layer's distance bounds the depth.
    record.casterCamera.layerCullPlane = Plane(-camera.viewDirection, Dot(camera.viewDirection, parameters.position));
    // Plane counts start at zero so that no stale planes are seen; entry 0 is filled when a light
    // is set up.
    for (ShadowSplitCullingPlanes& entry : record.splitCullingPlanes)
        entry.planeCount = 0;
    record.cullResults = results;
    record.replacementShader = replacementShader;

    record.shadowDistance = shadowDistance;
    // Scales far-plane corners back to the shadow distance: with a distance of 50 and a far plane
    // at 1000 the factor is 0.05, and a corner at depth 1000 moves to depth 50.
    record.farFactor = shadowDistance / record.farPlane;
    if (stableFit)
    {
        // The centre offset and the radius add up to the shadow distance, so the sphere always
        // ends exactly there along the view. With an orthographic camera and distance 100, the
        // centre lies 40 ahead and the radius is 60, which also covers 20 behind the camera.
        const float g = GetShadowSphereOffsetFactor(record.orthographic != 0, record.fieldOfView);
        record.cullingSphereCenter = record.position + record.viewDirection * (g * shadowDistance);
        record.cullingSphereRadius = (1.0f - g) * shadowDistance;
        record.useCullingSphere = 1;
    }
    else
    {
        record.cullingSphereCenter = Vector3f::zero;
        // Large enough to hold any practical scene, yet its square, 1e30, still fits in a float,
        // so the squared radius below stays finite.
        record.cullingSphereRadius = 1e15f;
        record.useCullingSphere = 0;
    }
    record.cullingSphereRadiusSquared = record.cullingSphereRadius * record.cullingSphereRadius;
}

// Reports the fade shape that goes with the record: w is 1 for a fade measured from the sphere's
// centre and 0 when no sphere is in use. In the second case the radius is simply the shadow
// distance.
void GetShadowFadeCenterAndType(const ShadowCullData& record, Vector4f& centerAndType, float& distance, float& fadeRadius)
{
    distance = record.shadowDistance;
    if (record.useCullingSphere)
    {
        const Vector3f& c = record.cullingSphereCenter;
        centerAndType = Vector4f(c.x, c.y, c.z, 1.0f);
        fadeRadius = record.cullingSphereRadius;
    }
    else
    {
        centerAndType = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        fadeRadius = record.shadowDistance;
    }
}

// Packs a linear fade: x is the light left in full shadow, y the far plane over the shadow
// distance, and z and w the scale and offset of the ramp d * z + w. The ramp covers the last fifth
// of the distance. For distance and radius 100 the band is 20, z is 0.05 and w is -4, giving 0 at
// d = 80 and 1 at d = 100.
void CalculateShadowFadeVector(float cameraFar, Vector4f& out, float strength, float distance, float fadeRadius)
{
    // Written as a negated comparison so that NaN lands here as well as zero and negative radii.
    // With scale 0 and offset 1 the ramp is 1 at every distance, and the divisions below are
    // avoided.
    if (!(fadeRadius > 0.0f))
    {
        out = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
        return;
    }
    const float band = 0.2f * distance;
    out = Vector4f(1.0f - strength, cameraFar / distance, 1.0f / band, -(fadeRadius - band) / band);
}

// Builds the plane through the frustum edge shared by planes a and b that also follows the light:
// parallel to a directional light, or through a local light's position. Plane c only names the
// axis along which the edge runs. Returns false and leaves out untouched when edge and light do
// not span a plane.
bool CalculateSilhouettePlane(int a, int b, int c, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, bool orthographic,
                              const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector, float nearFactor, float farFactor,
                              Plane& out)
{
    using namespace ShadowCasterCullingDetail;
    // Adding two plane directions gives the middle of their shared edge in clip space, and
    // stepping along c both ways gives its ends. Left, bottom and far give (-1, -1, -1) and (-1,
    // -1, 1), the near and far ends of that corner edge.
    const Vector3f edge = kClipDirections[a] + kClipDirections[b];
    const Vector3f clipEnds[2] = { edge - kClipDirections[c], edge + kClipDirections[c] };
    Vector3f ends[2];
    for (int i = 0; i < 2; ++i)
    {
        ends[i] = ClipToWorldPoint(clipToWorld, clipEnds[i]);
        // In a perspective view all corners lie on rays through the camera, so scaling the offset
        // from the camera slides a corner along its ray to the wanted depth. That does not hold
        // for parallel orthographic rays, whose corners stay where they are.
        if (!orthographic)
            ends[i] = cameraPosition + (ends[i] - cameraPosition) * (clipEnds[i].z < 0.0f ? nearFactor : farFactor);
    }
    const Vector3f& p1 = ends[0];
    Vector3f direction = ends[1] - p1;
    // The sum of both inward normals points into the frustum from the edge. It decides which way
    // the new plane faces, since a cross product may come out either way.
    const Vector3f inside = frustumPlanes[a].normal + frustumPlanes[b].normal;
    if (lightType == kLightDirectional)
    {
        const float length = Magnitude(direction);
        direction = length < 0.00001f ? Vector3f::zero : direction / length;
        Vector3f normal = Cross(direction, lightVector);
        // An edge running along the light, or one collapsed to a point, gives a normal close to
        // zero length that cannot be normalised. The negated test turns away NaN too.
        const float normalLength = Magnitude(normal);
        if (!(normalLength >= 0.001f))
            return false;
        normal = normal / normalLength;
        if (Dot(normal, inside) < 0.0f)
            normal = -normal;
        // The distance is chosen so that p1 lies on the plane; the other end follows because the
        // normal is perpendicular to the edge.
        out = Plane(normal, -Dot(normal, p1));
        return true;
    }
    // The second vector runs from the edge to the light's position, so the plane holds both. The
    // edge is not normalised here, so the length checked next grows with the edge and with the
    // light's distance from it.
    Vector3f normal = Cross(direction, lightVector - p1);
    const float normalLength = Magnitude(normal);
    if (!(normalLength >= 0.00001f))
        return false;
    normal = normal / normalLength;
    Plane plane(normal, -Dot(normal, p1));
    if (Dot(inside, normal) < 0.0f)
        plane = Plane(-plane.normal, -plane.distance);
    out = plane;
    return true;
}

// Writes the planes of the volume a caster must touch to shadow the frustum, and returns their
// number. The volume is the frustum stretched towards the light: planes on the light's side are
// dropped, and the gaps are closed by planes through the outline edges. The output array needs
// room for kMaxShadowCasterCullingPlanes.
int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       int lightType, const Vector3f& lightVector, Plane* planes, const bool* skip, float nearFactor, float farFactor)
{
    using namespace ShadowCasterCullingDetail;
    int count = 0;
    PlaneFacing facing;
    for (int i = 0; i < 6; ++i)
    {
        const Plane& plane = frustumPlanes[i];
        Plane taken = plane;
        if (lightType == kLightDirectional)
        {
            // For light travelling straight down, the bottom plane has its inward normal up and a
            // dot product of -1, so it is kept: nothing below it can shadow the view. The top
            // plane gives 1 and is dropped, which keeps casters above the view.
            facing.valid[i] = true;
            facing.faces[i] = Dot(plane.normal, lightVector) < 0.0f;
        }
        else
        {
            // The light position's signed distance from the plane.
            const float s = plane.GetDistanceToPoint(lightVector);
            // A light within 0.01 of the plane lies almost in it, so outline planes built from
            // that plane's edges would be unreliable, and such edges are passed over.
            facing.valid[i] = !(s > -0.01f && s < 0.01f);
            facing.faces[i] = s > -0.01f;
            // A light just outside: the plane moves out to pass through it.
            if (s < 0.0f)
                taken.distance = plane.distance - s;
        }
        // A skipped plane is not written, but its facing is still recorded, because neighbouring
        // planes compare against it.
        if (facing.faces[i] && !skip[i])
            planes[count++] = taken;
    }

    // An edge is on the outline when one of its planes faces the light and the other does not.
    const auto edgeQualifies = [&](int a, int b) { return facing.faces[a] != facing.faces[b] && facing.valid[a] && facing.valid[b]; };
    // A plane that does not fit or cannot be formed is left out. This only loosens the volume,
    // since each plane can only remove casters: more nodes may pass, but no needed caster is lost.
    const auto addSilhouette = [&](int a, int b, int c) {
        Plane plane;
        if (count < kMaxShadowCasterCullingPlanes &&
            CalculateSilhouettePlane(a, b, c, frustumPlanes, clipToWorld, orthographic, cameraPosition, lightType, lightVector, nearFactor, farFactor, plane))
            planes[count++] = plane;
    };
    // The four edges running from near to far: left-bottom, bottom-right, right-top and top-left.
    // The modulo closes the ring.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideCycle[k], b = kSideCycle[(k + 1) % 4];
        if (!skip[a] && edgeQualifies(a, b))
            addSilhouette(a, b, kFrustumFar);
    }
    // The eight edges around the near and far faces. The next side in the ring is perpendicular to
    // the current one, so it gives the direction along the edge: near with left runs between
    // bottom and top.
    for (int end : { int(kFrustumNear), int(kFrustumFar) })
    {
        if (skip[end])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int side = kSideCycle[k];
            if (edgeQualifies(end, side))
                addSilhouette(end, side, kSideCycle[(k + 1) % 4]);
        }
    }
    return count;
}

namespace ShadowCasterCullingDetail
{
    constexpr int kMinimumNodesPerBatch = 4096;
    // Fence arrays of up to this many lists live on the stack.
    constexpr int kStackFenceCount = 124;

    const ProfilerMarker s_Markers[] = {
        { 0, "Shadows.CullShadowCastersDirectional" }, { 0, "Shadows.CullShadowCastersDirectionalDetail" },
        { 0, "Shadows.CullShadowCastersLocal" }, { 0, "Shadows.CullShadowCastersLocalDetail" },
        { 0, "Shadows.CullLocalLightShadowCasters" }, { 0, "Shadows.CullDirectionalCascades" },
        { 0, "Shadows.PrepareUmbraShadowCullerBuffers" }, { 0, "Shadows.CreateUmbraShadowCuller" },
        { 0, "Shadows.CullDirectionalShadowCasters" }, { 0, "Shadows.CullShadowCastersDirectionalUmbra" },
        { 0, "Shadows.CullShadowCastersWithoutUmbra" }, { 0, "Shadows.GenerateCombinedDynamicVisibleList" },
        { 0, "Shadows.CombineDirectionalShadowCasterCullignIndexListsAndDestroy" }, { 0, "Shadows.CombineLocalShadowCasterCullignIndexListsAndDestroy" },
        { 0, "Shadows.CombineLocalShadowCasterBoundsAndDestroyJob" }, { 0, "Shadows.CullingCallbacks" },
    };
    // Each value is an index into s_Markers, so an entry inserted or moved in the table has to be
    // matched here. The gaps are table entries that no scope in this code uses.
    enum MarkerIndex
    {
        kMarkerDirectional = 0,
        kMarkerDirectionalDetail = 1,
        kMarkerLocal = 2,
        kMarkerLocalDetail = 3,
        kMarkerLocalLights = 4,
        kMarkerDirectionalLights = 8,
        kMarkerCombineDirectional = 12,
        kMarkerCombineLocal = 13,
        kMarkerCombineBounds = 14,
        kMarkerCallbacks = 15,
    };

    // Zero means there is no node to cull, and the callers then schedule no jobs.
    int CountNonEmptySceneNodeLists(const SceneCullingParameters& parameters)
    {
        int count = 0;
        for (int32_t l = 0; l < parameters.rendererCount; ++l)
            count += parameters.renderers[l].count != 0 ? 1 : 0;
        return count;
    }

    // An inside-out box that leaves any box merged with it unchanged: min(inf, 2) is 2 and
    // max(-inf, 5) is 5. A list without casters therefore adds nothing to the merged bounds.
    MinMaxAABB EmptyBounds()
    {
        const float inf = std::numeric_limits<float>::infinity();
        return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    }

    void Encapsulate(MinMaxAABB& into, const MinMaxAABB& box)
    {
        into.m_Min = Vector3f(std::min(into.m_Min.x, box.m_Min.x), std::min(into.m_Min.y, box.m_Min.y), std::min(into.m_Min.z, box.m_Min.z));
        into.m_Max = Vector3f(std::max(into.m_Max.x, box.m_Max.x), std::max(into.m_Max.y, box.m_Max.y), std::max(into.m_Max.z, box.m_Max.z));
    }

    // What a light's own volume keeps of its casters after the caster planes.
    enum LightVolume
    {
        kVolumeNone = 0,
        kVolumePlanes = 1,
        kVolumeSphere = 2,
    };

    // The merged per-list bounds of one light, then its caster bounds.
    struct CasterBoundsAccumulator
    {
        MinMaxAABB* target;
        int32_t listCount;
        // The tail of a variable-length allocation: room for listCount - 1 further boxes is
        // allocated behind the struct. Each list job writes only its own box, so no lock is
        // needed.
        MinMaxAABB listBounds[1];
    };

    // One scene node list of one light: its batches, each writing its own slice of the list's
    // output from its first node on, and each batch's caster bounds.
    struct CasterListJob
    {
        // Points into the light's own entry, not to a copy, so the array holding the entries must
        // not grow or be freed while the job is pending.
        const SceneCullingParameters* parameters;
        RendererCullList list;
        VisibleIndexList* output;
        // Null when the bounds are not wanted.
        MinMaxAABB* boundsSlot;
        // Planes are packed four to a group, so the count is rounded up: 10 planes take 3 groups
        // and are tested as 12.
        PlanesSoA planes[(SceneCullingParameters::kMaxCullingPlanes + 3) / 4];
        int paddedPlaneCount;
        ShadowCasterCullingInfo info;
        // The caster info holds a pointer to this array, so a job must not be copied or moved once
        // it is set up.
        float layerShadowDistances[32];
        int volume;
        PlanesSoA volumePlanes[2];
        bool callCustomCulling;
        // A range's count is first the number of nodes to test and, once the batch is finished,
        // the number that survived.
        BatchRange ranges[kMaxBatchJobCount];
        MinMaxAABB batchBounds[kMaxBatchJobCount];
        int batchCount;
    };

    // The candidates of [first, end) inside the caster planes and within the camera's layer
    // distances, written to slice (shadow-only nodes stay: they are casters).
    void CullBatchAgainstCasterPlanes(const CasterListJob& job, uint64_t first, uint64_t end, VisibleIndexList& slice)
    {
        const SceneCullingParameters& parameters = *job.parameters;
        // Stored values are indices into the whole list, not into the batch, so the joined slices
        // need no rebasing.
        int32_t count = 0;
        for (uint64_t i = first; i < end; ++i)
        {
            const SceneNode& node = job.list.nodes[i];
            const AABB& box = job.list.bounds[i];
            if (IsSceneNodeCandidate(node, parameters, parameters.lodData) && PassesLayerCull(node, box, parameters) &&
                BoxPlanesSoAVisible(box, job.planes, job.paddedPlaneCount))
                slice.indices[count++] = int32_t(i);
        }
        slice.count = count;
    }

    // Must be the last step of a batch, because it overwrites the input count that the slice and
    // the loop bounds were made from. The bounds are taken after all filtering, so rejected nodes
    // do not widen them.
    void FinishBatch(CasterListJob& job, unsigned batch, const VisibleIndexList& slice)
    {
        job.ranges[batch].count = uint64_t(slice.count);
        if (job.boundsSlot != nullptr)
            job.batchBounds[batch] = CalculateBoundsOfList(job.list.bounds, slice);
    }

    // The output slice starts at the same offset as the input nodes. A batch never keeps more than
    // it tests, so batches can write side by side without locks: a range starting at 5000 with
    // 5000 nodes uses at most slots 5000 to 9999.
    VisibleIndexList BatchSlice(const CasterListJob& job, unsigned batch)
    {
        VisibleIndexList slice;
        slice.indices = job.output->indices + job.ranges[batch].start;
        slice.capacity = int32_t(job.ranges[batch].count);
        return slice;
    }

    void CullDirectionalShadowCastersJob(void* userData, unsigned batch)
    {
        CasterListJob& job = *static_cast<CasterListJob*>(userData);
        ProfilerMarkerScope scope(s_Markers[kMarkerDirectional]);
        VisibleIndexList slice = BatchSlice(job, batch);
        CullBatchAgainstCasterPlanes(job, job.ranges[batch].start, job.ranges[batch].start + job.ranges[batch].count, slice);
        {
            ProfilerMarkerScope detail(s_Markers[kMarkerDirectionalDetail]);
            // Runs before the user callback, so the callback is handed only nodes that have
            // already passed the caster tests.
            FilterShadowCasters(slice, job.list.nodes, job.list.bounds, job.info);
            if (job.callCustomCulling)
            {
                ProfilerMarkerScope callbacks(s_Markers[kMarkerCallbacks]);
                job.parameters->userCallback(job.list.nodes, job.list.bounds, slice, job.parameters->userData);
                // A callback may only shrink the list.
                slice.count = std::clamp(slice.count, 0, slice.capacity);
            }
        }
        FinishBatch(job, batch, slice);
    }

    // Same steps as the directional job, with the light's own volume as an extra filter and
    // without a user callback.
    void CullLocalShadowCastersJob(void* userData, unsigned batch)
    {
        CasterListJob& job = *static_cast<CasterListJob*>(userData);
        ProfilerMarkerScope scope(s_Markers[kMarkerLocal]);
        VisibleIndexList slice = BatchSlice(job, batch);
        CullBatchAgainstCasterPlanes(job, job.ranges[batch].start, job.ranges[batch].start + job.ranges[batch].count, slice);
        {
            ProfilerMarkerScope detail(s_Markers[kMarkerLocalDetail]);
            switch (job.volume)
            {
                case kVolumePlanes:
                {
                    // Compacts in place: kept never exceeds i, so a write cannot overtake an index
                    // still to be read.
                    int32_t kept = 0;
                    for (int32_t i = 0; i < slice.count; ++i)
                    {
                        const int32_t index = slice.indices[i];
                        // The 8 is the six frustum planes padded to two full groups of four.
                        if (IsShadowCaster(job.info, job.list.nodes[index], job.list.bounds[index]) && BoxPlanesSoAVisible(job.list.bounds[index], job.volumePlanes, 8))
                            slice.indices[kept++] = index;
                    }
                    slice.count = kept;
                    break;
                }
                case kVolumeSphere:
                    FilterShadowCastersInSphere(slice, job.list.nodes, job.list.bounds, job.info);
                    break;
                // Reached by a local light that is neither a spot nor a point light and has no
                // matrix override; the caster planes alone bound it.
                default:
                    FilterShadowCasters(slice, job.list.nodes, job.list.bounds, job.info);
                    break;
            }
        }
        FinishBatch(job, batch, slice);
    }

    // Runs once, after all batches of the list. The output count is valid only from here on, and
    // the job owns itself, so deleting it has to come last.
    void CombineShadowCasterIndexLists(CasterListJob* job)
    {
        if (job->boundsSlot != nullptr)
            for (int batch = 0; batch < job->batchCount; ++batch)
                Encapsulate(*job->boundsSlot, job->batchBounds[batch]);
        job->output->count = CombineSceneNodeBlockSlices(job->output->indices, job->ranges, job->batchCount);
        TRELM_DELETE(job, kMemTempJobAlloc);
    }

    void CombineDirectionalShadowCasterIndexLists(void* userData)
    {
        ProfilerMarkerScope scope(s_Markers[kMarkerCombineDirectional]);
        CombineShadowCasterIndexLists(static_cast<CasterListJob*>(userData));
    }

    void CombineLocalShadowCasterIndexLists(void* userData)
    {
        ProfilerMarkerScope scope(s_Markers[kMarkerCombineLocal]);
        CombineShadowCasterIndexLists(static_cast<CasterListJob*>(userData));
    }

    // Runs after all of the light's list jobs, the last writers of the per-list boxes. It grows
    // the target, which must therefore start as an empty box, and then frees the accumulator.
    void CombineShadowCasterBounds(void* userData)
    {
        ProfilerMarkerScope scope(s_Markers[kMarkerCombineBounds]);
        CasterBoundsAccumulator* accumulator = static_cast<CasterBoundsAccumulator*>(userData);
        for (int32_t list = 0; list < accumulator->listCount; ++list)
            Encapsulate(*accumulator->target, accumulator->listBounds[list]);
        TRELM_FREE(kMemTempJobAlloc, accumulator);
    }

    // False, with the done fence set to dependency, when every list is empty; else the bounds
    // accumulator when the bounds are wanted (null otherwise).
    bool PrepareShadowCasterOutputs(ShadowedLightCullData& shadowed, const JobFence& dependency, bool& boundsWanted, CasterBoundsAccumulator*& accumulator)
    {
        const SceneCullingParameters& parameters = shadowed.cullingParameters;
        boundsWanted = parameters.computeShadowCasterBounds != 0;
        accumulator = nullptr;
        if (CountNonEmptySceneNodeLists(parameters) == 0)
        {
            // No job will signal this light, so its fence passes on the dependency. Code waiting
            // for the light still waits for the work before it.
            shadowed.doneFence = dependency;
            return false;
        }
        if (boundsWanted)
        {
            // At least one box is counted, so the size calculation cannot go below the struct
            // itself.
            const int32_t lists = std::max(shadowed.listCount, 1);
            accumulator = static_cast<CasterBoundsAccumulator*>(
                TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CasterBoundsAccumulator) + sizeof(MinMaxAABB) * size_t(lists - 1), alignof(CasterBoundsAccumulator)));
            accumulator->target = &shadowed.casterBounds;
            accumulator->listCount = shadowed.listCount;
            // Lists without nodes get no job, so their boxes keep this value and drop out of the
            // merge.
            for (int32_t list = 0; list < shadowed.listCount; ++list)
                accumulator->listBounds[list] = EmptyBounds();
        }
        return true;
    }

    // The light's volume for the local job: an override or spot frustum (through the light's
    // view, which looks down -z as a camera does), the point light's range, or none.
    int SetupLightVolume(const SharedLightData& light, CasterListJob& job)
    {
        const bool overridden = light.m_Shadows.m_UseCullingMatrixOverride;
        // The override wins over the light's type: a point light with one is culled by six planes,
        // not by its range.
        if (overridden || light.m_Type == kLightSpot)
        {
            Matrix4x4f projection, flip, view, cone;
            if (overridden)
                projection = light.m_Shadows.m_CullingMatrixOverride;
            else
                projection.SetPerspectiveCotan(light.m_SpotCotangent, 0.0001f, light.m_Range);
            // The light shines along +z in its local space while the projection expects to look
            // down -z. Without the flip the cone would open behind the light.
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            MultiplyMatrices4x4(flip, light.m_WorldToLocal, view);
            MultiplyMatrices4x4(projection, view, cone);
            Plane planes[6];
            ExtractProjectionPlanesRobustFar(cone, planes);
            PackPlanesSoA(planes, 6, job.volumePlanes);
            return kVolumePlanes;
        }
        if (light.m_Type == kLightPoint)
        {
            // The sphere goes into the caster info rather than into the plane groups, where the
            // sphere filter reads it.
            job.info.sphereCenter = light.m_LocalToWorld.GetPosition();
            job.info.sphereRadius = light.m_Range;
            return kVolumeSphere;
        }
        return kVolumeNone;
    }

    // Schedules one light's list jobs; the done fence follows them (and the bounds job).
    void ScheduleLightCasterCulling(JobBatchDispatcher& dispatcher, CullResults& results, ShadowedLightCullData& shadowed, const JobFence& dependency, bool local)
    {
        ShadowCullData& record = *results.shadowCullData;
        const ActiveLight& active = results.activeLights.lights[size_t(shadowed.visibleLightIndex)];
        const SharedLightData& light = *active.light;
        // Has to come first: it creates the output lists and the light's own culling parameters,
        // which everything below reads.
        SetupLightShadowCullingParameters(active, record, shadowed);
        bool boundsWanted = false;
        CasterBoundsAccumulator* accumulator = nullptr;
        if (!PrepareShadowCasterOutputs(shadowed, dependency, boundsWanted, accumulator))
            return;

        const SceneCullingParameters& parameters = shadowed.cullingParameters;
        JobFence stackFences[kStackFenceCount];
        dynamic_array<JobFence> heapFences(kMemTempAlloc);
        // The fences are needed only until they are combined at the end of this function, so up to
        // 124 lists cost no allocation; with 125 the heap array takes over.
        if (shadowed.listCount > kStackFenceCount)
            heapFences.resize_initialized(size_t(shadowed.listCount));
        JobFence* fences = shadowed.listCount > kStackFenceCount ? heapFences.data() : stackFences;
        int fenceCount = 0;
        const int workers = GetJobQueueThreadCount();
        const bool skipLightmapped = ExcludesStaticShadowCasters(light, parameters.useShadowmask != 0);
        for (int32_t l = 0; l < shadowed.listCount; ++l)
        {
            const RendererCullList& list = parameters.renderers[l];
            // Fences are stored by fenceCount and not by l, so skipped lists leave no unset fences
            // in between.
            if (list.count == 0)
                continue;
            // Allocated from job memory because it outlives this call; the list's combine step
            // deletes it.
            CasterListJob* job = TRELM_NEW(CasterListJob, kMemTempJobAlloc)();
            job->parameters = &shadowed.cullingParameters;
            job->list = list;
            job->output = &shadowed.visible[l];
            job->boundsSlot = accumulator != nullptr ? &accumulator->listBounds[l] : nullptr;
            job->paddedPlaneCount = parameters.cullingPlaneCount > 0 ? PackPlanesSoA(parameters.cullingPlanes, parameters.cullingPlaneCount, job->planes) : 0;
            // Written into the job first, as the info's pointer two lines below refers to this
            // copy.
            CombineLayerShadowCullDistances(record.layerCullDistances, light.GetLayerShadowCullDistances(), job->layerShadowDistances);
            job->info.camera = &record.casterCamera;
            job->info.shadowCullDistances = job->layerShadowDistances;
            // A caster must be on a layer that both camera and light accept: camera mask 0110 and
            // light mask 0011 leave 0010.
            job->info.casterLayerMask = parameters.cullingMask & uint32_t(light.m_CullingMask);
            job->info.skipLightmapped = skipLightmapped ? 1 : 0;
            job->volume = local ? SetupLightVolume(light, *job) : kVolumeNone;
            // The user callback is run for directional lights only; local lights never call it.
            job->callCustomCulling = !local && parameters.userCallback != nullptr;
            job->batchCount = FillBatchRanges(job->ranges, int(list.count), GetBatchJobCount(int(list.count), kMinimumNodesPerBatch, workers));
            // The box of each batch starts empty and is replaced when that batch finishes.
            for (int b = 0; b < job->batchCount; ++b)
                job->batchBounds[b] = EmptyBounds();
            // Every batch waits for the dependency, and the combine function runs once after the
            // last batch.
            dispatcher.ScheduleJobForEach(fences[fenceCount++], local ? CullLocalShadowCastersJob : CullDirectionalShadowCastersJob, job, job->batchCount,
                                          local ? CombineLocalShadowCasterIndexLists : CombineDirectionalShadowCasterIndexLists, dependency);
        }
        // With bounds wanted, the light is done only after the merge job, so whoever waits on the
        // fence can read casterBounds as well as the lists. Otherwise the list jobs alone complete
        // it.
        if (accumulator != nullptr)
        {
            JobFence lists;
            dispatcher.CombineFences(lists, fences, fenceCount, kMemTempJobAlloc);
            dispatcher.ScheduleJob(shadowed.doneFence, CombineShadowCasterBounds, accumulator, lists);
        }
        else
            dispatcher.CombineFences(shadowed.doneFence, fences, fenceCount, kMemTempJobAlloc);
    }
}

// The returned reference holds only until the next append, which may move the array. Scheduled
// jobs point into the entries as well, so all lights have to be appended before any is culled.
ShadowedLightCullData& AppendShadowedLight(dynamic_array<ShadowedLightCullData>& lights, int32_t visibleLightIndex)
{
    ShadowedLightCullData& shadowed = lights.emplace_back();
    shadowed.visibleLightIndex = visibleLightIndex;
    // The merge job only ever grows this box, so it must begin empty rather than zeroed, or the
    // origin would always be included.
    shadowed.casterBounds = ShadowCasterCullingDetail::EmptyBounds();
    return shadowed;
}

// Tells whether nodes with baked lighting are left out of this light's casters. A bake mode other
// than 0 settles it at once; after that a light without an occlusion mask channel keeps them, and
// only then does its caster mode count.
bool ExcludesStaticShadowCasters(const SharedLightData& light, bool useShadowmask)
{
    if (GetLightBakeMode(light) != 0)
        return true;
    if (light.m_BakingOutput.occlusionMaskChannel == -1)
        return false;
    switch (light.m_LightShadowCasterMode)
    {
        // Mode 0 follows the shadowmask setting, mode 1 excludes regardless of it, and other
        // values keep the static casters.
        case 0: return useShadowmask;
        case 1: return true;
        default: return false;
    }
}

// Zero stands for no limit and not for a distance of zero, so a plain minimum would be wrong.
// Camera 100 with light 30 gives 30, 100 with 0 gives 100, 0 with 30 gives 30, and two zeros stay
// unlimited. A null light array counts as all zeros.
void CombineLayerShadowCullDistances(const float* camera, const float* light, float* out)
{
    for (int layer = 0; layer < 32; ++layer)
    {
        const float c = camera[layer];
        const float l = light != nullptr ? light[layer] : 0.0f;
        out[layer] = c == 0.0f ? l : (l == 0.0f ? c : std::min(c, l));
    }
}

// Gives a light its output lists and its own copy of the camera's culling parameters, with the
// frustum planes replaced by caster planes. The record must already be filled and its cullResults
// set.
void SetupLightShadowCullingParameters(const ActiveLight& light, ShadowCullData& record, ShadowedLightCullData& shadowed)
{
    const SceneCullingParameters& camera = record.cullResults->sceneCullingParameters;
    // Made at most once: a light set up again keeps its lists.
    if (shadowed.visible == nullptr)
    {
        // One output list is made per renderer list, empty ones included, so both are addressed by
        // the same index.
        shadowed.listCount = std::max(camera.rendererCount, 0);
        // Room for at least one list is requested even when there are none, so visible can serve
        // as the mark that the light has been set up.
        shadowed.visible = static_cast<VisibleIndexList*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(VisibleIndexList) * size_t(std::max(shadowed.listCount, 1))));
        for (int32_t l = 0; l < shadowed.listCount; ++l)
        {
            // The block is raw memory, so each list is constructed in place before it is
            // initialised.
            new (&shadowed.visible[l]) VisibleIndexList();
            // Capacity equals the source list's node count, the most that can survive. That is
            // what lets every batch write at its own input offset.
            CullResults::InitIndexList(shadowed.visible[l], int32_t(std::min<size_t>(camera.renderers[l].count, INT32_MAX)));
        }
    }
    // The whole set is copied first and only the light-specific fields are overwritten below, so
    // the node lists, LOD data and callback stay those of the camera.
    shadowed.cullingParameters = camera;
    const SharedLightData& data = *light.light;
    // One vector with two meanings: the direction of a directional light, or the position of any
    // other. The plane functions tell them apart by the light type passed along.
    const Vector3f lightVector = data.m_Type == kLightDirectional ? data.m_LocalToWorld.GetAxisZ() : data.m_LocalToWorld.GetPosition();
    const bool noSkip[6] = {};
    Plane planes[kMaxShadowCasterCullingPlanes];
    // The near corners stay in place with factor 1, and the far corners are pulled in to the
    // shadow distance, so the outline planes do not reach out to the camera's far plane.
    const int count = CalculateShadowCasterCullingPlanes(record.orthographic != 0, record.frustumPlanes, record.clipToWorld, record.position, data.m_Type,
                                                         lightVector, planes, noSkip, 1.0f, record.farFactor);
    // The record is shared by all lights, so each set-up overwrites entry 0. The jobs read the
    // light's own copy of the planes, written just below.
    ShadowSplitCullingPlanes& entry = record.splitCullingPlanes[0];
    entry.planeCount = count;
    std::copy_n(planes, count, entry.planes);
    SceneCullingParameters& parameters = shadowed.cullingParameters;
    std::copy_n(planes, count, parameters.cullingPlanes);
    parameters.cullingPlaneCount = count;
    parameters.lodParameters.isOrthographic = record.orthographic;
    parameters.position = record.position;
    parameters.cullingMask = uint32_t(record.cullingMask);
}

// Treats the first count entries of shadowedLights as the directional ones. When it returns early,
// the lights get no lists and their done fences are left as they were.
void CullDirectionalShadowCasters(int count, CullResults& results)
{
    using namespace ShadowCasterCullingDetail;
    const SceneCullingParameters& parameters = results.sceneCullingParameters;
    if (count <= 0 || !parameters.cullShadowCasters || results.shadowCullData == nullptr || CountNonEmptySceneNodeLists(parameters) == 0)
        return;
    ProfilerMarkerScope scope(s_Markers[kMarkerDirectionalLights]);
    JobBatchDispatcher dispatcher;
    // The count is clamped to the lights actually present, so a larger one does not index past the
    // array.
    const int end = std::min(count, int(results.shadowedLights.size()));
    // No occlusion culler is ever installed: the jobs wait for nothing.
    for (int i = 0; i < end; ++i)
        ScheduleLightCasterCulling(dispatcher, results, results.shadowedLights[size_t(i)], JobFence(), false);
    // Kicked once after the loop, so the jobs of all lights go out together.
    dispatcher.KickJobs();
}

// Handles the entries from first up to but not including end, with jobs that wait for scene
// culling. Unlike the directional version it does not return early on empty node lists, because
// each light's done fence must still take over the scene culling fence.
void CullLocalShadowCasters(int first, int end, CullResults& results, const JobFence& sceneCulling)
{
    using namespace ShadowCasterCullingDetail;
    const SceneCullingParameters& parameters = results.sceneCullingParameters;
    if (first >= end || !parameters.cullShadowCasters || results.shadowCullData == nullptr)
        return;
    ProfilerMarkerScope scope(s_Markers[kMarkerLocalLights]);
    JobBatchDispatcher dispatcher;
    end = std::min(end, int(results.shadowedLights.size()));
    // A negative first is raised to 0 and end was cut to the array size, so any range is accepted
    // and an empty one schedules nothing.
    for (int i = std::max(first, 0); i < end; ++i)
        ScheduleLightCasterCulling(dispatcher, results, results.shadowedLights[size_t(i)], sceneCulling, true);
    dispatcher.KickJobs();
}

// Runs on the calling thread after the caster jobs and gives each light that was set up its own
// batch renderer group pass.
void CullShadowCasterBatchRendererGroups(CullResults& results)
{
    if (!results.sceneCullingParameters.cullShadowCasters || results.shadowCullData == nullptr || !BatchRendererGroup::HasGroups())
        return;
    // Waits for the culling jobs first, so none is still reading the lights' entries while the
    // loop below writes to them.
    results.SyncJobs();
    // Remembered before any callback runs, so that changes made by the callbacks can be told apart
    // from earlier ones.
    const uint64_t changes = BatchRendererGroup::GetChangeCount();
    const uint64_t sceneCullingMask = results.sceneCullingParameters.sceneCullingMask;
    // By index: the array never grows after the finish job, and the entries stay while the
    // results live, whatever the callbacks destroy.
    for (size_t i = 0; i < results.shadowedLights.size(); ++i)
    {
        ShadowedLightCullData& shadowed = results.shadowedLights[i];
        // A light whose lists were never made had no source to cull.
        if (shadowed.visible == nullptr || shadowed.batchRendererGroupPass != nullptr)
            continue;
        // The planes and LOD values are the light's own, so groups are culled against its caster
        // volume, while the scene mask is the camera's and the same for all lights. A light that
        // already has a pass was skipped above, so a repeated call does not cull it twice.
        const SceneCullingParameters& light = shadowed.cullingParameters;
        shadowed.batchRendererGroupPass = BatchRendererGroup::CullAll(light.cullingPlaneCount, light.cullingPlanes, light.lodParameters, sceneCullingMask);
    }
    // Reached only when a callback changed the set of groups during the loop; the difference
    // passed on counts just those changes, as a count of 12 before and 14 after gives 2.
    if (BatchRendererGroup::GetChangeCount() != changes)
        results.KeepLiveBatchRendererGroupSources(BatchRendererGroup::GetChangeCount() - changes);
}
