/*
 * Registers C++ bodies for the lit shader functions under their names: the base pass, the additive
 * pass of each light kind, the shadow caster and the screen-space shadow collection. A kernel
 * works on one invocation record: it reads constants at fixed byte offsets of buffer 0 and
 * textures by slot, and vertex results reach the fragment through numbered varyings, so both sides
 * must agree on those numbers. The collection writes a shadow mask from the camera's depth, and
 * the screen-shadow variants of the base pass sample such a mask. Variants of one function share a
 * body and differ by flags captured when they are registered.
 */
#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include "Platform/Metal/MTLResource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace MTLKernelParts;

namespace
{
    // The screen-space collection of Hidden/Internal-ScreenSpaceShadows (its kernels below).
    void CollectShadow(MTLFragmentInvocation& call, bool inverse, bool soft, bool spheres)
    {
        const MTLStageResources& r = *call.resources;
        // The inverse variant has one more matrix in front, which shifts everything behind it by
        // 64 bytes. Without it the cascades start at 64 and the vectors at 64 + 256 = 320; with it
        // they start at 128 and 384.
        const size_t cascades = inverse ? 128 : 64, vectors = cascades + 4 * 64;
        float depthTexel[4];
        SampleSlot(call, 0, call.varyings[0], call.varyings[1], depthTexel);
        const float depth = depthTexel[0];
        float view[4] = {0, 0, 0, 1};
        if (inverse)
        {
            // The camera's own projection keeps -1..1, near at -1; Metal's depth is reversed 0..1.
            const float clip[4] = {call.varyings[0] * 2.0f - 1.0f, call.varyings[1] * 2.0f - 1.0f, 1.0f - 2.0f * depth, 1.0f};
            float p[4];
            TransformBy(r, 64, clip, p);
            // The sign of z is turned so that view depth grows away from the camera, as the split
            // comparison further down expects.
            view[0] = p[0] / p[3], view[1] = p[1] / p[3], view[2] = -p[2] / p[3];
        }
        else
        {
            float z[4];
            ReadValue(r, 0, vectors, z, kZero);
            // This gives depth as a fraction of the far distance, so scaling the interpolated
            // far-plane ray by it lands on the visible point without a matrix inverse.
            const float scale = 1.0f / (z[0] * depth + z[1]);
            for (int i = 0; i < 3; ++i)
                view[i] = call.varyings[2 + i] * scale;
        }
        float world[4];
        TransformBy(r, 0, view, world);
        // The cascade matrices need a plain point, so w is set to exactly 1 whatever the transform
        // left there.
        world[3] = 1.0f;
        float weights[4];
        if (spheres)
        {
            float radii[4], inside[4];
            ReadValue(r, 0, vectors + 96, radii, kZero);
            for (int k = 0; k < 4; ++k)
            {
                float sphere[4];
                ReadValue(r, 0, vectors + 32 + 16 * size_t(k), sphere, kZero);
                const float d[3] = {world[0] - sphere[0], world[1] - sphere[1], world[2] - sphere[2]};
                // The comparison is with the squared distance, so the radii in the buffer have to
                // be squared already.
                inside[k] = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < radii[k] ? 1.0f : 0.0f;
            }
            weights[0] = inside[0];
            // Picks the first sphere that holds the point, provided each sphere lies within the
            // next. Inside flags 0, 1, 1, 1 become weights 0, 1, 0, 0, and Saturate turns the -1
            // of a point that left a sphere again into 0.
            for (int k = 1; k < 4; ++k)
                weights[k] = Saturate(inside[k] - inside[k - 1]);
        }
        else
        {
            float nearSplits[4], farSplits[4];
            ReadValue(r, 0, vectors + 32, nearSplits, kZero);
            ReadValue(r, 0, vectors + 48, farSplits, kZero);
            // The near end is included and the far end is not, so a depth exactly on a shared
            // split belongs to one cascade instead of counting twice.
            for (int k = 0; k < 4; ++k)
                weights[k] = (view[2] >= nearSplits[k] ? 1.0f : 0.0f) * (view[2] < farSplits[k] ? 1.0f : 0.0f);
        }
        float coord[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            float c[4];
            TransformBy(r, cascades + 64 * size_t(k), world, c);
            // With a single weight of 1 this sum is a selection: the other cascades add zeros, and
            // the w needed for the division is carried along.
            for (int i = 0; i < 4; ++i)
                coord[i] += c[i] * weights[k];
        }
        float shadow = 1.0f;
        // A point outside all four cascades has the coordinate 0, 0, 0, 0. The test keeps it away
        // from the division by w and leaves it fully lit.
        if (weights[0] + weights[1] + weights[2] + weights[3] > 0.0f)
        {
            const float u = coord[0] / coord[3], v = coord[1] / coord[3], reference = coord[2] / coord[3];
            const MTLTexture* map = r.textures[1];
            if (!soft)
                shadow = MTLStandInSampleCompare(map, r.samplers[1], u, v, 0, reference);
            else
            {
                // One texel of the map in each direction, the spacing of the nine taps below.
                const float tu = map != nullptr ? 1.0f / float(map->width()) : 0.0f, tv = map != nullptr ? 1.0f / float(map->height()) : 0.0f;
                float sum = 0.0f;
                for (int y = -1; y <= 1; ++y)
                    for (int x = -1; x <= 1; ++x)
                        sum += MTLStandInSampleCompare(map, r.samplers[1], u + float(x) * tu, v + float(y) * tv, 0, reference);
                // Each tap is compared first and the results averaged, since averaging depths
                // would not soften the edge. If the comparisons give 1 for three taps and 0 for
                // six, the shadow is 0.33.
                shadow = sum / 9.0f;
            }
        }
        float data[4];
        ReadValue(r, 0, vectors + 16, data, kZero);
        // Blends from the shadow's floor up to full light: with data[0] at 0.3 a fully shadowed
        // point gives 0.3 and a lit one gives 1.
        const float attenuation = data[0] + (1.0f - data[0]) * shadow;
        std::fill(call.colors[0], call.colors[0] + 4, attenuation);
    }

}

void MTLAddLitShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
{
    // Lit/Diffuse's vertex functions (LitVertex).
    for (const bool vertexLights : {false, true})
    {
        vertex[vertexLights ? "trelm_lit_vertex_lights_vert" : "trelm_lit_vert"] = [vertexLights](MTLVertexInvocation& call) { LitVertex(call, vertexLights); };
        // Under the screen-space shadow the clip position too, into varyings 12..15.
        vertex[vertexLights ? "trelm_lit_vertex_lights_screen_shadow_vert" : "trelm_lit_screen_shadow_vert"] = [vertexLights](MTLVertexInvocation& call) {
            // LitVertex goes first because the copy below takes the clip position from the call.
            LitVertex(call, vertexLights);
            std::memcpy(call.varyings + 12, call.position, 4 * sizeof(float));
        };
    }
    // The base pass: FGlobals._Color (at 0) times the texel, lit by the ambient harmonics
    // (trelm_SHAr..trelm_SHC from 48) turned to gamma, the main light (_WorldSpaceLightPos0 at
    // 16, _LightColor0 at 32) and the vertex lights; under the screen-space shadow the main
    // light times the mask (slot 1) at the clip position of varyings 12..15.
    for (int kind = 0; kind < 4; ++kind)
    {
        // Bit 0 of kind chooses the vertex lights and bit 1 the mask, so kind 3 registers
        // trelm_lit_base_vertex_lights_screen_shadow_frag. The cross-fade kernels look up the two
        // names without the mask, so these strings are relied on elsewhere.
        const bool vertexLights = (kind & 1) != 0, screenShadow = (kind & 2) != 0;
        std::string name = vertexLights ? "trelm_lit_base_vertex_lights" : "trelm_lit_base";
        name += screenShadow ? "_screen_shadow_frag" : "_frag";
        fragment[name] = [vertexLights, screenShadow](MTLFragmentInvocation& call) {
            float n[3], albedo[4];
            LitSurface(call, n, albedo);
            float shadow = 1.0f;
            if (screenShadow)
            {
                float mask[4];
                const float w = call.varyings[15];
                // The division by w is done per pixel because the interpolated clip position is
                // not yet projected. It maps -1..1 onto the mask's 0..1, so 0.5 after the division
                // samples at 0.75.
                SampleSlot(call, 1, call.varyings[12] / w * 0.5f + 0.5f, call.varyings[13] / w * 0.5f + 0.5f, mask);
                shadow = mask[0];
            }
            float ambient[3], toLight[4], lightColour[4];
            AmbientHarmonics(call, 48, n, ambient);
            ReadValue(*call.resources, 0, 16, toLight, kZero);
            ReadValue(*call.resources, 0, 32, lightColour, kZero);
            // The light's vector is used as a direction just as it is read, without subtracting
            // the position or normalizing. The shadow scales this term alone, so ambient and
            // vertex lights stay visible in shadow.
            const float ndotl = std::max(0.0f, n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2]) * shadow;
            for (int c = 0; c < 3; ++c)
            {
                float light = ambient[c] + lightColour[c] * ndotl;
                if (vertexLights)
                    light += call.varyings[8 + c];
                call.colors[0][c] = albedo[c] * light;
            }
            call.colors[0][3] = albedo[3];
        };
    }
    // The additive pass of one light: trelm_WorldToLight at FGlobals 48; the point light's
    // ramp or the spot's cookie at slot 1.
    for (int kind = 0; kind < 3; ++kind)
    {
        // The order is tied to the tests on kind below: 0 is the point light, 1 the spot, 2 the
        // directional light.
        const char* const names[3] = {"trelm_lit_add_point_frag", "trelm_lit_add_spot_frag", "trelm_lit_add_directional_frag"};
        fragment[names[kind]] = [kind](MTLFragmentInvocation& call) {
            float n[3], albedo[4], position[4], lightColour[4], lightCoord[4];
            LitSurface(call, n, albedo);
            ReadValue(*call.resources, 0, 16, position, kZero);
            ReadValue(*call.resources, 0, 32, lightColour, kZero);
            const float world[4] = {call.varyings[0], call.varyings[1], call.varyings[2], 1.0f};
            TransformBy(*call.resources, 48, world, lightCoord);
            float toLight[3] = {position[0], position[1], position[2]};
            // A directional light keeps the vector it was read with; the other two need the
            // direction from this pixel to their position.
            if (kind != 2)
            {
                const float to[4] = {position[0] - world[0], position[1] - world[1], position[2] - world[2], 0.0f};
                Normalize(to, toLight);
            }
            const float distanceSq = lightCoord[0] * lightCoord[0] + lightCoord[1] * lightCoord[1] + lightCoord[2] * lightCoord[2];
            float attenuation = 1.0f;
            float texel[4];
            if (kind == 0)
            {
                // The ramp is indexed by squared distance, which spares a square root, with the
                // same value on both axes.
                SampleSlot(call, 1, distanceSq, distanceSq, texel);
                attenuation = texel[0];
            }
            else if (kind == 1)
            {
                SampleSlot(call, 1, lightCoord[0] / lightCoord[3] + 0.5f, lightCoord[1] / lightCoord[3] + 0.5f, texel);
                const float a = 1.0f / (1.0f + 25.0f * distanceSq);
                // Inverse-square style falloff that is forced to reach 0 at distance 1 in light
                // space. Up to 0.8 (squared 0.64) it is a alone, then it fades linearly in the
                // squared distance. At 0.82 a is 1 / 21.5 = 0.047 and half of the fade is left,
                // giving 0.023.
                const float falloff = distanceSq < 0.64000005f ? a : (distanceSq > 1.0f ? 0.0f : a * (1.0f - (distanceSq - 0.64000005f) / 0.35999995f));
                // The projection would also show the cookie mirrored behind the spot, so points
                // with z of 0 or less get no light.
                attenuation = (lightCoord[2] > 0.0f ? 1.0f : 0.0f) * texel[3] * falloff;
            }
            const float ndotl = std::max(0.0f, n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2]);
            for (int c = 0; c < 3; ++c)
                call.colors[0][c] = albedo[c] * lightColour[c] * (ndotl * attenuation);
            // Zero alpha means that adding this pass to the target leaves the alpha there alone.
            call.colors[0][3] = 0.0f;
        };
    }

    // The shadow caster: the vertex moved in along its world normal by
    // VGlobals.trelm_LightShadowBias.z (at 144) the more it turns from _WorldSpaceLightPos0 (at
    // 128), its clip depth moved by the bias's x; depth only.
    vertex["trelm_lit_caster_vert"] = [](MTLVertexInvocation& call) {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        const float objectNormal[4] = {call.attributes[1][0], call.attributes[1][1], call.attributes[1][2], 0.0f};
        float world[4], worldNormal[4], light[4], bias[4], normal[3], toLight[3];
        TransformBy(*call.resources, 0, object, world);
        TransformBy(*call.resources, 0, objectNormal, worldNormal);
        ReadValue(*call.resources, 0, 128, light, kZero);
        ReadValue(*call.resources, 0, 144, bias, kZero);
        Normalize(worldNormal, normal);
        // The light's w covers both kinds in one formula: 0 leaves the vector as a direction, 1
        // subtracts the vertex's position.
        const float direction[4] = {light[0] - world[0] * light[3], light[1] - world[1] * light[3], light[2] - world[2] * light[3], 0.0f};
        Normalize(direction, toLight);
        const float nl = normal[0] * toLight[0] + normal[1] * toLight[1] + normal[2] * toLight[2];
        // The square root is the sine of the angle between normal and light: nothing when facing
        // it, the full bias at a grazing angle, and 0.6 of it when nl is 0.8. The max guards
        // against nl * nl rounding to slightly over 1.
        const float inward = bias[2] * std::sqrt(std::max(0.0f, 1.0f - nl * nl));
        for (int i = 0; i < 3; ++i)
            world[i] -= normal[i] * inward;
        TransformBy(*call.resources, 64, world, call.position);
        // Multiplying by w cancels the later perspective division, so the depth shift is the same
        // at all distances.
        call.position[2] += bias[0] * call.position[3];
    };
    fragment["trelm_lit_caster_frag"] = [](MTLFragmentInvocation& call) { std::fill(call.colors[0], call.colors[0] + 4, 0.0f); };

    // Hidden/Internal-ScreenSpaceShadows: trelm_MatrixVP (VGlobals at 0) over the quad, the uv
    // into varyings 0..1 and the far-plane ray into 2..4. The fragment reads FGlobals' matrices
    // (trelm_CameraToWorld, trelm_CameraInvProjection when inverse, the four cascades) from 0,
    // then _ZBufferParams, _LightShadowData and the split spheres and radii or the splits' near
    // and far; the camera's depth at slot 0, the map compared at slot 1.
    vertex["trelm_shadow_collect_vert"] = [](MTLVertexInvocation& call) {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        TransformBy(*call.resources, 0, object, call.position);
        call.varyings[0] = call.attributes[4][0], call.varyings[1] = call.attributes[4][1];
        std::memcpy(call.varyings + 2, call.attributes[5], 3 * sizeof(float));
    };
    for (int kind = 0; kind < 8; ++kind)
    {
        // The bits follow the order of the suffixes in the list below, and both have to change
        // together, or a name would run another variant's body.
        const bool inverse = (kind & 1) != 0, soft = (kind & 2) != 0, spheres = (kind & 4) != 0;
        fragment[VariantFunction("trelm_shadow_collect", kind, {"_inverse", "_soft", "_spheres"})] = [inverse, soft, spheres](MTLFragmentInvocation& call) { CollectShadow(call, inverse, soft, spheres); };
    }
}
