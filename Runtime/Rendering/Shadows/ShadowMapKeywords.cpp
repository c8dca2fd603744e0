/*
 * Turns a light's shadow settings into keyword bits and uploads the cascade data of a directional
 * light's map to the device's built-in block. SetShadowKeywords and ClearShadowKeywords change
 * just the keyword set passed in, while SetupCascadeShaderParams writes device globals and one
 * keyword. That keyword, the single-cascade bit, is left as it was by SetShadowKeywords and reset
 * by ClearShadowKeywords with the rest.
 */
#include "Runtime/Rendering/Shadows/ShadowMapKeywords.h"

#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cmath>

namespace ShadowMapKeywordsDetail
{
    struct CascadeBuiltins
    {
        int worldToShadow[3] = { BuiltinMatrixParamIndex("trelm_WorldToShadow1"), BuiltinMatrixParamIndex("trelm_WorldToShadow2"),
                                 BuiltinMatrixParamIndex("trelm_WorldToShadow3") };
        int splitsNear = BuiltinVectorParamIndex("_LightSplitsNear");
        int splitsFar = BuiltinVectorParamIndex("_LightSplitsFar");
        int splitSpheres[4] = { BuiltinVectorParamIndex("trelm_ShadowSplitSpheres0"), BuiltinVectorParamIndex("trelm_ShadowSplitSpheres1"),
                                BuiltinVectorParamIndex("trelm_ShadowSplitSpheres2"), BuiltinVectorParamIndex("trelm_ShadowSplitSpheres3") };
        int splitSqRadii = BuiltinVectorParamIndex("trelm_ShadowSplitSqRadii");
        int cascadeScales = BuiltinVectorParamIndex("trelm_ShadowCascadeScales");
    };

    const CascadeBuiltins& GetCascadeBuiltins()
    {
        // Built on the first call, so the lookups by name run once and later calls reuse the
        // indices.
        static const CascadeBuiltins builtins;
        return builtins;
    }

    void SetBit(ShaderKeywordSet& keywords, int bit, bool on)
    {
        if (on)
            keywords.Enable(bit);
        else
            keywords.Disable(bit);
    }

    // The added 1e-6 keeps the cascade scales from dividing by zero when a matrix is all zero.
    float FirstColumnLength(const Matrix4x4f& matrix)
    {
        const float* m = matrix.m_Data;
        return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) + 1e-6f;
    }
}

void ShadowMaps::SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t projection, bool screenSpace,
                                   bool softAllowed)
{
    using namespace ShadowMapKeywordsDetail;
    // Each bit is written on or off, so no state from the light before carries over in a reused
    // set.
    SetBit(keywords, kShadowKeywordSoft, shadowType == 2 && softAllowed);
    SetBit(keywords, kShadowKeywordSplitSpheres, projection == 1 && shadowType != 0 && lightType == kLightDirectional);
    // Screen space wins over the light type: a point light gets bit 7 only when screenSpace is
    // false, and the loop then turns bits 5 and 6 off.
    const int kind = screenSpace ? kShadowKeywordScreen : (lightType == kLightPoint ? kShadowKeywordCube : kShadowKeywordDepth);
    for (const int bit : { int(kShadowKeywordDepth), int(kShadowKeywordScreen), int(kShadowKeywordCube) })
        SetBit(keywords, bit, bit == kind);
}

void ShadowMaps::ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
        keywords.Disable(bit);
}

// Four matrices, four spheres and five distances are read whatever cascadeCount is, so the arrays
// need their full length and set values even for one cascade.
void SetupCascadeShaderParams(const Matrix4x4f* cascadeMatrices, int32_t cascadeCount, const float* splitDistances, const Vector4f* splitSpheres,
                              ShaderKeywordSet& keywords)
{
    using namespace ShadowMapKeywordsDetail;
    const CascadeBuiltins& builtins = GetCascadeBuiltins();
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < 3; ++i)
        device.SetBuiltinMatrix(builtins.worldToShadow[i], cascadeMatrices[i + 1]);
    // Neighbouring cascades share a distance: 0, 10, 20, 40, 80 gives near (0, 10, 20, 40) and far
    // (10, 20, 40, 80).
    device.SetBuiltinVector(builtins.splitsNear, Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    device.SetBuiltinVector(builtins.splitsFar, Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        device.SetBuiltinVector(builtins.splitSpheres[i], splitSpheres[i]);
    device.SetBuiltinVector(builtins.splitSqRadii, Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    // Scales are relative to cascade 0: first columns of length 0.2 and 0.1 give cascade 1 a scale
    // of about 2.
    const float s0 = FirstColumnLength(cascadeMatrices[0]);
    device.SetBuiltinVector(builtins.cascadeScales, Vector4f(1.0f, s0 / FirstColumnLength(cascadeMatrices[1]), s0 / FirstColumnLength(cascadeMatrices[2]),
                                                             s0 / FirstColumnLength(cascadeMatrices[3])));
    SetBit(keywords, kShadowKeywordSingleCascade, cascadeCount < 2);
}
