/*
 * Builds Metal Shading Language source by joining strings, and fills in alongside it the
 * reflection that goes with the text: entry names, vertex channels, constant buffers and texture
 * slots. The forms with a colour and a uv fill a small record of text pieces and pass it to one
 * shared assembler; the others write out their text in full. The functions keep no state between
 * calls, so they can run in any order. What matters is agreement within one result: a name, offset
 * or slot changed in the text has to change in the reflection too, because the C++ compiler checks
 * neither against the other.
 */
#include "Tools/DataBuilder/MetalShaderTexts.h"

#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;

namespace
{
    // The colour-and-uv shaders: the vertex function places the vertex and hands on its colour,
    // uv and clip coordinates (clipLines compute them); fragmentBody ends in "return ...;".
    struct ColourUVForm
    {
        // The default vertex entry serves the forms that pass the uv through and compute no clip
        // coordinates. A form whose vertex text differs sets a name of its own, so one name does
        // not stand for two different functions.
        std::string vertexEntry = "trelm_color_uv_vert", fragmentEntry;
        // The order of these lists is the layout: values take consecutive float4 places in their
        // buffer, and the texture at index i gets slot i. "_MainTex" is preset, so a texture
        // pushed later lands at slot 1.
        std::vector<std::string> vertexValues, fragmentValues, textures { "_MainTex" };
        // The number of CLIPi outputs declared in the stage struct. clipLines has to write CLIP0
        // up to clips - 1, since the fragment body reads them.
        int32_t clips = 0;
        // A form that replaces this with a scaled uv must also list "_MainTex_ST" in vertexValues,
        // or the text would name a member that VGlobals lacks.
        std::string uvLine = "    output.TEXCOORD0 = input.TEXCOORD0;\n";
        std::string clipLines, fragmentBody;
    };
    // The pieces are pasted in unchanged, so they must use the names this text declares: input,
    // output and g in the vertex function, input, f and the textures with their samplers in the
    // fragment function.
    ShaderMetalVariantDescription BuildColourUV(const ColourUVForm& form)
    {
        const MslGlobals vertex = MakeMslGlobals("VGlobals", true, form.vertexValues);
        const MslGlobals fragment = MakeMslGlobals("FGlobals", false, form.fragmentValues);
        std::string text = kMslPrologue + vertex.text;
        // The same emptiness test decides the struct text here, the fragment parameter and the
        // reflected buffer below. The three must stay in step: a parameter of type FGlobals
        // without its struct would not compile.
        if (!form.fragmentValues.empty())
            text += fragment.text;
        // The attribute numbers are the channel numbers themselves, while the reflection built by
        // AddMslChannel gives target 13 + channel, so attribute 3 is reflected as 16.
        text += "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; float2 TEXCOORD0 [[user(TEXCOORD0)]];";
        // With clips = 2 this appends CLIP0 and CLIP1, each tied to a user(...) name of its own.
        // With 0 the struct goes straight to its closing brace.
        for (int32_t i = 0; i < form.clips; ++i)
            text += " float2 CLIP" + std::to_string(i) + " [[user(CLIP" + std::to_string(i) + ")]];";
        // The uv and clip lines run after the position and colour are written and before the
        // return, so they may read input and g freely and need only fill their own outputs.
        text += " };\n"
                "vertex Mtl_VertexOut " + form.vertexEntry + "(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                "{\n    Mtl_VertexOut output;\n" + kMslPlace +
                "    output.COLOR0 = input.COLOR0;\n" + form.uvLine + form.clipLines + "    return output;\n}\n"
                "fragment half4 " + form.fragmentEntry + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(!form.fragmentValues.empty(), form.textures) + ")\n"
                "{\n" + form.fragmentBody + "}\n";

        ShaderMetalVariantDescription metal;
        metal.source = core::string(text.c_str(), kMemShader);
        metal.vertex.entry = core::string(form.vertexEntry.c_str(), kMemShader);
        metal.fragment.entry = core::string(form.fragmentEntry.c_str(), kMemShader);
        AddMslChannel(metal.vertex, kChannelVertex);
        AddMslChannel(metal.vertex, kChannelColor);
        AddMslChannel(metal.vertex, kChannelTexCoord0);
        metal.vertex.constantBuffers.push_back(vertex.buffer);
        if (!form.fragmentValues.empty())
            metal.fragment.constantBuffers.push_back(fragment.buffer);
        // The slot comes from the index, in the order in which MslFragmentParameters received the
        // same list, so text and reflection number the textures alike.
        for (size_t i = 0; i < form.textures.size(); ++i)
            metal.fragment.textures.push_back(MslTexture(form.textures[i].c_str(), int32_t(i)));
        return metal;
    }

    // Declares the local "colour" that the rest of a body goes on to change. A body starting with
    // it must not declare that name again and still has to add its own return.
    const char* const kMslTexel = "    half4 colour = _MainTex.sample(sampler_MainTex, input.TEXCOORD0) * half4(input.COLOR0);\n";
}

// Written out in full because the shared assembler always declares a uv input, which this mesh
// layout lacks. The fragment stage has its own input struct, and COLOR0 is matched between the two
// by its user(COLOR0) name, not by its place in the struct.
ShaderMetalVariantDescription MetalVertexColorForm()
{
    // With no extra values VGlobals holds just the two matrices, which is what kMslPlace reads.
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
    // The joined std::string is a temporary that lives to the end of this statement, so the
    // c_str() pointer is valid while core::string is being constructed.
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_vertex_color_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace + "    output.COLOR0 = input.COLOR0;\n    return output;\n}\n"
                                    "struct Mtl_FragmentIn { float4 COLOR0 [[user(COLOR0)]]; };\n"
                                    "fragment half4 trelm_vertex_color_frag(Mtl_FragmentIn input [[stage_in]])\n"
                                    "{\n    return half4(input.COLOR0);\n}\n").c_str(),
        kMemShader);
    // These names repeat the function names inside the text above; renaming a function means
    // changing both.
    metal.vertex.entry = "trelm_vertex_color_vert";
    metal.fragment.entry = "trelm_vertex_color_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelColor);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    return metal;
}

ShaderMetalVariantDescription MetalTextureTintForm()
{
    // "_MainTex_ST" follows the two 64-byte matrices, at offset 128. Its xy scales the uv and its
    // zw shifts it: with (2, 2, 0.5, 0) the uv (0.25, 0.5) becomes (1, 1).
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_MainTex_ST" });
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "_Color" });
    ShaderMetalVariantDescription metal;
    // The vertex input has no colour, so the tint comes from "_Color" alone. The fragment input
    // leaves out the position because the function does not read it.
    metal.source = core::string((kMslPrologue + vertex.text + fragment.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_texture_tint_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace +
                                    "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n    return output;\n}\n"
                                    "struct Mtl_FragmentIn { float2 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "fragment half4 trelm_texture_tint_frag(Mtl_FragmentIn input [[stage_in]]" + MslFragmentParameters(true, { "_MainTex" }) + ")\n"
                                    "{\n    return _MainTex.sample(sampler_MainTex, input.TEXCOORD0) * half4(f._Color);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_texture_tint_vert";
    metal.fragment.entry = "trelm_texture_tint_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    return metal;
}

ShaderMetalVariantDescription MetalSpriteForm()
{
    ColourUVForm form;
    form.fragmentEntry = "trelm_sprite_frag";
    form.fragmentValues = { "_Color" };
    // The body is started by assignment and extended with +=, since two const char pointers cannot
    // be added. The same pattern recurs in the forms below.
    form.fragmentBody = kMslTexel;
    form.fragmentBody += "    return colour * half4(f._Color);\n";
    return BuildColourUV(form);
}

// The texture's rgb is ignored, so a glyph page needs to carry coverage in its alpha alone. With a
// vertex alpha of 0.8, a texel alpha of 0.5 and a "_Color" alpha of 0.5 the result is 0.8 * 0.5 *
// 0.5 = 0.2.
ShaderMetalVariantDescription MetalFontForm()
{
    ColourUVForm form;
    form.fragmentEntry = "trelm_font_frag";
    form.fragmentValues = { "_Color" };
    form.fragmentBody = "    half4 colour = half4(input.COLOR0);\n"
                        "    colour.a *= _MainTex.sample(sampler_MainTex, input.TEXCOORD0).a;\n"
                        "    return colour * half4(f._Color);\n";
    return BuildColourUV(form);
}

// fragmentValues stays empty, so the text has no FGlobals struct or parameter and the reflection
// has no fragment buffer.
ShaderMetalVariantDescription MetalTextureColorForm()
{
    ColourUVForm form;
    form.fragmentEntry = "trelm_texture_color_frag";
    form.fragmentBody = kMslTexel;
    form.fragmentBody += "    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalParticleForm()
{
    ColourUVForm form;
    form.vertexEntry = "trelm_color_uv_st_vert";
    // The fragment entry is shared with MetalTextureColorForm because the fragment body is the
    // same; a change to either body breaks that match. The vertex entry differs, as this one
    // scales the uv.
    form.fragmentEntry = "trelm_texture_color_frag";
    form.vertexValues = { "_MainTex_ST" };
    form.uvLine = "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n";
    form.fragmentBody = kMslTexel;
    form.fragmentBody += "    return colour;\n";
    return BuildColourUV(form);
}

// count directly indexes kClipRanges and kClipArgs, so it must not exceed the entries they hold.
// It is also part of both entry names, because the struct and the bodies grow with it.
ShaderMetalVariantDescription MetalSoftClipForm(int32_t count)
{
    using namespace Oxbel::Texts;
    ColourUVForm form;
    const std::string n = std::to_string(count);
    form.vertexEntry = "trelm_soft_clip" + n + "_vert";
    form.fragmentEntry = "trelm_soft_clip" + n + "_frag";
    form.clips = count;
    // The ranges go in first, then the arguments from index 1. For count = 3 VGlobals holds the
    // ranges at 128, 144 and 160 and the arguments 1 and 2 at 176 and 192. Swapping the two loops
    // would move these offsets.
    for (int32_t i = 0; i < count; ++i)
        form.vertexValues.push_back(kClipRanges[i]);
    // Starts at 1 because the first rectangle is not rotated, so its vertex line reads no
    // arguments.
    for (int32_t i = 1; i < count; ++i)
        form.vertexValues.push_back(kClipArgs[i]);
    form.fragmentBody = kMslTexel;
    // 1 is the upper limit of the final saturate, so starting there leaves the minimum unaffected
    // by the start value.
    form.fragmentBody += "    float inside = 1.0;\n";
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string c = std::to_string(i), range = std::string("g.") + kClipRanges[i], args = std::string("g.") + kClipArgs[i];
        // Unlike VGlobals, FGlobals takes the arguments from index 0, since every rectangle's edge
        // softness is read per pixel. The same argument therefore sits at different offsets in the
        // two buffers.
        form.fragmentValues.push_back(kClipArgs[i]);
        // Later rectangles first rotate the position with the argument's z as sine and w as
        // cosine: (0, 1) leaves x, y as they are, and (1, 0) turns them into -y, x. Scale and
        // offset from the range follow, so that the rectangle spans -1 to 1 on both axes.
        if (i == 0)
            form.clipLines += "    output.CLIP0 = input.POSITION0.xy * " + range + ".zw + " + range + ".xy;\n";
        else
            form.clipLines += "    output.CLIP" + c + " = float2(input.POSITION0.x * " + args + ".w - input.POSITION0.y * " + args + ".z, input.POSITION0.x * " + args +
                              ".z + input.POSITION0.y * " + args + ".w) * " + range + ".zw + " + range + ".xy;\n";
        // The distance to the edge is 1 - |clip|, scaled by the argument's xy into a fade. With a
        // scale of 20, a coordinate of 0.9 gives 2, which ends as full opacity, 0.98 gives 0.4,
        // and anything beyond 1 goes negative. Taking the minimum over both axes and the
        // rectangles so far lets the tightest edge decide.
        form.fragmentBody += "    float2 edge" + c + " = (float2(1.0) - abs(input.CLIP" + c + ")) * f." + kClipArgs[i] + ".xy;\n"
                             "    inside = min(inside, min(edge" + c + ".x, edge" + c + ".y));\n";
    }
    // Saturating once after the last minimum turns negative values into 0 and large ones into 1.
    // The fade touches alpha alone, leaving rgb as it was.
    form.fragmentBody += "    colour.a *= half(saturate(inside));\n    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalTextureClipForm()
{
    using namespace Oxbel::Texts;
    ColourUVForm form;
    form.vertexEntry = "trelm_texture_clip_vert";
    form.fragmentEntry = "trelm_texture_clip_frag";
    form.clips = 1;
    form.vertexValues = { kClipRanges[0] };
    // Pushed after the preset "_MainTex", so the mask is at slot 1.
    form.textures.push_back(kClipTexture);
    const std::string range = std::string("g.") + kClipRanges[0];
    // The range maps the rectangle to -1 to 1 as in the soft clip; the extra half scale and half
    // offset turn that into mask uv, so -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
    form.clipLines = "    output.CLIP0 = (input.POSITION0.xy * " + range + ".zw + " + range + ".xy) * 0.5 + float2(0.5);\n";
    form.fragmentBody = kMslTexel;
    const std::string mask = kClipTexture;
    // The sampler's name is "sampler" followed by the texture's name, the same pattern as
    // sampler_MainTex, and it must match the parameter that MslFragmentParameters writes.
    form.fragmentBody += "    colour.a *= " + mask + ".sample(sampler" + mask + ", input.CLIP0).a;\n    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalSharpClipForm()
{
    using namespace Oxbel::Texts;
    ColourUVForm form;
    form.vertexEntry = "trelm_sharp_clip_vert";
    form.fragmentEntry = "trelm_sharp_clip_frag";
    form.clips = 1;
    // "_MainTex_ST" scales and shifts the vertex position here, not the uv: uvLine keeps its
    // default and the uv passes through unscaled.
    form.vertexValues = { "_MainTex_ST" };
    form.fragmentValues = { kClipSharpness };
    form.clipLines = "    output.CLIP0 = input.POSITION0.xy * g._MainTex_ST.xy + g._MainTex_ST.zw;\n";
    form.fragmentBody = kMslTexel;
    // The same edge fade as one soft rectangle, with the scale taken from the sharpness value's
    // xy. A point outside on either axis makes the minimum negative and the alpha 0.
    form.fragmentBody += "    float2 edge = (float2(1.0) - abs(input.CLIP0)) * f." + std::string(kClipSharpness) +
                        ".xy;\n    colour.a *= half(saturate(min(edge.x, edge.y)));\n    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalCanvasForm(bool alphaTexture, bool clip, bool alphaClip)
{
    ColourUVForm form;
    // The suffixes are added in a fixed order, so alphaTexture with alphaClip gives
    // "trelm_canvas_etc1_alpha_clip_frag". The vertex entry has no suffix because the vertex text
    // is the same for all the combinations.
    std::string kind = alphaTexture ? "_etc1" : "";
    kind += clip ? "_clip" : "";
    kind += alphaClip ? "_alpha_clip" : "";
    form.vertexEntry = "trelm_canvas_vert";
    form.fragmentEntry = "trelm_canvas" + kind + "_frag";
    form.clips = 1; // the canvas position
    form.clipLines = "    output.CLIP0 = input.POSITION0.xy;\n";
    form.fragmentValues = { "_TextureSampleAdd" };
    // "_ClipRect" follows "_TextureSampleAdd" at offset 16 and exists in FGlobals only with clip,
    // so the body may name it only under the same flag.
    if (clip)
        form.fragmentValues.push_back("_ClipRect");
    if (alphaTexture)
        form.textures.push_back("_AlphaTex");
    // The addition comes before the multiplication. For an alpha-only texture read as (0, 0, 0,
    // 0.5), adding (1, 1, 1, 0) gives (1, 1, 1, 0.5), so the vertex colour shows in full and the
    // texture supplies the coverage.
    form.fragmentBody = "    half4 colour = (_MainTex.sample(sampler_MainTex, input.TEXCOORD0) + half4(f._TextureSampleAdd)) * half4(input.COLOR0);\n";
    // Overwrites the alpha with the second texture's red channel, with the same addition and
    // vertex alpha applied. It must precede the clip step, whose result it would otherwise
    // replace.
    if (alphaTexture)
        form.fragmentBody += "    colour.a = (_AlphaTex.sample(sampler_AlphaTex, input.TEXCOORD0).r + half(f._TextureSampleAdd.a)) * half(input.COLOR0.a);\n";
    // Both steps include the edge: for a rectangle of (0, 0, 100, 50) the point (100, 20) gives 1
    // and (101, 20) gives 0. The product of the two axes keeps the alpha or zeroes it, with no
    // fade.
    if (clip)
        form.fragmentBody += "    float2 inside = step(f._ClipRect.xy, input.CLIP0) * step(input.CLIP0, f._ClipRect.zw);\n"
                             "    colour.a *= half(inside.x * inside.y);\n";
    // Tested last, so pixels that the rectangle zeroed are discarded as well.
    if (alphaClip)
        form.fragmentBody += "    if (colour.a < 0.001h) discard_fragment();\n";
    form.fragmentBody += "    return colour;\n";
    return BuildColourUV(form);
}

ShaderMetalVariantDescription MetalGUIForm(MetalGUIKind kind)
{
    // Both arrays are indexed by the enum's value, so their order has to follow MetalGUIKind:
    // texture, text, rounded rectangle.
    const char* const entries[3] = { "trelm_gui_texture_frag", "trelm_gui_text_frag", "trelm_gui_rounded_rect_frag" };
    // The bodies leave "colour" set and omit the return, which is added when the function is
    // assembled. The rounded rectangle draws a border ring: coverage inside the outer box times
    // coverage outside the inner one, each fading over one unit around its edge. For a 100 x 40
    // box with borders of 2 and no radii, the centre is 18 inside the inner box and gets 0, while
    // a point 1 unit in from the left gets 1. When the borders leave no inner box, inside is 1 and
    // the shape is filled.
    const char* const bodies[3] = {
        "    half4 colour = Texel(input, f, _MainTex, sampler_MainTex) * half4(input.COLOR0);\n"
        "    colour.a *= Clip(input, _GUIClipTexture, sampler_GUIClipTexture);\n",
        "    half4 colour = half4(input.COLOR0);\n"
        "    colour.a *= _MainTex.sample(sampler_MainTex, input.TEXCOORD0).a * Clip(input, _GUIClipTexture, sampler_GUIClipTexture);\n",
        "    float2 halfSize = f._Rect.zw * 0.5;\n"
        "    float outside = RoundedBox(input.TEXCOORD2 - (f._Rect.xy + halfSize), halfSize, f._CornerRadiuses);\n"
        "    float2 innerMin = f._Rect.xy + f._BorderWidths.xy;\n"
        "    float2 innerMax = f._Rect.xy + f._Rect.zw - f._BorderWidths.zw;\n"
        "    float2 innerHalf = max((innerMax - innerMin) * 0.5, 0.0);\n"
        "    float4 innerRadii = max(f._CornerRadiuses - float4(max(f._BorderWidths.x, f._BorderWidths.y), max(f._BorderWidths.z, f._BorderWidths.y),\n"
        "        max(f._BorderWidths.z, f._BorderWidths.w), max(f._BorderWidths.x, f._BorderWidths.w)), 0.0);\n"
        "    float inside = innerHalf.x > 0.0 && innerHalf.y > 0.0 ? RoundedBox(input.TEXCOORD2 - (innerMin + innerHalf), innerHalf, innerRadii) : 1.0;\n"
        "    float coverage = saturate(0.5 - outside) * saturate(0.5 + inside);\n"
        "    half4 colour = Texel(input, f, _MainTex, sampler_MainTex) * half4(input.COLOR0);\n"
        "    colour.a *= half(coverage) * Clip(input, _GUIClipTexture, sampler_GUIClipTexture);\n" };
    const int k = int(kind);
    std::string text = kMslPrologue;
    // Written by hand because these buffers hold a third matrix and a lone float. Texel's
    // conversion raises rgb to 1/2.4, so 0.5 becomes about 0.735; the outer max is needed because
    // 0 would otherwise yield -0.055. The world position feeds both the clip texture's matrix and
    // TEXCOORD2, in whose units the rounded rectangle is measured.
    text += "struct VGlobals { float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; float4x4 trelm_GUIClipTextureMatrix; float4 _MainTex_ST; };\n"
            "struct FGlobals { float _ManualTex2SRGB; float4 _Rect; float4 _CornerRadiuses; float4 _BorderWidths; };\n"
            "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; float2 TEXCOORD0 [[attribute(4)]]; };\n"
            "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; float2 TEXCOORD0 [[user(TEXCOORD0)]];"
            " float2 TEXCOORD1 [[user(TEXCOORD1)]]; float2 TEXCOORD2 [[user(TEXCOORD2)]]; };\n"
            "vertex Mtl_VertexOut trelm_gui_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
            "{\n"
            "    Mtl_VertexOut output;\n"
            "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
            "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
            "    output.COLOR0 = input.COLOR0;\n"
            "    output.TEXCOORD0 = input.TEXCOORD0 * g._MainTex_ST.xy + g._MainTex_ST.zw;\n"
            "    output.TEXCOORD1 = (g.trelm_GUIClipTextureMatrix * world).xy;\n"
            "    output.TEXCOORD2 = world.xy;\n"
            "    return output;\n"
            "}\n"
            "static half4 Texel(Mtl_VertexOut input, constant FGlobals& f, texture2d<half> tex, sampler s)\n"
            "{\n"
            "    half4 texel = tex.sample(s, input.TEXCOORD0);\n"
            "    if (f._ManualTex2SRGB != 0.0)\n"
            "        texel.rgb = max(1.055h * pow(texel.rgb, half3(0.416666667h)) - 0.055h, 0.0h);\n"
            "    return texel;\n"
            "}\n"
            "static half Clip(Mtl_VertexOut input, texture2d<half> clip, sampler s) { return clip.sample(s, input.TEXCOORD1).a; }\n";
    // Returns a signed distance: negative inside, 0 on the edge, positive outside. The signs of p
    // choose the corner's radius. With halfSize (50, 20) and a radius of 5, p = (50, 0) gives q =
    // (5, -15) and a distance of 0 + 5 - 5 = 0.
    if (kind == MetalGUIKind::kRoundedRect)
        text += "static float RoundedBox(float2 p, float2 halfSize, float4 radii)\n"
                "{\n"
                "    float r = p.x < 0.0 ? (p.y < 0.0 ? radii.x : radii.w) : (p.y < 0.0 ? radii.y : radii.z);\n"
                "    float2 q = abs(p) - halfSize + r;\n"
                "    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;\n"
                "}\n";
    // The three kinds take the same parameters, even though the text kind does not read f, so a
    // single reflection below fits them all.
    text += std::string("fragment half4 ") + entries[k] + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, { "_MainTex", "_GUIClipTexture" }) + ")\n{\n" +
            bodies[k] + "    return colour;\n}\n";

    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = "trelm_gui_vert";
    metal.fragment.entry = entries[k];
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelColor);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    ConstantBuffer vertexGlobals;
    vertexGlobals.m_Name = "VGlobals";
    // Three matrices of 64 bytes and one float4: 3 * 64 + 16 = 208. These offsets are typed by
    // hand and must follow the struct text above.
    vertexGlobals.m_Size = 208;
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_ObjectToWorld", 0));
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 64));
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_GUIClipTextureMatrix", 128));
    vertexGlobals.m_VectorParams.push_back(Vector("_MainTex_ST", 192));
    metal.vertex.constantBuffers.push_back(vertexGlobals);
    ConstantBuffer fragmentGlobals;
    fragmentGlobals.m_Name = "FGlobals";
    fragmentGlobals.m_Size = 64;
    VectorParameter manualSRGB = Vector("_ManualTex2SRGB", 0);
    // The struct declares a single float here. The float4 after it is aligned to 16 bytes, so
    // "_Rect" starts at 16, not 4, and the buffer's size is 4 * 16 = 64.
    manualSRGB.m_Dim = 1;
    fragmentGlobals.m_VectorParams.push_back(manualSRGB);
    fragmentGlobals.m_VectorParams.push_back(Vector("_Rect", 16));
    fragmentGlobals.m_VectorParams.push_back(Vector("_CornerRadiuses", 32));
    fragmentGlobals.m_VectorParams.push_back(Vector("_BorderWidths", 48));
    metal.fragment.constantBuffers.push_back(fragmentGlobals);
    metal.fragment.textures.push_back(MslTexture("_MainTex", 0));
    metal.fragment.textures.push_back(MslTexture("_GUIClipTexture", 1));
    return metal;
}

ShaderMetalVariantDescription MetalGrabInvertForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    ShaderMetalVariantDescription metal;
    // The clip position is passed on a second time as TEXCOORD0 because a [[position]] input
    // reaches the fragment function in pixel coordinates. The division by w is done per pixel,
    // after interpolation. Clip (-1, 1) with w = 1 maps to uv (0, 0), and (1, -1) to (1, 1). The
    // output alpha is a constant 1.
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 TEXCOORD0 [[user(TEXCOORD0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_grab_invert_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n" + kMslPlace + "    output.TEXCOORD0 = output.mtl_Position;\n    return output;\n}\n"
                                    "fragment half4 trelm_grab_invert_frag(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(false, { "_GrabTexture" }) + ")\n"
                                    "{\n"
                                    "    // Texture rows run top down, against clip y.\n"
                                    "    float2 uv = float2(0.5, -0.5) * input.TEXCOORD0.xy / input.TEXCOORD0.w + 0.5;\n"
                                    "    return half4(half3(1.0) - _GrabTexture.sample(sampler_GrabTexture, uv).rgb, 1.0);\n"
                                    "}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_grab_invert_vert";
    metal.fragment.entry = "trelm_grab_invert_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.textures.push_back(MslTexture("_GrabTexture", 0));
    return metal;
}

ShaderMetalVariantDescription MetalFogVertexColorForm(MetalFogMode mode)
{
    MslGlobals vertex = MakeMslGlobals("VGlobals", true, {});
    // The insertion point is three characters before the end, so the struct text must end in
    // exactly "};\n" for the new member to land inside the braces.
    vertex.text.insert(vertex.text.size() - 3, "float4x4 trelm_MatrixV; ");
    // Offset 128 is free only because no extra vectors were asked for. The size must then be
    // raised by hand to 3 * 64 = 192.
    vertex.buffer.m_MatrixParams.push_back(Matrix("trelm_MatrixV", 128));
    vertex.buffer.m_Size = 192;
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "trelm_FogParams", "trelm_FogColor" });
    const char* names[] = { "trelm_fog_linear_frag", "trelm_fog_exp_frag", "trelm_fog_exp2_frag" };
    // A factor of 1 keeps the vertex colour and 0 gives pure fog. At depth 10, the exponential
    // form with y = 0.1 yields 2^-1 = 0.5, and so does the squared one with x = 0.1. The linear
    // form with z = -0.01 and w = 1 reaches 0.5 at depth 50. Names and factors are both indexed by
    // the mode, so their order must follow the enum.
    const char* factors[] = { "    float fog = input.FOGDEPTH0 * f.trelm_FogParams.z + f.trelm_FogParams.w;\n",
        "    float fog = exp2(-f.trelm_FogParams.y * input.FOGDEPTH0);\n",
        "    float scaled = f.trelm_FogParams.x * input.FOGDEPTH0;\n    float fog = exp2(-scaled * scaled);\n" };
    const int which = int(mode);
    ShaderMetalVariantDescription metal;
    // The view-space z is negated because the camera looks along negative z, which makes the depth
    // grow with distance. Saturating the factor stops the linear form from going past either
    // colour, and the vertex alpha is left out of the mix.
    metal.source = core::string((kMslPrologue + vertex.text + fragment.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float4 COLOR0 [[attribute(3)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float4 COLOR0 [[user(COLOR0)]]; float FOGDEPTH0 [[user(FOGDEPTH0)]]; };\n"
                                    "vertex Mtl_VertexOut trelm_fog_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n"
                                    "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
                                    "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
                                    "    output.COLOR0 = input.COLOR0;\n"
                                    "    output.FOGDEPTH0 = -(g.trelm_MatrixV * world).z;\n    return output;\n}\n"
                                    "fragment half4 " + std::string(names[which]) + "(Mtl_VertexOut input [[stage_in]]" + MslFragmentParameters(true, {}) + ")\n"
                                    "{\n    float4 colour = input.COLOR0;\n" + factors[which] +
                                    "    colour.rgb = mix(f.trelm_FogColor.rgb, colour.rgb, saturate(fog));\n    return half4(colour);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_fog_vert";
    metal.fragment.entry = names[which];
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelColor);
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    metal.fragment.constantBuffers.push_back(fragment.buffer);
    return metal;
}
