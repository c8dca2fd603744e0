// The immediate-mode GUI's hidden shaders: quads in GUI points drawn alpha-blended over what is
// there, each fragment's alpha cut by the clip texture where the GUI clip matrix puts it.
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>

using namespace ShaderDescriptionParts;

namespace
{
    // Shared by every GUI shader: the texture and clip coordinates, and the GUI position for
    // the rounded rectangle's shape.
    const char* const kGUIVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_GUIClipTextureMatrix[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "out highp vec2 vs_TEXCOORD1;\n"
        "out highp vec2 vs_TEXCOORD2;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_COLOR0 = in_COLOR0;\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "    vec4 clip = hlslcc_mtx4x4trelm_GUIClipTextureMatrix[0] * world.x + hlslcc_mtx4x4trelm_GUIClipTextureMatrix[1] * world.y\n"
        "        + hlslcc_mtx4x4trelm_GUIClipTextureMatrix[2] * world.z + hlslcc_mtx4x4trelm_GUIClipTextureMatrix[3] * world.w;\n"
        "    vs_TEXCOORD1 = clip.xy;\n"
        "    vs_TEXCOORD2 = world.xy;\n"
        "}\n"
        "#endif\n";

    // Declarations and helpers without a main. It opens the FRAGMENT block and leaves it open:
    // exactly one of the fragment texts below must follow, bringing main and the closing #endif.
    // In Texel(), a linear 0.5 becomes 1.055 × 0.5^0.4167 - 0.055, about 0.735, while 0 would give
    // -0.055, which the max holds at 0.
    const char* const kGUIFragmentHead =
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform mediump float _ManualTex2SRGB;\n"
        "uniform vec4 _Rect;\n"
        "uniform vec4 _CornerRadiuses;\n"
        "uniform vec4 _BorderWidths;\n"
        "uniform mediump sampler2D _MainTex;\n"
        "uniform mediump sampler2D _GUIClipTexture;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "in highp vec2 vs_TEXCOORD1;\n"
        "in highp vec2 vs_TEXCOORD2;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        // A linear-space texel as the gamma-space output expects it.
        "mediump vec4 Texel()\n"
        "{\n"
        "    mediump vec4 texel = texture(_MainTex, vs_TEXCOORD0);\n"
        "    if (_ManualTex2SRGB != 0.0)\n"
        "        texel.rgb = max(1.055 * pow(texel.rgb, vec3(0.416666667)) - 0.055, 0.0);\n"
        "    return texel;\n"
        "}\n"
        "mediump float Clip() { return texture(_GUIClipTexture, vs_TEXCOORD1).a; }\n";

    // Blit and clip: the texel times the vertex colour, alpha cut by the clip.
    const char* const kTexturedFragment =
        "void main()\n"
        "{\n"
        "    mediump vec4 color = Texel() * vs_COLOR0;\n"
        "    color.a *= Clip();\n"
        "    SV_Target0 = color;\n"
        "}\n"
        "#endif\n";

    // Text: the vertex colour, its alpha times the glyph texture's.
    const char* const kTextFragment =
        "void main()\n"
        "{\n"
        "    mediump vec4 color = vs_COLOR0;\n"
        "    color.a *= texture(_MainTex, vs_TEXCOORD0).a * Clip();\n"
        "    SV_Target0 = color;\n"
        "}\n"
        "#endif\n";

    // The rounded rectangle: the corner radii (upper left, upper right, lower right, lower left
    // in GUI points) round the rect, and the border widths (left, top, right, bottom) leave its
    // inside out; widths as large as the rect fill it.
    const char* const kRoundedRectFragment =
        "float RoundedBox(vec2 p, vec2 halfSize, vec4 radii)\n"
        "{\n"
        "    float r = p.x < 0.0 ? (p.y < 0.0 ? radii.x : radii.w) : (p.y < 0.0 ? radii.y : radii.z);\n"
        "    vec2 q = abs(p) - halfSize + r;\n"
        "    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;\n"
        "}\n"
        "void main()\n"
        "{\n"
        "    vec2 halfSize = _Rect.zw * 0.5;\n"
        "    float outside = RoundedBox(vs_TEXCOORD2 - (_Rect.xy + halfSize), halfSize, _CornerRadiuses);\n"
        "    vec2 innerMin = _Rect.xy + _BorderWidths.xy;\n"
        "    vec2 innerMax = _Rect.xy + _Rect.zw - _BorderWidths.zw;\n"
        "    vec2 innerHalf = max((innerMax - innerMin) * 0.5, 0.0);\n"
        "    vec4 innerRadii = max(_CornerRadiuses - vec4(max(_BorderWidths.x, _BorderWidths.y), max(_BorderWidths.z, _BorderWidths.y),\n"
        "                                                max(_BorderWidths.z, _BorderWidths.w), max(_BorderWidths.x, _BorderWidths.w)), 0.0);\n"
        "    float inside = innerHalf.x > 0.0 && innerHalf.y > 0.0 ? RoundedBox(vs_TEXCOORD2 - (innerMin + innerHalf), innerHalf, innerRadii) : 1.0;\n"
        "    float coverage = clamp(0.5 - outside, 0.0, 1.0) * clamp(0.5 + inside, 0.0, 1.0);\n"
        "    mediump vec4 color = Texel() * vs_COLOR0;\n"
        "    color.a *= coverage * Clip();\n"
        "    SV_Target0 = color;\n"
        "}\n"
        "#endif\n";

    // The GUI shaders differ only in their two names, the fragment's main and the Metal form.
    // Properties, channels and parameters are the same for all, so a fragment text may use
    // anything kGUIFragmentHead declares without a change here.
    ShaderDescription DescribeGUIShader(const char* assetName, const char* name, const char* fragment, MetalGUIKind metalKind)
    {
        ShaderDescription description;
        description.assetName = assetName;
        description.name = name;
        description.properties.push_back(MainTextureProperty("Texture"));
        description.properties.push_back(Property("_ManualTex2SRGB", "Convert to sRGB", kPropertyFloat));
        // Each string serves as both the property's name and its label. The textured and text
        // shaders list these as well, although only the rounded rectangle's main reads them.
        for (const char* shape : {"_Rect", "_CornerRadiuses", "_BorderWidths"})
            description.properties.push_back(Property(shape, shape, kPropertyVector));

        // The order matters: the vertex block, then the head that opens the fragment block, then
        // the main that closes it. The joined string is a temporary that ends with this statement,
        // so the pointer passed in must not be kept.
        ShaderVariantDescription variant = TransformedVariant(std::string(kGUIVertexCode).append(kGUIFragmentHead).append(fragment).c_str());
        // Position isn't listed, as TransformedVariant sees to it; these are the two other inputs
        // of the vertex code.
        variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        // Named without the "hlslcc_mtx4x4" prefix that the GLSL text puts before it. The vertex
        // code multiplies it with the world position, so the clip coordinates follow the GUI
        // position and not the texture's UVs.
        variant.matrices.push_back(Matrix("trelm_GUIClipTextureMatrix", 2));
        variant.vectors.push_back(Vector("_MainTex_ST", 3));
        // The shader declares this one as a float, hence one component. It is compared with 0, so
        // any other value turns the conversion on in full.
        VectorParameter manualSRGB = Vector("_ManualTex2SRGB", 4);
        manualSRGB.m_Dim = 1;
        variant.vectors.push_back(manualSRGB);
        variant.vectors.push_back(Vector("_Rect", 5));
        // The inside corners are derived from these: each radius less the wider of its two
        // adjoining borders, and not below 0. An upper left radius of 6 with a left border of 2
        // and a top border of 3 leaves an inner radius of 3; with a top border of 8 the inner
        // corner is square.
        variant.vectors.push_back(Vector("_CornerRadiuses", 6));
        variant.vectors.push_back(Vector("_BorderWidths", 7));
        // Textures are numbered on their own, from 0, apart from the matrix and vector indices.
        variant.textures.push_back(Texture2DParameter("_MainTex", 0));
        variant.textures.push_back(Texture2DParameter("_GUIClipTexture", 1));
        // The kind has to describe the same drawing as the fragment text, since the two are chosen
        // separately by the caller; a new GUI shader needs a matching pair.
        variant.metal = MetalGUIForm(metalKind);
        // Last, because the variant is moved from here and later additions to it would be lost.
        AddTransparentSubShader(description, std::move(variant));
        return description;
    }
}

// This shader, the next and the clip shader share one fragment and one Metal form, and exist
// separately so that each can be found by its own name. All three are therefore cut by the clip
// texture.
ShaderDescription DescribeGUITextureBlitShader()
{
    return DescribeGUIShader("Internal-GUITextureBlit.shader", "Hidden/Internal-GUITextureBlit", kTexturedFragment, MetalGUIKind::kTexture);
}

ShaderDescription DescribeGUITextureShader()
{
    return DescribeGUIShader("Internal-GUITexture.shader", "Hidden/Internal-GUITexture", kTexturedFragment, MetalGUIKind::kTexture);
}

ShaderDescription DescribeGUITextureClipShader()
{
    return DescribeGUIShader("Internal-GUITextureClip.shader", "Hidden/Internal-GUITextureClip", kTexturedFragment, MetalGUIKind::kTexture);
}

// Only the glyph texture's alpha counts: a vertex alpha of 0.8 over a glyph alpha of 0.5, fully
// inside the clip, gives 0.4. As this main doesn't call Texel(), "_ManualTex2SRGB" has no effect
// on text.
ShaderDescription DescribeGUITextureClipTextShader()
{
    return DescribeGUIShader("Internal-GUITextureClipText.shader", "Hidden/Internal-GUITextureClipText", kTextFragment, MetalGUIKind::kText);
}

// Coverage comes from two signed distances, negative inside a shape: one to the outer rounded box,
// one to the box within the borders. Each edge fades over one GUI point, with half coverage on the
// edge itself.
ShaderDescription DescribeGUIRoundedRectShader()
{
    // Take "_Rect" (10, 10, 40, 20), no radii and borders of 2. At (11, 20) the outer distance is
    // -1 and the inner one 1, so coverage is 1: border. At the centre (30, 20) they are -10 and
    // -8, and the second factor makes it 0: hollow. Once the borders leave no inner width or
    // height, the inner distance is fixed at 1 and nothing is cut out.
    return DescribeGUIShader("Internal-GUIRoundedRect.shader", "Hidden/Internal-GUIRoundedRect", kRoundedRectFragment, MetalGUIKind::kRoundedRect);
}
