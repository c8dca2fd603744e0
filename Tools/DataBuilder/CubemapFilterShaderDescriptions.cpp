// The reflection probes' hidden cube-map shaders, found by name: each draws one face quad whose
// texture coordinates are the face's cube directions (the 0..1 box through the view-projection)
// into one mip of a cube render texture, without depth test, write or culling.
// "Hidden/CubeCopy" samples "_MainTex" at level "_Level"; "Hidden/CubeBlend" mixes "_TexA" and
// "_TexB" by "_value" at "_Level"; "Hidden/CubeBlur" averages a (2 "_Radius" + 1)² grid of
// directions "_Scale" texels of the written level ("_Texel" of a face) apart around the
// direction, at "_Level".
#include "Tools/DataBuilder/MetalProbeShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>
#include <utility>
#include <vector>

using namespace ShaderDescriptionParts;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace CubeFilterShaders
{
    // The dimension value that marks a texture as a cube. Property and parameter must both carry
    // it, because the fragments declare their textures as samplerCube.
    constexpr int32_t kTextureCube = 4;

    // Vertex stage shared by the three shaders. The matrix arrives as four columns, and the last
    // one is added unscaled, so the position's w is taken as 1 whatever the mesh holds. The
    // texture coordinate passes through as a three-component direction and is not normalized here.
    const char* const kFaceVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec3 in_TEXCOORD0;\n"
        "out highp vec3 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_MatrixVP[1] * in_POSITION0.y\n"
        "        + hlslcc_mtx4x4trelm_MatrixVP[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0;\n"
        "}\n"
        "#endif\n";

// Opens the FRAGMENT block and leaves it open, so each text that starts with this head must end
// with its own #endif. What the head declares, such as _Level and the output, must not be declared
// again after it.
#define TRELM_CUBE_FRAGMENT_HEAD \
    "#ifdef FRAGMENT\n" \
    "#version 300 es\n" \
    "precision highp float;\n" \
    "uniform highp float _Level;\n" \
    "in highp vec3 vs_TEXCOORD0;\n" \
    "layout(location = 0) out highp vec4 SV_Target0;\n"

    // textureLod takes the level from _Level, so the mip that is read does not depend on the size
    // of the face being drawn.
    const char* const kCopyFragmentCode =
        TRELM_CUBE_FRAGMENT_HEAD
        "uniform highp samplerCube _MainTex;\n"
        "void main() { SV_Target0 = textureLod(_MainTex, vs_TEXCOORD0, _Level); }\n"
        "#endif\n";

    // The mix factor is 1 - _value, which makes _value the weight of _TexA: 1 gives _TexA alone, 0
    // gives _TexB alone, and 0.25 gives a quarter of _TexA with three quarters of _TexB.
    const char* const kBlendFragmentCode =
        TRELM_CUBE_FRAGMENT_HEAD
        "uniform highp samplerCube _TexA;\n"
        "uniform highp samplerCube _TexB;\n"
        "uniform highp float _value;\n"
        "void main() { SV_Target0 = mix(textureLod(_TexA, vs_TEXCOORD0, _Level), textureLod(_TexB, vs_TEXCOORD0, _Level), 1.0 - _value); }\n"
        "#endif\n";

    // A face spans 2 units of direction: a texel of the written level is 2 "_Texel" wide.
    const char* const kBlurFragmentCode =
        TRELM_CUBE_FRAGMENT_HEAD
        "uniform highp samplerCube _MainTex;\n"
        "uniform highp float _Texel;\n"
        "uniform highp float _Scale;\n"
        "uniform highp float _Radius;\n"
        "void main()\n"
        "{\n"
        "    vec3 n = normalize(vs_TEXCOORD0);\n"
        "    vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
        "    vec3 t = normalize(cross(up, n));\n"
        "    vec3 b = cross(n, t);\n"
        "    float step = 2.0 * _Texel * _Scale;\n"
        "    int radius = int(clamp(_Radius, 0.0, 3.0));\n"
        "    vec4 sum = vec4(0.0);\n"
        "    float count = 0.0;\n"
        "    for (int i = -3; i <= 3; ++i)\n"
        "        for (int j = -3; j <= 3; ++j)\n"
        "            if (abs(i) <= radius && abs(j) <= radius)\n"
        "            {\n"
        "                sum += textureLod(_MainTex, n + (t * float(i) + b * float(j)) * step, _Level);\n"
        "                count += 1.0;\n"
        "            }\n"
        "    SV_Target0 = sum / count;\n"
        "}\n"
        "#endif\n";

#undef TRELM_CUBE_FRAGMENT_HEAD

    // Starts from the plain texture property, then replaces its default texture and its dimension.
    SerializedProperty CubeProperty(const char* name)
    {
        SerializedProperty property = Property(name, name, kPropertyTexture);
        property.m_DefTexture.m_DefaultName = "black";
        property.m_DefTexture.m_TexDim = kTextureCube;
        return property;
    }

    // The helper describes a 2-D texture; only the dimension is changed, and the name and index
    // stay as given.
    TextureParameter CubeParameter(const char* name, int32_t index)
    {
        TextureParameter texture = Texture2DParameter(name, index);
        texture.m_Dim = kTextureCube;
        return texture;
    }

    // One component instead of a whole vector, to match the uniforms declared as float in the
    // fragments.
    VectorParameter Scalar(const char* name, int32_t index)
    {
        VectorParameter value = Vector(name, index);
        value.m_Dim = 1;
        return value;
    }

    // Builds one subshader with one pass and one variant. The names in textures and scalars must
    // be spelled as the uniforms in the fragment text, and filter must name the same effect as
    // that text, since nothing here compares them.
    ShaderDescription DescribeCubeShader(const char* assetName, const char* name, const char* fragment, const std::vector<const char*>& textures,
                                         const std::vector<const char*>& scalars, MetalCubeFilter filter)
    {
        ShaderDescription description;
        description.assetName = assetName;
        description.name = name;
        for (const char* texture : textures)
            description.properties.push_back(CubeProperty(texture));
        ShaderVariantDescription variant;
        // Each stage sits inside its own #ifdef, so both can share one string and each compile
        // sees only its half.
        variant.code = std::string(kFaceVertexCode).append(fragment).c_str();
        variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        variant.matrices.push_back(Matrix("trelm_MatrixVP", 0));
        // The matrix holds index 0, so scalars count from 1 in list order: for the blur, _Level is
        // 1, _Texel 2, _Scale 3 and _Radius 4.
        int32_t index = 1;
        for (const char* scalar : scalars)
            variant.vectors.push_back(Scalar(scalar, index++));
        // Textures are numbered separately from 0, so the blend has _TexA at 0 and _TexB at 1.
        for (size_t t = 0; t < textures.size(); ++t)
            variant.textures.push_back(CubeParameter(textures[t], int32_t(t)));
        variant.metal = MetalCubeFilterForm(filter);
        ShaderPassDescription pass = OnePass(std::move(variant));
        // With these three states the quad is drawn whatever depth is bound and whichever way its
        // corners wind.
        pass.state.zTest.val = kCompareAlways;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullOff;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }
}

ShaderDescription DescribeCubeCopyShader()
{
    return CubeFilterShaders::DescribeCubeShader("CubeCopy.shader", "Hidden/CubeCopy", CubeFilterShaders::kCopyFragmentCode, { "_MainTex" }, { "_Level" }, MetalCubeFilter::kCopy);
}

ShaderDescription DescribeCubeBlendShader()
{
    return CubeFilterShaders::DescribeCubeShader("CubeBlend.shader", "Hidden/CubeBlend", CubeFilterShaders::kBlendFragmentCode, { "_TexA", "_TexB" }, { "_Level", "_value" }, MetalCubeFilter::kBlend);
}

// The blur's loops have fixed bounds of -3 to 3 and skip what lies outside the radius, so a wider
// clamp of _Radius needs wider loops too. A radius of 2 averages 25 samples; 0 still takes the
// centre one, so the division never meets a zero count. With _Texel 1/16 and _Scale 1 the samples
// lie 0.125 apart.
ShaderDescription DescribeCubeBlurShader()
{
    return CubeFilterShaders::DescribeCubeShader("CubeBlur.shader", "Hidden/CubeBlur", CubeFilterShaders::kBlurFragmentCode, { "_MainTex" }, { "_Level", "_Texel", "_Scale", "_Radius" }, MetalCubeFilter::kBlur);
}
