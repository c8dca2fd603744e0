#include "Platform/Metal/MTLDataShaderKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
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

    float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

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
    // The widget kit's page times the colour, unclipped and clipped by 1 to 4 rectangles.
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
}
