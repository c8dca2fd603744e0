#include "Platform/Metal/MTLDataShaderKernelParts.h"

#include <cstring>
#include <string>

using namespace MTLKernelParts;

void MTLAddSkyBlitShaderKernels(MTLVertexKernels& vertex, MTLFragmentKernels& fragment)
{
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

}
