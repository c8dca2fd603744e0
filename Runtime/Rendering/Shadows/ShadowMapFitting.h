#pragma once
// Where a shadow map's light-space views stand: a directional light's cascade splits of the
// camera's shadow range, each cascade fitted around its slice of the camera frustum (close
// fit: the slice clipped to the receivers; stable fit: the slice's bounding sphere) on a
// texel-snapped orthographic view in its cell of the map's atlas; a point light's six cube
// faces; a spot light's one perspective view. Pure functions of their inputs: any thread.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct ShadowCullData;

constexpr int kMaxShadowCascades = 4;
constexpr int kShadowCubeFaces = 6;
constexpr int kMaxClippedSlicePoints = 160;

// One light-space view of a map: a cascade, a cube face or the spot view.
struct ShadowMapSplit
{
    uint8_t enabled = 0;
    // Looks down -z.
    Matrix4x4f worldToLight = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Vector3f viewOrigin = Vector3f::zero;
    // World units per texel of the cell.
    Vector2f texelSize = Vector2f(0.0f, 0.0f);
    // The camera depths a cascade covers.
    float nearDepth = 0.0f;
    float farDepth = 0.0f;
};

// Split distances 0..4 and fractions of the shadow range: [near, far] and [0, 1] with one
// cascade, the inner ones at the quality's split fractions (2 cascades: split2; 4: split4's x,
// y, z), and past the cascade count each 1 % beyond the one before. Returns the cascade count
// (1, 2 or 4; 1 for another count).
int32_t CalculateShadowSplits(int32_t cascadeCount, float split2, const Vector3f& split4, float shadowNear, float shadowFar, float distances[5],
                              float fractions[5]);

// Stable fit's factor on the shadow distance, from the camera's far corner c (clip (1, 1, 1)
// through the inverse projection): (F + sqrt(F^2 + G (1 - 2F))) / G with G = (|c| / far)^2
// and F = GetShadowSphereOffsetFactor; 1 when c's w is within 1e-7 of 0.
float CalculateStableFitCorrection(const Matrix4x4f& inverseProjection, float cameraFar, bool orthographic, float fieldOfView);

// The corners of the part of the slice inside box (the frustum-slice corners as
// FrustumCornersFromInverse orders them); false, with count 0, when they do not meet.
// out holds at most kMaxClippedSlicePoints points.
bool ClipFrustumSliceToBox(const Vector3f slice[8], const MinMaxAABB& box, Vector3f* out, int& count);

// Column and row counts of the cascade atlas: 1 x 1, 2 x 1, 1 x 1, 2 x 2 for 1..4 cascades.
void GetCascadeGrid(int32_t cascadeCount, int32_t& columns, int32_t& rows);

// How the device stores depth: clip depth turned to 0..1 before rasterising (the projection's
// depth row d becomes 0.5 d + 0.5 w), and window depth 0.5 ndc + 0.5 (OpenGL) rather than ndc.
struct ShadowDepthConvention
{
    bool reversedZ = false;
    bool zeroToOneClip = false;
    bool halfWindowDepth = true;
};

// A directional light's fit over the camera of its culling record.
struct DirectionalShadowFit
{
    const ShadowCullData* camera = nullptr;
    // The light's axes; forward is the direction its light travels.
    Vector3f lightX = Vector3f(1, 0, 0);
    Vector3f lightY = Vector3f(0, 1, 0);
    Vector3f lightForward = Vector3f(0, 0, 1);
    // Where casters are (empty: every cascade disabled) and the receivers' box.
    MinMaxAABB casterBounds;
    MinMaxAABB shadowBounds;
    // 0 close fit, 1 stable fit.
    int32_t projection = 1;
    int32_t cascadeCount = 1;
    const float* fractions = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    float nearPlaneOffset = 0.0f;
    ShadowDepthConvention depth;
};

// Every cascade's split (row by row in the atlas), its sphere (centre, radius squared; radius
// -1e9 when disabled) and its world-to-shadow matrix with the atlas cell's scale and offset.
void FitDirectionalCascades(const DirectionalShadowFit& fit, ShadowMapSplit* splits, Vector4f* spheres, Matrix4x4f* worldToShadow);

// The 90-degree faces +X..-Z at position: near max(nearPlane, min(0.1, range x 0.01)), far
// range x 1.01.
void SetupPointLightFaces(const Vector3f& position, float range, float nearPlane, ShadowMapSplit* faces);

// The spot's view (worldToLocal with z flipped) and perspective from the cotangent of half its
// angle, near as for point faces, far range; and its world-to-shadow matrix.
void SetupSpotLightView(const Matrix4x4f& worldToLocal, float spotCotangent, float range, float nearPlane, const ShadowDepthConvention& depth,
                        ShadowMapSplit& split, Matrix4x4f& worldToShadow);

// Texture-space bias (x, y from -1..1 to 0..1, z to the depth the device stores) x projection
// (depth row negated under reversed depth) x view.
Matrix4x4f ShadowTextureMatrix(const Matrix4x4f& projection, const Matrix4x4f& worldToLight, const ShadowDepthConvention& depth);
