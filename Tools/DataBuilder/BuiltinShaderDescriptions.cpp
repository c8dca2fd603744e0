// The data builder's first shaders, as descriptions for ShaderWriter: GLSL ES 3.00 texts with
// both stages, inputs named as the GLES device binds them, matrices as "hlslcc_mtx4x4" arrays
// and material values as loose uniforms; the error shader has a Metal form beside its GLES one.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/Logging/LogTiers.h"
#include "Tools/DataBuilder/InstancingVariant.h"
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/SinglePassStereoVariant.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/BuiltinShaderDescriptions"

using namespace ShaderDescriptionParts;

namespace
{
    // The uniform and sampler names have to match the parameters DescribeUnlitTextureShader
    // declares, and "_Color" is also the name it hands to AddInstancingVariant as a per-instance
    // value. The macro in the vertex stage supplies the position from the two matrices.
    const char* const kUnlitTextureCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform mediump vec4 _Color;\n"
        "uniform mediump sampler2D _MainTex;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * _Color;\n"
        "}\n"
        "#endif\n";

    // Reads positions and the two matrices and no material value, so it draws magenta without any
    // property being set.
    const char* const kErrorShaderCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = vec4(1.0, 0.0, 1.0, 1.0);\n"
        "}\n"
        "#endif\n";

    // The error shader's Metal form: the same placement and magenta, so that the engine's
    // fallback shader exists on the Metal device too.
    const char* const kErrorShaderMetalSource =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct VGlobals { float4x4 trelm_ObjectToWorld; float4x4 trelm_MatrixVP; };\n"
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; };\n"
        "vertex Mtl_VertexOut trelm_error_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n"
        "    Mtl_VertexOut output;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * (g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));\n"
        "    return output;\n"
        "}\n"
        "fragment half4 trelm_error_frag(Mtl_VertexOut input [[stage_in]])\n"
        "{\n"
        "    return half4(1.0, 0.0, 1.0, 1.0);\n"
        "}\n";
    // The Metal device's vertex inputs: channel c at attribute c, numbered from 13.
    constexpr int32_t kErrorShaderMetalFirstVertexTarget = 13;

    // Positions through the matrices, each vertex in its own colour (the clear quad's is the clear
    // colour).
    const char* const kVertexColorCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n"
        "{\n"
        TRELM_GLSL_WORLD_AND_POSITION
        "    vs_COLOR0 = in_COLOR0;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = vs_COLOR0;\n"
        "}\n"
        "#endif\n";

    // The sprite kind: the texture times the vertex colour (the renderer's tint) times "_Color".
    // All highp: a driver without 16-bit arithmetic would round each mediump value to 16 bits
    // fragment by fragment, the sprite fields' dearest work; highp is the same sums, exact.
    const char* const kSpriteCode =
        TRELM_GLSL_COLOR_UV_VERTEX_AT("highp")
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform highp vec4 _Color;\n"
        "uniform highp sampler2D _MainTex;\n"
        "in highp vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0 * _Color;\n"
        "}\n"
        "#endif\n";
    // Glyph coverage in the texture's alpha: the vertex colour with its alpha scaled by it.
    const char* const kFontCode =
        TRELM_GLSL_COLOR_UV_VERTEX
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform mediump vec4 _Color;\n"
        "uniform mediump sampler2D _MainTex;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = vec4(vs_COLOR0.rgb, vs_COLOR0.a * texture(_MainTex, vs_TEXCOORD0).a) * _Color;\n"
        "}\n"
        "#endif\n";
}

namespace ShaderDescriptionParts
{
    // Gives source * a + target * (1 - a) on the first target: 0.8 at alpha 0.25 over 0.4 becomes
    // 0.2 + 0.3 = 0.5. Alpha uses the same factors, so 0.5 over an opaque target leaves 0.25 + 0.5
    // = 0.75. It replaces the depth states that OnePass sets, so it has to run after OnePass, and
    // a pass that wants a depth test sets it again afterwards.
    void AlphaBlended(SerializedShaderState& state)
    {
        // Nothing is tested against depth or written to it, so overlapping draws are layered
        // purely by the order in which they are drawn.
        state.zTest.val = kCompareAlways;
        state.zWrite.val = 0.0f;
        state.culling.val = kCullOff;
        state.rtBlend[0].srcBlend.val = kBlendSrcAlpha;
        state.rtBlend[0].destBlend.val = kBlendOneMinusSrcAlpha;
        state.rtBlend[0].srcBlendAlpha.val = kBlendSrcAlpha;
        state.rtBlend[0].destBlendAlpha.val = kBlendOneMinusSrcAlpha;
    }

    // Sets only the name, label and type; the default value or default texture is left to the
    // caller.
    SerializedProperty Property(const char* name, const char* description, int32_t type)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Description = description;
        property.m_Type = type;
        return property;
    }

    // White is the neutral factor: a shader that multiplies by "_Color" shows its texture or
    // vertex colour unchanged until a material sets a tint.
    SerializedProperty WhiteColorProperty(const char* description)
    {
        SerializedProperty color = Property("_Color", description, kPropertyColor);
        for (float& value : color.m_DefValue)
            value = 1.0f;
        return color;
    }

    // The index means different things by use: for the loose GLSL uniforms it is a running number
    // shared with the vectors, while in the error shader's Metal constant buffer it is the byte
    // offset of the matrix.
    MatrixParameter Matrix(const char* name, int32_t index)
    {
        MatrixParameter matrix;
        matrix.m_Name = name;
        matrix.m_Index = index;
        matrix.m_ArraySize = 0;
        matrix.m_RowCount = 4;
        return matrix;
    }

    // Starts out with four components; a caller describing a single float lowers m_Dim to 1
    // afterwards.
    VectorParameter Vector(const char* name, int32_t index)
    {
        VectorParameter vector;
        vector.m_Name = name;
        vector.m_Index = index;
        vector.m_Dim = 4;
        return vector;
    }

    // The object and view-projection matrices every pass here transforms with.
    ShaderVariantDescription TransformedVariant(const char* code)
    {
        // The two matrices take indices 0 and 1, so whatever a caller adds to this variant starts
        // at 2. Only the position channel is bound here; colour and texture coordinates are added
        // by the shaders whose text reads them.
        ShaderVariantDescription variant;
        variant.code = code;
        variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
        variant.matrices.push_back(Matrix("trelm_ObjectToWorld", 0));
        variant.matrices.push_back(Matrix("trelm_MatrixVP", 1));
        return variant;
    }

    // Takes the variant by value and moves it in as the pass's first one, which
    // AddInstancingVariant later reads as its model. Culling and blending are left as
    // SerializedShaderState starts them.
    ShaderPassDescription OnePass(ShaderVariantDescription variant)
    {
        ShaderPassDescription pass;
        // As shader sources default to; blended and clearing passes set their own.
        pass.state.zTest.val = kCompareLessEqual;
        pass.state.zWrite.val = 1.0f;
        pass.tags.emplace_back(core::string("LIGHTMODE", kMemShader), core::string("ALWAYS", kMemShader));
        pass.variants.push_back(std::move(variant));
        return pass;
    }

    SerializedProperty MainTextureProperty(const char* description)
    {
        SerializedProperty texture = Property("_MainTex", description, kPropertyTexture);
        // White again leaves the product with a tint or vertex colour equal to that colour when
        // this texture is the one sampled.
        texture.m_DefTexture.m_DefaultName = "white";
        texture.m_DefTexture.m_TexDim = kTexture2D;
        return texture;
    }

    // The index is the texture's own numbering, apart from that of matrices and vectors, so
    // "_MainTex" can be 0 beside a matrix at 0. Sources that are not 2-D replace m_Dim afterwards.
    TextureParameter Texture2DParameter(const char* name, int32_t index)
    {
        TextureParameter texture;
        texture.m_Name = name;
        texture.m_Index = index;
        texture.m_Dim = kTexture2D;
        return texture;
    }

    // Appends a subshader with a single pass. The variant is moved in, so a caller that wants to
    // add to the pass afterwards reaches it through description.subShaders.back().
    void AddTransparentSubShader(ShaderDescription& description, ShaderVariantDescription variant)
    {
        ShaderSubShaderDescription subShader;
        subShader.tags.emplace_back(core::string("Queue", kMemShader), core::string("Transparent", kMemShader));
        ShaderPassDescription pass = OnePass(std::move(variant));
        // Has to follow OnePass, whose less-equal test and depth writing it replaces.
        AlphaBlended(pass.state);
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
    }

    // Derives the new variant from the pass's first one, so the pass must already have one,
    // complete with channels and parameters. On failure the error is logged and the pass stays as
    // it was, still usable without instancing. The callers attach the Metal form to the first
    // variant only after this call, so the model read here has none yet.
    void AddInstancingVariant(ShaderPassDescription& pass, const std::vector<std::string>& instancedValues)
    {
        // Built as a separate object and appended at the end: the first variant is read by
        // reference meanwhile, and growing the list could move it.
        ShaderVariantDescription variant;
        std::string error;
        if (!MakeInstancingVariant(pass.variants.front(), instancedValues, variant, error))
        {
            TRELM_ERROR("The pass '%s' has no instancing variant: %s", pass.name.c_str(), error.c_str());
            return;
        }
        pass.variants.push_back(std::move(variant));
    }
}

ShaderDescription DescribeUnlitTextureShader()
{
    ShaderDescription description;
    description.assetName = "Unlit-Texture.shader";
    description.name = "Unlit/Texture";
    description.properties.push_back(MainTextureProperty("Texture"));
    description.properties.push_back(WhiteColorProperty("Tint"));

    ShaderVariantDescription variant = TransformedVariant(kUnlitTextureCode);
    variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    // Numbering goes on behind the two matrices of TransformedVariant: 2 for the texture's scale
    // and offset, 3 for the tint.
    variant.vectors.push_back(Vector("_MainTex_ST", 2));
    variant.vectors.push_back(Vector("_Color", 3));
    variant.textures.push_back(Texture2DParameter("_MainTex", 0));
    ShaderSubShaderDescription subShader;
    subShader.tags.emplace_back(core::string("RenderType", kMemShader), core::string("Opaque", kMemShader));
    subShader.lod = 100;
    subShader.passes.push_back(OnePass(std::move(variant)));
    // The pass is in its place before the derived variants are added, and they are made from its
    // first variant. "_Color" is the one value that may differ from instance to instance.
    AddInstancingVariant(subShader.passes.back(), { "_Color" });
    AddSinglePassStereoVariants(subShader.passes.back());
    // Set last and on the first variant alone, after the instancing and stereo variants have been
    // made from the pass.
    subShader.passes.back().variants.front().metal = MetalTextureTintForm();
    description.subShaders.push_back(std::move(subShader));
    return description;
}

ShaderDescription DescribeErrorShader()
{
    ShaderDescription description;
    description.assetName = "Internal-ErrorShader.shader";
    description.name = "Hidden/InternalErrorShader";
    ShaderVariantDescription variant = TransformedVariant(kErrorShaderCode);
    // Refers into the variant, so all of the Metal form has to be filled in before the variant is
    // moved into the pass below.
    ShaderMetalVariantDescription& metal = variant.metal;
    metal.source = kErrorShaderMetalSource;
    metal.vertex.entry = "trelm_error_vert";
    metal.fragment.entry = "trelm_error_frag";
    // The Metal input sits at attribute(0) in the source and is numbered 13 upwards here, so the
    // position goes to the first vertex target.
    metal.vertex.channels.push_back(ShaderBindChannel { kChannelVertex, kErrorShaderMetalFirstVertexTarget + kChannelVertex });
    ConstantBuffer globals;
    globals.m_Name = "VGlobals";
    // Two float4x4 of 16 floats, 64 bytes each, make 128. The offsets 0 and 64 below follow the
    // order of the members in the source's VGlobals struct; reordering the struct means changing
    // both.
    globals.m_Size = 128;
    globals.m_MatrixParams.push_back(Matrix("trelm_ObjectToWorld", 0));
    globals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 64));
    metal.vertex.constantBuffers.push_back(globals);
    ShaderSubShaderDescription subShader;
    subShader.passes.push_back(OnePass(std::move(variant)));
    description.subShaders.push_back(std::move(subShader));
    return description;
}

ShaderDescription DescribeVertexColorShader()
{
    ShaderDescription description;
    description.assetName = "Unlit-VertexColor.shader";
    description.name = "Unlit/VertexColor";
    ShaderVariantDescription variant = TransformedVariant(kVertexColorCode);
    variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    ShaderSubShaderDescription subShader;
    subShader.passes.push_back(OnePass(std::move(variant)));
    // No value is listed as per instance, because the text has no material uniform: the colour
    // comes with the vertices, and only the placement is left to vary.
    AddInstancingVariant(subShader.passes.back(), {});
    AddSinglePassStereoVariants(subShader.passes.back());
    subShader.passes.back().variants.front().metal = MetalVertexColorForm();
    description.subShaders.push_back(std::move(subShader));
    return description;
}

// The pass number is the set of things to clear, so the passes have to stay in this order and all
// eight have to exist. Pass 5 (1 + 4), for example, opens the colour mask and replaces the stencil
// but leaves depth alone, and pass 0 writes nothing at all.
ShaderDescription DescribeClearShader()
{
    ShaderDescription description;
    description.assetName = "Internal-Clear.shader";
    description.name = "Hidden/Internal-Clear";
    ShaderSubShaderDescription subShader;
    // Pass i clears what the bits of i name: 1 colour, 2 depth, 4 stencil.
    for (int flags = 0; flags < 8; ++flags)
    {
        // Made anew for each pass, since OnePass takes the variant over.
        ShaderVariantDescription variant = TransformedVariant(kVertexColorCode);
        variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
        ShaderPassDescription pass = OnePass(std::move(variant));
        SerializedShaderState& state = pass.state;
        // The clearing quad has to win against whatever depth is stored, or nearer pixels would
        // keep their old contents.
        state.zTest.val = kCompareAlways;
        state.zWrite.val = (flags & 2) != 0 ? 1.0f : 0.0f;
        state.culling.val = kCullOff;
        // Every colour target is opened or closed alike, with 15 as all four channel bits; a
        // target left out would keep its default mask in the passes that clear no colour.
        for (SerializedShaderRTBlendState& target : state.rtBlend)
            target.colMask.val = (flags & 1) != 0 ? 15.0f : 0.0f;
        if ((flags & 4) != 0)
        {
            state.stencilOp.comp.val = kCompareAlways;
            state.stencilOp.pass.val = kStencilReplace;
            // Copies the finished operation to both faces, so comparison and replacement have to
            // be set before this line. With culling off the quad may show either side.
            state.stencilOpFront = state.stencilOpBack = state.stencilOp;
            // All eight bits of the stencil are read and written, so the whole value is replaced.
            state.stencilReadMask.val = state.stencilWriteMask.val = 255.0f;
            // The stencil value comes with the caller's properties.
            state.stencilRef.name.Init("_StencilRef");
        }
        subShader.passes.push_back(std::move(pass));
    }
    description.subShaders.push_back(std::move(subShader));
    return description;
}

ShaderDescription DescribeSpriteShader()
{
    ShaderDescription description;
    description.assetName = "Sprites-Default.shader";
    description.name = "Sprites/Default";
    description.properties.push_back(MainTextureProperty("Sprite Texture"));
    description.properties.push_back(WhiteColorProperty("Tint"));

    ShaderVariantDescription variant = TransformedVariant(kSpriteCode);
    variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    // Index 2 comes straight after the matrices, since this shader declares no "_MainTex_ST" as
    // Unlit/Texture does.
    variant.vectors.push_back(Vector("_Color", 2));
    variant.textures.push_back(Texture2DParameter("_MainTex", 0));
    // Can be set before the variant is moved away, as no instancing or stereo variants are derived
    // from this pass.
    variant.metal = MetalSpriteForm();
    AddTransparentSubShader(description, std::move(variant));
    return description;
}

ShaderDescription DescribeTransparentVertexColorShader()
{
    ShaderDescription description;
    description.assetName = "Unlit-VertexColorTransparent.shader";
    description.name = "Unlit/VertexColorTransparent";
    ShaderVariantDescription variant = TransformedVariant(kVertexColorCode);
    variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    AddTransparentSubShader(description, std::move(variant));
    // The subshader was moved into the description, so the pass is reached there. The order is the
    // same as for the opaque form: derived variants first, then the Metal form on the first
    // variant.
    AddInstancingVariant(description.subShaders.back().passes.back(), {});
    AddSinglePassStereoVariants(description.subShaders.back().passes.back());
    description.subShaders.back().passes.back().variants.front().metal = MetalVertexColorForm();
    return description;
}

ShaderDescription DescribeLineColoursShader()
{
    ShaderDescription description;
    description.assetName = "LineColours.shader";
    description.name = "Hidden/LineColours";
    SerializedProperty zWrite = Property("_ZWrite", "Depth Write", kPropertyFloat);
    // Depth writing is on unless a material sets "_ZWrite" to 0.
    zWrite.m_DefValue[0] = 1.0f;
    description.properties.push_back(zWrite);

    ShaderVariantDescription variant = TransformedVariant(kVertexColorCode);
    variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    variant.metal = MetalVertexColorForm();
    ShaderPassDescription pass = OnePass(std::move(variant));
    AlphaBlended(pass.state);
    // Both lines undo part of AlphaBlended and have to come after it: lines are hidden behind
    // nearer surfaces again, and depth writing takes its value from the "_ZWrite" property by name
    // instead of the fixed 0.
    pass.state.zTest.val = kCompareLessEqual;
    pass.state.zWrite.name.Init("_ZWrite");
    ShaderSubShaderDescription subShader;
    subShader.tags.emplace_back(core::string("Queue", kMemShader), core::string("Transparent", kMemShader));
    subShader.passes.push_back(std::move(pass));
    description.subShaders.push_back(std::move(subShader));
    return description;
}

ShaderDescription DescribeFontShader()
{
    ShaderDescription description;
    description.assetName = "Font.shader";
    description.name = "GUI/Text Shader";
    description.properties.push_back(MainTextureProperty("Font Texture"));
    description.properties.push_back(WhiteColorProperty("Text Color"));

    // The texture scales alpha alone: vertex alpha 0.8 at coverage 0.5 under a white "_Color"
    // gives 0.4, while the colour itself stays as the vertices have it. The blend of the
    // transparent subshader then turns that alpha into soft glyph edges.
    ShaderVariantDescription variant = TransformedVariant(kFontCode);
    variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
    variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
    variant.vectors.push_back(Vector("_Color", 2));
    variant.textures.push_back(Texture2DParameter("_MainTex", 0));
    variant.metal = MetalFontForm();
    AddTransparentSubShader(description, std::move(variant));
    return description;
}

namespace
{
    // The vertex colour under the scene's fog: the eye depth (through the view matrix) goes to
    // the fragment stage, which mixes the colour towards "trelm_FogColor" by the factor of the
    // fog keyword's mode from "trelm_FogParams" (linear: depth z + w; exp: 2^(-y depth); exp2:
    // 2^(-(x depth)^2)). Without a fog keyword the colour is drawn as it is.
    std::string FogVertexColorCode(const char* keyword)
    {
        // The shared opening of all four texts. The depth is the z row of the view matrix, one
        // component from each column, times the world position that the macro leaves in "world".
        // The view looks down -z, so the sign is turned: a view z of -10 becomes a depth of 10.
        std::string code =
            "#ifdef VERTEX\n"
            "#version 300 es\n"
            "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
            "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
            "uniform vec4 hlslcc_mtx4x4trelm_MatrixV[4];\n"
            "in highp vec4 in_POSITION0;\n"
            "in mediump vec4 in_COLOR0;\n"
            "out mediump vec4 vs_COLOR0;\n"
            "out highp float vs_FOGDEPTH0;\n"
            "void main()\n"
            "{\n"
            TRELM_GLSL_WORLD_AND_POSITION
            "    vs_COLOR0 = in_COLOR0;\n"
            "    vs_FOGDEPTH0 = -(hlslcc_mtx4x4trelm_MatrixV[0].z * world.x + hlslcc_mtx4x4trelm_MatrixV[1].z * world.y\n"
            "        + hlslcc_mtx4x4trelm_MatrixV[2].z * world.z + hlslcc_mtx4x4trelm_MatrixV[3].z * world.w);\n"
            "}\n"
            "#endif\n"
            "#ifdef FRAGMENT\n"
            "#version 300 es\n"
            "precision highp float;\n"
            "uniform highp vec4 trelm_FogParams;\n"
            "uniform mediump vec4 trelm_FogColor;\n"
            "in mediump vec4 vs_COLOR0;\n"
            "in highp float vs_FOGDEPTH0;\n"
            "layout(location = 0) out mediump vec4 SV_Target0;\n"
            "void main()\n"
            "{\n"
            "    mediump vec4 color = vs_COLOR0;\n";
        // A null keyword becomes an empty mode, since a std::string must not be built from or
        // compared with null.
        const std::string mode = keyword != nullptr ? keyword : "";
        // The factor is 1 for no fog and 0 for full fog. Linear with z = -0.05 and w = 1.5 gives
        // 0.5 at depth 20; exp with y = 0.1 gives 2^-1 = 0.5 at depth 10; exp2 with x = 0.1 gives
        // 0.5 at depth 10 and 2^-4 = 0.0625 at 20. Each branch has to declare "fog", which the
        // mixing line below reads for any keyword, so a new mode needs its own branch here.
        if (mode == "FOG_LINEAR")
            code += "    highp float fog = vs_FOGDEPTH0 * trelm_FogParams.z + trelm_FogParams.w;\n";
        else if (mode == "FOG_EXP")
            code += "    highp float fog = exp2(-trelm_FogParams.y * vs_FOGDEPTH0);\n";
        else if (mode == "FOG_EXP2")
            code += "    highp float scaled = trelm_FogParams.x * vs_FOGDEPTH0;\n"
                    "    highp float fog = exp2(-scaled * scaled);\n";
        // The linear factor leaves 0..1 outside the fog range, as in the example above where depth
        // 5 gives 1.25, so it is clamped or the mix would overshoot. Only rgb is mixed and alpha
        // is kept.
        if (!mode.empty())
            code += "    color.rgb = mix(trelm_FogColor.rgb, color.rgb, clamp(fog, 0.0, 1.0));\n";
        code +=
            "    SV_Target0 = color;\n"
            "}\n"
            "#endif\n";
        return code;
    }
}

ShaderDescription DescribeFogVertexColorShader()
{
    ShaderDescription description;
    description.assetName = "Unlit-VertexColorFog.shader";
    description.name = "Unlit/VertexColorFog";
    ShaderPassDescription pass;
    // The null entry has to come first: it creates the pass through OnePass, and the keyword
    // variants are appended to that pass. An entry placed before it would be lost when the pass is
    // assigned. The cast gives the list's elements one common type.
    for (const char* keyword : { static_cast<const char*>(nullptr), "FOG_LINEAR", "FOG_EXP", "FOG_EXP2" })
    {
        ShaderVariantDescription variant = TransformedVariant(FogVertexColorCode(keyword).c_str());
        variant.channels.push_back(ShaderBindChannel { kChannelColor, kChannelColor });
        // Needed without a keyword as well, because the vertex text computes the fog depth in
        // every variant.
        variant.matrices.push_back(Matrix("trelm_MatrixV", 2));
        if (keyword != nullptr)
        {
            variant.keywords.emplace_back(keyword, kMemShader);
            // Only the keyword variants read the fog uniforms in their main(), so the plain one
            // does not list them as parameters.
            variant.vectors.push_back(Vector("trelm_FogParams", 3));
            variant.vectors.push_back(Vector("trelm_FogColor", 4));
            const std::string mode = keyword;
            // Anything other than the first two names falls through to kExp2, so a further keyword
            // in the list above needs its own case here as well as in FogVertexColorCode.
            variant.metal = MetalFogVertexColorForm(mode == "FOG_LINEAR" ? MetalFogMode::kLinear : mode == "FOG_EXP" ? MetalFogMode::kExp : MetalFogMode::kExp2);
        }
        else
            variant.metal = MetalVertexColorForm();
        if (keyword == nullptr)
            pass = OnePass(std::move(variant));
        else
            pass.variants.push_back(std::move(variant));
    }
    ShaderSubShaderDescription subShader;
    subShader.passes.push_back(std::move(pass));
    description.subShaders.push_back(std::move(subShader));
    return description;
}
