#pragma once
// The shadow keywords a light's receivers draw with and the cascade globals of a directional
// light's map, as the real-time shadow maps set them. Main thread (they write the device's
// built-in block and the render loop's keyword set).
//
// Keyword bits (the built-in table): 5 "SHADOWS_DEPTH", 6 "SHADOWS_SCREEN", 7 "SHADOWS_CUBE",
// 8 "SHADOWS_SOFT", 9 "SHADOWS_SPLIT_SPHERES", 10 "SHADOWS_SINGLE_CASCADE".

#include <cstdint>

class Matrix4x4f;
struct ShaderKeywordSet;
struct Vector4f;

enum ShadowKeywordBit
{
    kShadowKeywordDepth = 5,
    kShadowKeywordScreen = 6,
    kShadowKeywordCube = 7,
    kShadowKeywordSoft = 8,
    kShadowKeywordSplitSpheres = 9,
    kShadowKeywordSingleCascade = 10,
};

namespace ShadowMaps
{
    // "SHADOWS_SOFT" for shadow type 2 when soft shadows are allowed; "SHADOWS_SPLIT_SPHERES"
    // for a directional light with shadows under stable fit (projection 1); the kind: screen
    // space "SHADOWS_SCREEN", else a point light "SHADOWS_CUBE", else "SHADOWS_DEPTH", the
    // other two kinds cleared.
    void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t projection, bool screenSpace, bool softAllowed);
    // Bits 5 to 10: no shadows for this light.
    void ClearShadowKeywords(ShaderKeywordSet& keywords);
}

// "trelm_WorldToShadow1..3" (cascades 1..3), "_LightSplitsNear" (distances 0..3) and
// "_LightSplitsFar" (1..4), "trelm_ShadowSplitSpheres0..3" (centre, radius squared),
// "trelm_ShadowSplitSqRadii", "trelm_ShadowCascadeScales" (1, s0 / s1, s0 / s2, s0 / s3 with
// s the length of a matrix's first column + 1e-6) on the device's built-in block;
// "SHADOWS_SINGLE_CASCADE" exactly when there are fewer than 2 cascades. The render loop sets
// "trelm_WorldToShadow0" itself.
void SetupCascadeShaderParams(const Matrix4x4f* cascadeMatrices, int32_t cascadeCount, const float* splitDistances, const Vector4f* splitSpheres,
                              ShaderKeywordSet& keywords);
