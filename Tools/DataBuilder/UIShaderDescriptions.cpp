// The canvas shaders "UI/Default" and "UI/DefaultETC1": the texture (plus "_TextureSampleAdd",
// which makes an alpha-only texture white) times the vertex colour, alpha-blended in the
// transparent queue, both faces, no depth write, the depth test from the global
// "trelm_GUIZTestMode" (always for overlays, less-or-equal inside cameras). The
// "TRELM_UI_CLIP_RECT" variant cuts what lies outside "_ClipRect" (canvas space: the vertices
// are written in it). The ETC1 kind takes its alpha from "_AlphaTex"'s red channel. Masks draw
// with the stencil state and colour mask taken from the material ("_Stencil", "_StencilComp",
// "_StencilOp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask"); the
// "TRELM_UI_ALPHACLIP" variant discards what is all but transparent, so a mask writes its
// stencil only where it has ink.
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>

using namespace ShaderDescriptionParts;

namespace
{
    // Both keywords are independent switches, so four combinations exist and DescribeUIShader adds
    // a variant for each.
    const char* const kClipKeyword = "TRELM_UI_CLIP_RECT";
    const char* const kAlphaClipKeyword = "TRELM_UI_ALPHACLIP";

    // Hands the untransformed vertex position on as vs_CANVAS0, because the clip rectangle is
    // compared in the space the vertices were written in and not in world or clip space.
    const char* const kUIVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "out highp vec2 vs_CANVAS0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_COLOR0 = in_COLOR0;\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0;\n"
        "    vs_CANVAS0 = in_POSITION0.xy;\n"
        "}\n"
        "#endif\n";

    // Builds the fragment stage from optional pieces. Their order matters: the alpha texture
    // assigns color.a, clipping multiplies it, and the discard tests the result. Clipping before
    // the assignment would be overwritten, and discarding before clipping would let clipped pixels
    // through to the stencil.
    std::string FragmentCode(bool alphaTexture, bool clip, bool alphaClip)
    {
        std::string code =
            "#ifdef FRAGMENT\n"
            "#version 300 es\n"
            "precision highp float;\n"
            "uniform mediump sampler2D _MainTex;\n"
            "uniform mediump vec4 _TextureSampleAdd;\n";
        // Optional uniforms are declared only in the variants that use them; UIVariant adds their
        // records under the same flags.
        if (alphaTexture)
            code += "uniform mediump sampler2D _AlphaTex;\n";
        if (clip)
            code += "uniform highp vec4 _ClipRect;\n";
        code +=
            "in mediump vec4 vs_COLOR0;\n"
            "in highp vec2 vs_TEXCOORD0;\n"
            "in highp vec2 vs_CANVAS0;\n"
            "layout(location = 0) out mediump vec4 SV_Target0;\n"
            "void main()\n"
            "{\n"
            "    mediump vec4 color = (texture(_MainTex, vs_TEXCOORD0) + _TextureSampleAdd) * vs_COLOR0;\n";
        // Replaces the alpha computed from "_MainTex" instead of multiplying into it. A red value
        // of 0.8 with no sample add and a vertex alpha of 0.5 gives 0.4.
        if (alphaTexture)
            code += "    color.a = (texture(_AlphaTex, vs_TEXCOORD0).r + _TextureSampleAdd.a) * vs_COLOR0.a;\n";
        // step(edge, x) is 0 below the edge and 1 from it on, so the borders count as inside. With
        // a rectangle from (0, 0) to (100, 50), the point (100, 20) gives (1, 1) and keeps its
        // alpha, while (101, 20) gives (0, 1) and ends at alpha 0.
        if (clip)
            code +=
                "    highp vec2 inside = step(_ClipRect.xy, vs_CANVAS0) * step(vs_CANVAS0, _ClipRect.zw);\n"
                "    color.a *= inside.x * inside.y;\n";
        // An alpha of 1/255, about 0.004, survives the threshold; a clipped pixel with alpha 0
        // does not.
        if (alphaClip)
            code += "    if (color.a < 0.001) discard;\n";
        code += "    SV_Target0 = color;\n}\n#endif\n";
        return code;
    }

    // One set of flags drives the GLSL text, the keywords, the parameter records and the Metal
    // form. They must stay in step: a uniform in the text without its record would get no value
    // from the material.
    ShaderVariantDescription UIVariant(bool alphaTexture, bool clip, bool alphaClip)
    {
        ShaderVariantDescription variant = TransformedVariant((std::string(kUIVertexCode) + FragmentCode(alphaTexture, clip, alphaClip)).c_str());
        if (clip)
            variant.keywords.emplace_back(kClipKeyword, kMemShader);
        if (alphaClip)
            variant.keywords.emplace_back(kAlphaClipKeyword, kMemShader);
        variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        // Counts on from 2 in the order the vectors are added: "_TextureSampleAdd" takes 2 and,
        // when clipping, "_ClipRect" takes 3.
        int32_t index = 2;
        variant.vectors.push_back(Vector("_TextureSampleAdd", index++));
        if (clip)
            variant.vectors.push_back(Vector("_ClipRect", index++));
        variant.textures.push_back(Texture2DParameter("_MainTex", 0));
        // The slot is fixed at 1, next to "_MainTex" at 0.
        if (alphaTexture)
            variant.textures.push_back(Texture2DParameter("_AlphaTex", 1));
        variant.metal = MetalCanvasForm(alphaTexture, clip, alphaClip);
        return variant;
    }

    // Declares the material properties, then one sub-shader with one pass holding the four keyword
    // variants. The two public functions differ only in the names and in alphaTexture.
    ShaderDescription DescribeUIShader(const char* assetName, const char* name, bool alphaTexture)
    {
        ShaderDescription description;
        description.assetName = assetName;
        description.name = name;
        description.properties.push_back(MainTextureProperty("Sprite Texture"));
        if (alphaTexture)
        {
            // Starts from the main texture's property and changes the name, so the alpha texture
            // shares its remaining settings.
            SerializedProperty alpha = MainTextureProperty("Alpha (A)");
            alpha.m_Name = "_AlphaTex";
            description.properties.push_back(alpha);
        }
        description.properties.push_back(Property("_TextureSampleAdd", "Texture Sample Add", kPropertyVector));
        description.properties.push_back(Property("_ClipRect", "Clip Rect", kPropertyVector));
        description.properties.push_back(Property("_UseClipRect", "Use Clip Rect", kPropertyFloat));
        // The defaults make stencil and colour mask have no effect: the comparison always passes,
        // 255 covers all eight stencil bits and 15 all four colour channels. A material that sets
        // none of them draws as a plain canvas element.
        const struct
        {
            const char* name;
            const char* description;
            float value;
        } kStencilProperties[] = {
            {"_StencilComp", "Stencil Comparison", kCompareAlways},
            {"_Stencil", "Stencil ID", 0.0f},
            {"_StencilOp", "Stencil Operation", 0.0f},
            {"_StencilWriteMask", "Stencil Write Mask", 255.0f},
            {"_StencilReadMask", "Stencil Read Mask", 255.0f},
            {"_ColorMask", "Color Mask", 15.0f},
            {"_UseUIAlphaClip", "Use Alpha Clip", 0.0f},
        };
        for (const auto& stencil : kStencilProperties)
        {
            SerializedProperty property = Property(stencil.name, stencil.description, kPropertyFloat);
            // A float property uses just the first component of the default value.
            property.m_DefValue[0] = stencil.value;
            description.properties.push_back(property);
        }

        ShaderSubShaderDescription subShader;
        subShader.tags.emplace_back(core::string("Queue", kMemShader), core::string("Transparent", kMemShader));
        // The variant without keywords comes first, followed by clipping, alpha clipping and both
        // together.
        ShaderPassDescription pass = OnePass(UIVariant(alphaTexture, false, false));
        pass.variants.push_back(UIVariant(alphaTexture, true, false));
        pass.variants.push_back(UIVariant(alphaTexture, false, true));
        pass.variants.push_back(UIVariant(alphaTexture, true, true));
        // The fixed blend state is set first; the names given afterwards let single values of it
        // be taken from properties at draw time.
        AlphaBlended(pass.state);
        // Not among the properties declared above, unlike the stencil and colour mask names that
        // follow, so a material of this shader does not carry a value of its own for it.
        pass.state.zTest.name.Init("trelm_GUIZTestMode");
        pass.state.stencilRef.name.Init("_Stencil");
        pass.state.stencilReadMask.name.Init("_StencilReadMask");
        pass.state.stencilWriteMask.name.Init("_StencilWriteMask");
        // The comparison and the pass operation are the two parts of the stencil operation handed
        // to the material.
        pass.state.stencilOp.comp.name.Init("_StencilComp");
        pass.state.stencilOp.pass.name.Init("_StencilOp");
        // Only the first render target's mask is tied to the property, matching the single output
        // of the fragment stage.
        pass.state.rtBlend[0].colMask.name.Init("_ColorMask");
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }
}

ShaderDescription DescribeUIDefaultShader()
{
    return DescribeUIShader("UI-Default.shader", "UI/Default", false);
}

// With the alpha texture, so the shader has one property and one texture record more than the
// default one.
ShaderDescription DescribeUIDefaultETC1Shader()
{
    return DescribeUIShader("UI-DefaultETC1.shader", "UI/DefaultETC1", true);
}
