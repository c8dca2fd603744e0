#pragma once
// The filters the scene-culling and shadow-caster culling jobs run over a renderer source:
// the scene's walk writes the indices of a range that pass, the shadow filters work in place
// on a visible-index list; each keeps the indices in their order and stores the new count. Pure functions of their inputs apart from the list
// (the shadow filters also read the listed nodes' renderers); any thread.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct AABB;
struct CullingLODData;
struct MinMaxAABB;
struct SceneCullingParameters;
struct SceneNode;
struct VisibleIndexList;

// Has a renderer, its layer is in the culling mask, not removed while the scene was locked,
// and no LOD group or a LOD mask that meets its group's active mask.
bool IsSceneNodeCandidate(const SceneNode& node, const SceneCullingParameters& parameters, const CullingLODData* lodData);
// One walk of [first, end): writes every index whose node is a candidate not drawn only into
// shadow maps, whose box is inside or crosses every culling plane (four planes at a time) and
// that its layer's cull distance keeps.
void CullSceneNodeRange(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, int32_t first, int32_t end, VisibleIndexList& list);
// The layer cull distance's test of one node (the walk above applies it to each).
bool PassesLayerCull(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters);
// The smallest box holding every listed box; an empty list gives min +inf, max -inf.
MinMaxAABB CalculateBoundsOfList(const AABB* bounds, const VisibleIndexList& list);

// --- Shadow casters ------------------------------------------------------------------------

// The camera's part of the shadow-caster tests: where per-layer shadow distances are measured
// from.
struct ShadowCasterCameraData
{
    // Layer distances are distances from the camera position; else depths along the view.
    uint8_t layerCullSpherical = 0;
    Vector3f position = Vector3f::zero;
    // A layer's shadow distance s is added to this plane's distance, and a caster must not lie
    // wholly outside the result: with the plane through the camera facing back along the view,
    // the casters within depth s.
    Plane layerCullPlane { Vector3f::zero, 0.0f };
};

// One light's shadow-caster filter, built by its caster culling jobs.
struct ShadowCasterCullingInfo
{
    const ShadowCasterCameraData* camera = nullptr;
    // 32 per-layer shadow distances, 0 for no limit (null: none anywhere).
    const float* shadowCullDistances = nullptr;
    uint32_t casterLayerMask = 0;
    // Casters with a lightmap are skipped (any non-zero byte).
    uint8_t skipLightmapped = 0;
    // The light's volume: the sphere of a point or spot light, the six planes of a directional
    // light (left, right, bottom, top, near, far; facing inwards).
    Vector3f sphereCenter = Vector3f::zero;
    float sphereRadius = 0.0f;
    Plane planes[6] = {};
};

// Either shadow-casting bit is set; not lightmapped (lightmap index word -1) when the info
// skips those; the layer is in the caster mask; within the layer's shadow distance. A NaN
// distance keeps nothing.
bool IsShadowCaster(const ShadowCasterCullingInfo& info, const SceneNode& node, const AABB& box);
void FilterShadowCasters(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info);
// Shadow casters whose box comes nearer the info's sphere centre than its radius.
void FilterShadowCastersInSphere(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info);
// Shadow casters whose world box, and whose renderer's local box carried by the renderer's
// world matrix, pass the info's six planes.
void FilterDirectionalShadowCasters(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info);
