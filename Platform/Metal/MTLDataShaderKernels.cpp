#include "Platform/Metal/MTLDataShaderKernels.h"

#include "Platform/Metal/MTLResource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
    // A variant's function name: base, then the suffix of each of kind's bits that is set, in
    // bit order, then "_frag".
    std::string VariantFunction(const char* base, int kind, std::initializer_list<const char*> bitSuffixes)
    {
        std::string name = base;
        int bit = 1;
        for (const char* suffix : bitSuffixes)
        {
            if ((kind & bit) != 0)
                name += suffix;
            bit <<= 1;
        }
        return name + "_frag";
    }

    // Four floats at offset of a stage's buffer; fallback when the buffer is short.
    void ReadValue(const MTLStageResources& r, int buffer, size_t offset, float out[4], const float fallback[4])
    {
        if (r.buffers[buffer] != nullptr && r.bufferLengths[buffer] >= offset + 16)
            std::memcpy(out, r.buffers[buffer] + offset, 16);
        else
            std::copy(fallback, fallback + 4, out);
    }
    const float kZero[4] = {0, 0, 0, 0};
    const float kOne[4] = {1, 1, 1, 1};
    const float kIdentityST[4] = {1, 1, 0, 0};

    // Column-major 4 x 4 matrix at offset of buffer 0 times v.
    void TransformBy(const MTLStageResources& r, size_t offset, const float v[4], float out[4])
    {
        float m[16];
        for (int column = 0; column < 4; ++column)
            ReadValue(r, 0, offset + 16 * column, m + 4 * column, kZero);
        for (int row = 0; row < 4; ++row)
            out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    }

    // VGlobals' trelm_ObjectToWorld (at 0) and trelm_MatrixVP (at 64) over POSITION0's xyz.
    void Place(MTLVertexInvocation& call)
    {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        float world[4];
        TransformBy(*call.resources, 0, object, world);
        TransformBy(*call.resources, 64, world, call.position);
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
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        out[0] = v[0] * scale, out[1] = v[1] * scale, out[2] = v[2] * scale;
    }

    // Lit/Diffuse's surface: the normalised normal of varyings 3..5 and _MainTex (slot 0) at
    // varyings 6..7 times FGlobals._Color (at 0).
    void LitSurface(const MTLFragmentInvocation& call, float n[3], float albedo[4])
    {
        const float normal[4] = {call.varyings[3], call.varyings[4], call.varyings[5], 0.0f};
        Normalize(normal, n);
        float texel[4], colour[4];
        SampleSlot(call, 0, call.varyings[6], call.varyings[7], texel);
        ReadValue(*call.resources, 0, 0, colour, kOne);
        for (int i = 0; i < 4; ++i)
            albedo[i] = texel[i] * colour[i];
    }

    float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

    // Lit/Diffuse's vertex: varyings 0..2 the world position, 3..5 the world normal, 6..7 the uv
    // through VGlobals._MainTex_ST (at 128); with vertex lights 8..10 the four lights (positions
    // by component at 144, 160, 176, attenuations at 192, colours from 208) summed per vertex.
    void LitVertex(MTLVertexInvocation& call, bool vertexLights)
    {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        const float normal[4] = {call.attributes[1][0], call.attributes[1][1], call.attributes[1][2], 0.0f};
        float world[4], worldNormal[4], st[4];
        TransformBy(*call.resources, 0, object, world);
        TransformBy(*call.resources, 64, world, call.position);
        TransformBy(*call.resources, 0, normal, worldNormal);
        ReadValue(*call.resources, 0, 128, st, kIdentityST);
        std::memcpy(call.varyings, world, 3 * sizeof(float));
        std::memcpy(call.varyings + 3, worldNormal, 3 * sizeof(float));
        call.varyings[6] = call.attributes[4][0] * st[0] + st[2], call.varyings[7] = call.attributes[4][1] * st[1] + st[3];
        if (!vertexLights)
            return;
        float n[3];
        Normalize(worldNormal, n);
        float positions[3][4], attenuation[4];
        for (int axis = 0; axis < 3; ++axis)
            ReadValue(*call.resources, 0, 144 + 16 * size_t(axis), positions[axis], kZero);
        ReadValue(*call.resources, 0, 192, attenuation, kZero);
        float sum[3] = {0, 0, 0};
        for (int light = 0; light < 4; ++light)
        {
            float colour[4];
            ReadValue(*call.resources, 0, 208 + 16 * size_t(light), colour, kZero);
            const float to[3] = {positions[0][light] - world[0], positions[1][light] - world[1], positions[2][light] - world[2]};
            const float lengthSq = std::max(to[0] * to[0] + to[1] * to[1] + to[2] * to[2], 1e-6f);
            const float ndotl = std::max(0.0f, (to[0] * n[0] + to[1] * n[1] + to[2] * n[2]) / std::sqrt(lengthSq));
            const float diffuse = ndotl / (1.0f + lengthSq * attenuation[light]);
            for (int c = 0; c < 3; ++c)
                sum[c] += colour[c] * diffuse;
        }
        std::memcpy(call.varyings + 8, sum, 3 * sizeof(float));
    }

    // The screen-space collection of Hidden/Internal-ScreenSpaceShadows (its kernels below).
    void CollectShadow(MTLFragmentInvocation& call, bool inverse, bool soft, bool spheres)
    {
        const MTLStageResources& r = *call.resources;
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
            view[0] = p[0] / p[3], view[1] = p[1] / p[3], view[2] = -p[2] / p[3];
        }
        else
        {
            float z[4];
            ReadValue(r, 0, vectors, z, kZero);
            const float scale = 1.0f / (z[0] * depth + z[1]);
            for (int i = 0; i < 3; ++i)
                view[i] = call.varyings[2 + i] * scale;
        }
        float world[4];
        TransformBy(r, 0, view, world);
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
                inside[k] = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < radii[k] ? 1.0f : 0.0f;
            }
            weights[0] = inside[0];
            for (int k = 1; k < 4; ++k)
                weights[k] = Saturate(inside[k] - inside[k - 1]);
        }
        else
        {
            float nearSplits[4], farSplits[4];
            ReadValue(r, 0, vectors + 32, nearSplits, kZero);
            ReadValue(r, 0, vectors + 48, farSplits, kZero);
            for (int k = 0; k < 4; ++k)
                weights[k] = (view[2] >= nearSplits[k] ? 1.0f : 0.0f) * (view[2] < farSplits[k] ? 1.0f : 0.0f);
        }
        float coord[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            float c[4];
            TransformBy(r, cascades + 64 * size_t(k), world, c);
            for (int i = 0; i < 4; ++i)
                coord[i] += c[i] * weights[k];
        }
        float shadow = 1.0f;
        if (weights[0] + weights[1] + weights[2] + weights[3] > 0.0f)
        {
            const float u = coord[0] / coord[3], v = coord[1] / coord[3], reference = coord[2] / coord[3];
            const MTLTexture* map = r.textures[1];
            if (!soft)
                shadow = MTLStandInSampleCompare(map, r.samplers[1], u, v, 0, reference);
            else
            {
                const float tu = map != nullptr ? 1.0f / float(map->width()) : 0.0f, tv = map != nullptr ? 1.0f / float(map->height()) : 0.0f;
                float sum = 0.0f;
                for (int y = -1; y <= 1; ++y)
                    for (int x = -1; x <= 1; ++x)
                        sum += MTLStandInSampleCompare(map, r.samplers[1], u + float(x) * tu, v + float(y) * tv, 0, reference);
                shadow = sum / 9.0f;
            }
        }
        float data[4];
        ReadValue(r, 0, vectors + 16, data, kZero);
        const float attenuation = data[0] + (1.0f - data[0]) * shadow;
        std::fill(call.colors[0], call.colors[0] + 4, attenuation);
    }

    // The widget kit's rectangle clips: VGlobals holds _ClipRange0..n-1 from 128, then
    // _ClipArgs1..n-1; FGlobals _ClipArgs0..n-1 from 0. Clip i goes to varyings 6 + 2i.
    void SoftClipVertex(MTLVertexInvocation& call, int count)
    {
        PlaceColourUV(call);
        const float x = call.attributes[0][0], y = call.attributes[0][1];
        for (int i = 0; i < count; ++i)
        {
            float range[4], args[4] = {0, 0, 0, 1};
            ReadValue(*call.resources, 0, 128 + 16 * size_t(i), range, kZero);
            if (i > 0)
                ReadValue(*call.resources, 0, 128 + 16 * size_t(count + i - 1), args, kZero);
            const float px = i == 0 ? x : x * args[3] - y * args[2], py = i == 0 ? y : x * args[2] + y * args[3];
            call.varyings[6 + 2 * i] = px * range[2] + range[0];
            call.varyings[7 + 2 * i] = py * range[3] + range[1];
        }
    }
    void SoftClipFragment(MTLFragmentInvocation& call, int count)
    {
        TextureTimesColour(call);
        float inside = 1.0f;
        for (int i = 0; i < count; ++i)
        {
            float args[4];
            ReadValue(*call.resources, 0, 16 * size_t(i), args, kZero);
            const float ex = (1.0f - std::fabs(call.varyings[6 + 2 * i])) * args[0];
            const float ey = (1.0f - std::fabs(call.varyings[7 + 2 * i])) * args[1];
            inside = std::min(inside, std::min(ex, ey));
        }
        call.colors[0][3] *= Saturate(inside);
    }

    // The immediate-mode GUI's: varyings 0..3 the colour, 4..5 the uv through
    // VGlobals._MainTex_ST (at 192), 6..7 the clip texture's uv through
    // trelm_GUIClipTextureMatrix (at 128) of the world position, 8..9 the world position.
    void GUIVertex(MTLVertexInvocation& call)
    {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        float world[4], clip[4], st[4];
        TransformBy(*call.resources, 0, object, world);
        TransformBy(*call.resources, 64, world, call.position);
        TransformBy(*call.resources, 128, world, clip);
        ReadValue(*call.resources, 0, 192, st, kIdentityST);
        std::memcpy(call.varyings, call.attributes[3], 4 * sizeof(float));
        call.varyings[4] = call.attributes[4][0] * st[0] + st[2], call.varyings[5] = call.attributes[4][1] * st[1] + st[3];
        call.varyings[6] = clip[0], call.varyings[7] = clip[1];
        call.varyings[8] = world[0], call.varyings[9] = world[1];
    }
    // _MainTex (slot 0), made sRGB when FGlobals._ManualTex2SRGB (at 0) is not 0.
    void GUITexel(const MTLFragmentInvocation& call, float texel[4])
    {
        SampleSlot(call, 0, call.varyings[4], call.varyings[5], texel);
        float manual[4];
        ReadValue(*call.resources, 0, 0, manual, kZero);
        if (manual[0] != 0.0f)
            for (int i = 0; i < 3; ++i)
                texel[i] = std::max(1.055f * std::pow(texel[i], 0.416666667f) - 0.055f, 0.0f);
    }
    // _GUIClipTexture's (slot 1) alpha.
    float GUIClip(const MTLFragmentInvocation& call)
    {
        float clip[4];
        SampleSlot(call, 1, call.varyings[6], call.varyings[7], clip);
        return clip[3];
    }
    float RoundedBox(float px, float py, float hx, float hy, const float radii[4])
    {
        const float r = px < 0.0f ? (py < 0.0f ? radii[0] : radii[3]) : (py < 0.0f ? radii[1] : radii[2]);
        const float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
        return std::min(std::max(qx, qy), 0.0f) + std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) - r;
    }
    // The rounded rectangle's coverage at the world position: FGlobals._Rect (at 16),
    // _CornerRadiuses (at 32) and _BorderWidths (at 48).
    float RoundedRectCoverage(const MTLFragmentInvocation& call)
    {
        float rect[4], radii[4], borders[4];
        ReadValue(*call.resources, 0, 16, rect, kZero);
        ReadValue(*call.resources, 0, 32, radii, kZero);
        ReadValue(*call.resources, 0, 48, borders, kZero);
        const float x = call.varyings[8], y = call.varyings[9];
        const float hx = rect[2] * 0.5f, hy = rect[3] * 0.5f;
        const float outside = RoundedBox(x - (rect[0] + hx), y - (rect[1] + hy), hx, hy, radii);
        const float minX = rect[0] + borders[0], minY = rect[1] + borders[1];
        const float maxX = rect[0] + rect[2] - borders[2], maxY = rect[1] + rect[3] - borders[3];
        const float ihx = std::max((maxX - minX) * 0.5f, 0.0f), ihy = std::max((maxY - minY) * 0.5f, 0.0f);
        const float innerRadii[4] = {std::max(radii[0] - std::max(borders[0], borders[1]), 0.0f), std::max(radii[1] - std::max(borders[2], borders[1]), 0.0f),
            std::max(radii[2] - std::max(borders[2], borders[3]), 0.0f), std::max(radii[3] - std::max(borders[0], borders[3]), 0.0f)};
        const float inside = ihx > 0.0f && ihy > 0.0f ? RoundedBox(x - (minX + ihx), y - (minY + ihy), ihx, ihy, innerRadii) : 1.0f;
        return Saturate(0.5f - outside) * Saturate(0.5f + inside);
    }
}

void MTLAddDataShaderKernels(std::map<std::string, MTLStandInVertexKernel>& vertex, std::map<std::string, MTLStandInFragmentKernel>& fragment)
{
    // Unlit/VertexColor and its transparent kind: the vertex colour.
    vertex["trelm_vertex_color_vert"] = [](MTLVertexInvocation& call) {
        Place(call);
        std::memcpy(call.varyings, call.attributes[3], 4 * sizeof(float));
    };
    fragment["trelm_vertex_color_frag"] = [](MTLFragmentInvocation& call) { std::memcpy(call.colors[0], call.varyings, 4 * sizeof(float)); };

    // Unlit/Texture: the uv through VGlobals._MainTex_ST (at 128) into varyings 0..1, the texel
    // times FGlobals._Color (at 0).
    vertex["trelm_texture_tint_vert"] = [](MTLVertexInvocation& call) {
        Place(call);
        float st[4];
        ReadValue(*call.resources, 0, 128, st, kIdentityST);
        call.varyings[0] = call.attributes[4][0] * st[0] + st[2];
        call.varyings[1] = call.attributes[4][1] * st[1] + st[3];
    };
    fragment["trelm_texture_tint_frag"] = [](MTLFragmentInvocation& call) {
        float tint[4], texel[4];
        ReadValue(*call.resources, 0, 0, tint, kOne);
        SampleSlot(call, 0, call.varyings[0], call.varyings[1], texel);
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] = texel[i] * tint[i];
    };

    // Hidden/InternalErrorShader: magenta.
    vertex["trelm_error_vert"] = &Place;
    fragment["trelm_error_frag"] = [](MTLFragmentInvocation& call) {
        const float magenta[4] = {1, 0, 1, 1};
        std::copy(magenta, magenta + 4, call.colors[0]);
    };

    // The colour-and-uv vertex function of the sprite, font and widget shaders.
    vertex["trelm_color_uv_vert"] = &PlaceColourUV;
    // Particles/Unlit's: the uv through VGlobals._MainTex_ST (at 128).
    vertex["trelm_color_uv_st_vert"] = [](MTLVertexInvocation& call) {
        PlaceColourUV(call);
        float st[4];
        ReadValue(*call.resources, 0, 128, st, kIdentityST);
        call.varyings[4] = call.varyings[4] * st[0] + st[2];
        call.varyings[5] = call.varyings[5] * st[1] + st[3];
    };
    // Sprites/Default: the texel times the colour times FGlobals._Color (at 0).
    fragment["trelm_sprite_frag"] = [](MTLFragmentInvocation& call) {
        float tint[4];
        ReadValue(*call.resources, 0, 0, tint, kOne);
        TextureTimesColour(call);
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] *= tint[i];
    };
    // GUI/Text Shader: the colour, its alpha times the texel's, times FGlobals._Color (at 0).
    fragment["trelm_font_frag"] = [](MTLFragmentInvocation& call) {
        float tint[4], texel[4];
        ReadValue(*call.resources, 0, 0, tint, kOne);
        SampleSlot(call, 0, call.varyings[4], call.varyings[5], texel);
        const float colour[4] = {call.varyings[0], call.varyings[1], call.varyings[2], call.varyings[3] * texel[3]};
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] = colour[i] * tint[i];
    };
    // The widget kit's page (and a particle's texel) times the colour, unclipped and clipped by
    // 1 to 4 rectangles.
    fragment["trelm_texture_color_frag"] = &TextureTimesColour;
    for (int count = 1; count <= 4; ++count)
    {
        const std::string n = std::to_string(count);
        vertex["trelm_soft_clip" + n + "_vert"] = [count](MTLVertexInvocation& call) { SoftClipVertex(call, count); };
        fragment["trelm_soft_clip" + n + "_frag"] = [count](MTLFragmentInvocation& call) { SoftClipFragment(call, count); };
    }
    // The mask page: VGlobals._ClipRange0 (at 128) maps the position into 0..1 (varyings 6..7),
    // where _ClipTex (slot 1) gives the alpha's factor.
    vertex["trelm_texture_clip_vert"] = [](MTLVertexInvocation& call) {
        PlaceColourUV(call);
        float range[4];
        ReadValue(*call.resources, 0, 128, range, kZero);
        call.varyings[6] = (call.attributes[0][0] * range[2] + range[0]) * 0.5f + 0.5f;
        call.varyings[7] = (call.attributes[0][1] * range[3] + range[1]) * 0.5f + 0.5f;
    };
    fragment["trelm_texture_clip_frag"] = [](MTLFragmentInvocation& call) {
        TextureTimesColour(call);
        float mask[4];
        SampleSlot(call, 1, call.varyings[6], call.varyings[7], mask);
        call.colors[0][3] *= mask[3];
    };
    // The old single clip: the position through VGlobals._MainTex_ST (at 128), cut by
    // FGlobals._ClipSharpness (at 0).
    vertex["trelm_sharp_clip_vert"] = [](MTLVertexInvocation& call) {
        PlaceColourUV(call);
        float st[4];
        ReadValue(*call.resources, 0, 128, st, kIdentityST);
        call.varyings[6] = call.attributes[0][0] * st[0] + st[2];
        call.varyings[7] = call.attributes[0][1] * st[1] + st[3];
    };
    fragment["trelm_sharp_clip_frag"] = [](MTLFragmentInvocation& call) {
        TextureTimesColour(call);
        float sharpness[4];
        ReadValue(*call.resources, 0, 0, sharpness, kZero);
        const float ex = (1.0f - std::fabs(call.varyings[6])) * sharpness[0], ey = (1.0f - std::fabs(call.varyings[7])) * sharpness[1];
        call.colors[0][3] *= Saturate(std::min(ex, ey));
    };

    // UI/Default and UI/DefaultETC1: the canvas position into varyings 6..7; the texel plus
    // FGlobals._TextureSampleAdd (at 0) times the colour, the ETC1 kind's alpha from _AlphaTex's
    // red (slot 1), cut to FGlobals._ClipRect (at 16) and discarded below 0.001 as the name says.
    vertex["trelm_canvas_vert"] = [](MTLVertexInvocation& call) {
        PlaceColourUV(call);
        call.varyings[6] = call.attributes[0][0], call.varyings[7] = call.attributes[0][1];
    };
    for (int kind = 0; kind < 8; ++kind)
    {
        const bool alphaTexture = (kind & 1) != 0, clip = (kind & 2) != 0, alphaClip = (kind & 4) != 0;
        fragment[VariantFunction("trelm_canvas", kind, {"_etc1", "_clip", "_alpha_clip"})] = [alphaTexture, clip, alphaClip](MTLFragmentInvocation& call) {
            float add[4], texel[4];
            ReadValue(*call.resources, 0, 0, add, kZero);
            SampleSlot(call, 0, call.varyings[4], call.varyings[5], texel);
            for (int i = 0; i < 4; ++i)
                call.colors[0][i] = (texel[i] + add[i]) * call.varyings[i];
            if (alphaTexture)
            {
                float alpha[4];
                SampleSlot(call, 1, call.varyings[4], call.varyings[5], alpha);
                call.colors[0][3] = (alpha[0] + add[3]) * call.varyings[3];
            }
            if (clip)
            {
                float rect[4];
                ReadValue(*call.resources, 0, 16, rect, kZero);
                const float x = call.varyings[6], y = call.varyings[7];
                const bool inside = x >= rect[0] && y >= rect[1] && rect[2] >= x && rect[3] >= y;
                call.colors[0][3] *= inside ? 1.0f : 0.0f;
            }
            if (alphaClip && call.colors[0][3] < 0.001f)
                call.discard = true;
        };
    }

    // The immediate-mode GUI's hidden shaders: the texel times the colour, the text's colour
    // with the texel's alpha, the rounded rectangle's texel times its coverage; the alpha cut by
    // the clip texture.
    vertex["trelm_gui_vert"] = &GUIVertex;
    fragment["trelm_gui_texture_frag"] = [](MTLFragmentInvocation& call) {
        float texel[4];
        GUITexel(call, texel);
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] = texel[i] * call.varyings[i];
        call.colors[0][3] *= GUIClip(call);
    };
    fragment["trelm_gui_text_frag"] = [](MTLFragmentInvocation& call) {
        float texel[4];
        SampleSlot(call, 0, call.varyings[4], call.varyings[5], texel);
        std::memcpy(call.colors[0], call.varyings, 4 * sizeof(float));
        call.colors[0][3] *= texel[3] * GUIClip(call);
    };
    fragment["trelm_gui_rounded_rect_frag"] = [](MTLFragmentInvocation& call) {
        float texel[4];
        GUITexel(call, texel);
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] = texel[i] * call.varyings[i];
        call.colors[0][3] *= RoundedRectCoverage(call) * GUIClip(call);
    };

    // Unlit/GrabInvert: the clip position handed on (varyings 0..3); 1 - the grabbed colour at
    // the pixel, opaque. Metal's texture rows run top down, against clip y.
    vertex["trelm_grab_invert_vert"] = [](MTLVertexInvocation& call) {
        Place(call);
        std::memcpy(call.varyings, call.position, 4 * sizeof(float));
    };
    fragment["trelm_grab_invert_frag"] = [](MTLFragmentInvocation& call) {
        const float w = call.varyings[3];
        const float u = call.varyings[0] / w * 0.5f + 0.5f, v = 0.5f - call.varyings[1] / w * 0.5f;
        float texel[4];
        SampleSlot(call, 0, u, v, texel);
        call.colors[0][0] = 1.0f - texel[0], call.colors[0][1] = 1.0f - texel[1], call.colors[0][2] = 1.0f - texel[2], call.colors[0][3] = 1.0f;
    };

    // Unlit/VertexColorFog: the colour into varyings 0..3, the eye depth -(V world).z (V at
    // VGlobals 128) into 4; the colour mixed towards FGlobals.trelm_FogColor (at 16) by the
    // mode's factor of FGlobals.trelm_FogParams (at 0), clamped to 0..1.
    vertex["trelm_fog_vert"] = [](MTLVertexInvocation& call) {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        float world[4], eye[4];
        TransformBy(*call.resources, 0, object, world);
        TransformBy(*call.resources, 64, world, call.position);
        TransformBy(*call.resources, 128, world, eye);
        std::memcpy(call.varyings, call.attributes[3], 4 * sizeof(float));
        call.varyings[4] = -eye[2];
    };
    for (int mode = 0; mode < 3; ++mode)
    {
        const char* const names[3] = {"trelm_fog_linear_frag", "trelm_fog_exp_frag", "trelm_fog_exp2_frag"};
        fragment[names[mode]] = [mode](MTLFragmentInvocation& call) {
            float params[4], colour[4];
            ReadValue(*call.resources, 0, 0, params, kZero);
            ReadValue(*call.resources, 0, 16, colour, kZero);
            const float depth = call.varyings[4];
            const float scaled = params[0] * depth;
            const float fog = Saturate(mode == 0 ? depth * params[2] + params[3] : mode == 1 ? std::exp2(-params[1] * depth) : std::exp2(-scaled * scaled));
            for (int i = 0; i < 3; ++i)
                call.colors[0][i] = colour[i] + (call.varyings[i] - colour[i]) * fog;
            call.colors[0][3] = call.varyings[3];
        };
    }

    // Skybox/6 Sided: the uv into varyings 0..1, the face's texture (slot 0) there.
    vertex["trelm_skybox_face_vert"] = [](MTLVertexInvocation& call) {
        Place(call);
        call.varyings[0] = call.attributes[4][0], call.varyings[1] = call.attributes[4][1];
    };
    fragment["trelm_skybox_face_frag"] = [](MTLFragmentInvocation& call) { SampleSlot(call, 0, call.varyings[0], call.varyings[1], call.colors[0]); };
    // Skybox/Direction: TEXCOORD0's xyz into varyings 0..2, normalised to 0..1 per axis.
    vertex["trelm_sky_direction_vert"] = [](MTLVertexInvocation& call) {
        Place(call);
        std::memcpy(call.varyings, call.attributes[4], 3 * sizeof(float));
    };
    fragment["trelm_sky_direction_frag"] = [](MTLFragmentInvocation& call) {
        const float direction[4] = {call.varyings[0], call.varyings[1], call.varyings[2], 0.0f};
        float n[3];
        Normalize(direction, n);
        for (int i = 0; i < 3; ++i)
            call.colors[0][i] = n[i] * 0.5f + 0.5f;
        call.colors[0][3] = 1.0f;
    };

    // Hidden/BlitCopy's and the image effects' blit quad: trelm_MatrixVP at VGlobals 0 over the
    // position (no object matrix), the uv through _MainTex_ST (at 64) into varyings 0..1;
    // _MainTex (slot 0) copied, inverted or halved in colour, its alpha kept.
    vertex["trelm_blit_vert"] = [](MTLVertexInvocation& call) {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        TransformBy(*call.resources, 0, object, call.position);
        float st[4];
        ReadValue(*call.resources, 0, 64, st, kIdentityST);
        call.varyings[0] = call.attributes[4][0] * st[0] + st[2];
        call.varyings[1] = call.attributes[4][1] * st[1] + st[3];
    };
    for (const bool invert : {true, false})
    {
        fragment[invert ? "trelm_blit_invert_frag" : "trelm_blit_halve_frag"] = [invert](MTLFragmentInvocation& call) {
            float texel[4];
            SampleSlot(call, 0, call.varyings[0], call.varyings[1], texel);
            for (int i = 0; i < 3; ++i)
                call.colors[0][i] = invert ? 1.0f - texel[i] : texel[i] * 0.5f;
            call.colors[0][3] = texel[3];
        };
    }
    fragment["trelm_blit_copy_frag"] = [](MTLFragmentInvocation& call) { SampleSlot(call, 0, call.varyings[0], call.varyings[1], call.colors[0]); };

    // Lit/Diffuse's vertex functions (LitVertex).
    for (const bool vertexLights : {false, true})
    {
        vertex[vertexLights ? "trelm_lit_vertex_lights_vert" : "trelm_lit_vert"] = [vertexLights](MTLVertexInvocation& call) { LitVertex(call, vertexLights); };
        // Under the screen-space shadow the clip position too, into varyings 12..15.
        vertex[vertexLights ? "trelm_lit_vertex_lights_screen_shadow_vert" : "trelm_lit_screen_shadow_vert"] = [vertexLights](MTLVertexInvocation& call) {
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
                SampleSlot(call, 1, call.varyings[12] / w * 0.5f + 0.5f, call.varyings[13] / w * 0.5f + 0.5f, mask);
                shadow = mask[0];
            }
            float sh[7][4], toLight[4], lightColour[4];
            for (int i = 0; i < 7; ++i)
                ReadValue(*call.resources, 0, 48 + 16 * size_t(i), sh[i], kZero);
            ReadValue(*call.resources, 0, 16, toLight, kZero);
            ReadValue(*call.resources, 0, 32, lightColour, kZero);
            const float n4[4] = {n[0], n[1], n[2], 1.0f};
            const float b[4] = {n[0] * n[1], n[1] * n[2], n[2] * n[2], n[2] * n[0]};
            auto dot4 = [](const float* a, const float* c) { return a[0] * c[0] + a[1] * c[1] + a[2] * c[2] + a[3] * c[3]; };
            const float ndotl = std::max(0.0f, n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2]) * shadow;
            for (int c = 0; c < 3; ++c)
            {
                float ambient = dot4(sh[c], n4) + dot4(sh[3 + c], b) + sh[6][c] * (n[0] * n[0] - n[1] * n[1]);
                ambient = std::max(1.055f * std::pow(std::max(ambient, 0.0f), 0.416666667f) - 0.055f, 0.0f);
                float light = ambient + lightColour[c] * ndotl;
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
        const char* const names[3] = {"trelm_lit_add_point_frag", "trelm_lit_add_spot_frag", "trelm_lit_add_directional_frag"};
        fragment[names[kind]] = [kind](MTLFragmentInvocation& call) {
            float n[3], albedo[4], position[4], lightColour[4], lightCoord[4];
            LitSurface(call, n, albedo);
            ReadValue(*call.resources, 0, 16, position, kZero);
            ReadValue(*call.resources, 0, 32, lightColour, kZero);
            const float world[4] = {call.varyings[0], call.varyings[1], call.varyings[2], 1.0f};
            TransformBy(*call.resources, 48, world, lightCoord);
            float toLight[3] = {position[0], position[1], position[2]};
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
                SampleSlot(call, 1, distanceSq, distanceSq, texel);
                attenuation = texel[0];
            }
            else if (kind == 1)
            {
                SampleSlot(call, 1, lightCoord[0] / lightCoord[3] + 0.5f, lightCoord[1] / lightCoord[3] + 0.5f, texel);
                const float a = 1.0f / (1.0f + 25.0f * distanceSq);
                const float falloff = distanceSq < 0.64000005f ? a : (distanceSq > 1.0f ? 0.0f : a * (1.0f - (distanceSq - 0.64000005f) / 0.35999995f));
                attenuation = (lightCoord[2] > 0.0f ? 1.0f : 0.0f) * texel[3] * falloff;
            }
            const float ndotl = std::max(0.0f, n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2]);
            for (int c = 0; c < 3; ++c)
                call.colors[0][c] = albedo[c] * lightColour[c] * (ndotl * attenuation);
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
        const float direction[4] = {light[0] - world[0] * light[3], light[1] - world[1] * light[3], light[2] - world[2] * light[3], 0.0f};
        Normalize(direction, toLight);
        const float nl = normal[0] * toLight[0] + normal[1] * toLight[1] + normal[2] * toLight[2];
        const float inward = bias[2] * std::sqrt(std::max(0.0f, 1.0f - nl * nl));
        for (int i = 0; i < 3; ++i)
            world[i] -= normal[i] * inward;
        TransformBy(*call.resources, 64, world, call.position);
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
        const bool inverse = (kind & 1) != 0, soft = (kind & 2) != 0, spheres = (kind & 4) != 0;
        fragment[VariantFunction("trelm_shadow_collect", kind, {"_inverse", "_soft", "_spheres"})] = [inverse, soft, spheres](MTLFragmentInvocation& call) { CollectShadow(call, inverse, soft, spheres); };
    }
}
