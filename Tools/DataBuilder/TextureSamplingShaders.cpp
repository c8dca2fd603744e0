/*
 * Turns a small record of GLSL snippets into a complete shader description. Each
 * SamplingShaderKind constant supplies a sampler type, a texture name and a lookup expression as
 * text; DescribeSamplingShader hands them to SamplingSubShader, which pastes them into one program
 * and fills the parameter records the engine binds by. The texture name in the GLSL and in the
 * record comes from the same string, so the two cannot drift apart. The snippets are joined as
 * they are, so a new kind has to supply a lookup that fits its sampler and its GLSL version.
 */
#include "Tools/DataBuilder/TextureSamplingShaders.h"

#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>

namespace SamplingShaders
{
    // The lookup takes as many components as the sampler type demands: a direction for a cube, a
    // position for a volume, and for an array (x, y) plus the layer in z.
    const SamplingShaderKind kCube = {"cube", "300 es", "samplerCube", "_Tex", "texture(_Tex, _Coord.xyz)", 4, 0, false};
    const SamplingShaderKind kVolume = {"volume", "300 es", "sampler3D", "_Tex", "texture(_Tex, _Coord.xyz)", 3, 0, false};
    const SamplingShaderKind kArray = {"array", "300 es", "sampler2DArray", "_Tex", "texture(_Tex, _Coord.xyz)", 5, 0, false};
    // A cube-map array takes a four-component coordinate, so the whole of "_Coord" is passed. This
    // is the one kind that asks for the 2-D fallback.
    const SamplingShaderKind kCubes = {"cubes", "320 es", "samplerCubeArray", "_Tex", "texture(_Tex, _Coord)", 6, 0x2000, true};
    // The direction whose face coordinates are (sc, tc) = (S, T), by the major axis's table of
    // cube-map lookups: +x (-z, -y), -x (z, -y), +y (x, z), -y (x, -z), +z (x, -y), -z (-x, -y).
    const SamplingShaderKind kCubeFaces = {"cube-faces", "320 es", "samplerCubeArray", "_Tex", "texture(_Tex, FaceDirection())", 6, 0x2000, false,
        "vec4 FaceDirection()\n{\n"
        "    vec2 st = (gl_FragCoord.xy - _Coord.xy) / _Coord.w * 2.0 - 1.0;\n"
        "    float S = st.x, T = st.y;\n"
        "    float cube = floor((_Coord.z + 0.5) / 6.0);\n"
        "    int face = int(_Coord.z - cube * 6.0 + 0.5);\n"
        "    vec3 d = face == 0 ? vec3(1.0, -T, -S) : face == 1 ? vec3(-1.0, -T, S) : face == 2 ? vec3(S, 1.0, T)\n"
        "           : face == 3 ? vec3(S, -1.0, -T) : face == 4 ? vec3(S, -T, 1.0) : vec3(-S, -T, -1.0);\n"
        "    return vec4(d, cube);\n}\n"};
    const SamplingShaderKind kWhite = {"white", "300 es", "sampler2D", "white", "texture(white, _Coord.xy)", 2, 0, false};
    const SamplingShaderKind kGrey = {"grey", "300 es", "sampler2D", "grey", "texture(grey, _Coord.xy)", 2, 0, false};
    // The explicit level replaces the choice that texture() would make from screen-space
    // derivatives.
    const SamplingShaderKind kTopLevel = {"top-level", "300 es", "sampler2D", "_Tex", "textureLod(_Tex, _Coord.xy, 0.0)", 2, 0, false};
    // The fragment program keeps only .rgb of the lookup, so alpha has to be spread over the
    // colour channels to be seen at all.
    const SamplingShaderKind kDither = {"dither", "300 es", "sampler2D", "_DitherMaskLOD2D", "texture(_DitherMaskLOD2D, _Coord.xy).aaaa", 2, 0, false};
}

namespace
{
    // Joins both stages into one text, each behind its own macro and with its own version line. A
    // null helpers is pasted as nothing; otherwise it lands after the uniforms and before main,
    // since GLSL needs a declaration before its use and the helpers may read "_Coord".
    ShaderSubShaderDescription SamplingSubShader(const char* version, const char* sampler, const char* texture, const char* lookup, int dimension,
                                                 uint32_t requirements, const char* helpers = nullptr)
    {
        using namespace ShaderDescriptionParts;
        // For kWhite the last line becomes "void main() { SV_Target0 = vec4((texture(white,
        // _Coord.xy)).rgb, 1.0); }".
        const std::string code = std::string("#ifdef VERTEX\n#version ") + version + "\n" +
            "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\nuniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
            "in highp vec4 in_POSITION0;\nvoid main()\n{\n" TRELM_GLSL_WORLD_AND_POSITION "}\n#endif\n" +
            "#ifdef FRAGMENT\n#version " + version + "\n" + "precision highp float;\nuniform highp vec4 _Coord;\nuniform highp " + sampler + " " + texture +
            ";\nlayout(location = 0) out mediump vec4 SV_Target0;\n" + (helpers != nullptr ? helpers : "") + "void main() { SV_Target0 = vec4((" + lookup + ").rgb, 1.0); }\n#endif\n";
        ShaderVariantDescription variant = TransformedVariant(code.c_str());
        variant.vectors.push_back(Vector("_Coord", 2));
        TextureParameter parameter;
        parameter.m_Name = texture;
        parameter.m_Index = 0;
        // Has to agree with the sampler type in the text: 2 goes with sampler2D, 4 with
        // samplerCube.
        parameter.m_Dim = dimension;
        variant.textures.push_back(parameter);
        variant.requirements = requirements;
        ShaderPassDescription pass = OnePass(std::move(variant));
        // With the test always passing and depth writes off, earlier draws cannot hide the mesh
        // and it leaves the depth buffer as it was.
        pass.state.zTest.val = kCompareAlways;
        pass.state.zWrite.val = 0.0f;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        return subShader;
    }
}

ShaderDescription DescribeSamplingShader(const SamplingShaderKind& kind)
{
    ShaderDescription description;
    description.assetName = std::string("Sample-").append(kind.name).append(".shader").c_str();
    description.name = std::string("Test/Sample-").append(kind.name).c_str();
    // Declared, so materials keep their values: "_Tex" without a default name, so a texture
    // of another kind reads the default texture of the sampler's.
    using namespace ShaderDescriptionParts;
    description.properties.push_back(Property("_Coord", "Coordinate", kPropertyVector));
    // Compared as a std::string because == on two const char* would compare addresses. Kinds that
    // sample a built-in texture get no texture property.
    if (std::string(kind.texture) == "_Tex")
    {
        SerializedProperty texture = Property("_Tex", "Texture", kPropertyTexture);
        texture.m_DefTexture.m_TexDim = kind.dimension;
        description.properties.push_back(texture);
    }
    description.subShaders.push_back(SamplingSubShader(kind.version, kind.sampler, kind.texture, kind.lookup, kind.dimension, kind.requirements, kind.helpers));
    // Added second, behind the sub-shader with the requirement. It keeps the texture's name but
    // drops the helpers and asks for nothing: for kCubes the lookup becomes "texture(_Tex,
    // _Coord.xy)" on a sampler2D.
    if (kind.fallback2D)
        description.subShaders.push_back(SamplingSubShader("300 es", "sampler2D", kind.texture, (std::string("texture(") + kind.texture + ", _Coord.xy)").c_str(), 2, 0));
    return description;
}
