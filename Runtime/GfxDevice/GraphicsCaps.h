#pragma once
// What the graphics device can do: one process-wide record that the back end's capability set-up
// fills once at device creation and every device area reads. Defaults describe a device that
// supports none of the optional features.

#include <cstdint>

constexpr int kGraphicsFormatCount = 151;

struct GraphicsCaps
{
    int32_t maxTextureSize = 2048;
    // The depth convention passed to the projection conversion.
    bool depthConventionFlag = false;
    // Clip depth runs from 1 (near) to 0 (far).
    bool usesReversedZ = false;
    // The projection keeps the [-1, 1] clip depth range (no conversion to [0, 1]).
    bool keepProjectionDepthRange = false;
    bool has32BitIndexBuffer = false;
    // Draws get no default vertex streams (GetDynamicBuffer answers none).
    bool disableDefaultVertexStreams = false;
    int32_t maxConstantBufferSize = 16384;
    // Constant buffers can be bound; at offsets that are multiples of the alignment (bytes; 0:
    // only at offset 0).
    bool hasConstantBuffers = false;
    int32_t minConstantBufferOffsetAlignment = 0;
    int32_t instancingSupport = 0;
    // When false the device emulates render passes.
    bool hasNativeRenderPass = false;
    bool hasRandomWrite = false;
    bool hasGPUFences = false;
    // The threaded client fetches the real device's two shared dynamic buffers.
    bool clientFetchesSharedDynamicBuffers = false;
    const int32_t* supportedProgramTypes = nullptr;
    int32_t supportedProgramTypeCount = 0;
    uint32_t formatCaps[kGraphicsFormatCount] = {};
    // The member the base device's SetCapsValue writes.
    int32_t deviceValue = 0;
};

GraphicsCaps& GetGraphicsCaps();
