#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include <algorithm>
#include <cmath>

using namespace MTLKernelParts;

namespace
{
    // Lit/Diffuse's vertex and the lightmap's uv set (the attribute) through VGlobals' scale-offset
    // (at 144) into varyings 8..9.
    void LightmapVertex(MTLVertexInvocation& call, int uvAttribute)
    {
        LitVertex(call, false);
        float st[4];
        ReadValue(*call.resources, 0, 144, st, kIdentityST);
        call.varyings[8] = call.attributes[uvAttribute][0] * st[0] + st[2];
        call.varyings[9] = call.attributes[uvAttribute][1] * st[1] + st[3];
    }

    // The lightmap (slot 1) at varyings 8..9 decoded by FGlobals' values at 48: RGBM, or the
    // realtime GI's irradiance times alpha times x raised to y; plus the main light
    // (_WorldSpaceLightPos0 at 16, _LightColor0 at 32), through the shadow mask (slot 2) dotted
    // with the selector at 64 when shadowMask.
    void LightmapFragment(MTLFragmentInvocation& call, bool realtime, bool shadowMask)
    {
        float n[3], albedo[4], baked[4], decode[4], toLight[4], lightColour[4];
        LitSurface(call, n, albedo);
        SampleSlot(call, 1, call.varyings[8], call.varyings[9], baked);
        ReadValue(*call.resources, 0, 48, decode, kOne);
        ReadValue(*call.resources, 0, 16, toLight, kZero);
        ReadValue(*call.resources, 0, 32, lightColour, kZero);
        float light[3];
        const float scale = decode[0] * std::pow(decode[3] * (baked[3] - 1.0f) + 1.0f, decode[1]);
        for (int c = 0; c < 3; ++c)
            light[c] = realtime ? std::pow(std::max(baked[c] * (baked[3] * decode[0]), 0.0f), decode[1]) : baked[c] * scale;
        float shadow = 1.0f;
        if (shadowMask)
        {
            float mask[4], selector[4];
            SampleSlot(call, 2, call.varyings[8], call.varyings[9], mask);
            ReadValue(*call.resources, 0, 64, selector, kZero);
            shadow = mask[0] * selector[0] + mask[1] * selector[1] + mask[2] * selector[2] + mask[3] * selector[3];
        }
        const float ndotl = std::max(0.0f, n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2]) * shadow;
        for (int c = 0; c < 3; ++c)
            call.colors[0][c] = albedo[c] * (light[c] + lightColour[c] * ndotl);
        call.colors[0][3] = albedo[3];
    }

    // The sRGB curve, the power 2.2 above 1, as the engine's colour conversion has it.
    float MetaToLinear(float c)
    {
        c = std::max(c, 0.0f);
        if (c > 1.0f)
            return std::pow(c, 2.2f);
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
}

void MTLAddLightmapShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
{
    // The second uv set at attribute 5, the realtime GI's third at 6.
    vertex["trelm_lit_lightmap_vert"] = [](MTLVertexInvocation& call) { LightmapVertex(call, 5); };
    vertex["trelm_lit_dynamic_lightmap_vert"] = [](MTLVertexInvocation& call) { LightmapVertex(call, 6); };
    fragment["trelm_lit_lightmap_frag"] = [](MTLFragmentInvocation& call) { LightmapFragment(call, false, false); };
    fragment["trelm_lit_lightmap_shadow_mask_frag"] = [](MTLFragmentInvocation& call) { LightmapFragment(call, false, true); };
    fragment["trelm_lit_dynamic_lightmap_frag"] = [](MTLFragmentInvocation& call) { LightmapFragment(call, true, false); };

    // The meta pass: VGlobals.trelm_MatrixVP (at 0) over the static uv (attribute 5) through
    // trelm_LightmapST (at 80) when trelm_MetaVertexControl.x (at 112) is set, else the realtime
    // one (attribute 6) through trelm_DynamicLightmapST (at 96); the uv through _MainTex_ST (at
    // 64) into varyings 0..1. The fragment reads FGlobals _Color, _EmissionColor and
    // trelm_MetaFragmentControl from 0, then the boost's inverse, the maximum and the linear
    // space's flag from 48, 16 bytes apart.
    vertex["trelm_meta_vert"] = [](MTLVertexInvocation& call) {
        float baked[4], realtime[4], control[4], st[4];
        ReadValue(*call.resources, 0, 80, baked, kIdentityST);
        ReadValue(*call.resources, 0, 96, realtime, kIdentityST);
        ReadValue(*call.resources, 0, 112, control, kZero);
        ReadValue(*call.resources, 0, 64, st, kIdentityST);
        const bool isBaked = control[0] > 0.0f;
        const float* in = call.attributes[isBaked ? 5 : 6];
        const float* scaleOffset = isBaked ? baked : realtime;
        const float uv[4] = {in[0] * scaleOffset[0] + scaleOffset[2], in[1] * scaleOffset[1] + scaleOffset[3], 0.0f, 1.0f};
        TransformBy(*call.resources, 0, uv, call.position);
        call.varyings[0] = call.attributes[4][0] * st[0] + st[2], call.varyings[1] = call.attributes[4][1] * st[1] + st[3];
    };
    fragment["trelm_meta_frag"] = [](MTLFragmentInvocation& call) {
        float colour[4], emission[4], control[4], boost[4], maximum[4], linear[4], texel[4];
        ReadValue(*call.resources, 0, 0, colour, kOne);
        ReadValue(*call.resources, 0, 16, emission, kZero);
        ReadValue(*call.resources, 0, 32, control, kZero);
        ReadValue(*call.resources, 0, 48, boost, kOne);
        ReadValue(*call.resources, 0, 64, maximum, kOne);
        ReadValue(*call.resources, 0, 80, linear, kZero);
        float result[4] = {0, 0, 0, 0};
        if (control[0] > 0.0f)
        {
            SampleSlot(call, 0, call.varyings[0], call.varyings[1], texel);
            const float power = Saturate(boost[0]);
            for (int c = 0; c < 3; ++c)
            {
                const float albedo = linear[0] > 0.0f ? texel[c] * colour[c] : MetaToLinear(texel[c] * colour[c]);
                result[c] = std::clamp(std::pow(std::max(albedo, 0.0f), power), 0.0f, maximum[0]);
            }
            result[3] = 1.0f;
        }
        if (control[1] > 0.0f)
        {
            for (int c = 0; c < 3; ++c)
                result[c] = linear[0] > 0.0f ? emission[c] : MetaToLinear(emission[c]);
            result[3] = 1.0f;
        }
        std::copy(result, result + 4, call.colors[0]);
    };
}
