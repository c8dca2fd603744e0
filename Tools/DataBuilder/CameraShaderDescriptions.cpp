// The cameras' hidden shaders and the test scenes' depth-texture effect, GLSL ES 3.00 in one text
// a variant: "Hidden/Internal-DepthNormalsTexture" (view normal and linear depth of "RenderType"
// "Opaque" objects), "Hidden/Internal-MotionVectors" (an object's motion; the camera's motion
// from the depth texture, without and with writing that depth), "Hidden/Internal-ODSWorldTexture"
// (world positions), the "MOTIONVECTORS" pass the lit shader shares, and
// "ImageEffects/ShowDepthNormalsMotion" (one of the three textures as colour).
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Tools/DataBuilder/MetalDeferredShaderTexts.h"
#include "Tools/DataBuilder/MetalPassesShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <utility>

using namespace ShaderDescriptionParts;

namespace
{
    constexpr int32_t kChannelNormal = 1;

    // Screen motion in texture units between two clip positions: current minus previous.
    const char* const kMotionFunction =
        "vec2 Motion(vec4 current, vec4 previous)\n"
        "{\n"
        "    return (current.xy / current.w - previous.xy / previous.w) * 0.5;\n"
        "}\n";

    // The matrices arrive as their four columns.
#define TRELM_GLSL_MATRIX(name) "mat4(hlslcc_mtx4x4" name "[0], hlslcc_mtx4x4" name "[1], hlslcc_mtx4x4" name "[2], hlslcc_mtx4x4" name "[3])"

    // The vertex half draws with trelm_MatrixVP but measures motion with the unjittered matrices,
    // so jitter in the drawing matrix does not count as motion. The depth bias is multiplied by w
    // so that it is a constant offset after the perspective division. Both clip positions go to
    // the fragment half undivided, because the quotients would not interpolate correctly across a
    // triangle. Clip space over w spans 2 units and a texture spans 1, hence the factor 0.5: a
    // move from x = 0.3 to x = 0.5 gives 0.1.
    const char* const kObjectMotionCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 hlslcc_mtx4x4_NonJitteredVP[4];\n"
        "uniform vec4 hlslcc_mtx4x4_PreviousVP[4];\n"
        "uniform vec4 hlslcc_mtx4x4_PreviousM[4];\n"
        "uniform highp float _MotionVectorDepthBias;\n"
        "in highp vec4 in_POSITION0;\n"
        "out highp vec4 vs_CURRENT;\n"
        "out highp vec4 vs_PREVIOUS;\n"
        "void main()\n"
        "{\n" TRELM_GLSL_WORLD_AND_POSITION
        "    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;\n"
        "    vs_CURRENT = " TRELM_GLSL_MATRIX("_NonJitteredVP") " * world;\n"
        "    vs_PREVIOUS = " TRELM_GLSL_MATRIX("_PreviousVP") " * (" TRELM_GLSL_MATRIX("_PreviousM") " * vec4(in_POSITION0.xyz, 1.0));\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform highp float _ForceNoMotion;\n"
        "in highp vec4 vs_CURRENT;\n"
        "in highp vec4 vs_PREVIOUS;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "vec2 Motion(vec4 current, vec4 previous)\n"
        "{\n"
        "    return (current.xy / current.w - previous.xy / previous.w) * 0.5;\n"
        "}\n"
        "void main()\n"
        "{\n"
        "    vec2 motion = _ForceNoMotion > 0.5 ? vec2(0.0) : Motion(vs_CURRENT, vs_PREVIOUS);\n"
        "    SV_Target0 = vec4(motion, 0.0, 1.0);\n"
        "}\n"
        "#endif\n";

    // The quad of a blit (0..1 through the view-projection) with its texture coordinates.
    const char* const kQuadVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_MatrixVP[1] * in_POSITION0.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0;\n"
        "}\n"
        "#endif\n";

    // The camera's motion at each texel: its point back from the depth texture through the
    // current view-projection, then through the previous one.
    std::string CameraMotionCode(bool writeDepth)
    {
        // Appended: GCC 12 warns falsely on texts joined onto a temporary with + (ARCHITECTURE.md).
        std::string code = kQuadVertexCode;
        // The fragment half reads the vs_TEXCOORD0 that kQuadVertexCode writes, so name and type
        // have to agree in both texts.
        code += "#ifdef FRAGMENT\n"
                "#version 300 es\n"
                "precision highp float;\n"
                "uniform highp sampler2D _CameraDepthTexture;\n"
                "uniform vec4 hlslcc_mtx4x4_NonJitteredVP[4];\n"
                "uniform vec4 hlslcc_mtx4x4_PreviousVP[4];\n"
                "in highp vec2 vs_TEXCOORD0;\n"
                "layout(location = 0) out highp vec4 SV_Target0;\n";
        // The function goes after the precision statement, since GLSL ES fragment code has no
        // default float precision, and before main, which calls it.
        code += kMotionFunction;
        // Texture coordinate and depth are both mapped from 0..1 to -1..1: (0.75, 0.5) with depth
        // 0.5 gives clip (0.5, 0, 0, 1). The inverse projection generally leaves a w other than 1,
        // so the world point is divided by it before the previous matrix is applied. The point is
        // taken as fixed in the world, so the result holds the camera's motion alone; with equal
        // matrices both positions agree and the motion is zero.
        code += "void main()\n"
                "{\n"
                "    float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r;\n"
                "    vec4 clip = vec4(vs_TEXCOORD0 * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);\n"
                "    vec4 world = inverse(" TRELM_GLSL_MATRIX("_NonJitteredVP") ") * clip;\n"
                "    SV_Target0 = vec4(Motion(clip, " TRELM_GLSL_MATRIX("_PreviousVP") " * (world / world.w)), 0.0, 1.0);\n";
        // The sampled value goes out as it was read: gl_FragDepth takes window depth in 0..1, not
        // the -1..1 value used for the clip position.
        code += writeDepth ? "    gl_FragDepth = depth;\n" : "";
        code += "}\n"
                "#endif\n";
        return code;
    }

    // Lists the inputs of one motion text, so the object flag has to fit the code passed: true for
    // kObjectMotionCode, false for CameraMotionCode. One counter numbers matrices and vectors
    // together. For an object this gives trelm_ObjectToWorld 0, trelm_MatrixVP 1, _PreviousM 2,
    // _NonJitteredVP 3, _PreviousVP 4, _MotionVectorDepthBias 5 and _ForceNoMotion 6; for the
    // camera trelm_MatrixVP 0, _NonJitteredVP 1 and _PreviousVP 2. The Metal form is left to the
    // caller.
    ShaderVariantDescription MotionVariant(const char* code, bool object)
    {
        ShaderVariantDescription variant;
        variant.code = code;
        variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
        int32_t index = 0;
        if (object)
        {
            // Matrix names here lack the "hlslcc_mtx4x4" prefix that the uniforms carry in the
            // GLSL text; renaming a matrix means changing both places.
            variant.matrices.push_back(Matrix("trelm_ObjectToWorld", index++));
            variant.matrices.push_back(Matrix("trelm_MatrixVP", index++));
            variant.matrices.push_back(Matrix("_PreviousM", index++));
        }
        else
        {
            variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
            variant.matrices.push_back(Matrix("trelm_MatrixVP", index++));
            // The 0 is a texture unit and is counted apart from the parameter index.
            variant.textures.push_back(Texture2DParameter("_CameraDepthTexture", 0));
        }
        variant.matrices.push_back(Matrix("_NonJitteredVP", index++));
        variant.matrices.push_back(Matrix("_PreviousVP", index++));
        if (object)
            for (const char* value : { "_MotionVectorDepthBias", "_ForceNoMotion" })
            {
                VectorParameter scalar = Vector(value, index++);
                // The GLSL declares both values as plain floats, so the parameter is narrowed to
                // one component.
                scalar.m_Dim = 1;
                variant.vectors.push_back(scalar);
            }
        return variant;
    }

    // Turns a variant into a pass whose quad reaches each pixel: the depth comparison passes
    // whatever depth is already there, and without culling the quad's winding does not matter.
    // Depth writing has to match the shader text, being on just for the variant that sets
    // gl_FragDepth; otherwise the quad's own depth would land in the buffer.
    ShaderPassDescription FullScreenPass(ShaderVariantDescription variant, bool writeDepth)
    {
        ShaderPassDescription pass = OnePass(std::move(variant));
        pass.state.zTest.val = kCompareAlways;
        pass.state.zWrite.val = writeDepth ? 1.0f : 0.0f;
        pass.state.culling.val = kCullOff;
        return pass;
    }

    // The tag sits on the subshader, not on the pass, so it covers whatever pass is handed in. A
    // caller that does not want it clears it afterwards, as the show effect does.
    ShaderSubShaderDescription OpaqueSubShader(ShaderPassDescription pass)
    {
        ShaderSubShaderDescription subShader;
        subShader.tags.emplace_back(core::string("RenderType", kMemShader), core::string("Opaque", kMemShader));
        subShader.passes.push_back(std::move(pass));
        return subShader;
    }

    // View normal (stereographic, over 1.7777) in xy and the linear depth in two bytes in zw.
    const char* const kDepthNormalsCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixV[4];\n"
        "uniform highp vec4 _ProjectionParams;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec3 in_NORMAL0;\n"
        "out highp vec4 vs_NORMALDEPTH;\n"
        "void main()\n"
        "{\n" TRELM_GLSL_WORLD_AND_POSITION
        "    vec3 normal = hlslcc_mtx4x4trelm_ObjectToWorld[0].xyz * in_NORMAL0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1].xyz * in_NORMAL0.y\n"
        "        + hlslcc_mtx4x4trelm_ObjectToWorld[2].xyz * in_NORMAL0.z;\n"
        "    mat4 view = " TRELM_GLSL_MATRIX("trelm_MatrixV") ";\n"
        "    vs_NORMALDEPTH = vec4((view * vec4(normal, 0.0)).xyz, -(view * world).z * _ProjectionParams.w);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "in highp vec4 vs_NORMALDEPTH;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    vec3 n = normalize(vs_NORMALDEPTH.xyz);\n"
        "    vec2 normal = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
        "    vec2 depth = fract(vec2(1.0, 255.0) * vs_NORMALDEPTH.w);\n"
        "    depth.x -= depth.y / 255.0;\n"
        "    SV_Target0 = vec4(normal, depth);\n"
        "}\n"
        "#endif\n";

    // World coordinates are written unscaled and may be negative or far above 1, so a target that
    // clamps to 0..1 would lose them. The shared macro supplies the "world" variable along with
    // gl_Position.
    const char* const kWorldPositionCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "out highp vec3 vs_WORLD0;\n"
        "void main()\n"
        "{\n" TRELM_GLSL_WORLD_AND_POSITION
        "    vs_WORLD0 = world.xyz;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "in highp vec3 vs_WORLD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vec4(vs_WORLD0, 1.0); }\n"
        "#endif\n";

    // Position only: the deferred light volumes' stencil pre-pass, whose colour writes the
    // engine's blend state switches off.
    const char* const kStencilWriteCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "void main()\n"
        "{\n" TRELM_GLSL_WORLD_AND_POSITION
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision mediump float;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vec4(0.0); }\n"
        "#endif\n";

    // "_Show" 0: linear depth (0 at the camera, 1 at the far plane) as grey; 1: the view normal
    // as 0.5 + n / 2; 2: the motion as 0.5 + 8 m in red and green.
    const char* const kShowFragmentCode =
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform highp sampler2D _CameraDepthTexture;\n"
        "uniform highp sampler2D _CameraDepthNormalsTexture;\n"
        "uniform highp sampler2D _CameraMotionVectorsTexture;\n"
        "uniform highp vec4 _ZBufferParams;\n"
        "uniform highp float _Show;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    if (_Show < 0.5)\n"
        "    {\n"
        // The device's projection puts clip depth in 0..1, which the window maps from -1..1.
        "        float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r * 2.0 - 1.0;\n"
        "        SV_Target0 = vec4(vec3(1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y)), 1.0);\n"
        "    }\n"
        "    else if (_Show < 1.5)\n"
        "    {\n"
        "        vec2 e = (texture(_CameraDepthNormalsTexture, vs_TEXCOORD0).xy * 2.0 - 1.0) * 1.7777;\n"
        "        float g = 2.0 / (1.0 + dot(e, e));\n"
        "        vec3 n = vec3(g * e, g - 1.0);\n"
        "        SV_Target0 = vec4(n * 0.5 + 0.5, 1.0);\n"
        "    }\n"
        "    else\n"
        "        SV_Target0 = vec4(0.5 + 8.0 * texture(_CameraMotionVectorsTexture, vs_TEXCOORD0).rg, 0.0, 1.0);\n"
        "}\n"
        "#endif\n";
}

// The object pass on its own, so that it can go into more than one shader;
// DescribeMotionVectorsShader takes it as its first pass.
ShaderPassDescription DescribeObjectMotionVectorsPass()
{
    ShaderVariantDescription variant = MotionVariant(kObjectMotionCode, true);
    // The Metal form stands beside the GLSL text for the same pass, so a change to the inputs or
    // the result of one has to be carried to the other.
    variant.metal = MetalObjectMotionForm();
    ShaderPassDescription pass = OnePass(std::move(variant));
    pass.name = "MOTIONVECTORS";
    // The pass records motion and leaves the depth buffer as it found it.
    pass.state.zWrite.val = 0.0f;
    pass.state.culling.val = kCullBack;
    // Tags that OnePass may have set are dropped first, so LIGHTMODE is the one tag the pass ends
    // up with.
    pass.tags.clear();
    pass.tags.emplace_back(core::string("LIGHTMODE", kMemShader), core::string("MOTIONVECTORS", kMemShader));
    return pass;
}

// The order of the passes is part of the result: 0 is the object's motion, 1 the camera's motion
// without depth, 2 the camera's motion with depth. Code that picks a pass by number depends on it,
// so a new pass belongs at the end.
ShaderDescription DescribeMotionVectorsShader()
{
    ShaderDescription description;
    description.assetName = "Internal-MotionVectors.shader";
    description.name = "Hidden/Internal-MotionVectors";
    ShaderSubShaderDescription subShader;
    subShader.passes.push_back(DescribeObjectMotionVectorsPass());
    for (bool writeDepth : { false, true })
    {
        // The same flag goes to the GLSL text, the Metal form and the pass state, which keeps the
        // three in agreement about depth.
        const std::string code = CameraMotionCode(writeDepth);
        ShaderVariantDescription variant = MotionVariant(code.c_str(), false);
        variant.metal = MetalCameraMotionForm(writeDepth);
        subShader.passes.push_back(FullScreenPass(std::move(variant), writeDepth));
    }
    description.subShaders.push_back(std::move(subShader));
    return description;
}

// The normal's xy is divided by z + 1 and scaled into 0..1: (0, 0, 1) is stored as (0.5, 0.5) and
// (1, 0, 0) as about (0.781, 0.5). Depth is split over two channels, and the second one's share is
// taken off the first so that the first holds whole 255ths. Depth 0.5 gives fractions 0.5 and 0.5,
// then 0.5 - 0.5 / 255 = 127 / 255; reading back as x + y / 255 returns 0.5.
ShaderDescription DescribeDepthNormalsTextureShader()
{
    ShaderDescription description;
    description.assetName = "Internal-DepthNormalsTexture.shader";
    description.name = "Hidden/Internal-DepthNormalsTexture";
    ShaderVariantDescription variant = TransformedVariant(kDepthNormalsCode);
    // The normal is an input beyond those of the position-only shaders here that also start from
    // TransformedVariant, so its channel is added by hand.
    variant.channels.push_back(ShaderBindChannel { kChannelNormal, kChannelNormal });
    // The numbers 2 and 3 are written out instead of counted, so they have to stay clear of the
    // ones TransformedVariant gives out.
    variant.matrices.push_back(Matrix("trelm_MatrixV", 2));
    variant.vectors.push_back(Vector("_ProjectionParams", 3));
    variant.metal = MetalDepthNormalsForm();
    description.subShaders.push_back(OpaqueSubShader(OnePass(std::move(variant))));
    return description;
}

// The text needs just a position and the two transform matrices, so nothing is added to what
// TransformedVariant returns.
ShaderDescription DescribeODSWorldTextureShader()
{
    ShaderDescription description;
    description.assetName = "Internal-ODSWorldTexture.shader";
    description.name = "Hidden/Internal-ODSWorldTexture";
    description.subShaders.push_back(OpaqueSubShader(OnePass(TransformedVariant(kWorldPositionCode))));
    return description;
}

// What counts is the area the volume covers, not its colour: the fragment half puts out a constant
// zero. This function sets no stencil state itself.
ShaderDescription DescribeStencilWriteShader()
{
    ShaderDescription description;
    description.assetName = "Internal-StencilWrite.shader";
    description.name = "Hidden/Internal-StencilWrite";
    ShaderVariantDescription variant = TransformedVariant(kStencilWriteCode);
    variant.metal = MetalStencilWriteForm();
    description.subShaders.push_back(OpaqueSubShader(OnePass(std::move(variant))));
    return description;
}

// Reads back what the other shaders store. The comparisons with 0.5 and 1.5 lie midway between the
// values of _Show, so a slightly inexact float still picks the right branch. A stored normal of
// (0.781, 0.5) gives e = (1, 0) and g = 1, so n = (1, 0, 0), shown as (1, 0.5, 0.5). Motion is
// scaled by 8 around mid grey: 0.0625 of the screen already reaches full colour, and larger motion
// looks the same on a target that clamps.
ShaderDescription DescribeShowDepthNormalsMotionEffectShader()
{
    ShaderDescription description;
    description.assetName = "ShowDepthNormalsMotion.shader";
    description.name = "ImageEffects/ShowDepthNormalsMotion";
    description.properties.push_back(MainTextureProperty("Texture"));
    description.properties.push_back(Property("_Show", "Depth 0, normals 1, motion 2", kPropertyFloat));
    ShaderVariantDescription variant;
    // The quad's vertex half and the fragment half make up one text, each part kept by its own
    // #ifdef.
    variant.code = std::string(kQuadVertexCode).append(kShowFragmentCode).c_str();
    variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
    variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    variant.matrices.push_back(Matrix("trelm_MatrixVP", 0));
    // Index 1 follows the matrix at 0, as matrices and vectors share one numbering; _Show takes 2.
    variant.vectors.push_back(Vector("_ZBufferParams", 1));
    VectorParameter show = Vector("_Show", 2);
    show.m_Dim = 1;
    variant.vectors.push_back(show);
    // Units follow the order of the list: depth 0, depth and normals 1, motion 2. The Metal form
    // is a separate text, so reordering the list means checking it too.
    int32_t unit = 0;
    for (const char* texture : { "_CameraDepthTexture", "_CameraDepthNormalsTexture", "_CameraMotionVectorsTexture" })
        variant.textures.push_back(Texture2DParameter(texture, unit++));
    variant.metal = MetalShowDepthNormalsMotionForm();
    description.subShaders.push_back(OpaqueSubShader(FullScreenPass(std::move(variant), false)));
    // The effect draws a full-screen quad and not a scene object, so the "RenderType" tag that
    // OpaqueSubShader adds is taken off again.
    description.subShaders.back().tags.clear();
    return description;
}
