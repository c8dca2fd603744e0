#include "Platform/Metal/MTLDataShaderKernels.h"

#include "Platform/Metal/MTLDataShaderKernelParts.h"
#include "Platform/Metal/MTLResource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace MTLKernelParts;

namespace
{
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
        float world[4], clip[4], st[4];
        Place(call, world);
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

void MTLAddDataShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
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
    vertex["trelm_error_vert"] = [](MTLVertexInvocation& call) { Place(call); };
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
        float world[4], eye[4];
        Place(call, world);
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

    MTLAddSkyBlitShaderKernels(vertex, fragment);
    MTLAddLitShaderKernels(vertex, fragment);
    MTLAddDeferredShaderKernels(vertex, fragment);
    MTLAddPassesShaderKernels(vertex, fragment);
    MTLAddLightmapShaderKernels(vertex, fragment);
    MTLAddProbeShaderKernels(vertex, fragment);
}
