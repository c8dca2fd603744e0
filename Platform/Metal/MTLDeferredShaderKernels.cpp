#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include "Platform/Metal/MTLResource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace MTLKernelParts;

namespace
{
    // The texel of slot's texture under the pixel (read, not filtered).
    void DeferredReadTexel(const MTLFragmentInvocation& call, int slot, float out[4])
    {
        const MTLTexture* texture = call.resources->textures[slot];
        const float w = texture != nullptr ? float(texture->width()) : 1.0f, h = texture != nullptr ? float(texture->height()) : 1.0f;
        MTLStandInSampleTexture(texture, nullptr, call.position[0] / w, call.position[1] / h, 0, out);
    }

    // The pixel's world point back from the camera's depth (slot 0) along the ray of varyings
    // 0..2; FGlobals trelm_CameraToWorld at 0, _ZBufferParams at vectors, _WorldSpaceCameraPos
    // after it. The ray is kept in ray.
    void DeferredWorldFromDepth(const MTLFragmentInvocation& call, size_t vectors, float world[4], float ray[3])
    {
        const MTLStageResources& r = *call.resources;
        float depth[4], zBuffer[4], camera[4], forward[4];
        DeferredReadTexel(call, 0, depth);
        ReadValue(r, 0, vectors, zBuffer, kZero);
        ReadValue(r, 0, vectors + 16, camera, kZero);
        ReadValue(r, 0, 32, forward, kZero);
        const float eye = 1.0f / (zBuffer[2] * depth[0] + zBuffer[3]);
        for (int i = 0; i < 3; ++i)
            ray[i] = call.varyings[i] - camera[i];
        const float along = eye / (ray[0] * forward[0] + ray[1] * forward[1] + ray[2] * forward[2]);
        for (int i = 0; i < 3; ++i)
            world[i] = camera[i] + ray[i] * along;
        world[3] = 1.0f;
    }

    float DeferredFalloff(float x)
    {
        const float a = 1.0f / (1.0f + 25.0f * x);
        return x < 0.64000005f ? a : (x > 1.0f ? 0.0f : a * (1.0f - (x - 0.64000005f) / 0.35999995f));
    }

    // One light at the pixel (kind 0 point, 1 spot, 2 directional): trelm_WorldToLight at FGlobals
    // 64, _LightPos at 160, _LightDir at 176, _LightColor at 192; the normal at slot 1, the ramp at
    // 2, the cookie at 3, the G-buffer's albedo at 4 when albedo. The light, or 2^-light in LDR.
    void DeferredLight(MTLFragmentInvocation& call, int kind, bool hdr, bool albedo)
    {
        const MTLStageResources& r = *call.resources;
        float world[4], ray[3], stored[4], n[3], lightCoord[4], position[4], direction[4], colour[4];
        DeferredWorldFromDepth(call, 128, world, ray);
        DeferredReadTexel(call, 1, stored);
        const float normal[4] = {stored[0] * 2.0f - 1.0f, stored[1] * 2.0f - 1.0f, stored[2] * 2.0f - 1.0f, 0.0f};
        Normalize(normal, n);
        TransformBy(r, 64, world, lightCoord);
        ReadValue(r, 0, 160, position, kZero);
        ReadValue(r, 0, 176, direction, kZero);
        ReadValue(r, 0, 192, colour, kZero);
        const float to[4] = {position[0] - world[0], position[1] - world[1], position[2] - world[2], 0.0f};
        const float distance = (to[0] * to[0] + to[1] * to[1] + to[2] * to[2]) * position[3];
        float toLight[3] = {-direction[0], -direction[1], -direction[2]};
        float attenuation = 1.0f;
        float texel[4];
        if (kind != 2)
            Normalize(to, toLight);
        if (kind == 0)
        {
            SampleSlot(call, 2, distance, distance, texel);
            attenuation = texel[0];
        }
        else if (kind == 1)
        {
            // The cookie's projection looks down the light's +z: w is -z there.
            SampleSlot(call, 3, lightCoord[0] / lightCoord[3], lightCoord[1] / lightCoord[3], texel);
            attenuation = (lightCoord[3] < 0.0f ? 1.0f : 0.0f) * texel[3] * DeferredFalloff(distance);
        }
        const float ndotl = std::max(0.0f, n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2]);
        float surface[4] = {1, 1, 1, 1};
        if (albedo)
            DeferredReadTexel(call, 4, surface);
        for (int c = 0; c < 3; ++c)
        {
            const float lit = colour[c] * (ndotl * attenuation) * surface[c];
            call.colors[0][c] = hdr ? lit : std::exp2(-lit);
        }
        call.colors[0][3] = hdr ? 0.0f : 1.0f;
    }

    // The probe's reflection at the pixel: FGlobals _ZBufferParams at 64, then the camera,
    // trelm_SpecCube0_HDR (96), its box's min and max (112, 128), its position (144) and
    // trelm_SpecCube1_ProbePosition (160, w the blend distance); the specular colour at slot 1,
    // the normal at 2, the cube at 3.
    void DeferredProbe(MTLFragmentInvocation& call)
    {
        const MTLStageResources& r = *call.resources;
        float world[4], ray[3], stored[4], specular[4], n[3], direction[3], decode[4], boxMin[4], boxMax[4], position[4], blend[4];
        DeferredWorldFromDepth(call, 64, world, ray);
        DeferredReadTexel(call, 1, specular);
        DeferredReadTexel(call, 2, stored);
        const float normal[4] = {stored[0] * 2.0f - 1.0f, stored[1] * 2.0f - 1.0f, stored[2] * 2.0f - 1.0f, 0.0f};
        Normalize(normal, n);
        ReadValue(r, 0, 96, decode, kZero);
        ReadValue(r, 0, 112, boxMin, kZero);
        ReadValue(r, 0, 128, boxMax, kZero);
        ReadValue(r, 0, 144, position, kZero);
        ReadValue(r, 0, 160, blend, kOne);
        const float view[4] = {ray[0], ray[1], ray[2], 0.0f};
        float v[3];
        Normalize(view, v);
        ReflectionProbeDirection(world, v, n, boxMin, boxMax, position, direction);
        float probe[4];
        MTLStandInSampleCube(r.textures[3], r.samplers[3], direction, 0.0f, probe);
        float outside = 0.0f;
        for (int i = 0; i < 3; ++i)
            outside = std::max({outside, boxMin[i] - world[i], world[i] - boxMax[i]});
        for (int c = 0; c < 3; ++c)
            call.colors[0][c] = probe[c] * decode[0] * specular[c];
        call.colors[0][3] = Saturate(1.0f - outside / blend[3]);
    }
}

void MTLAddDeferredShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
{
    // Lit/Diffuse's G-buffer (over LitVertex): the albedo, no specular colour, the normal as
    // 0.5 + n / 2, the ambient (AmbientHarmonics at FGlobals 16) on the albedo, 2^-light in LDR.
    for (const bool hdr : {false, true})
        fragment[hdr ? "trelm_lit_gbuffer_hdr_frag" : "trelm_lit_gbuffer_frag"] = [hdr](MTLFragmentInvocation& call) {
            float n[3], albedo[4], ambient[3];
            LitSurface(call, n, albedo);
            AmbientHarmonics(call, 16, n, ambient);
            for (int c = 0; c < 3; ++c)
            {
                call.colors[0][c] = albedo[c];
                call.colors[1][c] = 0.0f;
                call.colors[2][c] = n[c] * 0.5f + 0.5f;
                call.colors[3][c] = hdr ? albedo[c] * ambient[c] : std::exp2(-albedo[c] * ambient[c]);
            }
            call.colors[0][3] = call.colors[2][3] = call.colors[3][3] = 1.0f;
            call.colors[1][3] = 0.0f;
        };
    // Its pre-pass: the normals, then the light buffer (slot 1, at the pixel's place in
    // _ScreenParams, FGlobals 128) and the ambient on the albedo.
    fragment["trelm_lit_prepass_base_frag"] = [](MTLFragmentInvocation& call) {
        float n[3], albedo[4];
        LitSurface(call, n, albedo);
        for (int c = 0; c < 3; ++c)
            call.colors[0][c] = n[c] * 0.5f + 0.5f;
        call.colors[0][3] = 0.0f;
    };
    for (const bool hdr : {false, true})
        fragment[hdr ? "trelm_lit_prepass_final_hdr_frag" : "trelm_lit_prepass_final_frag"] = [hdr](MTLFragmentInvocation& call) {
            float n[3], albedo[4], ambient[3], screen[4], stored[4];
            LitSurface(call, n, albedo);
            AmbientHarmonics(call, 16, n, ambient);
            ReadValue(*call.resources, 0, 128, screen, kOne);
            SampleSlot(call, 1, call.position[0] / screen[0], call.position[1] / screen[1], stored);
            for (int c = 0; c < 3; ++c)
                call.colors[0][c] = albedo[c] * (ambient[c] + (hdr ? stored[c] : -std::log2(stored[c])));
            call.colors[0][3] = albedo[3];
        };

    // The lights' volumes and quads: placed, the ray (the world point, or TEXCOORD0 when
    // VGlobals._LightAsQuad at 128 is 1) into varyings 0..2.
    vertex["trelm_deferred_volume_vert"] = [](MTLVertexInvocation& call) {
        float world[4], asQuad[4];
        Place(call, world);
        ReadValue(*call.resources, 0, 128, asQuad, kZero);
        for (int i = 0; i < 3; ++i)
            call.varyings[i] = world[i] + (call.attributes[4][i] - world[i]) * asQuad[0];
    };
    for (int kind = 0; kind < 3; ++kind)
        for (const bool hdr : {false, true})
            for (const bool albedo : {false, true})
            {
                const char* const kinds[3] = {"point", "spot", "directional"};
                const std::string name = std::string(albedo ? "trelm_deferred_" : "trelm_prepass_") + kinds[kind] + (hdr ? "_hdr_frag" : "_frag");
                fragment[name] = [kind, hdr, albedo](MTLFragmentInvocation& call) { DeferredLight(call, kind, hdr, albedo); };
            }
    // The LDR light buffer (slot 0) back to the light.
    fragment["trelm_deferred_final_frag"] = [](MTLFragmentInvocation& call) {
        float stored[4];
        DeferredReadTexel(call, 0, stored);
        for (int c = 0; c < 3; ++c)
            call.colors[0][c] = -std::log2(stored[c]);
        call.colors[0][3] = 1.0f;
    };

    // Hidden/Internal-DeferredReflections: the probe (DeferredProbe), then the reflections
    // (slot 0) into the light buffer, 2^-r in LDR.
    fragment["trelm_deferred_probe_frag"] = DeferredProbe;
    for (const bool hdr : {false, true})
        fragment[hdr ? "trelm_deferred_reflections_hdr_frag" : "trelm_deferred_reflections_frag"] = [hdr](MTLFragmentInvocation& call) {
            float reflection[4];
            DeferredReadTexel(call, 0, reflection);
            for (int c = 0; c < 3; ++c)
                call.colors[0][c] = hdr ? reflection[c] : std::exp2(-reflection[c]);
            call.colors[0][3] = hdr ? 0.0f : 1.0f;
        };

    // Hidden/Internal-StencilWrite: placed, colour 0.
    vertex["trelm_stencil_write_vert"] = [](MTLVertexInvocation& call) { Place(call); };
    fragment["trelm_stencil_write_frag"] = [](MTLFragmentInvocation& call) { std::fill(call.colors[0], call.colors[0] + 4, 0.0f); };
}
