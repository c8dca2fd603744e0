/*
 * Writes the Metal source and reflection of forward lighting: the base pass, the shadow caster,
 * the pass for one added light, and the full-screen pass that gathers cascaded shadows. The base
 * and added-light forms compose just a fragment body and hand it to BuildLitForm with their
 * globals, textures and entry name; the body relies on names such as n, albedo, input and f being
 * declared ahead of it. The other two write their whole text. Flags choose statements while the
 * string is built, so each combination has its own entry name and its own constant layout or
 * texture list where needed.
 */
#include "Tools/DataBuilder/MetalShaderTexts.h"

#include "Tools/DataBuilder/MetalShaderTextParts.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <string>
#include <vector>

using namespace MetalTextParts;
using namespace ShaderDescriptionParts;


// Builds the body step by step: an optional screen shadow, the ambient from the harmonics, the
// main light, then optional vertex lights. Both flags also go to BuildLitForm, because the body
// reads input.SCREEN0 or input.VERTEXLIGHT0 only when the matching flag is set.
ShaderMetalVariantDescription MetalLitBaseForm(bool vertexLights, bool screenShadow)
{
    // Ten float4 values, 160 bytes; code that extends this form can append after them without
    // moving an offset.
    const MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "_Color", "_WorldSpaceLightPos0", "_LightColor0", "trelm_SHAr", "trelm_SHAg", "trelm_SHAb",
                                                                    "trelm_SHBr", "trelm_SHBg", "trelm_SHBb", "trelm_SHC" });
    std::string body;
    // The division by w is done per pixel, after interpolation, and the result is mapped from
    // -1..1 to 0..1: -1 reads the map at 0, and 0 at 0.5.
    if (screenShadow)
        body = "    float2 screen = input.SCREEN0.xy / input.SCREEN0.w;\n"
               "    float shadow = float(_ShadowMapTexture.sample(sampler_ShadowMapTexture, screen * 0.5 + 0.5).r);\n";
    // n4 evaluates the constant and linear terms. The swizzles make b = (xy, yz, zz, zx) for the
    // quadratic terms, and the last one, x^2 - y^2, comes through trelm_SHC. The sum is clamped
    // before pow, which needs a base of at least zero, and then takes the sRGB curve; zero would
    // come out as -0.055, hence the second clamp.
    body += "    float4 n4 = float4(n, 1.0);\n"
            "    float4 b = n.xyzz * n.yzzx;\n"
            "    float3 ambient = float3(dot(f.trelm_SHAr, n4), dot(f.trelm_SHAg, n4), dot(f.trelm_SHAb, n4))\n"
            "        + float3(dot(f.trelm_SHBr, b), dot(f.trelm_SHBg, b), dot(f.trelm_SHBb, b)) + f.trelm_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
            "    ambient = max(1.055 * pow(max(ambient, float3(0.0)), float3(0.416666667)) - 0.055, float3(0.0));\n";
    // The shadow scales the main light alone; ambient and vertex lights reach shadowed pixels in
    // full.
    body += screenShadow ? "    float3 light = ambient + f._LightColor0.rgb * (max(0.0, dot(n, f._WorldSpaceLightPos0.xyz)) * shadow);\n"
                         : "    float3 light = ambient + f._LightColor0.rgb * max(0.0, dot(n, f._WorldSpaceLightPos0.xyz));\n";
    if (vertexLights)
        body += "    light += input.VERTEXLIGHT0;\n";
    body += "    return half4(float4(albedo.rgb * light, albedo.a));\n";
    // The name is written into the source by BuildLitForm, so the four combinations stay distinct
    // functions.
    const char* entry = vertexLights ? (screenShadow ? "trelm_lit_base_vertex_lights_screen_shadow_frag" : "trelm_lit_base_vertex_lights_frag")
                                     : (screenShadow ? "trelm_lit_base_screen_shadow_frag" : "trelm_lit_base_frag");
    // The shadow map follows _MainTex and is listed only when the body samples it.
    std::vector<std::string> textures { "_MainTex" };
    if (screenShadow)
        textures.push_back("_ShadowMapTexture");
    return BuildLitForm(vertexLights, entry, fragment, textures, body, screenShadow);
}

// Shifts each vertex twice against self-shadowing: in world space along the normal, then in clip
// depth. The fragment function returns zero and reads no constants, so just VGlobals is reflected.
ShaderMetalVariantDescription MetalLitCasterForm()
{
    const MslGlobals vertex = MakeMslGlobals("VGlobals", true, { "_WorldSpaceLightPos0", "trelm_LightShadowBias" });
    ShaderMetalVariantDescription metal;
    // With w = 0 the light position is already a direction; with w = 1 the vertex position is
    // subtracted from it. The normal shift grows with the sine of the angle to the light: nl = 1
    // moves nothing, nl = 0.6 moves 0.8 of the bias. The max keeps rounding above 1 from giving
    // sqrt a negative value. The depth bias is multiplied by w so that it is a constant after the
    // perspective division.
    metal.source = core::string((kMslPrologue + vertex.text +
                                    "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float3 NORMAL0 [[attribute(1)]]; };\n"
                                    "struct Mtl_VertexOut { float4 mtl_Position [[position]]; };\n"
                                    "vertex Mtl_VertexOut trelm_lit_caster_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
                                    "{\n    Mtl_VertexOut output;\n"
                                    "    float4 world = g.trelm_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);\n"
                                    "    float3 normal = normalize((g.trelm_ObjectToWorld * float4(input.NORMAL0, 0.0)).xyz);\n"
                                    "    float3 toLight = normalize(g._WorldSpaceLightPos0.xyz - world.xyz * g._WorldSpaceLightPos0.w);\n"
                                    "    float nl = dot(normal, toLight);\n"
                                    "    world.xyz -= normal * (g.trelm_LightShadowBias.z * sqrt(max(0.0, 1.0 - nl * nl)));\n"
                                    "    output.mtl_Position = g.trelm_MatrixVP * world;\n"
                                    "    output.mtl_Position.z += g.trelm_LightShadowBias.x * output.mtl_Position.w;\n"
                                    "    return output;\n}\n"
                                    "fragment half4 trelm_lit_caster_frag()\n"
                                    "{\n    return half4(0.0);\n}\n").c_str(),
        kMemShader);
    metal.vertex.entry = "trelm_lit_caster_vert";
    metal.fragment.entry = "trelm_lit_caster_frag";
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, 1); // the normal
    metal.vertex.constantBuffers.push_back(vertex.buffer);
    return metal;
}

// Gives one light's diffuse share. The light kind decides the direction, the attenuation, the
// entry name and whether _LightTexture0 is bound.
ShaderMetalVariantDescription MetalLitAddForm(MetalLitLight light)
{
    MslGlobals fragment = MakeMslGlobals("FGlobals", false, { "_Color", "_WorldSpaceLightPos0", "_LightColor0" });
    // The matrix is spliced in before the closing "};" and newline, the last three characters of
    // the struct text, which makes it the last member.
    fragment.text.insert(fragment.text.size() - 3, "float4x4 trelm_WorldToLight; ");
    // Three float4 values end at 48, so the matrix covers 48 to 111 and the size becomes 112.
    // Another vector in the list above would shift all three numbers.
    fragment.buffer.m_MatrixParams.push_back(Matrix("trelm_WorldToLight", 48));
    fragment.buffer.m_Size = 112;
    std::string body = "    float4 lightCoord = f.trelm_WorldToLight * float4(input.WORLD0, 1.0);\n";
    // A directional light's xyz is used as the direction as it stands; other lights take the
    // normalized vector from the pixel to the light.
    body += light == MetalLitLight::kDirectional ? "    float3 toLight = f._WorldSpaceLightPos0.xyz;\n"
                                                 : "    float3 toLight = normalize(f._WorldSpaceLightPos0.xyz - input.WORLD0);\n";
    const char* entry = "trelm_lit_add_directional_frag";
    if (light == MetalLitLight::kPoint)
    {
        entry = "trelm_lit_add_point_frag";
        // The ramp is indexed by squared distance in light space, which saves a square root; the
        // same value serves as both coordinates.
        body += "    float attenuation = float(_LightTexture0.sample(sampler_LightTexture0, float2(dot(lightCoord.xyz, lightCoord.xyz))).r);\n";
    }
    else if (light == MetalLitLight::kSpot)
    {
        entry = "trelm_lit_add_spot_frag";
        // The attenuation curve 1 / (1 + 25 x), faded to 0 from x = 0.64 to 1.
        body += "    float x = dot(lightCoord.xyz, lightCoord.xyz);\n"
                "    float a = 1.0 / (1.0 + 25.0 * x);\n"
                "    float falloff = x < 0.64000005 ? a : (x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64000005) / 0.35999995));\n"
                "    float attenuation = (lightCoord.z > 0.0 ? 1.0 : 0.0) * float(_LightTexture0.sample(sampler_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a) * falloff;\n";
    }
    else
        body += "    float attenuation = 1.0;\n";
    // Ambient is left out and alpha is 0, so under a one-to-one additive blend neither the ambient
    // nor the target's alpha is counted twice.
    body += "    return half4(float4(albedo.rgb * f._LightColor0.rgb * (max(0.0, dot(n, toLight)) * attenuation), 0.0));\n";
    std::vector<std::string> textures { "_MainTex" };
    if (light != MetalLitLight::kDirectional)
        textures.push_back("_LightTexture0");
    return BuildLitForm(false, entry, fragment, textures, body);
}

// Finds each pixel's world position from the camera depth, chooses a cascade, compares with the
// shadow map and returns the light left. inverseProjection chooses how the position is rebuilt,
// soft averages a 3 x 3 block of comparisons (six lit of nine gives 0.667), and splitSpheres
// selects cascades by sphere instead of by view depth.
ShaderMetalVariantDescription MetalScreenSpaceShadowsForm(bool inverseProjection, bool soft, bool splitSpheres)
{
    ConstantBuffer vertexGlobals;
    vertexGlobals.m_Name = "VGlobals";
    vertexGlobals.m_Size = 64;
    vertexGlobals.m_MatrixParams.push_back(Matrix("trelm_MatrixVP", 0));

    // FGlobals: the matrices, then the vectors, in the order of the text's struct.
    std::vector<std::string> matrices { "trelm_CameraToWorld" };
    // This matrix sits before the cascades, so they begin at 128 instead of 64 and the vectors at
    // 384 instead of 320.
    if (inverseProjection)
        matrices.push_back("trelm_CameraInvProjection");
    for (const char* cascade : { "trelm_WorldToShadow0", "trelm_WorldToShadow1", "trelm_WorldToShadow2", "trelm_WorldToShadow3" })
        matrices.push_back(cascade);
    std::vector<std::string> vectors { "_ZBufferParams", "_LightShadowData" };
    if (splitSpheres)
        vectors.insert(vectors.end(), { "trelm_ShadowSplitSpheres0", "trelm_ShadowSplitSpheres1", "trelm_ShadowSplitSpheres2", "trelm_ShadowSplitSpheres3",
                                        "trelm_ShadowSplitSqRadii" });
    else
        vectors.insert(vectors.end(), { "_LightSplitsNear", "_LightSplitsFar" });
    ConstantBuffer fragmentGlobals;
    fragmentGlobals.m_Name = "FGlobals";
    std::string globals = "struct FGlobals { ";
    // One offset runs through both loops while they write text and reflection together. Matrices
    // take 64 bytes and vectors 16, so no padding arises; the size runs from 384 in the plainest
    // form to 496 with the inverse and the spheres.
    int32_t offset = 0;
    for (const std::string& matrix : matrices)
    {
        globals += "float4x4 " + matrix + "; ";
        fragmentGlobals.m_MatrixParams.push_back(Matrix(matrix.c_str(), offset));
        offset += 64;
    }
    for (const std::string& vector : vectors)
    {
        globals += "float4 " + vector + "; ";
        fragmentGlobals.m_VectorParams.push_back(Vector(vector.c_str(), offset));
        offset += 16;
    }
    globals += "};\n";
    fragmentGlobals.m_Size = offset;

    // The suffixes have a fixed order, giving eight names; with the three flags set it is
    // trelm_shadow_collect_inverse_soft_spheres_frag.
    std::string entry = "trelm_shadow_collect";
    entry += inverseProjection ? "_inverse" : "";
    entry += soft ? "_soft" : "";
    entry += splitSpheres ? "_spheres" : "";
    entry += "_frag";
    // TEXCOORD1 carries the view ray that the form without the inverse projection scales by depth.
    std::string text = std::string(kMslPrologue) + "struct VGlobals { float4x4 trelm_MatrixVP; };\n" + globals +
        "struct Mtl_VertexIn { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; float3 TEXCOORD1 [[attribute(5)]]; };\n"
        "struct Mtl_VertexOut { float4 mtl_Position [[position]]; float2 TEXCOORD0 [[user(TEXCOORD0)]]; float3 TEXCOORD1 [[user(TEXCOORD1)]]; };\n"
        "vertex Mtl_VertexOut trelm_shadow_collect_vert(Mtl_VertexIn input [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
        "{\n    Mtl_VertexOut output;\n"
        "    output.mtl_Position = g.trelm_MatrixVP * float4(input.POSITION0.xyz, 1.0);\n"
        "    output.TEXCOORD0 = input.TEXCOORD0;\n"
        "    output.TEXCOORD1 = input.TEXCOORD1;\n    return output;\n}\n";
    // The map compares greater-or-equal through its sampler: depth is reversed.
    if (soft)
        text += "float Sample(depth2d<float> map, sampler s, float3 coord)\n"
                "{\n"
                "    float2 texel = 1.0 / float2(map.get_width(), map.get_height());\n"
                "    float sum = 0.0;\n"
                "    for (int y = -1; y <= 1; ++y)\n"
                "        for (int x = -1; x <= 1; ++x)\n"
                "            sum += map.sample_compare(s, coord.xy + float2(float(x), float(y)) * texel, coord.z);\n"
                "    return sum / 9.0;\n"
                "}\n";
    else
        text += "float Sample(depth2d<float> map, sampler s, float3 coord) { return map.sample_compare(s, coord.xy, coord.z); }\n";
    text += "fragment half4 " + entry + "(Mtl_VertexOut input [[stage_in]], constant FGlobals& f [[buffer(0)]],\n"
            "    depth2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],\n"
            "    depth2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]])\n"
            "{\n"
            // Metal's window depth is the clip depth, reversed: 1 near, 0 far.
            "    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, input.TEXCOORD0.xy);\n";
    // Depth 1 becomes -1 and depth 0 becomes 1 for the inverse projection; negating p.z then makes
    // distance ahead positive, as the split test expects. Without the inverse, the ray is scaled
    // by linear depth: with x = 9 and y = 1, depth 1 gives a tenth of the ray and depth 0 the
    // whole ray.
    if (inverseProjection)
        // The camera's own projection keeps -1..1, near at -1.
        text += "    float4 p = f.trelm_CameraInvProjection * float4(input.TEXCOORD0 * 2.0 - 1.0, 1.0 - 2.0 * depth, 1.0);\n"
                "    float3 view = float3(p.xy, -p.z) / p.w;\n";
    else
        text += "    float3 view = input.TEXCOORD1 / (f._ZBufferParams.x * depth + f._ZBufferParams.y);\n";
    text += "    float3 world = (f.trelm_CameraToWorld * float4(view, 1.0)).xyz;\n";
    // Each branch leaves a weight of 1 on one cascade. For nested spheres, the subtraction keeps
    // the first that holds the point: inside = (0, 1, 1, 1) gives (0, 1, 0, 0). The depth ranges
    // are closed at the near end and open at the far end, so a point on a shared border falls in
    // one cascade.
    if (splitSpheres)
        text += "    float3 d0 = world - f.trelm_ShadowSplitSpheres0.xyz;\n"
                "    float3 d1 = world - f.trelm_ShadowSplitSpheres1.xyz;\n"
                "    float3 d2 = world - f.trelm_ShadowSplitSpheres2.xyz;\n"
                "    float3 d3 = world - f.trelm_ShadowSplitSpheres3.xyz;\n"
                "    float4 inside = float4(float4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)) < f.trelm_ShadowSplitSqRadii);\n"
                "    float4 weights = float4(inside.x, saturate(inside.yzw - inside.xyz));\n";
    else
        text += "    float4 weights = float4(float4(view.z) >= f._LightSplitsNear) * float4(float4(view.z) < f._LightSplitsFar);\n";
    // The weighted sum picks the chosen cascade's coordinate. Outside the cascades the weights and
    // w are zero, so the test returns 1, fully lit, without dividing. _LightShadowData.x is the
    // light left in full shadow: with 0.3, a half-shadowed pixel gets 0.65.
    text += "    float4 coord = (f.trelm_WorldToShadow0 * float4(world, 1.0)) * weights.x + (f.trelm_WorldToShadow1 * float4(world, 1.0)) * weights.y\n"
            "        + (f.trelm_WorldToShadow2 * float4(world, 1.0)) * weights.z + (f.trelm_WorldToShadow3 * float4(world, 1.0)) * weights.w;\n"
            "    float shadow = dot(weights, float4(1.0)) > 0.0 ? Sample(_ShadowMapTexture, sampler_ShadowMapTexture, coord.xyz / coord.w) : 1.0;\n"
            "    return half4(mix(f._LightShadowData.x, 1.0, shadow));\n"
            "}\n";

    ShaderMetalVariantDescription metal;
    metal.source = core::string(text.c_str(), kMemShader);
    metal.vertex.entry = "trelm_shadow_collect_vert";
    metal.fragment.entry = core::string(entry.c_str(), kMemShader);
    AddMslChannel(metal.vertex, kChannelVertex);
    AddMslChannel(metal.vertex, kChannelTexCoord0);
    AddMslChannel(metal.vertex, kChannelTexCoord0 + 1);
    metal.vertex.constantBuffers.push_back(vertexGlobals);
    metal.fragment.constantBuffers.push_back(fragmentGlobals);
    // These slots repeat the texture numbers written out in the fragment function's parameters.
    metal.fragment.textures.push_back(MslTexture("_CameraDepthTexture", 0));
    metal.fragment.textures.push_back(MslTexture("_ShadowMapTexture", 1));
    return metal;
}
