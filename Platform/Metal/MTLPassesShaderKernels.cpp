/*
 * Registers C++ bodies for passes around the main lit one: depth and normals, motion vectors, the
 * vertex-lit fallback, the LOD cross-fade, halo, flare and a debug view. Data flows as in other
 * kernels, from attributes and constants at byte offsets of buffer 0 into varyings, and from there
 * into colour 0. The debug view undoes the normal encoding of the depth-normals pass, so the two
 * share a scale and must change together. The cross-fade kernels wrap base-pass kernels already in
 * the map, which makes the order of registration matter.
 */
#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace MTLKernelParts;

namespace
{
    // The column-major matrix at offset of buffer 0, inverted (all zero when singular).
    void PassesInverseAt(const MTLStageResources& r, size_t offset, float out[16])
    {
        // The columns are read 16 bytes apart into a local copy, so m[4 * column + row] is the
        // element at that row and column, and the result has the same layout.
        float m[16];
        for (int column = 0; column < 4; ++column)
            ReadValue(r, 0, offset + 16 * size_t(column), m + 4 * column, kZero);
        float inv[16];
        // Each entry is a signed 3 x 3 cofactor, already placed in its transposed position.
        // Dividing the sixteen by the determinant completes the inverse.
        inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
        inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
        inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
        inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
        inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
        inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
        inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
        inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
        inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
        inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
        inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
        inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
        inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
        inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
        inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
        inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
        // Expands along the first column of cofactors already computed, so no further 3 x 3
        // determinants are needed.
        const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
        // Only a determinant of exactly 0 counts as singular. The scale of 0 then clears the whole
        // result instead of filling it with infinities.
        const float scale = determinant != 0.0f ? 1.0f / determinant : 0.0f;
        for (int i = 0; i < 16; ++i)
            out[i] = inv[i] * scale;
    }

    // One view-space light of the vertex-lit fallback: its colour, position (w 0: a direction),
    // attenuation (x, y the cone, z the quadratic factor, w the squared range) and spot direction.
    void PassesViewLight(const float position[3], const float normal[3], const float light[4], const float colour[4], const float attenuation[4],
                         const float spot[4], float sum[3])
    {
        // The light's w switches the subtraction: a direction (w 0) ignores the vertex's position.
        const float to[3] = {light[0] - position[0] * light[3], light[1] - position[1] * light[3], light[2] - position[2] * light[3]};
        const float lengthSq = to[0] * to[0] + to[1] * to[1] + to[2] * to[2];
        // The floor of 1e-6 keeps a light sitting exactly on the vertex from dividing by zero; its
        // direction is then the zero vector and adds no diffuse light.
        const float inverse = 1.0f / std::sqrt(std::max(lengthSq, 1e-6f));
        const float direction[3] = {to[0] * inverse, to[1] * inverse, to[2] * inverse};
        float a = 1.0f / (1.0f + lengthSq * attenuation[2]);
        // The range cuts off positional lights only. For a direction the squared length says
        // nothing about distance.
        if (light[3] != 0.0f && lengthSq > attenuation[3])
            a = 0.0f;
        const float rho = std::max(direction[0] * spot[0] + direction[1] * spot[1] + direction[2] * spot[2], 0.0f);
        // The cone's edge is a linear ramp on the cosine: x is where it starts and y its
        // steepness. With x 0.5 and y 2 a cosine of 0.75 gives 0.5. With x -1 and y 1 the result
        // is 1 for every rho, so such a light has no cone.
        a *= Saturate((rho - attenuation[0]) * attenuation[1]);
        const float diffuse = std::max(normal[0] * direction[0] + normal[1] * direction[1] + normal[2] * direction[2], 0.0f) * a;
        // Adds to the caller's sum, which has to be initialised before the first light.
        for (int c = 0; c < 3; ++c)
            sum[c] += colour[c] * diffuse;
    }

    // Counts from the floor, so -0.25 gives 0.75, and a whole number such as 1 gives 0.
    float PassesFract(float v) { return v - std::floor(v); }
}

void MTLAddPassesShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
{
    // Hidden/Internal-DepthNormalsTexture: varyings 0..2 the view normal through VGlobals'
    // trelm_MatrixV (at 128), 3 the view depth times _ProjectionParams.w (at 192).
    vertex["trelm_depth_normals_vert"] = [](MTLVertexInvocation& call) {
        const float objectNormal[4] = {call.attributes[1][0], call.attributes[1][1], call.attributes[1][2], 0.0f};
        float world[4], normal[4], eye[4], projection[4];
        Place(call, world);
        TransformBy(*call.resources, 0, objectNormal, normal);
        // Any w left by the object matrix would let the view matrix's translation into the normal.
        normal[3] = 0.0f;
        // This writes four floats, so varying 3 holds a meaningless w until the depth replaces it
        // at the end. The depth therefore has to be stored after this call.
        TransformBy(*call.resources, 128, normal, call.varyings);
        TransformBy(*call.resources, 128, world, eye);
        ReadValue(*call.resources, 0, 192, projection, kZero);
        // View space looks along negative z, hence the sign: points in front of the camera get a
        // positive depth.
        call.varyings[3] = -eye[2] * projection[3];
    };
    fragment["trelm_depth_normals_frag"] = [](MTLFragmentInvocation& call) {
        float n[3];
        Normalize(call.varyings, n);
        // Stereographic projection of the unit normal into two channels. A normal facing the
        // camera (0, 0, 1) gives 0.5, 0.5, and (1, 0, 0) gives 1 / 1.7777 * 0.5 + 0.5 = 0.78 in x.
        call.colors[0][0] = n[0] / (n[2] + 1.0f) / 1.7777f * 0.5f + 0.5f;
        call.colors[0][1] = n[1] / (n[2] + 1.0f) / 1.7777f * 0.5f + 0.5f;
        call.colors[0][2] = PassesFract(call.varyings[3]);
        call.colors[0][3] = PassesFract(255.0f * call.varyings[3]);
        // Takes out of the coarse part what the fine part carries, leaving a multiple of 1/255
        // that an 8-bit channel can hold exactly. Depth 0.5 gives a fine part of 0.5 and a coarse
        // part of 0.5 - 0.5 / 255 = 127/255, and coarse + fine / 255 gives 0.5 again. It needs the
        // fine part first.
        call.colors[0][2] -= call.colors[0][3] / 255.0f;
    };

    // The camera's quad: trelm_MatrixVP (VGlobals at 0) over the position, the uv into
    // varyings 0..1.
    vertex["trelm_camera_quad_vert"] = [](MTLVertexInvocation& call) {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        TransformBy(*call.resources, 0, object, call.position);
        call.varyings[0] = call.attributes[4][0], call.varyings[1] = call.attributes[4][1];
    };
    // ImageEffects/ShowDepthNormalsMotion: by FGlobals._Show (at 16) the depth (slot 0) made
    // linear by _ZBufferParams (at 0), the depth-normals' normal (slot 1) or the motion (slot 2).
    fragment["trelm_show_depth_normals_motion_frag"] = [](MTLFragmentInvocation& call) {
        float z[4], show[4], texel[4];
        ReadValue(*call.resources, 0, 0, z, kZero);
        ReadValue(*call.resources, 0, 16, show, kZero);
        const float u = call.varyings[0], v = call.varyings[1];
        float* out = call.colors[0];
        out[3] = 1.0f;
        // The mode is a number held in a float, so the comparisons sit halfway between whole
        // values: 0, 1 and 2 choose depth, normal and motion.
        if (show[0] < 0.5f)
        {
            SampleSlot(call, 0, u, v, texel);
            std::fill(out, out + 3, 1.0f / (z[0] * texel[0] + z[1]));
        }
        else if (show[0] < 1.5f)
        {
            SampleSlot(call, 1, u, v, texel);
            const float e[2] = {(texel[0] * 2.0f - 1.0f) * 1.7777f, (texel[1] * 2.0f - 1.0f) * 1.7777f};
            // Inverse of the stereographic packing. A stored x of 0.78 gives e = (1, 0) and g = 2
            // / 2 = 1, which is the normal (1, 0, 0), shown as 1, 0.5, 0.5 after the shift into
            // 0..1.
            const float g = 2.0f / (1.0f + e[0] * e[0] + e[1] * e[1]);
            out[0] = g * e[0] * 0.5f + 0.5f, out[1] = g * e[1] * 0.5f + 0.5f, out[2] = (g - 1.0f) * 0.5f + 0.5f;
        }
        else
        {
            SampleSlot(call, 2, u, v, texel);
            // Motion is signed and small, so it is enlarged eight times around mid-grey: no motion
            // shows 0.5, and a motion of 0.0625 reaches 1.
            out[0] = 0.5f + 8.0f * texel[0], out[1] = 0.5f + 8.0f * texel[1], out[2] = 0.0f;
        }
    };

    // The "MOTIONVECTORS" pass: the clip depth moved by VGlobals._MotionVectorDepthBias (at
    // 320); varyings 0..3 the position through _NonJitteredVP (at 192), 4..7 the object's
    // previous position through _PreviousM (at 128) and _PreviousVP (at 256).
    vertex["trelm_object_motion_vert"] = [](MTLVertexInvocation& call) {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        float world[4], previous[4], bias[4];
        Place(call, world);
        ReadValue(*call.resources, 0, 320, bias, kZero);
        // Place has to run first, as this adjusts the position it produced. Scaling by w keeps the
        // shift constant after the perspective division, and the varyings stay free of the bias.
        call.position[2] += bias[0] * call.position[3];
        TransformBy(*call.resources, 192, world, call.varyings);
        TransformBy(*call.resources, 128, object, previous);
        TransformBy(*call.resources, 256, previous, call.varyings + 4);
    };
    // Screen motion in texture units, 0 when FGlobals._ForceNoMotion (at 0) is set.
    fragment["trelm_object_motion_frag"] = [](MTLFragmentInvocation& call) {
        float force[4];
        ReadValue(*call.resources, 0, 0, force, kZero);
        const float* v = call.varyings;
        // Both positions are divided by their own w per pixel, after interpolation. Clip space is
        // 2 wide and the texture 1, hence the half: moving from 0.1 to 0.2 in clip space is a
        // motion of 0.05.
        for (int i = 0; i < 2; ++i)
            call.colors[0][i] = force[0] > 0.5f ? 0.0f : (v[i] / v[3] - v[4 + i] / v[7]) * 0.5f;
        call.colors[0][2] = 0.0f, call.colors[0][3] = 1.0f;
    };
    // Hidden/Internal-MotionVectors' camera passes: the depth (slot 0) at the uv is the clip
    // depth of FGlobals._NonJitteredVP (at 0), back to the world and on through _PreviousVP (at
    // 64); the second pass writes that depth too.
    for (const bool writeDepth : {false, true})
        fragment[writeDepth ? "trelm_camera_motion_depth_frag" : "trelm_camera_motion_frag"] = [writeDepth](MTLFragmentInvocation& call) {
            float depth[4], inverse[16], world[4] = {0, 0, 0, 0}, previous[4];
            SampleSlot(call, 0, call.varyings[0], call.varyings[1], depth);
            // The depth goes in unchanged, so the matrix at 0 has to be one that produces depth in
            // the range the depth texture stores.
            const float clip[4] = {call.varyings[0] * 2.0f - 1.0f, call.varyings[1] * 2.0f - 1.0f, depth[0], 1.0f};
            PassesInverseAt(*call.resources, 0, inverse);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    world[row] += inverse[4 * column + row] * clip[column];
            // The index runs upwards so that w is divided last: x, y and z still need its old
            // value, and w itself then becomes 1. A zero w, as from a singular matrix, gives the
            // zero vector.
            for (int i = 0; i < 4; ++i)
                world[i] = world[3] != 0.0f ? world[i] / world[3] : 0.0f;
            TransformBy(*call.resources, 64, world, previous);
            for (int i = 0; i < 2; ++i)
                call.colors[0][i] = (clip[i] - previous[i] / previous[3]) * 0.5f;
            call.colors[0][2] = 0.0f, call.colors[0][3] = 1.0f;
            // The depth is filled in by both variants, and the flag tells whether this kernel
            // means it to be written.
            call.writesDepth = writeDepth, call.depth = depth[0];
        };

    // Lit/Diffuse's vertex-lit fallback: LitVertex's varyings, and into 8..10 the light model's
    // ambient (VGlobals at 208) doubled plus the eight lights (from 224, 64 bytes each) in the
    // view space of trelm_MatrixV (at 144).
    vertex["trelm_lit_vertex_lit_vert"] = [](MTLVertexInvocation& call) {
        // Must come first: the world position and normal are read back from varyings 0..5. The
        // false leaves varyings 8..10 to the sum made here.
        LitVertex(call, false);
        const float world[4] = {call.varyings[0], call.varyings[1], call.varyings[2], 1.0f};
        const float worldNormal[4] = {call.varyings[3], call.varyings[4], call.varyings[5], 0.0f};
        float position[4], viewNormal[4], normal[3], ambient[4];
        TransformBy(*call.resources, 144, world, position);
        TransformBy(*call.resources, 144, worldNormal, viewNormal);
        Normalize(viewNormal, normal);
        ReadValue(*call.resources, 0, 208, ambient, kZero);
        float sum[3] = {ambient[0] * 2.0f, ambient[1] * 2.0f, ambient[2] * 2.0f};
        for (size_t i = 0; i < 8; ++i)
        {
            float colour[4], light[4], attenuation[4], spot[4];
            // Each 64-byte record holds colour, position, attenuation and spot direction, 16 bytes
            // apart; light 1 starts at 288. All eight are summed without a count, so an unused one
            // has to be black to add nothing.
            ReadValue(*call.resources, 0, 224 + 64 * i, colour, kZero);
            ReadValue(*call.resources, 0, 240 + 64 * i, light, kZero);
            ReadValue(*call.resources, 0, 256 + 64 * i, attenuation, kZero);
            ReadValue(*call.resources, 0, 272 + 64 * i, spot, kZero);
            PassesViewLight(position, normal, light, colour, attenuation, spot, sum);
        }
        std::memcpy(call.varyings + 8, sum, 3 * sizeof(float));
    };
    fragment["trelm_lit_vertex_lit_frag"] = [](MTLFragmentInvocation& call) {
        float n[3], albedo[4];
        LitSurface(call, n, albedo);
        for (int c = 0; c < 3; ++c)
            call.colors[0][c] = albedo[c] * call.varyings[8 + c];
        call.colors[0][3] = albedo[3];
    };

    // The base pass under the LOD cross-fade: the pixel's cell of the 4 x 4 pattern, its rows
    // counted from the bottom of FGlobals._ScreenParams (at 176), kept by trelm_LODFade.x (at
    // 160) as the GLES text keeps it, then the base pass's kernel (registered before this one).
    for (const bool vertexLights : {false, true})
    {
        // Looked up once at registration and captured by value, so replacing the base kernel later
        // does not change the cross-fade. The lookup by at does not create an empty entry when the
        // name is absent, so MTLAddLitShaderKernels has to run before this function.
        const MTLStandInFragmentKernel base = fragment.at(vertexLights ? "trelm_lit_base_vertex_lights_frag" : "trelm_lit_base_frag");
        fragment[vertexLights ? "trelm_lit_base_vertex_lights_cross_fade_frag" : "trelm_lit_base_cross_fade_frag"] = [base](MTLFragmentInvocation& call) {
            static constexpr int kPattern[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
            float fade[4], screen[4];
            ReadValue(*call.resources, 0, 160, fade, kZero);
            ReadValue(*call.resources, 0, 176, screen, kZero);
            // The mask with 3 wraps the pixel into the pattern. On a screen 480 high the pixel
            // centre 5.5, 0.5 gives x = 5 & 3 = 1 and y = 479 & 3 = 3.
            const int x = int(call.position[0]) & 3, y = int(screen[1] - call.position[1]) & 3;
            // The half centres the sixteen thresholds, from 1/32 to 31/32, so a fade of 0 drops
            // each pixel and a fade of 1 keeps each one.
            const float t = (float(kPattern[y * 4 + x]) + 0.5f) / 16.0f;
            // The two halves are complementary. A fade of 0.25 keeps the cells 0 to 3 and a fade
            // of 0.75 keeps 4 to 15, so two levels drawn with those fades fill each pixel once,
            // without holes or overlap.
            if (fade[0] < 0.5f ? t >= fade[0] : t < 1.0f - fade[0])
            {
                call.discard = true;
                // Leaves before the base kernel runs, so a discarded pixel costs no lighting and
                // its colour is not written.
                return;
            }
            base(call);
        };
    }

    // Hidden/Internal-Halo: the vertex colour (varyings 0..3) times _HaloFalloff's (slot 0)
    // alpha at the uv (4..5); Hidden/Internal-Flare: times _FlareTexture.
    fragment["trelm_halo_frag"] = [](MTLFragmentInvocation& call) {
        float texel[4];
        SampleSlot(call, 0, call.varyings[4], call.varyings[5], texel);
        // The falloff texture's alpha dims all four channels alike, the output alpha included.
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] = call.varyings[i] * texel[3];
    };
    fragment["trelm_flare_frag"] = &TextureTimesColour;
}
