#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include <algorithm>
#include <cmath>

using namespace MTLKernelParts;

namespace
{
    // The lightmap (slot 1) at varyings 8..9, RGBM-decoded by FGlobals.trelm_Lightmap_HDR (at
    // 48), plus the main light (_WorldSpaceLightPos0 at 16, _LightColor0 at 32), through the
    // shadow mask (slot 2) dotted with the selector at 64 when shadowMask.
    void LightmapFragment(MTLFragmentInvocation& call, bool shadowMask)
    {
        float n[3], albedo[4], baked[4], decode[4], toLight[4], lightColour[4];
        LitSurface(call, n, albedo);
        SampleSlot(call, 1, call.varyings[8], call.varyings[9], baked);
        ReadValue(*call.resources, 0, 48, decode, kOne);
        ReadValue(*call.resources, 0, 16, toLight, kZero);
        ReadValue(*call.resources, 0, 32, lightColour, kZero);
        const float scale = decode[0] * std::pow(decode[3] * (baked[3] - 1.0f) + 1.0f, decode[1]);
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
            call.colors[0][c] = albedo[c] * (baked[c] * scale + lightColour[c] * ndotl);
        call.colors[0][3] = albedo[3];
    }
}

void MTLAddLightmapShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
{
    // Lit/Diffuse's vertex and the second uv set (attribute 5) through VGlobals.trelm_LightmapST
    // (at 144) into varyings 8..9.
    vertex["trelm_lit_lightmap_vert"] = [](MTLVertexInvocation& call) {
        LitVertex(call, false);
        float st[4];
        ReadValue(*call.resources, 0, 144, st, kIdentityST);
        call.varyings[8] = call.attributes[5][0] * st[0] + st[2];
        call.varyings[9] = call.attributes[5][1] * st[1] + st[3];
    };
    fragment["trelm_lit_lightmap_frag"] = [](MTLFragmentInvocation& call) { LightmapFragment(call, false); };
    fragment["trelm_lit_lightmap_shadow_mask_frag"] = [](MTLFragmentInvocation& call) { LightmapFragment(call, true); };
}
