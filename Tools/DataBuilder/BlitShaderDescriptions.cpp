// The engine's hidden blit shaders and the image-effect shaders of the test scenes: one pass
// without depth test or culling, so a draw covers its target texel for texel, writing colour
// or (the "...ToDepth" ones) depth alone. All but "Hidden/ConvertTexture" take the blit's quad
// (the 0..1 box through the view-projection, texture coordinates per corner, "_MainTex_ST");
// it takes a clip-space quad whose corners give the texture coordinates. The "Hidden/VR/..."
// array sources sample slice "_ArraySliceIndex" (ES 3.0); the multisampled sources are read by
// sample 0 at the target texel and need ES 3.10's multisampled textures.
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>

using namespace ShaderDescriptionParts;

// The fragment stage's opening of every 2-D blit shader: the source texture and the one output.
#define TRELM_BLIT_FRAGMENT_HEAD \
    "#ifdef FRAGMENT\n" \
    "#version 300 es\n" \
    "precision highp float;\n" \
    "uniform highp sampler2D _MainTex;\n" \
    "in highp vec2 vs_TEXCOORD0;\n" \
    "layout(location = 0) out highp vec4 SV_Target0;\n"

namespace
{
    // The matrix arrives as four columns, so the sum is the matrix times (x, y, z, 1):
    // in_POSITION0.w is not read and the fourth column is added whole as the translation.
    // "_MainTex_ST" scales by xy and then offsets by zw, so (1, 1, 0, 0) passes the coordinates
    // through unchanged. The text has to close its own #endif and line, because DescribeBlitShader
    // appends the fragment text straight behind it.
    const char* const kQuadVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_MatrixVP[1] * in_POSITION0.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "}\n"
        "#endif\n";

    // Reads no uniform and no texture coordinate input: the clip position x = -1 gives coordinate
    // 0, x = 0 gives 0.5 and x = 1 gives 1, and y goes the same way. DescribeBlitShader therefore
    // declares neither matrix, "_MainTex_ST" nor a texture coordinate channel when it picks this
    // stage.
    const char* const kClipVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "in highp vec4 in_POSITION0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = vec4(in_POSITION0.xy, 0.0, 1.0);\n"
        "    vs_TEXCOORD0 = in_POSITION0.xy * 0.5 + 0.5;\n"
        "}\n"
        "#endif\n";

    // Shared by the plain copy, the copy into an array slice and the distortion mesh, so a change
    // here reaches all three. The closing #endif pairs with the #ifdef that the head macro opens.
    const char* const kCopyFragmentCode =
        TRELM_BLIT_FRAGMENT_HEAD
        "void main() { SV_Target0 = texture(_MainTex, vs_TEXCOORD0); }\n"
        "#endif\n";

    // The colour of "_MainTex" and the depth of "_DepthTex" (its red channel) together.
    const char* const kCopyWithDepthFragmentCode =
        TRELM_BLIT_FRAGMENT_HEAD
        "uniform highp sampler2D _DepthTex;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0);\n"
        "    gl_FragDepth = texture(_DepthTex, vs_TEXCOORD0).r;\n"
        "}\n"
        "#endif\n";

    // 1 - c per channel, alpha kept.
    const char* const kInvertFragmentCode =
        TRELM_BLIT_FRAGMENT_HEAD
        "void main()\n"
        "{\n"
        "    vec4 c = texture(_MainTex, vs_TEXCOORD0);\n"
        "    SV_Target0 = vec4(1.0 - c.rgb, c.a);\n"
        "}\n"
        "#endif\n";

    // c / 2 per channel, alpha kept.
    const char* const kHalveFragmentCode =
        TRELM_BLIT_FRAGMENT_HEAD
        "void main()\n"
        "{\n"
        "    vec4 c = texture(_MainTex, vs_TEXCOORD0);\n"
        "    SV_Target0 = vec4(c.rgb * 0.5, c.a);\n"
        "}\n"
        "#endif\n";

    // Face "_faceIndex" (+x, -x, +y, -y, +z, -z) of the cube: the direction whose face
    // coordinates are the target's, so face texel (s, t) lands on target texel (s, t).
    const char* const kConvertFragmentCode =
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform highp float _faceIndex;\n"
        "uniform highp samplerCube _MainTex;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    vec2 st = vs_TEXCOORD0 * 2.0 - 1.0;\n"
        "    int face = int(_faceIndex + 0.5);\n"
        "    vec3 direction = face == 0 ? vec3(1.0, -st.y, -st.x)\n"
        "        : face == 1 ? vec3(-1.0, -st.y, st.x)\n"
        "        : face == 2 ? vec3(st.x, 1.0, st.y)\n"
        "        : face == 3 ? vec3(st.x, -1.0, -st.y)\n"
        "        : face == 4 ? vec3(st.x, -st.y, 1.0)\n"
        "        : vec3(-st.x, -st.y, -1.0);\n"
        "    SV_Target0 = texture(_MainTex, direction);\n"
        "}\n"
        "#endif\n";

    // The blit quad's vertex stage at GLSL ES 3.10, for the multisampled sources.
    const char* const kQuadVertexCode310 =
        "#ifdef VERTEX\n"
        "#version 310 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_MatrixVP[1] * in_POSITION0.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "}\n"
        "#endif\n";

    // A depth texture's depth (its red channel, compared nowhere) in every channel.
    const char* const kCopyDepthFragmentCode =
        TRELM_BLIT_FRAGMENT_HEAD
        "void main() { SV_Target0 = vec4(texture(_MainTex, vs_TEXCOORD0).r); }\n"
        "#endif\n";

    // The source's depth becomes the target's.
    const char* const kToDepthFragmentCode =
        TRELM_BLIT_FRAGMENT_HEAD
        "void main()\n"
        "{\n"
        "    gl_FragDepth = texture(_MainTex, vs_TEXCOORD0).r;\n"
        "    SV_Target0 = vec4(0.0);\n"
        "}\n"
        "#endif\n";

    // Sample 0 of the multisampled source at the target's texel.
    const char* const kToDepthMSAAFragmentCode =
        "#ifdef FRAGMENT\n"
        "#version 310 es\n"
        "precision highp float;\n"
        "uniform highp sampler2DMS _MainTex;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    gl_FragDepth = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0).r;\n"
        "    SV_Target0 = vec4(0.0);\n"
        "}\n"
        "#endif\n";

    // Slice "_ArraySliceIndex" of a 2-D array source.
#define TRELM_BLIT_ARRAY_FRAGMENT_HEAD \
    "#ifdef FRAGMENT\n" \
    "#version 300 es\n" \
    "precision highp float;\n" \
    "uniform highp sampler2DArray _MainTex;\n" \
    "uniform highp float _ArraySliceIndex;\n" \
    "in highp vec2 vs_TEXCOORD0;\n" \
    "layout(location = 0) out highp vec4 SV_Target0;\n"

    // The third coordinate is the layer itself, not a 0..1 fraction. texture() rounds it to the
    // nearest layer, so the float index needs no rounding here, unlike in the texelFetch form
    // below.
    const char* const kArraySliceFragmentCode =
        TRELM_BLIT_ARRAY_FRAGMENT_HEAD
        "void main() { SV_Target0 = texture(_MainTex, vec3(vs_TEXCOORD0, _ArraySliceIndex)); }\n"
        "#endif\n";

    // The zero written to SV_Target0 never shows: with toDepth set the pass masks every colour
    // channel, and gl_FragDepth is the only result that reaches the target.
    const char* const kArraySliceToDepthFragmentCode =
        TRELM_BLIT_ARRAY_FRAGMENT_HEAD
        "void main()\n"
        "{\n"
        "    gl_FragDepth = texture(_MainTex, vec3(vs_TEXCOORD0, _ArraySliceIndex)).r;\n"
        "    SV_Target0 = vec4(0.0);\n"
        "}\n"
        "#endif\n";

#undef TRELM_BLIT_ARRAY_FRAGMENT_HEAD

    // texelFetch takes whole numbers, so 0.5 is added before the slice index is truncated: 1.9999
    // becomes 2.4999 and then 2, where plain truncation would pick slice 1. The texel comes from
    // gl_FragCoord, whose centre (5.5, 3.5) truncates to (5, 3), so source and target texels
    // correspond one to one and vs_TEXCOORD0 is unused. The extension supplies sampler2DMSArray,
    // which ES 3.10 alone lacks, and its line has to stand before the first declaration.
    const char* const kArraySliceToDepthMSAAFragmentCode =
        "#ifdef FRAGMENT\n"
        "#version 310 es\n"
        "#extension GL_OES_texture_storage_multisample_2d_array : require\n"
        "precision highp float;\n"
        "uniform highp sampler2DMSArray _MainTex;\n"
        "uniform highp float _ArraySliceIndex;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    gl_FragDepth = texelFetch(_MainTex, ivec3(ivec2(gl_FragCoord.xy), int(_ArraySliceIndex + 0.5)), 0).r;\n"
        "    SV_Target0 = vec4(0.0);\n"
        "}\n"
        "#endif\n";

    // In the same numbering as kTexture2D and the 4 that marks the cube source in
    // DescribeBlitShader.
    constexpr int32_t kTexture2DArray = 5;
    // Shader capability bits: 2-D arrays, multisampled textures.
    constexpr uint32_t kNeeds2DArrays = 0x400, kNeedsMultisampledTextures = 0x100000;

    // How a blit shader differs from the plain copy.
    struct BlitShaderForm
    {
        // Goes into both the property and the texture parameter, and has to agree with the sampler
        // type the fragment text declares. The value 4 also makes DescribeBlitShader declare
        // "_faceIndex".
        int32_t textureDimension = kTexture2D;
        // Picks the vertex stage and, with it, which channels and uniforms are declared; false
        // means the clip-space stage, which needs positions alone.
        bool quad = true;
        // Besides marking the texture parameter, this moves the quad's vertex stage to ES 3.10,
        // since both stages of an ES program must be of one GLSL version. It does not change the
        // clip-space stage.
        bool multisampled = false;
        // Declares "_ArraySliceIndex" only. The texture dimension is not derived from it, so a
        // form for an array source sets both.
        bool arraySlice = false;
        // Writes the target's depth (every test passing, colour untouched) instead of colour.
        bool toDepth = false;
        // Capability bits the device must have, all of them. They are not worked out from the
        // other fields: a form with an array or multisampled source names its bits here itself,
        // and 0 asks for nothing beyond the base level.
        uint32_t requirements = 0;
    };

    // Builds one property, one subshader, one pass and one variant, and the callers that add to
    // the result rely on that when they index element 0 at each level. Nothing here compares the
    // fragment text with the form, so the uniforms, sampler type and GLSL version in the text have
    // to be kept in step with the form by hand.
    ShaderDescription DescribeBlitShader(const char* assetName, const char* name, const char* fragment, const BlitShaderForm& form)
    {
        const int32_t textureDimension = form.textureDimension;
        const bool quad = form.quad;
        ShaderDescription description;
        description.assetName = assetName;
        description.name = name;
        SerializedProperty mainTexture = MainTextureProperty("Texture");
        // MainTextureProperty presets the 2-D dimension, which the array and cube sources have to
        // replace. The default texture name it sets stays.
        mainTexture.m_DefTexture.m_TexDim = textureDimension;
        description.properties.push_back(mainTexture);

        ShaderVariantDescription variant;
        // The form decides in this order: no quad gives the clip-space stage whatever multisampled
        // says, then multisampled gives the ES 3.10 quad, and otherwise the ES 3.00 quad is used.
        const char* vertex = !quad ? kClipVertexCode : (form.multisampled ? kQuadVertexCode310 : kQuadVertexCode);
        // One string carries both stages, vertex first, each in its own #ifdef block with its own
        // #version line.
        variant.code = std::string(vertex).append(fragment).c_str();
        variant.requirements = form.requirements;
        variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
        // These three inputs exist only in the quad's vertex texts. The matrix is named without
        // the "hlslcc_mtx4x4" prefix that its GLSL array carries.
        if (quad)
        {
            variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
            variant.matrices.push_back(Matrix("trelm_MatrixVP", 0));
            variant.vectors.push_back(Vector("_MainTex_ST", 1));
        }
        TextureParameter texture = Texture2DParameter("_MainTex", 0);
        // Texture2DParameter presets the 2-D dimension too, so it is replaced here just as in the
        // property above.
        texture.m_Dim = textureDimension;
        texture.m_MultiSampled = form.multisampled;
        variant.textures.push_back(texture);
        // Index 2 follows the matrix at 0 and "_MainTex_ST" at 1. The uniform is a single float,
        // so the four components that Vector sets are cut to one.
        if (form.arraySlice)
        {
            VectorParameter slice = Vector("_ArraySliceIndex", 2);
            slice.m_Dim = 1;
            variant.vectors.push_back(slice);
        }
        // The cube source comes with the clip-space stage, which declares no matrix and no
        // "_MainTex_ST", so index 0 is free for the face number. A cube form drawn with the quad
        // would need another index.
        if (textureDimension == 4)
        {
            VectorParameter face = Vector("_faceIndex", 0);
            face.m_Dim = 1;
            variant.vectors.push_back(face);
        }
        // OnePass presets a less-equal depth test and depth writing, so the blit's own state has
        // to be set after it. The variant is moved from here and must be complete by now.
        ShaderPassDescription pass = OnePass(std::move(variant));
        // Every fragment passes, so a depth blit replaces the target's depth even where the stored
        // value is nearer.
        pass.state.zTest.val = kCompareAlways;
        pass.state.zWrite.val = form.toDepth ? 1.0f : 0.0f;
        pass.state.culling.val = kCullOff;
        // The depth forms still output a colour of zero; an empty channel mask on the one target
        // they draw to keeps that from erasing what is there.
        if (form.toDepth)
            pass.state.rtBlend[0].colMask.val = 0.0f;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }
}

ShaderDescription DescribeBlitCopyShader()
{
    ShaderDescription description = DescribeBlitShader("BlitCopy.shader", "Hidden/BlitCopy", kCopyFragmentCode, BlitShaderForm {});
    // DescribeBlitShader fills in only the GLSL text, so the Metal form is attached to the
    // finished description's single variant.
    description.subShaders[0].passes[0].variants[0].metal = MetalBlitEffectForm(MetalBlitEffect::kCopy);
    return description;
}

ShaderDescription DescribeBlitTexArraySliceShader()
{
    BlitShaderForm form;
    form.textureDimension = kTexture2DArray;
    form.arraySlice = true;
    // Without this bit a device lacking array textures would try to build the program instead of
    // reporting the shader as unsupported.
    form.requirements = kNeeds2DArrays;
    return DescribeBlitShader("BlitTexArraySlice.shader", "Hidden/VR/BlitTexArraySlice", kArraySliceFragmentCode, form);
}

ShaderDescription DescribeBlitCopyWithDepthShader()
{
    ShaderDescription description = DescribeBlitShader("BlitCopyWithDepth.shader", "Hidden/BlitCopyWithDepth", kCopyWithDepthFragmentCode, BlitShaderForm {});
    description.properties.push_back(MainTextureProperty("Depth"));
    // MainTextureProperty always names its result "_MainTex", so the copy for depth is renamed.
    // The name has to be the same here, in the texture parameter and in the fragment's sampler.
    description.properties.back().m_Name = "_DepthTex";
    ShaderPassDescription& pass = description.subShaders[0].passes[0];
    // Unit 0 already belongs to "_MainTex".
    pass.variants[0].textures.push_back(Texture2DParameter("_DepthTex", 1));
    // The form's toDepth would turn depth writing on but mask colour as well, and this shader
    // writes both. So it starts from the plain form, whose depth writing is off, and switches on
    // that one state; the test stays at always.
    pass.state.zWrite.val = 1.0f;
    return description;
}

ShaderDescription DescribeBlitCopyDepthShader()
{
    // The depth goes out as a colour, so the plain form fits: depth writing off, colour channels
    // open.
    return DescribeBlitShader("BlitCopyDepth.shader", "Hidden/BlitCopyDepth", kCopyDepthFragmentCode, BlitShaderForm {});
}

ShaderDescription DescribeConvertTextureShader()
{
    BlitShaderForm form;
    form.textureDimension = 4;
    // The clip-space stage goes together with the cube dimension: it leaves index 0 to
    // "_faceIndex" and gives the 0..1 coordinates that the fragment stage spreads to -1..1.
    form.quad = false;
    return DescribeBlitShader("ConvertTexture.shader", "Hidden/ConvertTexture", kConvertFragmentCode, form);
}

ShaderDescription DescribeBlitToDepthShader()
{
    BlitShaderForm form;
    form.toDepth = true;
    return DescribeBlitShader("BlitToDepth.shader", "Hidden/BlitToDepth", kToDepthFragmentCode, form);
}

ShaderDescription DescribeBlitToDepthMSAAShader()
{
    BlitShaderForm form;
    form.toDepth = true;
    // Selects the ES 3.10 vertex stage that kToDepthMSAAFragmentCode has to be linked with, and
    // marks the source as multisampled.
    form.multisampled = true;
    form.requirements = kNeedsMultisampledTextures;
    return DescribeBlitShader("BlitToDepth_MSAA.shader", "Hidden/BlitToDepth_MSAA", kToDepthMSAAFragmentCode, form);
}

ShaderDescription DescribeBlitTexArraySliceToDepthShader()
{
    BlitShaderForm form;
    form.textureDimension = kTexture2DArray;
    form.arraySlice = true;
    form.toDepth = true;
    form.requirements = kNeeds2DArrays;
    return DescribeBlitShader("BlitTexArraySliceToDepth.shader", "Hidden/VR/BlitTexArraySliceToDepth", kArraySliceToDepthFragmentCode, form);
}

ShaderDescription DescribeBlitTexArraySliceToDepthMSAAShader()
{
    BlitShaderForm form;
    form.textureDimension = kTexture2DArray;
    form.arraySlice = true;
    form.toDepth = true;
    form.multisampled = true;
    // Both bits are needed at once, 0x400 | 0x100000 = 0x100400; a device with only one of them
    // does not support the shader.
    form.requirements = kNeeds2DArrays | kNeedsMultisampledTextures;
    return DescribeBlitShader("BlitTexArraySliceToDepth_MSAA.shader", "Hidden/VR/BlitTexArraySliceToDepth_MSAA", kArraySliceToDepthMSAAFragmentCode, form);
}

ShaderDescription DescribeBlitFromTex2DToTexArraySliceShader()
{
    // The target binding picks the slice; the source is a plain 2-D texture.
    return DescribeBlitShader("BlitFromTex2DToTexArraySlice.shader", "Hidden/VR/BlitFromTex2DToTexArraySlice", kCopyFragmentCode, BlitShaderForm {});
}

ShaderDescription DescribeVRDistortionShader()
{
    // A distortion mesh is a blit quad of many cells: the same stages draw it.
    return DescribeBlitShader("Internal-VRDistortion.shader", "Hidden/VR/Internal-VRDistortion", kCopyFragmentCode, BlitShaderForm {});
}

ShaderDescription DescribeInvertEffectShader()
{
    ShaderDescription description = DescribeBlitShader("ImageEffect-Invert.shader", "ImageEffects/Invert", kInvertFragmentCode, BlitShaderForm {});
    // The effect named here has to match the GLSL fragment above it, since the two are separate
    // texts for the same result.
    description.subShaders[0].passes[0].variants[0].metal = MetalBlitEffectForm(MetalBlitEffect::kInvert);
    return description;
}

ShaderDescription DescribeHalveEffectShader()
{
    ShaderDescription description = DescribeBlitShader("ImageEffect-Halve.shader", "ImageEffects/Halve", kHalveFragmentCode, BlitShaderForm {});
    description.subShaders[0].passes[0].variants[0].metal = MetalBlitEffectForm(MetalBlitEffect::kHalve);
    return description;
}

#undef TRELM_BLIT_FRAGMENT_HEAD
