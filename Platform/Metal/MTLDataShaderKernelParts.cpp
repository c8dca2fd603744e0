/*
 * Holds the shared arithmetic of the CPU vertex and fragment kernels: reading uniforms,
 * transforming positions, sampling, and lighting. Vertex helpers take attributes and leave a clip
 * position and varyings in the invocation; fragment helpers read those varyings back by the same
 * indices, so both sides must change together. Uniforms come through ReadValue from byte offsets
 * in a stage's buffer, with a fallback that keeps a short or unbound buffer from being read. The
 * helpers keep no state between calls.
 */
#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include "Platform/Metal/MTLResource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MTLKernelParts
{
    // A variant's function name: base, then the suffix of each of kind's bits that is set, in
    // bit order, then "_frag".
    std::string VariantFunction(const char* base, int kind, std::initializer_list<const char*> bitSuffixes)
    {
        std::string name = base;
        int bit = 1;
        for (const char* suffix : bitSuffixes)
        {
            // The order of the suffixes fixes which bit each belongs to. For trelm_canvas with
            // _etc1, _clip and _alpha_clip, kind 5 sets bits 1 and 4 and gives
            // trelm_canvas_etc1_alpha_clip_frag.
            if ((kind & bit) != 0)
                name += suffix;
            bit <<= 1;
        }
        return name + "_frag";
    }

    // Four floats at offset of a stage's buffer; fallback when the buffer is short.
    void ReadValue(const MTLStageResources& r, int buffer, size_t offset, float out[4], const float fallback[4])
    {
        // All 16 bytes must fit or the whole fallback is used, never a mix: a value at offset 128
        // needs a buffer of at least 144 bytes.
        if (r.buffers[buffer] != nullptr && r.bufferLengths[buffer] >= offset + 16)
            std::memcpy(out, r.buffers[buffer] + offset, 16);
        else
            std::copy(fallback, fallback + 4, out);
    }

    // Column-major 4 x 4 matrix at offset of buffer 0 times v.
    void TransformBy(const MTLStageResources& r, size_t offset, const float v[4], float out[4])
    {
        float m[16];
        // Columns are read one by one, so a buffer that ends inside the matrix gives zeros for the
        // columns that do not fit.
        for (int column = 0; column < 4; ++column)
            ReadValue(r, 0, offset + 16 * column, m + 4 * column, kZero);
        for (int row = 0; row < 4; ++row)
            out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    }

    void Place(MTLVertexInvocation& call, float world[4])
    {
        // A w of 1 lets the matrix's translation column take effect.
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        TransformBy(*call.resources, 0, object, world);
        // Needs the world position from the step above, since this matrix goes from world to clip
        // space.
        TransformBy(*call.resources, 64, world, call.position);
    }

    void Place(MTLVertexInvocation& call)
    {
        float world[4];
        Place(call, world);
    }

    // Place, the colour into varyings 0..3 and the uv into 4..5.
    void PlaceColourUV(MTLVertexInvocation& call)
    {
        Place(call);
        std::memcpy(call.varyings, call.attributes[3], 4 * sizeof(float));
        call.varyings[4] = call.attributes[4][0], call.varyings[5] = call.attributes[4][1];
    }

    void SampleSlot(const MTLFragmentInvocation& call, int slot, float u, float v, float out[4])
    {
        // A texture and its sampler share one slot number, so both must be bound at the same
        // index.
        MTLStandInSampleTexture(call.resources->textures[slot], call.resources->samplers[slot], u, v, 0, out);
    }

    // _MainTex (slot 0) at varyings 4..5 times the colour of varyings 0..3.
    void TextureTimesColour(MTLFragmentInvocation& call)
    {
        float texel[4];
        SampleSlot(call, 0, call.varyings[4], call.varyings[5], texel);
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] = texel[i] * call.varyings[i];
    }

    void Normalize(const float v[4], float out[3])
    {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector comes back as zeros instead of dividing by zero. The fourth component of v
        // is ignored.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        out[0] = v[0] * scale, out[1] = v[1] * scale, out[2] = v[2] * scale;
    }

    float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

    // Lit/Diffuse's surface: the normalised normal of varyings 3..5 and _MainTex (slot 0) at
    // varyings 6..7 times FGlobals._Color (at 0).
    void LitSurface(const MTLFragmentInvocation& call, float n[3], float albedo[4])
    {
        const float normal[4] = {call.varyings[3], call.varyings[4], call.varyings[5], 0.0f};
        Normalize(normal, n);
        float texel[4], colour[4];
        SampleSlot(call, 0, call.varyings[6], call.varyings[7], texel);
        // The fallback of ones leaves the texel untinted when the colour is not in the buffer.
        ReadValue(*call.resources, 0, 0, colour, kOne);
        for (int i = 0; i < 4; ++i)
            albedo[i] = texel[i] * colour[i];
    }

    // Evaluates the polynomial per colour channel: vectors 0 to 2 hold the linear and constant
    // terms, 3 to 5 four quadratic terms, and 6 the x² - y² term. The normal should be of unit
    // length, as LitSurface returns it.
    void AmbientHarmonics(const MTLFragmentInvocation& call, size_t offset, const float n[3], float ambient[3])
    {
        float sh[7][4];
        for (int i = 0; i < 7; ++i)
            ReadValue(*call.resources, 0, offset + 16 * size_t(i), sh[i], kZero);
        const float n4[4] = {n[0], n[1], n[2], 1.0f};
        const float b[4] = {n[0] * n[1], n[1] * n[2], n[2] * n[2], n[2] * n[0]};
        auto dot4 = [](const float* a, const float* c) { return a[0] * c[0] + a[1] * c[1] + a[2] * c[2] + a[3] * c[3]; };
        for (int c = 0; c < 3; ++c)
        {
            const float linear = dot4(sh[c], n4) + dot4(sh[3 + c], b) + sh[6][c] * (n[0] * n[0] - n[1] * n[1]);
            // The inner max keeps pow away from a negative base, which would give NaN; the outer
            // one lifts the -0.055 of a zero input to 0. An input of 1 stays 1.
            ambient[c] = std::max(1.055f * std::pow(std::max(linear, 0.0f), 0.416666667f) - 0.055f, 0.0f);
        }
    }

    void ReflectionProbeDirection(const float world[3], const float v[3], const float n[3], const float boxMin[4], const float boxMax[4],
                                  const float position[4], float direction[3])
    {
        const float vn = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
        // Mirrors v about n, which must be of unit length: v (0, -1, 0) on n (0, 1, 0) has vn = -1
        // and becomes (0, 1, 0).
        for (int i = 0; i < 3; ++i)
            direction[i] = v[i] - 2.0f * vn * n[i];
        if (position[3] <= 0.0f)
            return;
        // Box-projected: where the ray leaves the box, seen from the probe.
        float exit = INFINITY;
        // On each axis the ray heads for one face, and the nearest crossing is where it leaves the
        // box. From the origin in a box of ±2, direction (0.8, 0.6) reaches x at 2.5 and y at
        // 3.33, so exit is 2.5 and the point is (2, 1.5). World must lie inside the box.
        for (int i = 0; i < 3; ++i)
            exit = std::min(exit, ((direction[i] >= 0.0f ? boxMax[i] : boxMin[i]) - world[i]) / direction[i]);
        // The result is not normalised; a cube lookup needs only its direction.
        for (int i = 0; i < 3; ++i)
            direction[i] = world[i] + direction[i] * exit - position[i];
    }

    // Lit/Diffuse's vertex: varyings 0..2 the world position, 3..5 the world normal, 6..7 the uv
    // through VGlobals._MainTex_ST (at 128); with vertex lights 8..10 the four lights (positions
    // by component at 144, 160, 176, attenuations at 192, colours from 208) summed per vertex.
    void LitVertex(MTLVertexInvocation& call, bool vertexLights)
    {
        // A w of 0 keeps the matrix's translation out of the normal.
        const float normal[4] = {call.attributes[1][0], call.attributes[1][1], call.attributes[1][2], 0.0f};
        float world[4], worldNormal[4], st[4];
        Place(call, world);
        TransformBy(*call.resources, 0, normal, worldNormal);
        ReadValue(*call.resources, 0, 128, st, kIdentityST);
        std::memcpy(call.varyings, world, 3 * sizeof(float));
        std::memcpy(call.varyings + 3, worldNormal, 3 * sizeof(float));
        call.varyings[6] = call.attributes[4][0] * st[0] + st[2], call.varyings[7] = call.attributes[4][1] * st[1] + st[3];
        // Varyings 8 to 10 are left unwritten on this path, so a fragment kernel may read them
        // only when paired with the vertex-light form.
        if (!vertexLights)
            return;
        float n[3];
        Normalize(worldNormal, n);
        float positions[3][4], attenuation[4];
        // Each vector holds one axis for all four lights, hence the index order
        // positions[axis][light].
        for (int axis = 0; axis < 3; ++axis)
            ReadValue(*call.resources, 0, 144 + 16 * size_t(axis), positions[axis], kZero);
        ReadValue(*call.resources, 0, 192, attenuation, kZero);
        float sum[3] = {0, 0, 0};
        for (int light = 0; light < 4; ++light)
        {
            float colour[4];
            ReadValue(*call.resources, 0, 208 + 16 * size_t(light), colour, kZero);
            const float to[3] = {positions[0][light] - world[0], positions[1][light] - world[1], positions[2][light] - world[2]};
            // The floor keeps the square root's division finite when a light sits exactly on the
            // vertex.
            const float lengthSq = std::max(to[0] * to[0] + to[1] * to[1] + to[2] * to[2], 1e-6f);
            const float ndotl = std::max(0.0f, (to[0] * n[0] + to[1] * n[1] + to[2] * n[2]) / std::sqrt(lengthSq));
            // Falls off with the squared distance: at distance 2 with attenuation 0.25 the divisor
            // is 1 + 4 * 0.25 = 2, so half of ndotl remains. With attenuation 0 distance has no
            // effect.
            const float diffuse = ndotl / (1.0f + lengthSq * attenuation[light]);
            for (int c = 0; c < 3; ++c)
                sum[c] += colour[c] * diffuse;
        }
        // The sum is stored unclamped, so several bright lights can exceed 1.
        std::memcpy(call.varyings + 8, sum, 3 * sizeof(float));
    }

}
