#pragma once
// Shadow-caster culling: for every shadow-casting light of a camera, the renderers that can
// throw a shadow into what the camera sees up to its shadow distance.
//
// - ShadowCullData: the camera's shadow-culling record of one frame (its matrices and planes,
//   the shadow distance and the culling sphere, the per-split caster planes).
// - The shadow fade: the vectors the render loops set from the record.
// - Caster planes: the planes around the camera's frustum and its shadow towards the light
//   (at most 10); a caster is kept when it is not wholly outside any of them.

#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class CullResults;
class Shader;
struct SceneCullingParameters;

constexpr int kMaxShadowCasterCullingPlanes = 10;
constexpr int kMaxSplitCullingPlanes = 16;
// One entry per cascade or cube face.
constexpr int kShadowSplitEntryCount = 6;

// The frustum planes' order.
enum FrustumPlaneIndex
{
    kFrustumLeft = 0,
    kFrustumRight = 1,
    kFrustumBottom = 2,
    kFrustumTop = 3,
    kFrustumNear = 4,
    kFrustumFar = 5,
};

struct ShadowSplitCullingPlanes
{
    int32_t planeCount = 0;
    Plane planes[kMaxSplitCullingPlanes] = {};
};

// One per camera and frame (temp-job memory, freed with the frame's culling output).
struct ShadowCullData
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    // Of the culling matrix (a standard projection in place of an oblique one).
    Matrix4x4f clipToWorld;
    Matrix4x4f cullingMatrix;
    Matrix4x4f stereoWorldToClip[2];
    int32_t cullingMask = 0;
    Vector3f position = Vector3f::zero;
    Vector3f viewDirection = Vector3f::zero;
    Vector3f up = Vector3f::zero;
    Vector3f right = Vector3f::zero;
    uint8_t stereo = 0;
    uint8_t orthographic = 0;
    // Left, right, bottom, top, near, far, facing inwards: the camera's, and the same with the
    // far plane at the shadow distance.
    Plane frustumPlanes[6] = {};
    Plane shadowCullPlanes[6] = {};
    // (0, 0, 0) and 1e15 unless the sphere is used.
    Vector3f cullingSphereCenter = Vector3f::zero;
    float cullingSphereRadius = 1e15f;
    float cullingSphereRadiusSquared = 1e30f;
    uint8_t useCullingSphere = 0;
    // min("shadowDistance", far plane).
    float shadowDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    // Degrees.
    float fieldOfView = 0.0f;
    // shadowDistance / farPlane.
    float farFactor = 0.0f;
    // 0: none.
    float layerCullDistances[32] = {};
    // Where per-layer shadow distances are measured from (the shadow-caster filter's camera).
    ShadowCasterCameraData casterCamera;
    // Entry 0: the caster planes of the light set up last; the split operations fill the
    // entries per cascade or cube face.
    ShadowSplitCullingPlanes splitCullingPlanes[kShadowSplitEntryCount];
    CullResults* cullResults = nullptr;
    const Shader* replacementShader = nullptr;
};

// From the camera part of the culling parameters; with stable fit the culling sphere lies
// GetShadowSphereOffsetFactor x distance ahead of the camera with radius (1 - that) x distance.
void SetupShadowCullData(const SceneCullingParameters& parameters, const Shader* replacementShader, CullResults* results, bool stableFit,
                         ShadowCullData& record, float shadowDistance);
// 0.4 for an orthographic camera, else 0.4 x clamp(1 - fieldOfView / 180, 0, 1).
float GetShadowSphereOffsetFactor(bool orthographic, float fieldOfView);
// (sphere centre, 1) when the sphere is used, else (0, 0, 0, 0); the shadow distance; the
// sphere radius when used, else the shadow distance. The vector is
// "trelm_ShadowFadeCenterAndType".
void GetShadowFadeCenterAndType(const ShadowCullData& record, Vector4f& centerAndType, float& distance, float& fadeRadius);
// (1 - strength, cameraFar / distance, 1 / (0.2 distance), -(fadeRadius - 0.2 distance) /
// (0.2 distance)): shadows fade as distance x z + w, from 0 at fadeRadius - 0.2 distance to 1
// at fadeRadius. A fade radius of 0 or less gives (1 - strength, +inf, 0, 1).
void CalculateShadowFadeVector(float cameraFar, Vector4f& out, float strength, float distance, float fadeRadius);

// The caster planes of a light (lightType 1 directional, lightVector its forward direction;
// else lightVector is its position) around the frustum planes (left, right, bottom, top, near,
// far): the planes that face the light, then the silhouette edges between the side planes in
// the cyclic order left, bottom, right, top, then those of the near and the far plane; a
// plane whose skip flag is set adds nothing itself and forms no edge from its side. The far
// ends of the silhouette edges are pulled towards the camera by farFactor (near ends by
// nearFactor) unless orthographic. Returns the count, at most 10.
int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       int lightType, const Vector3f& lightVector, Plane* planes, const bool* skip, float nearFactor, float farFactor);
// The plane through the edge frustum planes a and b share, towards the light (through the
// light's position for local lights, along its direction for a directional light), facing the
// frustum's inside; the edge's ends lie where the third plane c and its opposite cut it. False
// when the edge or the plane degenerates.
bool CalculateSilhouettePlane(int a, int b, int c, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, bool orthographic,
                              const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector, float nearFactor, float farFactor,
                              Plane& out);
