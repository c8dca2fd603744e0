/*
 * Fills a camera's shadow-culling record, turns it into fade parameters, and builds the planes
 * that bound where a shadow caster can matter. The record must be set up before the fade centre is
 * read from it; the distance and radius read there are the inputs the fade vector takes. For the
 * caster planes, each frustum plane is first classed by how it stands to the light, and then pairs
 * of neighbours that differ in this give a silhouette plane through their shared edge. Nothing is
 * kept between calls: results go to the caller's record, vectors and arrays.
 */
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Camera/SharedLightData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ShadowCasterCullingDetail
{
    // Each frustum plane's direction in clip space.
    const Vector3f kClipDirections[6] = {
        Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1),
    };
    // The side planes around the frustum: left, bottom, right, top.
    const int kSideCycle[4] = { kFrustumLeft, kFrustumBottom, kFrustumRight, kFrustumTop };

    // The matrix is stored by columns, so elements 3, 7, 11 and 15 form the w row. A w within 1e-7
    // of zero yields the world origin instead of a division that would give huge or infinite
    // coordinates.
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
        bool faces[6];
        bool valid[6];
    };
}

float GetShadowSphereOffsetFactor(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    // The field of view is in degrees: 60 gives 0.4 x (1 - 1/3) = 0.2667. From 180 up the clamp
    // gives 0, which puts the sphere's centre at the camera.
    return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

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
    // Only the counts are cleared; plane values from an earlier setup stay in the arrays and mean
    // nothing at or past planeCount.
    for (ShadowSplitCullingPlanes& entry : record.splitCullingPlanes)
        entry.planeCount = 0;
    record.cullResults = results;
    record.replacementShader = replacementShader;

    record.shadowDistance = shadowDistance;
    record.farFactor = shadowDistance / record.farPlane;
    if (stableFit)
    {
        // Reads the projection type, field of view, position and view direction stored above, so
        // it must come after them. Centre offset plus radius is the whole shadow distance, so the
        // sphere's front just touches it: at 60 degrees and distance 50 the centre is 13.33 ahead
        // and the radius 36.67.
        const float g = GetShadowSphereOffsetFactor(record.orthographic != 0, record.fieldOfView);
        record.cullingSphereCenter = record.position + record.viewDirection * (g * shadowDistance);
        record.cullingSphereRadius = (1.0f - g) * shadowDistance;
        record.useCullingSphere = 1;
    }
    else
    {
        record.cullingSphereCenter = Vector3f::zero;
        record.cullingSphereRadius = 1e15f;
        record.useCullingSphere = 0;
    }
    record.cullingSphereRadiusSquared = record.cullingSphereRadius * record.cullingSphereRadius;
}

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

void CalculateShadowFadeVector(float cameraFar, Vector4f& out, float strength, float distance, float fadeRadius)
{
    // Written as a negated comparison so that a NaN radius lands here too. With z = 0 and w = 1
    // the fade is 1 at any distance, so shadows are fully faded everywhere.
    if (!(fadeRadius > 0.0f))
    {
        out = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
        return;
    }
    // The fade takes up a fifth of the shadow distance and ends at the fade radius. Distance 50
    // with a sphere radius of 36.67 gives a band of 10, z = 0.1 and w = -2.667, so shadows fade
    // between 26.67 and 36.67.
    const float band = 0.2f * distance;
    out = Vector4f(1.0f - strength, cameraFar / distance, 1.0f / band, -(fadeRadius - band) / band);
}

bool CalculateSilhouettePlane(int a, int b, int c, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, bool orthographic,
                              const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector, float nearFactor, float farFactor,
                              Plane& out)
{
    using namespace ShadowCasterCullingDetail;
    // The planes a, b and c must belong to three different clip axes. Left plus bottom gives (-1,
    // -1, 0), and with c the far plane the ends become the corners (-1, -1, -1) and (-1, -1, 1).
    const Vector3f edge = kClipDirections[a] + kClipDirections[b];
    const Vector3f clipEnds[2] = { edge - kClipDirections[c], edge + kClipDirections[c] };
    Vector3f ends[2];
    for (int i = 0; i < 2; ++i)
    {
        ends[i] = ClipToWorldPoint(clipToWorld, clipEnds[i]);
        // In perspective the frustum's corner rays meet at the camera, so scaling about it slides
        // an end along its own ray: a far corner at depth 100 with a factor of 0.4 ends at depth
        // 40. Orthographic edges are parallel, and scaling them this way would bend them off the
        // side planes.
        if (!orthographic)
            ends[i] = cameraPosition + (ends[i] - cameraPosition) * (clipEnds[i].z < 0.0f ? nearFactor : farFactor);
    }
    const Vector3f& p1 = ends[0];
    Vector3f direction = ends[1] - p1;
    // Both normals point inwards, so their sum points from the shared edge into the frustum and
    // settles the sign of the cross products below.
    const Vector3f inside = frustumPlanes[a].normal + frustumPlanes[b].normal;
    if (lightType == kLightDirectional)
    {
        const float length = Magnitude(direction);
        // With the edge at unit length and a unit light direction, the cross product's length is
        // the sine of their angle, so the 0.001 limit rejects a light almost parallel to the edge.
        // A zero edge fails the same test.
        direction = length < 0.00001f ? Vector3f::zero : direction / length;
        Vector3f normal = Cross(direction, lightVector);
        const float normalLength = Magnitude(normal);
        if (!(normalLength >= 0.001f))
            return false;
        normal = normal / normalLength;
        if (Dot(normal, inside) < 0.0f)
            normal = -normal;
        out = Plane(normal, -Dot(normal, p1));
        return true;
    }
    // Here the edge and the vector to the light keep their lengths. Their cross product vanishes
    // when the light lies on the edge's line, where no single plane is defined.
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

// The output array needs room for kMaxShadowCasterCullingPlanes entries, and skip must hold six
// flags.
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
            facing.valid[i] = true;
            // Light that travels against an inward normal leaves the frustum through that plane,
            // so whatever lies beyond it cannot shade the inside. With light along -z and a camera
            // looking down -z, this is the far plane.
            facing.faces[i] = Dot(plane.normal, lightVector) < 0.0f;
        }
        else
        {
            // The light position's signed distance from the plane.
            const float s = plane.GetDistanceToPoint(lightVector);
            // A light within 0.01 of a plane nearly lies in it, so a silhouette through one of its
            // edges and the light would almost repeat the plane itself; such a plane forms no
            // edges.
            facing.valid[i] = !(s > -0.01f && s < 0.01f);
            // A light further outside than 0.01 drops the plane, because casters between the light
            // and the frustum lie beyond it.
            facing.faces[i] = s > -0.01f;
            // A light just outside: the plane moves out to pass through it.
            if (s < 0.0f)
                taken.distance = plane.distance - s;
        }
        // At most six planes are added here, so the limit needs no test until the silhouettes.
        if (facing.faces[i] && !skip[i])
            planes[count++] = taken;
    }

    // An edge belongs to the outline seen from the light when exactly one of its two planes faces
    // the light.
    const auto edgeQualifies = [&](int a, int b) { return facing.faces[a] != facing.faces[b] && facing.valid[a] && facing.valid[b]; };
    // Once the list is full, later edges are dropped, so the order of the loops below decides
    // which survive. A degenerate edge takes no slot.
    const auto addSilhouette = [&](int a, int b, int c) {
        Plane plane;
        if (count < kMaxShadowCasterCullingPlanes &&
            CalculateSilhouettePlane(a, b, c, frustumPlanes, clipToWorld, orthographic, cameraPosition, lightType, lightVector, nearFactor, farFactor, plane))
            planes[count++] = plane;
    };
    for (int k = 0; k < 4; ++k)
    {
        // Neighbours in the cycle share an edge, while opposite sides such as left and right do
        // not. The modulo closes the ring by pairing top with left. Only the skip flag of the
        // first plane of a pair is read.
        const int a = kSideCycle[k], b = kSideCycle[(k + 1) % 4];
        if (!skip[a] && edgeQualifies(a, b))
            addSilhouette(a, b, kFrustumFar);
    }
    for (int end : { int(kFrustumNear), int(kFrustumFar) })
    {
        if (skip[end])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int side = kSideCycle[k];
            // The next side in the cycle is at right angles to this one, so it and its opposite
            // cut the edge at its two corners: near with left is cut by bottom and top.
            if (edgeQualifies(end, side))
                addSilhouette(end, side, kSideCycle[(k + 1) % 4]);
        }
    }
    return count;
}
