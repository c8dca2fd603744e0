/*
 * Fills the vertex and fragment kernel tables with CPU kernels that light surfaces from a
 * reflection cube and that copy, blend and blur cubes. Each fragment kernel reads its constants
 * from buffer 0 at fixed byte offsets and writes its result to the invocation's colours. The face
 * vertex kernel puts a cube direction into varyings 0..2, which the three filter kernels sample
 * with. The reflective kernels expect a normal in varyings 3..5 instead, and the forward one a
 * world position in 0..2, so the two groups need different vertex kernels.
 */
#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MTLKernelParts;

namespace
{
    // Lit/Reflective's forward pass over LitVertex: FGlobals _Color (0), _WorldSpaceCameraPos
    // (16), trelm_SpecCube0_HDR (32), its box's min and max (48, 64) and its position (80); the
    // cube at slot 0.
    void ProbeReflective(MTLFragmentInvocation& call)
    {
        const MTLStageResources& r = *call.resources;
        float colour[4], camera[4], decode[4], boxMin[4], boxMax[4], position[4], n[3], v[3], direction[3];
        ReadValue(r, 0, 0, colour, kOne);
        ReadValue(r, 0, 16, camera, kZero);
        ReadValue(r, 0, 32, decode, kZero);
        ReadValue(r, 0, 48, boxMin, kZero);
        ReadValue(r, 0, 64, boxMax, kZero);
        ReadValue(r, 0, 80, position, kZero);
        const float* world = call.varyings;
        const float normal[4] = {call.varyings[3], call.varyings[4], call.varyings[5], 0.0f};
        // Runs from the camera to the surface, not back towards the eye.
        const float view[4] = {world[0] - camera[0], world[1] - camera[1], world[2] - camera[2], 0.0f};
        Normalize(normal, n);
        Normalize(view, v);
        ReflectionProbeDirection(world, v, n, boxMin, boxMax, position, direction);
        float probe[4];
        MTLStandInSampleCube(r.textures[0], r.samplers[0], direction, 0.0f, probe);
        // The cube's alpha and the last three components of decode have no effect on the result. A
        // probe value of 0.5, a decode x of 2 and a colour of 0.8 give 0.8.
        for (int c = 0; c < 3; ++c)
            call.colors[0][c] = probe[c] * decode[0] * colour[c];
        call.colors[0][3] = colour[3];
    }

    // The cube filters' level: FGlobals._Level (at 0).
    float ProbeFilterLevel(const MTLStageResources& r)
    {
        float level[4];
        ReadValue(r, 0, 0, level, kZero);
        return level[0];
    }

    // Hidden/CubeBlur: a (2 _Radius + 1)² grid of directions around the face's, _Texel (16) times
    // _Scale (32) times 2 apart, _Radius at 48.
    void ProbeBlur(MTLFragmentInvocation& call)
    {
        const MTLStageResources& r = *call.resources;
        float texel[4], scale[4], radiusValue[4], n[3], t[3], b[3];
        ReadValue(r, 0, 16, texel, kZero);
        ReadValue(r, 0, 32, scale, kZero);
        ReadValue(r, 0, 48, radiusValue, kZero);
        const float level = ProbeFilterLevel(r);
        const float face[4] = {call.varyings[0], call.varyings[1], call.varyings[2], 0.0f};
        Normalize(face, n);
        // The helper axis is y, or x when n is almost parallel to y, since the cross product below
        // would shrink to nothing for parallel vectors. For n = (0, 1, 0) it is x, and across
        // becomes (0, 0, 1).
        const float up[3] = {std::fabs(n[1]) < 0.999f ? 0.0f : 1.0f, std::fabs(n[1]) < 0.999f ? 1.0f : 0.0f, 0.0f};
        const float across[4] = {up[1] * n[2] - up[2] * n[1], up[2] * n[0] - up[0] * n[2], up[0] * n[1] - up[1] * n[0], 0.0f};
        Normalize(across, t);
        // n and t are perpendicular unit vectors, so their cross product has length 1 already.
        b[0] = n[1] * t[2] - n[2] * t[1], b[1] = n[2] * t[0] - n[0] * t[2], b[2] = n[0] * t[1] - n[1] * t[0];
        const float step = 2.0f * texel[0] * scale[0];
        // A NaN radius blurs nothing (int of NaN is undefined).
        const int radius = int(std::clamp(std::isnan(radiusValue[0]) ? 0.0f : radiusValue[0], 0.0f, 3.0f));
        float sum[4] = {};
        // The radius is a whole number from 0 to 3: 2.9 is cut to 2 and takes 25 samples. Even
        // radius 0 takes the centre sample, which keeps the division at the end defined.
        int count = 0;
        for (int i = -radius; i <= radius; ++i)
            for (int j = -radius; j <= radius; ++j)
            {
                float direction[3], sample[4];
                for (int k = 0; k < 3; ++k)
                    direction[k] = n[k] + (t[k] * float(i) + b[k] * float(j)) * step;
                MTLStandInSampleCube(r.textures[0], r.samplers[0], direction, level, sample);
                for (int k = 0; k < 4; ++k)
                    sum[k] += sample[k];
                ++count;
            }
        for (int k = 0; k < 4; ++k)
            call.colors[0][k] = sum[k] / float(count);
    }
}

void MTLAddProbeShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
{
    fragment["trelm_reflective_frag"] = &ProbeReflective;
    // Lit/Reflective's G-buffer: no albedo, _Color (FGlobals at 0) as the specular colour, the
    // normal as 0.5 + n / 2, no emission (2^-0 in LDR).
    for (const bool hdr : {false, true})
        fragment[hdr ? "trelm_reflective_gbuffer_hdr_frag" : "trelm_reflective_gbuffer_frag"] = [hdr](MTLFragmentInvocation& call) {
            // hdr is captured by value because the loop variable is gone when the kernel runs.
            float colour[4], n[3];
            ReadValue(*call.resources, 0, 0, colour, kOne);
            const float normal[4] = {call.varyings[3], call.varyings[4], call.varyings[5], 0.0f};
            Normalize(normal, n);
            const float albedo[4] = {0, 0, 0, 1}, specular[4] = {colour[0], colour[1], colour[2], 1}, packed[4] = {n[0] * 0.5f + 0.5f, n[1] * 0.5f + 0.5f, n[2] * 0.5f + 0.5f, 1};
            std::memcpy(call.colors[0], albedo, sizeof(albedo));
            std::memcpy(call.colors[1], specular, sizeof(specular));
            std::memcpy(call.colors[2], packed, sizeof(packed));
            std::fill(call.colors[3], call.colors[3] + 3, hdr ? 0.0f : 1.0f);
            call.colors[3][3] = 1.0f;
        };

    // The cube filters' face quad: trelm_MatrixVP (VGlobals at 0) over it, the face's cube
    // direction (TEXCOORD0) into varyings 0..2.
    vertex["trelm_cube_face_vert"] = [](MTLVertexInvocation& call) {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        TransformBy(*call.resources, 0, object, call.position);
        // Copy and blend sample with the interpolated direction as it arrives, while ProbeBlur
        // normalises it first, since its grid offsets are measured against a unit vector.
        std::memcpy(call.varyings, call.attributes[4], 3 * sizeof(float));
    };
    fragment["trelm_cube_copy_frag"] = [](MTLFragmentInvocation& call) {
        MTLStandInSampleCube(call.resources->textures[0], call.resources->samplers[0], call.varyings, ProbeFilterLevel(*call.resources), call.colors[0]);
    };
    // Hidden/CubeBlend: _TexA (slot 0) towards _TexB (slot 1) by 1 - _value (FGlobals at 16).
    fragment["trelm_cube_blend_frag"] = [](MTLFragmentInvocation& call) {
        const MTLStageResources& r = *call.resources;
        const float level = ProbeFilterLevel(r);
        float a[4], b[4], value[4];
        MTLStandInSampleCube(r.textures[0], r.samplers[0], call.varyings, level, a);
        MTLStandInSampleCube(r.textures[1], r.samplers[1], call.varyings, level, b);
        ReadValue(r, 0, 16, value, kZero);
        // A value of 1 gives a, 0 gives b. With a = 0.2, b = 0.6 and a value of 0.25 the result is
        // 0.5; values outside 0..1 are not clamped and extrapolate.
        for (int k = 0; k < 4; ++k)
            call.colors[0][k] = a[k] + (b[k] - a[k]) * (1.0f - value[0]);
    };
    fragment["trelm_cube_blur_frag"] = &ProbeBlur;
}
