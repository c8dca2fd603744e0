// The deferred paths' shaders, which the graphics settings name: "Hidden/Internal-DeferredShading"
// (pass 0 one light from the G-buffer, pass 1 the light buffer copied to the camera),
// "Hidden/Internal-DeferredReflections" (pass 0 one probe into the reflections texture, pass 1
// that texture into the light buffer) and "Hidden/Internal-PrePassLighting" (one light into the
// pre-pass light buffer: pass 0 LDR, pass 1 HDR). Each light gives what "Lit/Diffuse"'s additive
// pass gives (Tools/DataBuilder/LitShaderDescriptions.cpp), so a deferred frame shows the forward
// one. The layout is this builder's: G-buffer target 0 the albedo, 1 the specular colour, 2 the
// normal as 0.5 + n / 2, 3 the emission and ambient; the pre-pass normals target holds the normal
// likewise. An LDR light buffer holds 2^-light, so lights multiply into it; an HDR one holds the
// light itself, lights adding. Points come back from "_CameraDepthTexture" along the pixel's ray.
// The light and probe passes have "TRELM_SINGLE_PASS_STEREO" twins for both eyes in one pass.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Tools/DataBuilder/MetalDeferredShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/SinglePassStereoVariant.h"

#include <string>
#include <utility>
#include <vector>

using namespace ShaderDescriptionParts;

namespace
{
    constexpr int32_t kTextureCube = 4;
    constexpr float kCompareEqual = 3.0f;
    constexpr float kBlendZero = 0.0f, kBlendOne = 1.0f, kBlendDstColor = 2.0f;

    // The light's volume in world space, or the quad over its screen rectangle whose texture
    // coordinates are the world points on the near plane: either way a point on the pixel's ray.
    const char* const kVolumeVertexCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "uniform highp float _LightAsQuad;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec3 in_TEXCOORD0;\n"
        "out highp vec3 vs_RAY0;\n"
        "void main()\n"
        "{\n" TRELM_GLSL_WORLD_AND_POSITION
        "    vs_RAY0 = mix(world.xyz, in_TEXCOORD0, _LightAsQuad);\n"
        "}\n"
        "#endif\n";

    // The pixel's world point from the depth texture (the device's projection puts clip depth
    // in 0..1, which the window maps from -1..1) along its ray: the eye depth (through
    // "_ZBufferParams"' z and w) over the ray's length along the camera's forward axis.
    const char* const kWorldFromDepth =
        "    ivec2 texel = ivec2(gl_FragCoord.xy);\n"
        "    float depth = texelFetch(_CameraDepthTexture, texel, 0).r * 2.0 - 1.0;\n"
        "    float eye = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);\n"
        "    vec3 ray = vs_RAY0 - _WorldSpaceCameraPos.xyz;\n"
        "    vec3 world = _WorldSpaceCameraPos.xyz + ray * (eye / dot(ray, hlslcc_mtx4x4trelm_CameraToWorld[2].xyz));\n";

    // The additive pass's attenuation curve.
    const char* const kFalloffFunction =
        "float Falloff(float x)\n"
        "{\n"
        "    float a = 1.0 / (1.0 + 25.0 * x);\n"
        "    return x < 0.64000005 ? a : (x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64000005) / 0.35999995));\n"
        "}\n";

    const char* const kLightKinds[] = { "POINT", "SPOT", "DIRECTIONAL", "POINT_COOKIE", "DIRECTIONAL_COOKIE" };

    // How a light is shadowed: not, through its map ("SHADOWS_DEPTH": compared in hardware, no
    // darker than 1 - strength), or through the screen-space mask of a directional light's
    // cascades ("SHADOWS_SCREEN": the attenuation, strength included, at the pixel).
    enum class Shadows
    {
        None,
        Map,
        Screen,
    };

    bool IsDirectional(const std::string& kind) { return kind == "DIRECTIONAL" || kind == "DIRECTIONAL_COOKIE"; }

    // The unshadowed lights without cookies have Metal forms.
    bool IsLightWithMetalForm(const std::string& kind) { return kind == "POINT" || kind == "SPOT" || kind == "DIRECTIONAL"; }
    MetalLitLight MetalLightOf(const std::string& kind) { return kind == "POINT" ? MetalLitLight::kPoint : kind == "SPOT" ? MetalLitLight::kSpot : MetalLitLight::kDirectional; }

    // n.l times the light's attenuation of its kind and its shadow, in "_LightColor": "lit".
    std::string LightTerm(const std::string& kind, Shadows shadows)
    {
        std::string code = "    vec4 lightCoord = hlslcc_mtx4x4trelm_WorldToLight[0] * world.x + hlslcc_mtx4x4trelm_WorldToLight[1] * world.y\n"
                           "        + hlslcc_mtx4x4trelm_WorldToLight[2] * world.z + hlslcc_mtx4x4trelm_WorldToLight[3];\n"
                           "    vec3 toLight = _LightPos.xyz - world;\n"
                           // Squared distance over squared range.
                           "    float distance = dot(toLight, toLight) * _LightPos.w;\n";
        if (IsDirectional(kind))
            code += "    toLight = -_LightDir.xyz;\n";
        else
            code += "    toLight = normalize(toLight);\n";
        if (kind == "POINT")
            code += "    float attenuation = texture(_LightTextureB0, vec2(distance)).r;\n";
        else if (kind == "SPOT")
            // The cookie's projection looks down the light's +z: w is -z there.
            code += "    float attenuation = (lightCoord.w < 0.0 ? 1.0 : 0.0) * texture(_LightTexture0, lightCoord.xy / lightCoord.w).a * Falloff(distance);\n";
        else if (kind == "POINT_COOKIE")
            code += "    float attenuation = texture(_LightTexture0, lightCoord.xyz).a * Falloff(distance);\n";
        else if (kind == "DIRECTIONAL_COOKIE")
            code += "    float attenuation = texture(_LightTexture0, lightCoord.xy).a;\n";
        else
            code += "    float attenuation = 1.0;\n";
        if (shadows == Shadows::Map)
            code += "    vec4 shadowCoord = hlslcc_mtx4x4trelm_WorldToShadow0[0] * world.x + hlslcc_mtx4x4trelm_WorldToShadow0[1] * world.y\n"
                    "        + hlslcc_mtx4x4trelm_WorldToShadow0[2] * world.z + hlslcc_mtx4x4trelm_WorldToShadow0[3];\n"
                    "    attenuation *= max(texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w), _LightShadowData.x);\n";
        else if (shadows == Shadows::Screen)
            code += "    attenuation *= texture(_ShadowMapTexture, gl_FragCoord.xy / vec2(textureSize(_ShadowMapTexture, 0))).r;\n";
        code += "    vec3 lit = _LightColor.rgb * (max(0.0, dot(n, toLight)) * attenuation);\n";
        return code;
    }

    // A light pass's fragment stage over the normal target normals: with albedo, the light on
    // the G-buffer's albedo (deferred shading); without, the light alone (the pre-pass).
    std::string LightFragmentCode(const std::string& kind, Shadows shadows, bool hdr, bool albedo, const char* normals)
    {
        std::string code = "#ifdef FRAGMENT\n"
                           "#version 300 es\n"
                           "precision highp float;\n"
                           "uniform highp sampler2D _CameraDepthTexture;\n"
                           "uniform highp sampler2D " + std::string(normals) + ";\n"
                           "uniform highp sampler2D _LightTextureB0;\n";
        if (albedo)
            code += "uniform mediump sampler2D _CameraGBufferTexture0;\n";
        if (shadows == Shadows::Map)
            code += "uniform highp sampler2DShadow _ShadowMapTexture;\n"
                    "uniform vec4 hlslcc_mtx4x4trelm_WorldToShadow0[4];\n"
                    "uniform mediump vec4 _LightShadowData;\n";
        else if (shadows == Shadows::Screen)
            code += "uniform mediump sampler2D _ShadowMapTexture;\n";
        code += kind == "POINT_COOKIE" ? "uniform mediump samplerCube _LightTexture0;\n" : "uniform mediump sampler2D _LightTexture0;\n";
        code += "uniform highp vec4 _ZBufferParams;\n"
                "uniform highp vec4 _WorldSpaceCameraPos;\n"
                "uniform highp vec4 _LightPos;\n"
                "uniform highp vec4 _LightDir;\n"
                "uniform mediump vec4 _LightColor;\n"
                "uniform vec4 hlslcc_mtx4x4trelm_CameraToWorld[4];\n"
                "uniform vec4 hlslcc_mtx4x4trelm_WorldToLight[4];\n"
                "in highp vec3 vs_RAY0;\n"
                "layout(location = 0) out highp vec4 SV_Target0;\n";
        code += kFalloffFunction;
        code += "void main()\n"
                "{\n";
        code += kWorldFromDepth;
        code += "    vec3 n = normalize(texelFetch(" + std::string(normals) + ", texel, 0).rgb * 2.0 - 1.0);\n";
        code += LightTerm(kind, shadows);
        if (albedo)
            code += "    lit *= texelFetch(_CameraGBufferTexture0, texel, 0).rgb;\n";
        code += hdr ? "    SV_Target0 = vec4(lit, 0.0);\n" : "    SV_Target0 = vec4(exp2(-lit), 1.0);\n";
        code += "}\n"
                "#endif\n";
        return code;
    }

    void AddVectors(ShaderVariantDescription& variant, int32_t& index, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            variant.vectors.push_back(Vector(name, index++));
    }

    void AddTextures(ShaderVariantDescription& variant, std::initializer_list<std::pair<const char*, int32_t>> textures)
    {
        int32_t unit = int32_t(variant.textures.size());
        for (const auto& [name, dimension] : textures)
        {
            TextureParameter texture = Texture2DParameter(name, unit++);
            texture.m_Dim = dimension;
            variant.textures.push_back(texture);
        }
    }

    ShaderVariantDescription LightVariant(const std::string& kind, Shadows shadows, bool hdr, bool albedo, const char* normals)
    {
        ShaderVariantDescription variant =
            TransformedVariant((std::string(kVolumeVertexCode) + LightFragmentCode(kind, shadows, hdr, albedo, normals)).c_str());
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        int32_t index = 2;
        variant.matrices.push_back(Matrix("trelm_CameraToWorld", index++));
        variant.matrices.push_back(Matrix("trelm_WorldToLight", index++));
        if (shadows == Shadows::Map)
            variant.matrices.push_back(Matrix("trelm_WorldToShadow0", index++));
        AddVectors(variant, index, { "_ZBufferParams", "_WorldSpaceCameraPos", "_LightPos", "_LightDir", "_LightColor" });
        if (shadows == Shadows::Map)
            AddVectors(variant, index, { "_LightShadowData" });
        VectorParameter asQuad = Vector("_LightAsQuad", index++);
        asQuad.m_Dim = 1;
        variant.vectors.push_back(asQuad);
        AddTextures(variant, { { "_CameraDepthTexture", kTexture2D }, { normals, kTexture2D }, { "_LightTextureB0", kTexture2D },
                               { "_LightTexture0", kind == "POINT_COOKIE" ? kTextureCube : kTexture2D } });
        if (albedo)
            AddTextures(variant, { { "_CameraGBufferTexture0", kTexture2D } });
        if (shadows != Shadows::None)
            AddTextures(variant, { { "_ShadowMapTexture", kTexture2D } });
        variant.keywords.emplace_back(kind.c_str(), kMemShader);
        if (shadows != Shadows::None)
            variant.keywords.emplace_back(shadows == Shadows::Map ? "SHADOWS_DEPTH" : "SHADOWS_SCREEN", kMemShader);
        if (hdr)
            variant.keywords.emplace_back("TRELM_HDR_ON", kMemShader);
        return variant;
    }

    // The engine sets each light's cull, depth and stencil states over the pass's own.
    ShaderPassDescription LightPass(bool albedo, const char* normals, int hdrVariants)
    {
        ShaderPassDescription pass;
        pass.state.zTest.val = kCompareLessEqual;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullBack;
        pass.tags.emplace_back(core::string("LIGHTMODE", kMemShader), core::string("ALWAYS", kMemShader));
        // Spot lights are shadowed through their map, directional lights through theirs or the
        // mask of their cascades; point lights are not shadowed here.
        for (const char* kind : kLightKinds)
            for (int hdr = 0; hdr < 2; ++hdr)
            {
                if ((hdrVariants & (1 << hdr)) == 0)
                    continue;
                pass.variants.push_back(LightVariant(kind, Shadows::None, hdr != 0, albedo, normals));
                if (IsLightWithMetalForm(kind))
                    pass.variants.back().metal = MetalDeferredLightForm(MetalLightOf(kind), hdr != 0, albedo);
                if (std::string(kind) == "SPOT" || IsDirectional(kind))
                    pass.variants.push_back(LightVariant(kind, Shadows::Map, hdr != 0, albedo, normals));
                if (IsDirectional(kind))
                    pass.variants.push_back(LightVariant(kind, Shadows::Screen, hdr != 0, albedo, normals));
            }
        // Both eyes in one pass: each eye's volume and ray from that eye.
        AddSinglePassStereoVariants(pass);
        return pass;
    }

    void SetBlend(SerializedShaderState& state, float source, float destination)
    {
        SerializedShaderRTBlendState& blend = state.rtBlend[0];
        blend.srcBlend.val = blend.srcBlendAlpha.val = source;
        blend.destBlend.val = blend.destBlendAlpha.val = destination;
    }

    // The blend the engine chooses per draw ("_SrcBlend", "_DstBlend").
    void SetPropertyBlend(SerializedShaderState& state)
    {
        SerializedShaderRTBlendState& blend = state.rtBlend[0];
        blend.srcBlend.name.Init("_SrcBlend");
        blend.srcBlendAlpha.name.Init("_SrcBlend");
        blend.destBlend.name.Init("_DstBlend");
        blend.destBlendAlpha.name.Init("_DstBlend");
        SetBlend(state, kBlendOne, kBlendZero);
    }

    // A screen quad without depth test or write, both faces.
    void ScreenPassState(SerializedShaderState& state)
    {
        state.zTest.val = kCompareAlways;
        state.zWrite.val = 0.0f;
        state.culling.val = kCullOff;
    }

    // The light buffer onto the camera where the G-buffer drew ("_StencilNonBackground" set in
    // the stencil): 2^-light back to the light.
    ShaderPassDescription FinalPass()
    {
        const std::string fragment = "#ifdef FRAGMENT\n"
                                     "#version 300 es\n"
                                     "precision highp float;\n"
                                     "uniform highp sampler2D _LightBuffer;\n"
                                     "in highp vec3 vs_RAY0;\n"
                                     "layout(location = 0) out highp vec4 SV_Target0;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    SV_Target0 = vec4(-log2(texelFetch(_LightBuffer, ivec2(gl_FragCoord.xy), 0).rgb), 1.0);\n"
                                     "}\n"
                                     "#endif\n";
        ShaderVariantDescription variant = TransformedVariant((std::string(kVolumeVertexCode) + fragment).c_str());
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        VectorParameter asQuad = Vector("_LightAsQuad", 2);
        asQuad.m_Dim = 1;
        variant.vectors.push_back(asQuad);
        variant.textures.push_back(Texture2DParameter("_LightBuffer", 0));
        variant.metal = MetalDeferredFinalForm();
        ShaderPassDescription pass = OnePass(std::move(variant));
        ScreenPassState(pass.state);
        SerializedShaderState& state = pass.state;
        state.stencilOp.comp.val = kCompareEqual;
        state.stencilOpFront = state.stencilOpBack = state.stencilOp;
        state.stencilWriteMask.val = 0.0f;
        state.stencilReadMask.name.Init("_StencilNonBackground");
        state.stencilRef.name.Init("_StencilNonBackground");
        return pass;
    }

    // The reflections of the probe (or the default reflection) in "trelm_SpecCube0" along the
    // view ray reflected about the G-buffer's normal, times its specular colour, box-projected
    // when the probe's position has w set; alpha the probe's weight, fading to 0 over the blend
    // distance ("trelm_SpecCube1_ProbePosition"'s w) outside its box.
    ShaderPassDescription ProbePass()
    {
        const std::string fragment = "#ifdef FRAGMENT\n"
                                     "#version 300 es\n"
                                     "precision highp float;\n"
                                     "uniform highp sampler2D _CameraDepthTexture;\n"
                                     "uniform mediump sampler2D _CameraGBufferTexture1;\n"
                                     "uniform highp sampler2D _CameraGBufferTexture2;\n"
                                     "uniform highp samplerCube trelm_SpecCube0;\n"
                                     "uniform highp vec4 _ZBufferParams;\n"
                                     "uniform highp vec4 _WorldSpaceCameraPos;\n"
                                     "uniform highp vec4 trelm_SpecCube0_HDR;\n"
                                     "uniform highp vec4 trelm_SpecCube0_BoxMin;\n"
                                     "uniform highp vec4 trelm_SpecCube0_BoxMax;\n"
                                     "uniform highp vec4 trelm_SpecCube0_ProbePosition;\n"
                                     "uniform highp vec4 trelm_SpecCube1_ProbePosition;\n"
                                     "uniform vec4 hlslcc_mtx4x4trelm_CameraToWorld[4];\n"
                                     "in highp vec3 vs_RAY0;\n"
                                     "layout(location = 0) out highp vec4 SV_Target0;\n"
                                     "void main()\n"
                                     "{\n" +
            std::string(kWorldFromDepth) +
            "    vec3 n = normalize(texelFetch(_CameraGBufferTexture2, texel, 0).rgb * 2.0 - 1.0);\n"
            "    vec3 specular = texelFetch(_CameraGBufferTexture1, texel, 0).rgb;\n"
            "    vec3 reflected = reflect(normalize(ray), n);\n"
            "    if (trelm_SpecCube0_ProbePosition.w > 0.0)\n"
            "    {\n"
            "        vec3 exits = mix((trelm_SpecCube0_BoxMin.xyz - world) / reflected, (trelm_SpecCube0_BoxMax.xyz - world) / reflected, step(vec3(0.0), reflected));\n"
            "        reflected = world + reflected * min(min(exits.x, exits.y), exits.z) - trelm_SpecCube0_ProbePosition.xyz;\n"
            "    }\n"
            "    vec3 probe = textureLod(trelm_SpecCube0, reflected, 0.0).rgb * trelm_SpecCube0_HDR.x;\n"
            "    vec3 outside = max(max(trelm_SpecCube0_BoxMin.xyz - world, world - trelm_SpecCube0_BoxMax.xyz), vec3(0.0));\n"
            "    float weight = clamp(1.0 - max(outside.x, max(outside.y, outside.z)) / trelm_SpecCube1_ProbePosition.w, 0.0, 1.0);\n"
            "    SV_Target0 = vec4(probe * specular, weight);\n"
            "}\n"
            "#endif\n";
        ShaderVariantDescription variant = TransformedVariant((std::string(kVolumeVertexCode) + fragment).c_str());
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        int32_t index = 2;
        variant.matrices.push_back(Matrix("trelm_CameraToWorld", index++));
        AddVectors(variant, index, { "_ZBufferParams", "_WorldSpaceCameraPos", "trelm_SpecCube0_HDR", "trelm_SpecCube0_BoxMin", "trelm_SpecCube0_BoxMax",
                                     "trelm_SpecCube0_ProbePosition", "trelm_SpecCube1_ProbePosition" });
        VectorParameter asQuad = Vector("_LightAsQuad", index++);
        asQuad.m_Dim = 1;
        variant.vectors.push_back(asQuad);
        AddTextures(variant, { { "_CameraDepthTexture", kTexture2D }, { "_CameraGBufferTexture1", kTexture2D }, { "_CameraGBufferTexture2", kTexture2D },
                               { "trelm_SpecCube0", kTextureCube } });
        ShaderPassDescription pass;
        pass.state.zTest.val = kCompareLessEqual;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullBack;
        pass.tags.emplace_back(core::string("LIGHTMODE", kMemShader), core::string("ALWAYS", kMemShader));
        SetPropertyBlend(pass.state);
        variant.metal = MetalDeferredProbeForm();
        pass.variants.push_back(std::move(variant));
        AddSinglePassStereoVariants(pass);
        return pass;
    }

    // The reflections texture into the light buffer: 2^-reflection multiplied into an LDR one
    // (the engine's blend), the reflection added to an HDR one.
    ShaderPassDescription ReflectionsToEmissionPass()
    {
        ShaderPassDescription pass;
        for (int hdr = 0; hdr < 2; ++hdr)
        {
            const std::string fragment = std::string("#ifdef FRAGMENT\n"
                                                     "#version 300 es\n"
                                                     "precision highp float;\n"
                                                     "uniform highp sampler2D _CameraReflectionsTexture;\n"
                                                     "in highp vec3 vs_RAY0;\n"
                                                     "layout(location = 0) out highp vec4 SV_Target0;\n"
                                                     "void main()\n"
                                                     "{\n"
                                                     "    vec3 reflection = texelFetch(_CameraReflectionsTexture, ivec2(gl_FragCoord.xy), 0).rgb;\n") +
                (hdr != 0 ? "    SV_Target0 = vec4(reflection, 0.0);\n" : "    SV_Target0 = vec4(exp2(-reflection), 1.0);\n") +
                "}\n"
                "#endif\n";
            ShaderVariantDescription variant = TransformedVariant((std::string(kVolumeVertexCode) + fragment).c_str());
            variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
            VectorParameter asQuad = Vector("_LightAsQuad", 2);
            asQuad.m_Dim = 1;
            variant.vectors.push_back(asQuad);
            variant.textures.push_back(Texture2DParameter("_CameraReflectionsTexture", 0));
            if (hdr != 0)
                variant.keywords.emplace_back("TRELM_HDR_ON", kMemShader);
            variant.metal = MetalReflectionsToEmissionForm(hdr != 0);
            pass.variants.push_back(std::move(variant));
        }
        ScreenPassState(pass.state);
        pass.tags.emplace_back(core::string("LIGHTMODE", kMemShader), core::string("ALWAYS", kMemShader));
        SetPropertyBlend(pass.state);
        return pass;
    }
}

ShaderDescription DescribeDeferredShadingShader()
{
    ShaderDescription description;
    description.assetName = "Internal-DeferredShading.shader";
    description.name = "Hidden/Internal-DeferredShading";
    ShaderSubShaderDescription subShader;
    ShaderPassDescription light = LightPass(true, "_CameraGBufferTexture2", 3);
    SetPropertyBlend(light.state);
    subShader.passes.push_back(std::move(light));
    subShader.passes.push_back(FinalPass());
    description.subShaders.push_back(std::move(subShader));
    return description;
}

ShaderDescription DescribeDeferredReflectionsShader()
{
    ShaderDescription description;
    description.assetName = "Internal-DeferredReflections.shader";
    description.name = "Hidden/Internal-DeferredReflections";
    ShaderSubShaderDescription subShader;
    subShader.passes.push_back(ProbePass());
    subShader.passes.push_back(ReflectionsToEmissionPass());
    description.subShaders.push_back(std::move(subShader));
    return description;
}

ShaderDescription DescribePrePassLightingShader()
{
    ShaderDescription description;
    description.assetName = "Internal-PrePassLighting.shader";
    description.name = "Hidden/Internal-PrePassLighting";
    ShaderSubShaderDescription subShader;
    // The LDR buffer, cleared to white, multiplies; the HDR one, cleared to black, adds.
    ShaderPassDescription ldr = LightPass(false, "_CameraNormalsTexture", 1);
    SetBlend(ldr.state, kBlendDstColor, kBlendZero);
    ShaderPassDescription hdr = LightPass(false, "_CameraNormalsTexture", 2);
    SetBlend(hdr.state, kBlendOne, kBlendOne);
    subShader.passes.push_back(std::move(ldr));
    subShader.passes.push_back(std::move(hdr));
    description.subShaders.push_back(std::move(subShader));
    return description;
}
