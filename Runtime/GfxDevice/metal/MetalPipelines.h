#pragma once
// Render pipeline states of the Metal device: the key a draw packs its programs, vertex layout,
// blend state, target formats and stream strides into, and the builder the vertex program's
// pipeline cache calls on a miss. Device thread.

#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <cstdint>
#include <cstring>

class DeviceBlendState;
class GpuProgramMetal;
class MTLRenderPipelineState;
class VertexDeclarationMetal;

namespace metal
{
    // Compared and hashed over all 56 bytes: make it with PipeKey() (all zero) and fill it.
    struct PipeKey
    {
        GpuProgramMetal* vertexProgram;
        GpuProgramMetal* fragmentProgram;
        const VertexDeclarationMetal* declaration; // null: the program reads constants
        const DeviceBlendState* blend;
        uint64_t outputRemap;       // selects the fragment function's variant
        int16_t targetFormatIndex;  // MetalTargetFormatRegistry
        uint16_t firstVertexBuffer; // the Metal buffer index of stream 0
        uint8_t flags;              // kPipeTessellated
        uint8_t strides[4];         // per stream: the stride's low byte; 0 constant; 0xFF none
        uint8_t zero[7];

        PipeKey() { std::memset(this, 0, sizeof(*this)); }
    };
    static_assert(sizeof(PipeKey) == 56, "pipeline keys are 56 bytes");
    constexpr uint8_t kPipeTessellated = 1;
    constexpr uint8_t kPipeNoStream = 0xFF;
}

// A new pipeline for the key over the formats of its target set (one reference), or null with
// the creation error on the console.
MTLRenderPipelineState* CreateRenderPipelineState(const metal::PipeKey& key, const MetalTargetFormatKey& formats);
// The vertex format of an engine channel, through the platform's table (0 without one).
MTLVertexFormat MetalVertexFormatOfChannel(const VertexChannelDesc& channel);
