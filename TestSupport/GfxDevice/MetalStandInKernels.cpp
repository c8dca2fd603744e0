#include "TestSupport/GfxDevice/MetalStandInKernels.h"

#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLRenderKernels.h"

#include <cstdint>
#include <cstring>

namespace
{
    const char* const kVertexFunctions[] = {"trelm_vertex_color_vert", "trelm_texture_tint_vert"};
    const char* const kFragmentFunctions[] = {"trelm_vertex_color_frag", "trelm_texture_tint_frag"};

    // Column-major 4 x 4 matrix at offset of buffer 0 times v; zeros when the buffer is short.
    void Transform(const MTLStageResources& r, size_t offset, const float v[4], float out[4])
    {
        float m[16] = {};
        if (r.buffers[0] != nullptr && r.bufferLengths[0] >= offset + sizeof(m))
            std::memcpy(m, r.buffers[0] + offset, sizeof(m));
        for (int row = 0; row < 4; ++row)
            out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    }

    // VGlobals: trelm_ObjectToWorld at 0, trelm_MatrixVP at 64.
    void Place(MTLVertexInvocation& call)
    {
        const float object[4] = {call.attributes[0][0], call.attributes[0][1], call.attributes[0][2], 1.0f};
        float world[4];
        Transform(*call.resources, 0, object, world);
        Transform(*call.resources, 64, world, call.position);
    }

    void Vector(const MTLStageResources& r, size_t offset, float out[4])
    {
        if (r.buffers[0] != nullptr && r.bufferLengths[0] >= offset + 16)
            std::memcpy(out, r.buffers[0] + offset, 16);
    }
}

void RegisterMetalStandInKernels()
{
    MTLStandInRegisterVertexKernel("trelm_vertex_color_vert", [](MTLVertexInvocation& call) {
        Place(call);
        std::memcpy(call.varyings, call.attributes[3], 4 * sizeof(float)); // the colour channel
    });
    MTLStandInRegisterFragmentKernel("trelm_vertex_color_frag", [](MTLFragmentInvocation& call) { std::memcpy(call.colors[0], call.varyings, 4 * sizeof(float)); });
    MTLStandInRegisterVertexKernel("trelm_texture_tint_vert", [](MTLVertexInvocation& call) {
        Place(call);
        float st[4] = {1, 1, 0, 0};
        Vector(*call.resources, 128, st); // _MainTex_ST
        call.varyings[0] = call.attributes[4][0] * st[0] + st[2]; // the first uv channel
        call.varyings[1] = call.attributes[4][1] * st[1] + st[3];
    });
    MTLStandInRegisterFragmentKernel("trelm_texture_tint_frag", [](MTLFragmentInvocation& call) {
        float tint[4] = {1, 1, 1, 1};
        Vector(*call.resources, 0, tint); // FGlobals._Color
        float texel[4];
        MTLStandInSampleTexture(call.resources->textures[0], call.resources->samplers[0], call.varyings[0], call.varyings[1], 0, texel);
        for (int i = 0; i < 4; ++i)
            call.colors[0][i] = texel[i] * tint[i];
    });
}

void UnregisterMetalStandInKernels()
{
    for (const char* name : kVertexFunctions)
        MTLStandInRegisterVertexKernel(name, {});
    for (const char* name : kFragmentFunctions)
        MTLStandInRegisterFragmentKernel(name, {});
}

void RegisterMetalStandInComputeKernel()
{
    MTLStandInRegisterKernel("computeMain", [](const MTLKernelInvocation& call) {
        // The device binds a compute buffer with its 4-byte counter header in front.
        const NSUInteger i = call.threadPositionInGrid.width;
        const uint32_t value = uint32_t(i * 2);
        if (call.buffers[0] != nullptr && call.bufferLengths[0] >= 4 + 4 * (i + 1))
            std::memcpy(call.buffers[0] + 4 + 4 * i, &value, 4);
    });
}

void UnregisterMetalStandInComputeKernel()
{
    MTLStandInRegisterKernel("computeMain", {});
}

void RegisterMetalStandInPatchKernel()
{
    MTLStandInRegisterKernel("patchKernel", [](const MTLKernelInvocation& call) {
        uint32_t patchCount = 0;
        uint16_t controlPoints = 0;
        if (call.buffers[26] == nullptr || call.bufferLengths[26] < 6)
            return;
        std::memcpy(&patchCount, call.buffers[26], 4);
        std::memcpy(&controlPoints, call.buffers[26] + 4, 2);
        const NSUInteger id = call.threadPositionInGrid.width;
        if (controlPoints == 0 || id % controlPoints != 0 || id / controlPoints >= patchCount)
            return;
        const NSUInteger patch = id / controlPoints;
        const uint16_t factors[4] = {0x4400, 0x4400, 0x4400, 0x4000}; // 4.0h x 3, 2.0h
        if (call.buffers[25] != nullptr && call.bufferLengths[25] >= 8 * (patch + 1))
            std::memcpy(call.buffers[25] + 8 * patch, factors, sizeof(factors));
    });
}

void UnregisterMetalStandInPatchKernel()
{
    MTLStandInRegisterKernel("patchKernel", {});
}
