// The engine's hidden blit shaders and the image-effect shaders of the test scenes: one pass
// without depth test, depth write or culling, so a draw covers its target texel for texel.
// "Hidden/BlitCopy" and the effects take the blit's quad (the 0..1 box through the view-
// projection, texture coordinates per corner, "_MainTex_ST"); "Hidden/ConvertTexture" takes a
// clip-space quad whose corners give the texture coordinates.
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

    const char* const kCopyFragmentCode =
        TRELM_BLIT_FRAGMENT_HEAD
        "void main() { SV_Target0 = texture(_MainTex, vs_TEXCOORD0); }\n"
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

    ShaderDescription DescribeBlitShader(const char* assetName, const char* name, const char* fragment, int32_t textureDimension, bool quad)
    {
        ShaderDescription description;
        description.assetName = assetName;
        description.name = name;
        SerializedProperty mainTexture = MainTextureProperty("Texture");
        mainTexture.m_DefTexture.m_TexDim = textureDimension;
        description.properties.push_back(mainTexture);

        ShaderVariantDescription variant;
        variant.code = std::string(quad ? kQuadVertexCode : kClipVertexCode).append(fragment).c_str();
        variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
        if (quad)
        {
            variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
            variant.matrices.push_back(Matrix("trelm_MatrixVP", 0));
            variant.vectors.push_back(Vector("_MainTex_ST", 1));
        }
        TextureParameter texture = Texture2DParameter("_MainTex", 0);
        texture.m_Dim = textureDimension;
        variant.textures.push_back(texture);
        if (textureDimension == 4)
        {
            VectorParameter face = Vector("_faceIndex", 0);
            face.m_Dim = 1;
            variant.vectors.push_back(face);
        }
        ShaderPassDescription pass = OnePass(std::move(variant));
        pass.state.zTest.val = kCompareAlways;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullOff;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }
}

ShaderDescription DescribeBlitCopyShader()
{
    return DescribeBlitShader("BlitCopy.shader", "Hidden/BlitCopy", kCopyFragmentCode, kTexture2D, true);
}

ShaderDescription DescribeConvertTextureShader()
{
    return DescribeBlitShader("ConvertTexture.shader", "Hidden/ConvertTexture", kConvertFragmentCode, 4, false);
}

ShaderDescription DescribeInvertEffectShader()
{
    return DescribeBlitShader("ImageEffect-Invert.shader", "ImageEffects/Invert", kInvertFragmentCode, kTexture2D, true);
}

ShaderDescription DescribeHalveEffectShader()
{
    return DescribeBlitShader("ImageEffect-Halve.shader", "ImageEffects/Halve", kHalveFragmentCode, kTexture2D, true);
}

#undef TRELM_BLIT_FRAGMENT_HEAD
