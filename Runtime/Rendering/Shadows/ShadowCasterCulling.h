#pragma once
// Shadow-caster culling: for every shadow-casting light of a camera, the renderers that can
// throw a shadow into what the camera sees up to its shadow distance.
//
// - ShadowCullData: the camera's shadow-culling record of one frame (its matrices and planes,
//   the shadow distance and the culling sphere, the per-split caster planes).
// - The shadow fade: the vectors the render loops set from the record.
// - Caster planes: the planes around the camera's frustum and its shadow towards the light
//   (at most 10); a caster is kept when it is not wholly outside any of them.
// - Caster lists: per light and scene node list, jobs of at least 4,096 nodes (at most 16 per
//   list) keep the nodes inside the caster planes that may cast the light's shadows and lie in
//   its own volume, and merge their bounds; the light's done fence completes when all is final.
//   The occlusion-culling interface is never installed: the casters are never occlusion-culled.

#include "Runtime/Rendering/Culling/CullingFilters.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class BatchRendererGroupCullingPass;
class CullResults;
class Shader;
struct ActiveLight;
struct SharedLightData;
template<class T>
class dynamic_array;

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

// --- Caster lists ----------------------------------------------------------------------------

// One per shadow-casting light of a camera, in the culling output's shadow-light array.
struct ShadowedLightCullData
{
    // The light's index among the output's visible lights.
    int32_t visibleLightIndex = -1;
    // The world box of every caster when the bounds are wanted; empty (min +inf, max -inf)
    // when appended.
    MinMaxAABB casterBounds;
    // One visible list per scene node list (temp-job memory, freed with the output).
    VisibleIndexList* visible = nullptr;
    int32_t listCount = 0;
    // Completes when the lists (and the bounds) are final: readers complete it first.
    JobFence doneFence;
    // The camera's, with the light's caster planes in place of its planes.
    SceneCullingParameters cullingParameters;
    // The batch renderer groups' contexts for the light's view (one reference), or null.
    BatchRendererGroupCullingPass* batchRendererGroupPass = nullptr;
};

// An entry for the visible light (its bounds empty, no lists yet).
ShadowedLightCullData& AppendShadowedLight(dynamic_array<ShadowedLightCullData>& lights, int32_t visibleLightIndex);
// The static-caster exclusion of a light: lightmapped casters leave its lists when it is baked
// or mixed (GetLightBakeMode not 0), or when it has an occlusion-mask channel and its caster
// mode is 1, or 0 with useShadowmask (the scene's shadow mask in quality mode 0).
bool ExcludesStaticShadowCasters(const SharedLightData& light, bool useShadowmask);
// Per layer, the smaller of the camera's and the light's own distance where 0 means no limit
// on either side (light may be null: the camera's).
void CombineLayerShadowCullDistances(const float* camera, const float* light, float* out);

// The light's lists made for the output's scene node lists, the camera's culling parameters
// copied with the light's caster planes (also in entry 0 of the record's split planes).
void SetupLightShadowCullingParameters(const ActiveLight& light, ShadowCullData& record, ShadowedLightCullData& shadowed);
// Directional lights: the caster culling of the first count entries of the output's shadow
// lights, each after nothing (they read only the scene node lists). Main thread.
void CullDirectionalShadowCasters(int count, CullResults& results);
// Spot and point lights: entries [first, end), after sceneCulling (the camera's scene-culling
// fence as it was scheduled: the light-culling finish job calls this and must not read the
// results' own fence, which the main thread clears). Main thread or that job.
void CullLocalShadowCasters(int first, int end, CullResults& results, const JobFence& sceneCulling);
// The batch renderer groups culled once per shadow light whose casters were culled, with its
// caster planes; nothing while no group is registered. Main thread, after the scene culling
// and the renderer grouping: the groups' callbacks may run scripts that destroy groups, the
// camera or a light, so the culling jobs are completed first (the local lights' entries come
// from the light culling's finish) and the sources are kept to the groups that are left.
void CullShadowCasterBatchRendererGroups(CullResults& results);
