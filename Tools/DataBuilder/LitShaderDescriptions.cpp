// "Lit/Diffuse": a diffuse surface ("_MainTex" times "_Color") lit by the forward loop. Its
// forward sub-shader has a "FORWARDBASE" pass (the ambient harmonics turned to gamma, the main directional
// light's n.l and, under "VERTEXLIGHT_ON", four vertex lights summed per vertex) and an additive
// "FORWARDADD" pass of one light per draw ("POINT" through the attenuation ramp, "SPOT" through
// the cookie and the falloff curve, "DIRECTIONAL" and the two cookie kinds); its fallback
// sub-shader has one "VERTEX" pass summing eight view-space lights per vertex over the light
// model's ambient. Under "LIGHTMAP_ON" the base pass takes its baked light from the lightmap at
// the second UV set instead of the ambient harmonics, and under "SHADOWS_SHADOWMASK" the main
// light through the lightmap's shadow mask; under "DYNAMICLIGHTMAP_ON" from the realtime GI's
// lightmap at the third UV set. Under "SHADOWS_DEPTH" the base pass's main light is shadowed through its
// map (compared in hardware, no darker than 1 - strength), under "SHADOWS_SCREEN" through the
// camera's screen-space mask of its cascades; under "LOD_FADE_CROSSFADE" the base pass's
// fragments are dithered out by the LOD fade; a "SHADOWCASTER" pass draws the forward
// sub-shader's depth from the light. Under "TRELM_SINGLE_PASS_STEREO" the forward passes take
// each eye's view-projection from the stereo block. Both stages in one GLSL ES 3.00 text a variant.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Tools/DataBuilder/MetalDeferredShaderTexts.h"
#include "Tools/DataBuilder/MetalPassesShaderTexts.h"
#include "Tools/DataBuilder/MetalProbeShaderTexts.h"
#include "Tools/DataBuilder/MetalLightmapShaderTexts.h"
#include "Tools/DataBuilder/MetalShaderTexts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/SinglePassStereoVariant.h"

#include <string>
#include <utility>
#include <vector>

using namespace ShaderDescriptionParts;

namespace
{
    constexpr float kBlendOne = 1.0f;
    constexpr int32_t kChannelNormal = 1;
    constexpr int32_t kTextureCube = 4;
    constexpr int32_t kChannelTexCoord1 = 5;
    constexpr int32_t kChannelTexCoord2 = 6;

    // The vertex stage every pass shares: world position and normal (uniform scale), texture
    // coordinates, and what the pass adds after them.
    std::string VertexStage(const std::string& declarations, const std::string& body)
    {
        return "#ifdef VERTEX\n"
               "#version 300 es\n"
               "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
               "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
               "uniform vec4 _MainTex_ST;\n"
               "in highp vec4 in_POSITION0;\n"
               "in highp vec3 in_NORMAL0;\n"
               "in highp vec2 in_TEXCOORD0;\n"
               "out highp vec3 vs_WORLD0;\n"
               "out highp vec3 vs_NORMAL0;\n"
               "out highp vec2 vs_TEXCOORD0;\n" +
            declarations +
            "void main()\n"
            "{\n" TRELM_GLSL_WORLD_AND_POSITION
            "    vs_WORLD0 = world.xyz;\n"
            "    vs_NORMAL0 = hlslcc_mtx4x4trelm_ObjectToWorld[0].xyz * in_NORMAL0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1].xyz * in_NORMAL0.y\n"
            "        + hlslcc_mtx4x4trelm_ObjectToWorld[2].xyz * in_NORMAL0.z;\n"
            "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n" +
            body +
            "}\n"
            "#endif\n";
    }

    std::string FragmentStage(const std::string& declarations, const std::string& body)
    {
        return "#ifdef FRAGMENT\n"
               "#version 300 es\n"
               "precision highp float;\n"
               "uniform mediump vec4 _Color;\n"
               "uniform mediump sampler2D _MainTex;\n"
               "in highp vec3 vs_WORLD0;\n"
               "in highp vec3 vs_NORMAL0;\n"
               "in highp vec2 vs_TEXCOORD0;\n"
               "layout(location = 0) out mediump vec4 SV_Target0;\n" +
            declarations +
            "void main()\n"
            "{\n"
            "    vec3 n = normalize(vs_NORMAL0);\n"
            "    vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;\n" +
            body +
            "}\n"
            "#endif\n";
    }

    // The attenuation curve 1 / (1 + 25 x), faded to 0 from x = 0.64 to 1 (x: squared distance
    // over squared range).
    const char* const kFalloffFunction =
        "float Falloff(float x)\n"
        "{\n"
        "    float a = 1.0 / (1.0 + 25.0 * x);\n"
        "    return x < 0.64000005 ? a : (x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64000005) / 0.35999995));\n"
        "}\n";

    // The ambient harmonics at the normal n, turned to gamma: "ambient".
    const char* const kAmbientDeclarations = "uniform mediump vec4 trelm_SHAr;\n"
                                             "uniform mediump vec4 trelm_SHAg;\n"
                                             "uniform mediump vec4 trelm_SHAb;\n"
                                             "uniform mediump vec4 trelm_SHBr;\n"
                                             "uniform mediump vec4 trelm_SHBg;\n"
                                             "uniform mediump vec4 trelm_SHBb;\n"
                                             "uniform mediump vec4 trelm_SHC;\n";
    const char* const kAmbientCode =
        "    vec4 n4 = vec4(n, 1.0);\n"
        "    vec4 b = n.xyzz * n.yzzx;\n"
        "    vec3 ambient = vec3(dot(trelm_SHAr, n4), dot(trelm_SHAg, n4), dot(trelm_SHAb, n4))\n"
        "        + vec3(dot(trelm_SHBr, b), dot(trelm_SHBg, b), dot(trelm_SHBb, b)) + trelm_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
        // The harmonics hold linear colour; this shader draws in gamma space.
        "    ambient = max(1.055 * pow(max(ambient, vec3(0.0)), vec3(0.416666667)) - 0.055, vec3(0.0));\n";
    const std::vector<std::string> kAmbientVectors = { "trelm_SHAr", "trelm_SHAg", "trelm_SHAb", "trelm_SHBr", "trelm_SHBg", "trelm_SHBb", "trelm_SHC" };

    // The G-buffer of the deferred shaders (Tools/DataBuilder/DeferredShaderDescriptions.cpp):
    // the albedo, no specular colour, the normal as 0.5 + n / 2 and the ambient light on the
    // albedo, which an LDR light buffer holds as 2^-light.
    std::string DeferredCode(bool hdr)
    {
        // Appended: GCC 12 warns falsely on texts joined onto a temporary with + (ARCHITECTURE.md).
        std::string declarations = kAmbientDeclarations;
        declarations += "layout(location = 1) out mediump vec4 SV_Target1;\n"
                        "layout(location = 2) out highp vec4 SV_Target2;\n"
                        "layout(location = 3) out highp vec4 SV_Target3;\n";
        std::string body = kAmbientCode;
        body += "    SV_Target0 = vec4(albedo.rgb, 1.0);\n"
                "    SV_Target1 = vec4(0.0);\n"
                "    SV_Target2 = vec4(n * 0.5 + 0.5, 1.0);\n";
        body += hdr ? "    SV_Target3 = vec4(albedo.rgb * ambient, 1.0);\n" : "    SV_Target3 = vec4(exp2(-albedo.rgb * ambient), 1.0);\n";
        return VertexStage("", "") + FragmentStage(declarations, body);
    }

    // The light pre-pass's normals (0.5 + n / 2), no specular power.
    std::string PrePassBaseCode()
    {
        return VertexStage("", "") + FragmentStage("", "    SV_Target0 = vec4(n * 0.5 + 0.5, 0.0);\n");
    }

    // The pre-pass's lights (2^-light in an LDR buffer) at the pixel, and the ambient, on the
    // albedo. The buffer may be a small stand-in: it is read at the pixel's place in the view.
    std::string PrePassFinalCode(bool hdr)
    {
        std::string declarations = kAmbientDeclarations; // appended, as in DeferredCode
        declarations += "uniform highp sampler2D _LightBuffer;\n"
                        "uniform highp vec4 _ScreenParams;\n";
        std::string body = kAmbientCode;
        body += "    vec3 stored = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n";
        body += hdr ? "    vec3 light = stored;\n" : "    vec3 light = -log2(stored);\n";
        body += "    SV_Target0 = vec4(albedo.rgb * (ambient + light), albedo.a);\n";
        return VertexStage("", "") + FragmentStage(declarations, body);
    }

    // How the base pass's main light is shadowed: not, through its map, or through the
    // camera's screen-space mask of it.
    enum class Shadows
    {
        None,
        Map,
        Screen,
    };

    std::string BaseCode(bool vertexLights, Shadows shadows)
    {
        std::string vertexDeclarations, vertexBody, fragmentDeclarations, fragmentBody;
        if (vertexLights)
        {
            // The four lights' world positions by component, 25 / range² and colours.
            vertexDeclarations = "uniform highp vec4 trelm_4LightPosX0;\n"
                                 "uniform highp vec4 trelm_4LightPosY0;\n"
                                 "uniform highp vec4 trelm_4LightPosZ0;\n"
                                 "uniform highp vec4 trelm_4LightAtten0;\n"
                                 "uniform mediump vec4 trelm_LightColor0;\n"
                                 "uniform mediump vec4 trelm_LightColor1;\n"
                                 "uniform mediump vec4 trelm_LightColor2;\n"
                                 "uniform mediump vec4 trelm_LightColor3;\n"
                                 "out mediump vec3 vs_VERTEXLIGHT0;\n";
            vertexBody = "    vec3 normal = normalize(vs_NORMAL0);\n"
                         "    vec4 toX = trelm_4LightPosX0 - world.x;\n"
                         "    vec4 toY = trelm_4LightPosY0 - world.y;\n"
                         "    vec4 toZ = trelm_4LightPosZ0 - world.z;\n"
                         "    vec4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, vec4(1e-6));\n"
                         "    vec4 ndotl = max(vec4(0.0), (toX * normal.x + toY * normal.y + toZ * normal.z) * inversesqrt(lengthSq));\n"
                         "    vec4 diffuse = ndotl / (1.0 + lengthSq * trelm_4LightAtten0);\n"
                         "    vs_VERTEXLIGHT0 = trelm_LightColor0.rgb * diffuse.x + trelm_LightColor1.rgb * diffuse.y\n"
                         "        + trelm_LightColor2.rgb * diffuse.z + trelm_LightColor3.rgb * diffuse.w;\n";
            fragmentDeclarations = "in mediump vec3 vs_VERTEXLIGHT0;\n";
        }
        fragmentDeclarations += "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                "uniform mediump vec4 _LightColor0;\n";
        fragmentDeclarations += kAmbientDeclarations;
        fragmentBody = kAmbientCode; // appended, as in DeferredCode
        fragmentBody += "    vec3 light = ambient + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n";
        if (shadows == Shadows::Map)
        {
            // The main light's map, compared in hardware; _LightShadowData.x is 1 - strength.
            fragmentDeclarations += "uniform highp sampler2DShadow _ShadowMapTexture;\n"
                                    "uniform highp vec4 hlslcc_mtx4x4trelm_WorldToShadow0[4];\n"
                                    "uniform mediump vec4 _LightShadowData;\n";
            fragmentBody = "    vec4 shadowCoord = hlslcc_mtx4x4trelm_WorldToShadow0[0] * vs_WORLD0.x + hlslcc_mtx4x4trelm_WorldToShadow0[1] * vs_WORLD0.y\n"
                           "        + hlslcc_mtx4x4trelm_WorldToShadow0[2] * vs_WORLD0.z + hlslcc_mtx4x4trelm_WorldToShadow0[3];\n"
                           "    float shadow = max(texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w), _LightShadowData.x);\n" +
                fragmentBody;
        }
        else if (shadows == Shadows::Screen)
        {
            // The mask holds the attenuation, strength included, at the pixel's place in the view.
            vertexDeclarations += "out highp vec4 vs_SCREEN0;\n";
            vertexBody += "    vs_SCREEN0 = gl_Position;\n";
            fragmentDeclarations += "uniform mediump sampler2D _ShadowMapTexture;\n"
                                    "in highp vec4 vs_SCREEN0;\n";
            fragmentBody = "    float shadow = texture(_ShadowMapTexture, vs_SCREEN0.xy / vs_SCREEN0.w * 0.5 + 0.5).r;\n" + fragmentBody;
        }
        if (shadows != Shadows::None)
        {
            const std::string lit = "    vec3 light = ambient + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n";
            fragmentBody.replace(fragmentBody.find(lit), lit.size(),
                                 "    vec3 light = ambient + _LightColor0.rgb * (max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadow);\n");
        }
        if (vertexLights)
            fragmentBody += "    light += vs_VERTEXLIGHT0;\n";
        fragmentBody += "    SV_Target0 = vec4(albedo.rgb * light, albedo.a);\n";
        return VertexStage(vertexDeclarations, vertexBody) + FragmentStage(fragmentDeclarations, fragmentBody);
    }

    // The lightmap at the second UV set, decoded by its "_HDR" vector (x alpha^y rgb where w is
    // 1, else x rgb), plus the main light, through the channel of the shadow mask the selector
    // picks when shadowMask.
    std::string LightmappedBaseCode(bool shadowMask)
    {
        const std::string vertexDeclarations = "uniform vec4 trelm_LightmapST;\n"
                                               "in highp vec2 in_TEXCOORD1;\n"
                                               "out highp vec2 vs_TEXCOORD1;\n";
        const std::string vertexBody = "    vs_TEXCOORD1 = in_TEXCOORD1 * trelm_LightmapST.xy + trelm_LightmapST.zw;\n";
        std::string declarations = "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                   "uniform mediump vec4 _LightColor0;\n"
                                   "uniform mediump sampler2D trelm_Lightmap;\n"
                                   "uniform mediump vec4 trelm_Lightmap_HDR;\n"
                                   "in highp vec2 vs_TEXCOORD1;\n";
        std::string body = "    vec4 baked = texture(trelm_Lightmap, vs_TEXCOORD1);\n"
                           "    float alpha = trelm_Lightmap_HDR.w * (baked.a - 1.0) + 1.0;\n"
                           "    vec3 light = baked.rgb * (trelm_Lightmap_HDR.x * pow(alpha, trelm_Lightmap_HDR.y));\n"
                           "    float shadow = 1.0;\n";
        if (shadowMask)
        {
            declarations += "uniform mediump sampler2D trelm_ShadowMask;\n"
                            "uniform mediump vec4 trelm_OcclusionMaskSelector;\n";
            body += "    shadow = dot(texture(trelm_ShadowMask, vs_TEXCOORD1), trelm_OcclusionMaskSelector);\n";
        }
        body += "    light += _LightColor0.rgb * (max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadow);\n"
                "    SV_Target0 = vec4(albedo.rgb * light, albedo.a);\n";
        return VertexStage(vertexDeclarations, vertexBody) + FragmentStage(declarations, body);
    }

    // The realtime GI's lightmap at the third UV set, placed by "trelm_DynamicLightmapST":
    // irradiance rgb × (alpha × "trelm_DynamicLightmap_HDR".x) (an RGB9E5 float texture samples
    // alpha 1 and decodes with x = 1, RGBM with its range), taken to the drawing space by the
    // power y; plus the main light. The lightmap's irradiance holds the environment, so the
    // ambient harmonics are not added.
    std::string RealtimeLightmappedBaseCode()
    {
        const std::string vertexDeclarations = "uniform vec4 trelm_DynamicLightmapST;\n"
                                               "in highp vec2 in_TEXCOORD2;\n"
                                               "out highp vec2 vs_TEXCOORD2;\n";
        const std::string vertexBody = "    vs_TEXCOORD2 = in_TEXCOORD2 * trelm_DynamicLightmapST.xy + trelm_DynamicLightmapST.zw;\n";
        const std::string declarations = "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                         "uniform mediump vec4 _LightColor0;\n"
                                         "uniform highp sampler2D trelm_DynamicLightmap;\n"
                                         "uniform highp vec4 trelm_DynamicLightmap_HDR;\n"
                                         "in highp vec2 vs_TEXCOORD2;\n";
        const std::string body = "    vec4 realtime = texture(trelm_DynamicLightmap, vs_TEXCOORD2);\n"
                                 "    vec3 irradiance = realtime.rgb * (realtime.a * trelm_DynamicLightmap_HDR.x);\n"
                                 "    vec3 light = pow(max(irradiance, vec3(0.0)), vec3(trelm_DynamicLightmap_HDR.y));\n"
                                 "    light += _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
                                 "    SV_Target0 = vec4(albedo.rgb * light, albedo.a);\n";
        return VertexStage(vertexDeclarations, vertexBody) + FragmentStage(declarations, body);
    }

    // The meta pass: the surface laid out at its lightmap UVs over the unit square the albedo
    // renderer projects onto its target (the static set through "trelm_LightmapST" when
    // "trelm_MetaVertexControl".x is set, else the realtime set through
    // "trelm_DynamicLightmapST"). "trelm_MetaFragmentControl".x asks for the albedo ("_MainTex"
    // times "_Color", linear, raised to "trelm_OneOverOutputBoost" and held below
    // "trelm_MaxOutputValue"), .y for the emission ("_EmissionColor", linear); the GI kit
    // works in linear light, so a gamma project's colours are converted first.
    std::string MetaCode()
    {
        return "#ifdef VERTEX\n"
               "#version 300 es\n"
               "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
               "uniform vec4 _MainTex_ST;\n"
               "uniform vec4 trelm_LightmapST;\n"
               "uniform vec4 trelm_DynamicLightmapST;\n"
               "uniform vec4 trelm_MetaVertexControl;\n"
               "in highp vec4 in_POSITION0;\n"
               "in highp vec2 in_TEXCOORD0;\n"
               "in highp vec2 in_TEXCOORD1;\n"
               "in highp vec2 in_TEXCOORD2;\n"
               "out highp vec2 vs_TEXCOORD0;\n"
               "void main()\n"
               "{\n"
               "    vec2 baked = in_TEXCOORD1 * trelm_LightmapST.xy + trelm_LightmapST.zw;\n"
               "    vec2 realtime = in_TEXCOORD2 * trelm_DynamicLightmapST.xy + trelm_DynamicLightmapST.zw;\n"
               "    vec2 uv = trelm_MetaVertexControl.x > 0.0 ? baked : realtime;\n"
               "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * uv.x + hlslcc_mtx4x4trelm_MatrixVP[1] * uv.y + hlslcc_mtx4x4trelm_MatrixVP[3];\n"
               "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
               "}\n"
               "#endif\n"
               "#ifdef FRAGMENT\n"
               "#version 300 es\n"
               "precision highp float;\n"
               "uniform mediump vec4 _Color;\n"
               "uniform mediump vec4 _EmissionColor;\n"
               "uniform mediump sampler2D _MainTex;\n"
               "uniform highp vec4 trelm_MetaFragmentControl;\n"
               "uniform highp float trelm_OneOverOutputBoost;\n"
               "uniform highp float trelm_MaxOutputValue;\n"
               "uniform highp float trelm_UseLinearSpace;\n"
               "in highp vec2 vs_TEXCOORD0;\n"
               "layout(location = 0) out highp vec4 SV_Target0;\n"
               // The sRGB curve, the power 2.2 above 1, as the engine's colour conversion has it.
               "vec3 ToLinear(vec3 c)\n"
               "{\n"
               "    c = max(c, vec3(0.0));\n"
               "    vec3 curve = mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, vec3(lessThanEqual(c, vec3(0.04045))));\n"
               "    return mix(curve, pow(c, vec3(2.2)), vec3(greaterThan(c, vec3(1.0))));\n"
               "}\n"
               "void main()\n"
               "{\n"
               "    vec4 result = vec4(0.0);\n"
               "    if (trelm_MetaFragmentControl.x > 0.0)\n"
               "    {\n"
               "        vec3 albedo = (texture(_MainTex, vs_TEXCOORD0) * _Color).rgb;\n"
               "        albedo = trelm_UseLinearSpace > 0.0 ? albedo : ToLinear(albedo);\n"
               "        albedo = clamp(pow(max(albedo, vec3(0.0)), vec3(clamp(trelm_OneOverOutputBoost, 0.0, 1.0))), 0.0, trelm_MaxOutputValue);\n"
               "        result = vec4(albedo, 1.0);\n"
               "    }\n"
               "    if (trelm_MetaFragmentControl.y > 0.0)\n"
               "    {\n"
               "        vec3 emission = trelm_UseLinearSpace > 0.0 ? _EmissionColor.rgb : ToLinear(_EmissionColor.rgb);\n"
               "        result = vec4(emission, 1.0);\n"
               "    }\n"
               "    SV_Target0 = result;\n"
               "}\n"
               "#endif\n";
    }

    // One light of the additive pass: its direction and attenuation by kind.
    std::string AddCode(const std::string& kind)
    {
        std::string declarations = "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                   "uniform mediump vec4 _LightColor0;\n"
                                   "uniform vec4 hlslcc_mtx4x4trelm_WorldToLight[4];\n";
        declarations += kind == "POINT_COOKIE" ? "uniform mediump samplerCube _LightTexture0;\n" : "uniform mediump sampler2D _LightTexture0;\n";
        declarations += kFalloffFunction;
        std::string body = "    vec4 lightCoord = hlslcc_mtx4x4trelm_WorldToLight[0] * vs_WORLD0.x + hlslcc_mtx4x4trelm_WorldToLight[1] * vs_WORLD0.y\n"
                           "        + hlslcc_mtx4x4trelm_WorldToLight[2] * vs_WORLD0.z + hlslcc_mtx4x4trelm_WorldToLight[3];\n";
        if (kind == "DIRECTIONAL" || kind == "DIRECTIONAL_COOKIE")
            body += "    vec3 toLight = _WorldSpaceLightPos0.xyz;\n";
        else
            body += "    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - vs_WORLD0);\n";
        if (kind == "POINT")
            body += "    float attenuation = texture(_LightTexture0, vec2(dot(lightCoord.xyz, lightCoord.xyz))).r;\n";
        else if (kind == "SPOT")
            body += "    float attenuation = (lightCoord.z > 0.0 ? 1.0 : 0.0) * texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a\n"
                    "        * Falloff(dot(lightCoord.xyz, lightCoord.xyz));\n";
        else if (kind == "POINT_COOKIE")
            body += "    float attenuation = texture(_LightTexture0, lightCoord.xyz).a * Falloff(dot(lightCoord.xyz, lightCoord.xyz));\n";
        else if (kind == "DIRECTIONAL_COOKIE")
            body += "    float attenuation = texture(_LightTexture0, lightCoord.xy).a;\n";
        else
            body += "    float attenuation = 1.0;\n";
        body += "    SV_Target0 = vec4(albedo.rgb * _LightColor0.rgb * (max(0.0, dot(n, toLight)) * attenuation), 0.0);\n";
        return VertexStage("", "") + FragmentStage(declarations, body);
    }

    // Depth only, from the light: the vertex moved in along its normal by the normal bias (the
    // more, the more the surface turns from the light) and its depth pushed back by the bias.
    std::string CasterCode()
    {
        const std::string declarations = "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                         "uniform highp vec4 trelm_LightShadowBias;\n";
        const std::string body = "    vec3 normal = normalize(vs_NORMAL0);\n"
                                 "    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w);\n"
                                 "    float nl = dot(normal, toLight);\n"
                                 "    world.xyz -= normal * (trelm_LightShadowBias.z * sqrt(max(0.0, 1.0 - nl * nl)));\n"
                                 "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y\n"
                                 "        + hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3] * world.w;\n"
                                 "    gl_Position.z += trelm_LightShadowBias.x * gl_Position.w;\n";
        return VertexStage(declarations, body) + FragmentStage("", "    SV_Target0 = vec4(0.0);\n");
    }

    // Eight lights in view space per vertex (a directional light's position is its direction,
    // w 0), each attenuated by 1 / (1 + q d²), cut beyond its range and shaped by its cone.
    std::string VertexLitCode()
    {
        std::string declarations = "uniform vec4 hlslcc_mtx4x4trelm_MatrixV[4];\n"
                                   "uniform mediump vec4 glstate_lightmodel_ambient;\n";
        for (int i = 0; i < 8; ++i)
        {
            const std::string n = std::to_string(i);
            declarations += "uniform mediump vec4 trelm_LightColor" + n + ";\nuniform highp vec4 trelm_LightPosition" + n +
                ";\nuniform highp vec4 trelm_LightAtten" + n + ";\nuniform highp vec4 trelm_SpotDirection" + n + ";\n";
        }
        declarations += "out mediump vec3 vs_COLOR0;\n"
                        "vec3 ViewLight(vec3 position, vec3 normal, vec4 lightPosition, vec4 color, vec4 attenuation, vec4 spotDirection)\n"
                        "{\n"
                        "    vec3 toLight = lightPosition.xyz - position * lightPosition.w;\n"
                        "    float lengthSq = dot(toLight, toLight);\n"
                        "    vec3 direction = toLight * inversesqrt(max(lengthSq, 1e-6));\n"
                        "    float a = 1.0 / (1.0 + lengthSq * attenuation.z);\n"
                        "    if (lightPosition.w != 0.0 && lengthSq > attenuation.w)\n"
                        "        a = 0.0;\n"
                        "    float rho = max(dot(direction, spotDirection.xyz), 0.0);\n"
                        "    a *= clamp((rho - attenuation.x) * attenuation.y, 0.0, 1.0);\n"
                        "    return color.rgb * (max(dot(normal, direction), 0.0) * a);\n"
                        "}\n";
        std::string body = "    vec3 position = (hlslcc_mtx4x4trelm_MatrixV[0] * world.x + hlslcc_mtx4x4trelm_MatrixV[1] * world.y\n"
                           "        + hlslcc_mtx4x4trelm_MatrixV[2] * world.z + hlslcc_mtx4x4trelm_MatrixV[3] * world.w).xyz;\n"
                           "    vec3 normal = normalize(hlslcc_mtx4x4trelm_MatrixV[0].xyz * vs_NORMAL0.x + hlslcc_mtx4x4trelm_MatrixV[1].xyz * vs_NORMAL0.y\n"
                           "        + hlslcc_mtx4x4trelm_MatrixV[2].xyz * vs_NORMAL0.z);\n"
                           "    vec3 color = glstate_lightmodel_ambient.rgb * 2.0;\n";
        for (int i = 0; i < 8; ++i)
        {
            const std::string n = std::to_string(i);
            body += "    color += ViewLight(position, normal, trelm_LightPosition" + n + ", trelm_LightColor" + n + ", trelm_LightAtten" + n +
                ", trelm_SpotDirection" + n + ");\n";
        }
        body += "    vs_COLOR0 = color;\n";
        return VertexStage(declarations, body) +
            FragmentStage("in mediump vec3 vs_COLOR0;\n", "    SV_Target0 = vec4(albedo.rgb * vs_COLOR0, albedo.a);\n");
    }

    // The code with its fragments dithered out by the LOD fade: a 4 x 4 ordered pattern keeps a
    // fade f below one half where the pattern lies below f, above one half where it lies at or
    // above 1 - f, so the two LODs of a cross-fade (f and 1 - f) share the pixels.
    std::string WithLODCrossFade(std::string code)
    {
        const size_t fragment = code.find("#ifdef FRAGMENT");
        const std::string main = "void main()\n{\n";
        const size_t body = code.find(main, fragment);
        code.insert(body + main.size(),
                    "    const int pattern[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);\n"
                    "    ivec2 cell = ivec2(gl_FragCoord.xy) & 3;\n"
                    "    float t = (float(pattern[cell.y * 4 + cell.x]) + 0.5) / 16.0;\n"
                    "    float f = trelm_LODFade.x;\n"
                    "    if (f < 0.5 ? t >= f : t < 1.0 - f)\n"
                    "        discard;\n");
        code.insert(body, "uniform highp vec4 trelm_LODFade;\n");
        return code;
    }

    // A variant of code with the inputs and material values every pass reads, its keywords and
    // the reflection of its own values (matrices, then vectors, numbered on from the two every
    // pass transforms with).
    ShaderVariantDescription LitVariant(const std::string& code, std::initializer_list<const char*> keywords, const std::vector<std::string>& vectors,
                                        std::initializer_list<const char*> matrices, std::initializer_list<std::pair<const char*, int32_t>> textures)
    {
        ShaderVariantDescription variant = TransformedVariant(code.c_str());
        variant.channels.push_back(ShaderBindChannel { kChannelNormal, kChannelNormal });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        int32_t index = 2;
        for (const char* matrix : matrices)
            variant.matrices.push_back(Matrix(matrix, index++));
        for (const char* vector : { "_MainTex_ST", "_Color" })
            variant.vectors.push_back(Vector(vector, index++));
        for (const std::string& vector : vectors)
            variant.vectors.push_back(Vector(vector.c_str(), index++));
        variant.textures.push_back(Texture2DParameter("_MainTex", 0));
        int32_t unit = 1;
        for (const auto& [name, dimension] : textures)
        {
            TextureParameter texture = Texture2DParameter(name, unit++);
            texture.m_Dim = dimension;
            variant.textures.push_back(texture);
        }
        for (const char* keyword : keywords)
            variant.keywords.emplace_back(keyword, kMemShader);
        return variant;
    }

    ShaderPassDescription LitPass(const char* name, const char* lightMode)
    {
        ShaderPassDescription pass;
        pass.name = name;
        pass.state.zTest.val = kCompareLessEqual;
        pass.state.zWrite.val = 1.0f;
        pass.state.culling.val = kCullBack;
        pass.tags.emplace_back(core::string("LIGHTMODE", kMemShader), core::string(lightMode, kMemShader));
        return pass;
    }

    ShaderVariantDescription RealtimeLightmappedVariant()
    {
        ShaderVariantDescription variant = LitVariant(RealtimeLightmappedBaseCode(), { "DYNAMICLIGHTMAP_ON" },
                                                      { "_WorldSpaceLightPos0", "_LightColor0", "trelm_DynamicLightmapST", "trelm_DynamicLightmap_HDR" }, {},
                                                      { { "trelm_DynamicLightmap", kTexture2D } });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord2, kChannelTexCoord2 });
        variant.metal = MetalRealtimeLightmappedBaseForm();
        return variant;
    }

    // Drawn by the albedo renderer over its target: both faces (a chart may be mirrored), no
    // depth.
    ShaderPassDescription MetaPass()
    {
        ShaderPassDescription pass = LitPass("META", "META");
        pass.state.zTest.val = kCompareAlways;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullOff;
        ShaderVariantDescription variant;
        variant.code = core::string(MetaCode().c_str(), kMemShader);
        for (const int32_t channel : { kChannelVertex, kChannelTexCoord0, kChannelTexCoord1, kChannelTexCoord2 })
            variant.channels.push_back(ShaderBindChannel { channel, channel });
        variant.matrices.push_back(Matrix("trelm_MatrixVP", 0));
        int32_t index = 1;
        for (const char* vector : { "_MainTex_ST", "_Color", "_EmissionColor", "trelm_LightmapST", "trelm_DynamicLightmapST", "trelm_MetaVertexControl",
                                    "trelm_MetaFragmentControl" })
            variant.vectors.push_back(Vector(vector, index++));
        for (const char* scalar : { "trelm_OneOverOutputBoost", "trelm_MaxOutputValue", "trelm_UseLinearSpace" })
        {
            VectorParameter value = Vector(scalar, index++);
            value.m_Dim = 1;
            variant.vectors.push_back(value);
        }
        variant.textures.push_back(Texture2DParameter("_MainTex", 0));
        variant.metal = MetalMetaForm();
        pass.variants.push_back(std::move(variant));
        return pass;
    }
}

ShaderDescription DescribeLitDiffuseShader(bool withForward)
{
    ShaderDescription description;
    description.assetName = "Lit-Diffuse.shader";
    description.name = "Lit/Diffuse";
    description.properties.push_back(MainTextureProperty("Base (RGB)"));
    description.properties.push_back(WhiteColorProperty("Main Color"));

    if (withForward)
    {
        ShaderSubShaderDescription forward;
        forward.tags.emplace_back(core::string("RenderType", kMemShader), core::string("Opaque", kMemShader));
        forward.lod = 200;
        ShaderPassDescription base = LitPass("FORWARD", "FORWARDBASE");
        std::vector<std::string> baseVectors = { "_WorldSpaceLightPos0", "_LightColor0", "trelm_SHAr", "trelm_SHAg", "trelm_SHAb",
                                                 "trelm_SHBr", "trelm_SHBg", "trelm_SHBb", "trelm_SHC" };
        std::vector<std::string> shadowVectors = baseVectors;
        shadowVectors.push_back("_LightShadowData");
        const std::pair<const char*, int32_t> shadowMap = { "_ShadowMapTexture", kTexture2D };
        base.variants.push_back(LitVariant(BaseCode(false, Shadows::None), {}, baseVectors, {}, {}));
        base.variants.back().metal = MetalLitBaseForm(false);
        for (const bool shadowMask : { false, true })
        {
            std::vector<std::string> vectors = { "_WorldSpaceLightPos0", "_LightColor0", "trelm_LightmapST", "trelm_Lightmap_HDR" };
            if (shadowMask)
                vectors.push_back("trelm_OcclusionMaskSelector");
            ShaderVariantDescription variant = shadowMask
                ? LitVariant(LightmappedBaseCode(true), { "LIGHTMAP_ON", "SHADOWS_SHADOWMASK" }, vectors, {},
                             { { "trelm_Lightmap", kTexture2D }, { "trelm_ShadowMask", kTexture2D } })
                : LitVariant(LightmappedBaseCode(false), { "LIGHTMAP_ON" }, vectors, {}, { { "trelm_Lightmap", kTexture2D } });
            variant.channels.push_back(ShaderBindChannel { kChannelTexCoord1, kChannelTexCoord1 });
            variant.metal = MetalLightmappedBaseForm(shadowMask);
            base.variants.push_back(std::move(variant));
        }
        base.variants.push_back(RealtimeLightmappedVariant());
        base.variants.push_back(LitVariant(BaseCode(false, Shadows::Map), { "SHADOWS_DEPTH" }, shadowVectors, { "trelm_WorldToShadow0" }, { shadowMap }));
        base.variants.push_back(LitVariant(BaseCode(false, Shadows::Screen), { "SHADOWS_SCREEN" }, baseVectors, {}, { shadowMap }));
        base.variants.back().metal = MetalLitBaseForm(false, true);
        std::vector<std::string> fadeVectors = baseVectors;
        fadeVectors.push_back("trelm_LODFade");
        base.variants.push_back(LitVariant(WithLODCrossFade(BaseCode(false, Shadows::None)), { "LOD_FADE_CROSSFADE" }, fadeVectors, {}, {}));
        base.variants.back().metal = MetalLitCrossFadeForm(false);
        for (const char* vector : { "trelm_4LightPosX0", "trelm_4LightPosY0", "trelm_4LightPosZ0", "trelm_4LightAtten0", "trelm_LightColor0",
                                    "trelm_LightColor1", "trelm_LightColor2", "trelm_LightColor3" })
        {
            baseVectors.push_back(vector);
            shadowVectors.push_back(vector);
        }
        base.variants.push_back(LitVariant(BaseCode(true, Shadows::None), { "VERTEXLIGHT_ON" }, baseVectors, {}, {}));
        base.variants.back().metal = MetalLitBaseForm(true);
        base.variants.push_back(LitVariant(BaseCode(true, Shadows::Map), { "VERTEXLIGHT_ON", "SHADOWS_DEPTH" }, shadowVectors, { "trelm_WorldToShadow0" }, { shadowMap }));
        base.variants.push_back(LitVariant(BaseCode(true, Shadows::Screen), { "VERTEXLIGHT_ON", "SHADOWS_SCREEN" }, baseVectors, {}, { shadowMap }));
        base.variants.back().metal = MetalLitBaseForm(true, true);
        fadeVectors = baseVectors;
        fadeVectors.push_back("trelm_LODFade");
        base.variants.push_back(LitVariant(WithLODCrossFade(BaseCode(true, Shadows::None)), { "VERTEXLIGHT_ON", "LOD_FADE_CROSSFADE" }, fadeVectors, {}, {}));
        base.variants.back().metal = MetalLitCrossFadeForm(true);
        AddSinglePassStereoVariants(base);
        forward.passes.push_back(std::move(base));

        // Added over the base: no depth writes, one plus one.
        ShaderPassDescription add = LitPass("FORWARD_DELTA", "FORWARDADD");
        add.state.zWrite.val = 0.0f;
        for (SerializedShaderFloatValue* blend : { &add.state.rtBlend[0].srcBlend, &add.state.rtBlend[0].destBlend,
                                                   &add.state.rtBlend[0].srcBlendAlpha, &add.state.rtBlend[0].destBlendAlpha })
            blend->val = kBlendOne;
        for (const char* kind : { "POINT", "SPOT", "DIRECTIONAL", "POINT_COOKIE", "DIRECTIONAL_COOKIE" })
        {
            const bool cube = std::string(kind) == "POINT_COOKIE";
            add.variants.push_back(LitVariant(AddCode(kind), { kind }, { "_WorldSpaceLightPos0", "_LightColor0" }, { "trelm_WorldToLight" },
                                              { { "_LightTexture0", cube ? kTextureCube : kTexture2D } }));
            const std::string name = kind;
            if (name == "POINT" || name == "SPOT" || name == "DIRECTIONAL")
                add.variants.back().metal = MetalLitAddForm(name == "POINT" ? MetalLitLight::kPoint : name == "SPOT" ? MetalLitLight::kSpot : MetalLitLight::kDirectional);
        }
        AddSinglePassStereoVariants(add);
        forward.passes.push_back(std::move(add));

        ShaderPassDescription caster = LitPass("SHADOWCASTER", "SHADOWCASTER");
        caster.variants.push_back(LitVariant(CasterCode(), {}, { "_WorldSpaceLightPos0", "trelm_LightShadowBias" }, {}, {}));
        caster.variants.back().metal = MetalLitCasterForm();
        forward.passes.push_back(std::move(caster));
        forward.passes.push_back(DescribeObjectMotionVectorsPass());

        // The deferred paths' passes: the G-buffer, the pre-pass's normals and its final pass.
        ShaderPassDescription deferred = LitPass("DEFERRED", "DEFERRED");
        deferred.variants.push_back(LitVariant(DeferredCode(false), {}, kAmbientVectors, {}, {}));
        deferred.variants.back().metal = MetalLitGBufferForm(false);
        deferred.variants.push_back(LitVariant(DeferredCode(true), { "TRELM_HDR_ON" }, kAmbientVectors, {}, {}));
        deferred.variants.back().metal = MetalLitGBufferForm(true);
        AddSinglePassStereoVariants(deferred);
        forward.passes.push_back(std::move(deferred));
        ShaderPassDescription prePassBase = LitPass("PREPASS", "PREPASSBASE");
        prePassBase.variants.push_back(LitVariant(PrePassBaseCode(), {}, {}, {}, {}));
        prePassBase.variants.back().metal = MetalLitPrePassBaseForm();
        AddSinglePassStereoVariants(prePassBase);
        forward.passes.push_back(std::move(prePassBase));
        ShaderPassDescription prePassFinal = LitPass("PREPASS", "PREPASSFINAL");
        std::vector<std::string> finalVectors = kAmbientVectors;
        finalVectors.push_back("_ScreenParams");
        prePassFinal.variants.push_back(LitVariant(PrePassFinalCode(false), {}, finalVectors, {}, { { "_LightBuffer", kTexture2D } }));
        prePassFinal.variants.back().metal = MetalLitPrePassFinalForm(false);
        prePassFinal.variants.push_back(LitVariant(PrePassFinalCode(true), { "TRELM_HDR_ON" }, finalVectors, {}, { { "_LightBuffer", kTexture2D } }));
        prePassFinal.variants.back().metal = MetalLitPrePassFinalForm(true);
        // Both eyes in one double-wide pass: the camera's screen is the whole target, so the
        // light buffer is read at each eye's own pixels.
        AddSinglePassStereoVariants(prePassFinal);
        forward.passes.push_back(std::move(prePassFinal));
        description.subShaders.push_back(std::move(forward));
    }

    ShaderSubShaderDescription vertexLit;
    vertexLit.tags.emplace_back(core::string("RenderType", kMemShader), core::string("Opaque", kMemShader));
    vertexLit.lod = 100;
    ShaderPassDescription vertex = LitPass("VERTEX", "VERTEX");
    std::vector<std::string> lightVectors = { "glstate_lightmodel_ambient" };
    for (int i = 0; i < 8; ++i)
        for (const char* prefix : { "trelm_LightColor", "trelm_LightPosition", "trelm_LightAtten", "trelm_SpotDirection" })
            lightVectors.push_back(prefix + std::to_string(i));
    vertex.variants.push_back(LitVariant(VertexLitCode(), {}, lightVectors, { "trelm_MatrixV" }, {}));
    vertex.variants.back().metal = MetalLitVertexLitForm();
    vertexLit.passes.push_back(std::move(vertex));
    description.subShaders.push_back(std::move(vertexLit));
    return description;
}

// "Standard": the GI's default meta material and a surface of the lit formula: a
// "FORWARDBASE" pass as "Lit/Diffuse"'s (the ambient harmonics and the main light, or under
// "DYNAMICLIGHTMAP_ON" the realtime lightmap and the main light) and the "META" pass giving the
// albedo renderer the albedo or the emission as its control vectors ask.
ShaderDescription DescribeStandardShader()
{
    ShaderDescription description;
    description.assetName = "Standard.shader";
    description.name = "Standard";
    description.properties.push_back(MainTextureProperty("Albedo"));
    description.properties.push_back(WhiteColorProperty("Color"));
    SerializedProperty emission = Property("_EmissionColor", "Emission", kPropertyColor);
    emission.m_DefValue[3] = 1.0f;
    description.properties.push_back(emission);

    ShaderSubShaderDescription forward;
    forward.tags.emplace_back(core::string("RenderType", kMemShader), core::string("Opaque", kMemShader));
    forward.lod = 300;
    ShaderPassDescription base = LitPass("FORWARD", "FORWARDBASE");
    base.variants.push_back(LitVariant(BaseCode(false, Shadows::None), {}, { "_WorldSpaceLightPos0", "_LightColor0", "trelm_SHAr", "trelm_SHAg",
                                                                             "trelm_SHAb", "trelm_SHBr", "trelm_SHBg", "trelm_SHBb", "trelm_SHC" }, {}, {}));
    base.variants.back().metal = MetalLitBaseForm(false);
    base.variants.push_back(RealtimeLightmappedVariant());
    forward.passes.push_back(std::move(base));
    forward.passes.push_back(MetaPass());
    description.subShaders.push_back(std::move(forward));
    return description;
}

// "Lit/Reflective": a mirror of "_Color": the probe pair's first cube map ("trelm_SpecCube0")
// along the reflected view ray at level 0, decoded by "trelm_SpecCube0_HDR", box-projected onto
// the probe's box when its position's w is set. One "FORWARDBASE" pass of the forward
// sub-shader, and a "DEFERRED" pass giving the deferred reflections its colour as specular.
ShaderDescription DescribeLitReflectiveShader()
{
    ShaderDescription description;
    description.assetName = "Lit-Reflective.shader";
    description.name = "Lit/Reflective";
    description.properties.push_back(MainTextureProperty("Base (RGB)"));
    description.properties.push_back(WhiteColorProperty("Main Color"));
    const std::string code = VertexStage("", "") +
        FragmentStage("uniform highp vec4 _WorldSpaceCameraPos;\n"
                      "uniform highp samplerCube trelm_SpecCube0;\n"
                      "uniform highp vec4 trelm_SpecCube0_HDR;\n"
                      "uniform highp vec4 trelm_SpecCube0_BoxMin;\n"
                      "uniform highp vec4 trelm_SpecCube0_BoxMax;\n"
                      "uniform highp vec4 trelm_SpecCube0_ProbePosition;\n",
                      "    vec3 ray = reflect(normalize(vs_WORLD0 - _WorldSpaceCameraPos.xyz), normalize(vs_NORMAL0));\n"
                      "    if (trelm_SpecCube0_ProbePosition.w > 0.0)\n"
                      "    {\n"
                      "        vec3 toMax = (trelm_SpecCube0_BoxMax.xyz - vs_WORLD0) / ray;\n"
                      "        vec3 toMin = (trelm_SpecCube0_BoxMin.xyz - vs_WORLD0) / ray;\n"
                      "        vec3 exits = mix(toMin, toMax, step(vec3(0.0), ray));\n"
                      "        ray = vs_WORLD0 + ray * min(min(exits.x, exits.y), exits.z) - trelm_SpecCube0_ProbePosition.xyz;\n"
                      "    }\n"
                      "    vec4 probe = textureLod(trelm_SpecCube0, ray, 0.0);\n"
                      "    SV_Target0 = vec4(probe.rgb * trelm_SpecCube0_HDR.x, 1.0) * _Color;\n");
    ShaderPassDescription pass = LitPass("FORWARD", "FORWARDBASE");
    pass.variants.push_back(LitVariant(code, {}, { "_WorldSpaceCameraPos", "trelm_SpecCube0_HDR", "trelm_SpecCube0_BoxMin", "trelm_SpecCube0_BoxMax",
                                                   "trelm_SpecCube0_ProbePosition" }, {}, { { "trelm_SpecCube0", kTextureCube } }));
    pass.variants.back().metal = MetalReflectiveForm();
    ShaderSubShaderDescription forward;
    forward.lod = 200;
    forward.passes.push_back(std::move(pass));
    // In the G-buffer: no albedo or emission, "_Color" as the specular colour the deferred
    // reflections pass multiplies the probe with.
    ShaderPassDescription deferred = LitPass("DEFERRED", "DEFERRED");
    for (const bool hdr : { false, true })
    {
        const std::string gbuffer = VertexStage("", "") +
            FragmentStage("layout(location = 1) out mediump vec4 SV_Target1;\n"
                          "layout(location = 2) out highp vec4 SV_Target2;\n"
                          "layout(location = 3) out highp vec4 SV_Target3;\n",
                          std::string("    SV_Target0 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                      "    SV_Target1 = vec4(_Color.rgb, 1.0);\n"
                                      "    SV_Target2 = vec4(n * 0.5 + 0.5, 1.0);\n") +
                              (hdr ? "    SV_Target3 = vec4(0.0, 0.0, 0.0, 1.0);\n" : "    SV_Target3 = vec4(1.0);\n"));
        if (hdr)
            deferred.variants.push_back(LitVariant(gbuffer, { "TRELM_HDR_ON" }, {}, {}, {}));
        else
            deferred.variants.push_back(LitVariant(gbuffer, {}, {}, {}, {}));
        deferred.variants.back().metal = MetalReflectiveGBufferForm(hdr);
    }
    forward.passes.push_back(std::move(deferred));
    description.subShaders.push_back(std::move(forward));
    return description;
}
