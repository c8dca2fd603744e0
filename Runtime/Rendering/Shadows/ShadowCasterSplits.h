#pragma once
// Which of a light's shadow casters fall into which part of its shadow map: the splits
// (cascades) of a directional light, the six cube faces of a point light. One bit mask per
// caster (bit i: split or face i), the per-split index lists made from them, and the per-split
// caster planes, which go into the camera's ShadowCullData. Run by the thread that prepares
// the light's shadow map, after the light's caster culling is done; the grouping by renderer
// type calls scripts and runs on the main thread.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Matrix4x4f;
struct AABB;
struct CullingCameraInfo;
struct ShadowedLightCullData;
struct ShadowCullData;
template<class T>
class dynamic_array;

constexpr int kMaxShadowSplits = 4;

// One split as the shadow-map preparation describes it.
struct ShadowSplitDescription
{
    uint8_t enabled = 0;
    Vector3f sphereCenter = Vector3f::zero;
    float sphereRadius = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};

// The light's axes; z is the direction its light travels.
struct ShadowLightFrame
{
    Vector3f x = Vector3f(1, 0, 0);
    Vector3f y = Vector3f(0, 1, 0);
    Vector3f z = Vector3f(0, 0, 1);
};

// One enabled split as the masks read it.
struct ShadowSplitRecord
{
    uint8_t bit = 0;
    Vector3f sphereCenter = Vector3f::zero;
    float sphereRadius = 0.0f;
    // The sphere centre on the light's axes (with spheres only).
    Vector3f lightSpaceCenter = Vector3f::zero;
    // 0 with a single split.
    int32_t planeCount = 0;
    Plane planes[16] = {};
};

// How far along direction a caster's shadow is followed to leave the volume of the planes: the
// nearest plane the ray from the box centre leaves through, lengthened for the caster's
// radius at that plane's slant; 0 when the ray leaves through none.
float CalculateShadowExtrusionLength(const Vector3f& direction, const AABB& caster, const Plane* planes, int planeCount, float casterRadius);
// The splits a caster's shadow reaches: with spheres, those whose sphere its extruded capsule
// meets (stopping after one that holds the capsule whole), else defaultMask; with two splits
// or more, a split whose planes the box lies wholly outside of loses its bit.
uint8_t CalculateCasterSplitMask(uint8_t defaultMask, const AABB& caster, const ShadowSplitRecord* splits, int splitCount, const ShadowLightFrame& frame,
                                 const Plane* frustumPlanes, bool useSpheres);
// The enabled splits' records and planes (stored in the record's split entries too), then one
// mask per caster. A single split without spheres computes and writes nothing.
void PrepareSplitCasterCulling(uint8_t* masks, const AABB* casters, int casterCount, const ShadowSplitDescription* splits, int splitCount,
                               const ShadowLightFrame& frame, ShadowCullData& record, bool useSpheres);
// Bit j for every face whose side planes (of projection j x view j) the caster's box is not
// wholly outside of; the faces' six planes go into the record's entries when it is given.
void CalculatePointLightFaceMasks(uint8_t* masks, const AABB* casters, int casterCount, const Matrix4x4f* views, const Matrix4x4f* projections,
                                  ShadowCullData* record);
// Exactly splitCount lists (temp-job memory): list i holds, in caster order, casterIndices[k]
// of every caster k whose mask has bit i.
void BuildPerSplitCasterLists(dynamic_array<int32_t>* lists, const uint8_t* masks, const int32_t* casterIndices, int casterCount, int splitCount);
// The renderers of the light's visible casters in every list but the module list that makes
// no nodes (5), in 16 buckets by renderer type; each type with callbacks gets its bucket, in type
// order, with the renderer scene locked. A renderer a callback destroys is dropped from the
// buckets not yet handed out; its node leaves the scene when the render manager next applies
// the scene's pending changes.
void GroupShadowCastersByRendererType(const ShadowedLightCullData& shadowed, const CullingCameraInfo& casterContext);
