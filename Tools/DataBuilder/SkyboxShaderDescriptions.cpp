// The skybox shaders of the test scenes, drawn around the camera after the opaque objects:
// without depth write or culling, testing less-or-equal so the sky shows only where nothing was
// drawn. "Skybox/6 Sided" has one pass per cube face (+z, -z, +x, -x, +y, -y), each showing its
// face's texture over the face's (u, v); "Skybox/Direction" is one pass colouring each pixel by
// the direction from the camera, normalize(direction) / 2 + 1 / 2, drawn over the sky sphere
// (whose texture coordinates are its unit positions). Each pass has a "TRELM_SINGLE_PASS_STEREO"
// twin for both eyes in one pass.
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/SinglePassStereoVariant.h"

#include <string>

using namespace ShaderDescriptionParts;

namespace
{
    const char* const kFaceVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_TEXCOORD0 = in_TEXCOORD0;\n"
        "}\n"
        "#endif\n";

    const char* const kDirectionCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec3 in_TEXCOORD0;\n"
        "out highp vec3 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_TEXCOORD0 = in_TEXCOORD0;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "in highp vec3 vs_TEXCOORD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = vec4(normalize(vs_TEXCOORD0) * 0.5 + 0.5, 1.0);\n"
        "}\n"
        "#endif\n";

    std::string FaceFragmentCode(const char* texture)
    {
        return std::string("#ifdef FRAGMENT\n"
                           "#version 300 es\n"
                           "precision highp float;\n"
                           "uniform mediump sampler2D ")
            .append(texture)
            .append(";\n"
                    "in highp vec2 vs_TEXCOORD0;\n"
                    "layout(location = 0) out mediump vec4 SV_Target0;\n"
                    "void main() { SV_Target0 = texture(")
            .append(texture)
            .append(", vs_TEXCOORD0); }\n"
                    "#endif\n");
    }

    ShaderPassDescription SkyPass(ShaderVariantDescription variant)
    {
        ShaderPassDescription pass = OnePass(std::move(variant));
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullOff;
        // Both eyes in one pass draw the sky with each eye's own projection.
        AddSinglePassStereoVariants(pass);
        return pass;
    }

}

const char* const kSkyboxFaceTextures[kSkyboxFaceCount] = { "_FrontTex", "_BackTex", "_RightTex", "_LeftTex", "_UpTex", "_DownTex" };

ShaderDescription DescribeSixSidedSkyboxShader()
{
    ShaderDescription description;
    description.assetName = "Skybox-6Sided.shader";
    description.name = "Skybox/6 Sided";
    ShaderSubShaderDescription subShader;
    for (int face = 0; face < kSkyboxFaceCount; ++face)
    {
        const char* name = kSkyboxFaceTextures[face];
        SerializedProperty texture = Property(name, name, kPropertyTexture);
        texture.m_DefTexture.m_DefaultName = "grey";
        texture.m_DefTexture.m_TexDim = kTexture2D;
        description.properties.push_back(texture);
        ShaderVariantDescription variant = TransformedVariant(std::string(kFaceVertexCode).append(FaceFragmentCode(name)).c_str());
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        variant.textures.push_back(Texture2DParameter(name, 0));
        variant.metal = MetalSkyboxFaceForm(name);
        subShader.passes.push_back(SkyPass(std::move(variant)));
    }
    description.subShaders.push_back(std::move(subShader));
    return description;
}

ShaderDescription DescribeDirectionSkyShader()
{
    ShaderDescription description;
    description.assetName = "Skybox-Direction.shader";
    description.name = "Skybox/Direction";
    ShaderVariantDescription variant = TransformedVariant(kDirectionCode);
    variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    variant.metal = MetalSkyDirectionForm();
    ShaderSubShaderDescription subShader;
    subShader.passes.push_back(SkyPass(std::move(variant)));
    description.subShaders.push_back(std::move(subShader));
    return description;
}
