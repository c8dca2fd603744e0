// "Hidden/Internal-ScreenSpaceShadows": a cascaded directional light's map resolved against the
// camera's depth texture into its attenuation per pixel (1 - strength .. 1 in every channel).
// Each texel's point comes back from "_CameraDepthTexture", along the quad's corner ray to the
// far plane (texture coordinate 1), or through the inverse projection where the camera's own
// projection matrix is oblique; its cascade is chosen by the split spheres
// ("SHADOWS_SPLIT_SPHERES") or by its depth between the split distances. Pass 0 compares once;
// the passes tagged "ShadowmapFilter" are the inverse-projection and the 3 x 3 filtered forms.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <utility>

using namespace ShaderDescriptionParts;

namespace
{
    constexpr int32_t kChannelTexCoord1 = 5;

    // The position's w is taken as 1, so the matrix's last column is added unscaled. Texture
    // coordinate 1 is passed through for the fragment code, which receives it interpolated between
    // the quad's corners.
    const char* const kVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "in highp vec3 in_TEXCOORD1;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "out highp vec3 vs_TEXCOORD1;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_MatrixVP[1] * in_POSITION0.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0;\n"
        "    vs_TEXCOORD1 = in_TEXCOORD1;\n"
        "}\n"
        "#endif\n";

    // Bare parameter names. FragmentCode puts "hlslcc_mtx4x4" before the matrix names when it
    // declares the uniforms, while CollectionVariant lists them without it; sharing the arrays
    // keeps the two in step.
    const char* const kCascadeMatrices[4] = { "trelm_WorldToShadow0", "trelm_WorldToShadow1", "trelm_WorldToShadow2", "trelm_WorldToShadow3" };
    const char* const kSplitSpheres[4] = { "trelm_ShadowSplitSpheres0", "trelm_ShadowSplitSpheres1", "trelm_ShadowSplitSpheres2",
                                           "trelm_ShadowSplitSpheres3" };

    // Assembles one fragment shader from text pieces. Each flag swaps a piece, but the pieces
    // leave the same names behind (Sample, view, weights), so the code after them does not depend
    // on the choice. A uniform added here also needs an entry in CollectionVariant.
    std::string FragmentCode(bool inverseProjection, bool soft, bool splitSpheres)
    {
        std::string code = "#ifdef FRAGMENT\n"
                           "#version 300 es\n"
                           "precision highp float;\n"
                           "uniform highp sampler2D _CameraDepthTexture;\n"
                           "uniform highp sampler2DShadow _ShadowMapTexture;\n"
                           "uniform highp vec4 _ZBufferParams;\n"
                           "uniform highp vec4 _LightShadowData;\n"
                           "uniform vec4 hlslcc_mtx4x4trelm_CameraToWorld[4];\n";
        if (inverseProjection)
            code += "uniform vec4 hlslcc_mtx4x4trelm_CameraInvProjection[4];\n";
        for (const char* matrix : kCascadeMatrices)
            code += std::string("uniform vec4 hlslcc_mtx4x4") + matrix + "[4];\n";
        if (splitSpheres)
        {
            for (const char* sphere : kSplitSpheres)
                code += std::string("uniform highp vec4 ") + sphere + ";\n";
            code += "uniform highp vec4 trelm_ShadowSplitSqRadii;\n";
        }
        else
        {
            code += "uniform highp vec4 _LightSplitsNear;\n"
                    "uniform highp vec4 _LightSplitsFar;\n";
        }
        // Transform adds m3 unscaled, so it treats p as a point with w = 1. The macro spreads a
        // matrix, declared as an array of four columns, into the four arguments.
        code += "in highp vec2 vs_TEXCOORD0;\n"
                "in highp vec3 vs_TEXCOORD1;\n"
                "layout(location = 0) out highp vec4 SV_Target0;\n"
                "vec4 Transform(vec4 m0, vec4 m1, vec4 m2, vec4 m3, vec3 p) { return m0 * p.x + m1 * p.y + m2 * p.z + m3; }\n"
                "#define TRANSFORM(m, p) Transform(m[0], m[1], m[2], m[3], p)\n";
        // Both forms of Sample have the same signature. The texture is a shadow sampler, so each
        // lookup returns a comparison result and not a depth; the soft form averages nine of them
        // one texel apart. If 6 of 9 pass fully, the result is 6 / 9, about 0.67.
        if (soft)
            code += "float Sample(vec3 coord)\n"
                    "{\n"
                    "    vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));\n"
                    "    float sum = 0.0;\n"
                    "    for (int y = -1; y <= 1; ++y)\n"
                    "        for (int x = -1; x <= 1; ++x)\n"
                    "            sum += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));\n"
                    "    return sum / 9.0;\n"
                    "}\n";
        else
            code += "float Sample(vec3 coord) { return texture(_ShadowMapTexture, coord); }\n";
        // A stored depth of 0.5 becomes 0, the near end, and 1.0 stays 1, the far end.
        code += "void main()\n"
                "{\n"
                // The device's projection puts clip depth in 0..1, which the window maps from -1..1.
                "    float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r * 2.0 - 1.0;\n";
        // Both branches must leave view in camera space with +z pointing forward, because the
        // split distances and the camera-to-world matrix below expect that. In the ray form the
        // divisor scales the far-plane ray back to the surface: at depth 1 it is x + y of
        // _ZBufferParams, which has to be 1 for the point to lie on the far plane.
        if (inverseProjection)
            // The camera's own projection keeps -1..1; its space looks down -z, the camera's
            // matrices here down +z.
            code += "    vec4 p = TRANSFORM(hlslcc_mtx4x4trelm_CameraInvProjection, vec3(vs_TEXCOORD0 * 2.0 - 1.0, depth * 2.0 - 1.0));\n"
                    "    vec3 view = vec3(p.xy, -p.z) / p.w;\n";
        else
            code += "    vec3 view = vs_TEXCOORD1 / (_ZBufferParams.x * depth + _ZBufferParams.y);\n";
        code += "    vec3 world = TRANSFORM(hlslcc_mtx4x4trelm_CameraToWorld, view).xyz;\n";
        // Makes a weight per cascade, 1 for the chosen one. With spheres, a point inside the last
        // three gives inside = (0, 1, 1, 1); subtracting each left neighbour and clamping leaves
        // (0, 1, 0, 0), the first sphere that holds it. With distances, near is inclusive and far
        // exclusive, so a depth where one range ends and the next begins counts once.
        if (splitSpheres)
            code += "    vec3 d0 = world - trelm_ShadowSplitSpheres0.xyz;\n"
                    "    vec3 d1 = world - trelm_ShadowSplitSpheres1.xyz;\n"
                    "    vec3 d2 = world - trelm_ShadowSplitSpheres2.xyz;\n"
                    "    vec3 d3 = world - trelm_ShadowSplitSpheres3.xyz;\n"
                    "    vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), trelm_ShadowSplitSqRadii));\n"
                    "    vec4 weights = vec4(inside.x, clamp(inside.yzw - inside.xyz, 0.0, 1.0));\n";
        else
            code += "    vec4 weights = vec4(greaterThanEqual(vec4(view.z), _LightSplitsNear)) * vec4(lessThan(vec4(view.z), _LightSplitsFar));\n";
        // The weights select one cascade's coordinate out of the sum. When all are zero, coord.w
        // is zero as well, so the test on the weights must come before the division. The final mix
        // turns the comparison into attenuation: with _LightShadowData.x = 0.3, shadow 0 gives
        // 0.3, 0.5 gives 0.65 and 1 gives 1.
        code += "    vec4 coord = TRANSFORM(hlslcc_mtx4x4trelm_WorldToShadow0, world) * weights.x + TRANSFORM(hlslcc_mtx4x4trelm_WorldToShadow1, world) * weights.y\n"
                "        + TRANSFORM(hlslcc_mtx4x4trelm_WorldToShadow2, world) * weights.z + TRANSFORM(hlslcc_mtx4x4trelm_WorldToShadow3, world) * weights.w;\n"
                // Past the last cascade nothing shadows.
                "    float shadow = dot(weights, vec4(1.0)) > 0.0 ? Sample(coord.xyz / coord.w) : 1.0;\n"
                "    SV_Target0 = vec4(mix(_LightShadowData.x, 1.0, shadow));\n"
                "}\n"
                "#endif\n";
        return code;
    }

    // Pairs the shader text with the list of parameters it declares. The same three flags go to
    // FragmentCode, to the parameter lists and to the Metal form, so that all of them describe the
    // same variant.
    ShaderVariantDescription CollectionVariant(bool inverseProjection, bool soft, bool splitSpheres)
    {
        ShaderVariantDescription variant;
        variant.code = (std::string(kVertexCode) + FragmentCode(inverseProjection, soft, splitSpheres)).c_str();
        variant.keywords.emplace_back("SHADOWS_DEPTH", kMemShader);
        if (splitSpheres)
            variant.keywords.emplace_back("SHADOWS_SPLIT_SPHERES", kMemShader);
        variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord1, kChannelTexCoord1 });
        // One counter runs through matrices and vectors alike. Without the inverse projection, the
        // view-projection and camera matrices take 0 and 1, the cascades 2 to 5, _ZBufferParams 6
        // and _LightShadowData 7; the split distances follow as 8 and 9, or the spheres as 8 to 11
        // with their radii as 12. The inverse projection takes 2 and moves everything after it up
        // by one.
        int32_t index = 0;
        variant.matrices.push_back(Matrix("trelm_MatrixVP", index++));
        variant.matrices.push_back(Matrix("trelm_CameraToWorld", index++));
        if (inverseProjection)
            variant.matrices.push_back(Matrix("trelm_CameraInvProjection", index++));
        for (const char* matrix : kCascadeMatrices)
            variant.matrices.push_back(Matrix(matrix, index++));
        variant.vectors.push_back(Vector("_ZBufferParams", index++));
        variant.vectors.push_back(Vector("_LightShadowData", index++));
        if (splitSpheres)
        {
            for (const char* sphere : kSplitSpheres)
                variant.vectors.push_back(Vector(sphere, index++));
            variant.vectors.push_back(Vector("trelm_ShadowSplitSqRadii", index++));
        }
        else
        {
            variant.vectors.push_back(Vector("_LightSplitsNear", index++));
            variant.vectors.push_back(Vector("_LightSplitsFar", index++));
        }
        // Textures are numbered separately from the counter above.
        variant.textures.push_back(Texture2DParameter("_CameraDepthTexture", 0));
        variant.textures.push_back(Texture2DParameter("_ShadowMapTexture", 1));
        variant.metal = MetalScreenSpaceShadowsForm(inverseProjection, soft, splitSpheres);
        return variant;
    }

    // Makes a pass with two variants, split distances first and split spheres second, told apart
    // by the "SHADOWS_SPLIT_SPHERES" keyword.
    ShaderPassDescription CollectionPass(bool inverseProjection, bool soft, const char* filter)
    {
        ShaderPassDescription pass = OnePass(CollectionVariant(inverseProjection, soft, false));
        pass.variants.push_back(CollectionVariant(inverseProjection, soft, true));
        // The quad has to reach every pixel whatever the depth buffer holds and must leave that
        // buffer unchanged; with culling off, its winding does not matter.
        pass.state.zTest.val = kCompareAlways;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullOff;
        // A null filter leaves the pass without the tag.
        if (filter != nullptr)
            pass.tags.emplace_back(core::string("ShadowmapFilter", kMemShader), core::string(filter, kMemShader));
        return pass;
    }
}

// Describes one subshader of four passes, one for each pairing of the inverse-projection and soft
// flags, which makes eight variants in all.
ShaderDescription DescribeScreenSpaceShadowsShader()
{
    ShaderDescription description;
    description.assetName = "Internal-ScreenSpaceShadows.shader";
    description.name = "Hidden/Internal-ScreenSpaceShadows";
    ShaderSubShaderDescription subShader;
    // The untagged pass must stay first, since it is the one known by its index; the others carry
    // a filter name that has to agree with the flags beside it.
    subShader.passes.push_back(CollectionPass(false, false, nullptr));
    subShader.passes.push_back(CollectionPass(true, false, "HardShadow_FORCE_INV_PROJECTION_IN_PS"));
    subShader.passes.push_back(CollectionPass(false, true, "PCF_SOFT"));
    subShader.passes.push_back(CollectionPass(true, true, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"));
    description.subShaders.push_back(std::move(subShader));
    return description;
}
