#pragma once
// All command-buffer and encoder state of the Metal device, in the order of its description:
// the programs and parameters per stage, the queue, the frame's main command buffer and the
// separate compute one, the fences, the open encoders, the pending clear, the pass, viewport
// and scissor, the render-target set and the per-draw state flags. Device thread.

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/GfxDevice/CullMode.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>
#include <vector>

class GfxDeviceMetalBase;
class GpuProgram;

// The current and the previous fence of one kind of work.
struct MetalFencePair
{
    MTLRef<MTLFence> current;
    MTLRef<MTLFence> previous;

    // The current fence moves to the previous slot and a new one becomes current; null (and
    // nothing moves) when fences are not supported.
    MTLFence* Advance(MTLDevice* device, bool supported);
    void Release() { current.reset(), previous.reset(); }
};

// Random-write target slots that draws and dispatches bind.
constexpr int kMetalRandomWriteSlots = 8;

struct MetalCommandState
{
    // For each of six built-in matrix parameters: the program stages that use it, their
    // parameter records and constant-buffer registration indices.
    struct BuiltinParamSlot
    {
        uint32_t stageMask = 0;
        const void* parameter[6] = {};
        int32_t registrationIndex[6] = {};
    };
    // A constant-buffer value of a bound program named after one of the device's built-in
    // vectors or matrices (other than the per-draw matrices): the device's value reaches it
    // at each draw, unless a value stream of the binding carried it.
    struct BuiltinValueSlot
    {
        const void* parameter = nullptr; // its GpuValueParameter
        int32_t registrationIndex = -1;
        int32_t stage = 0;
        bool streamed = false;
    };
    static constexpr uint64_t kIdentityRemap = 0x0123456701234567ull;

    BuiltinParamSlot m_BuiltinParamSlots[6];
    std::vector<BuiltinValueSlot> m_BuiltinValueSlots;
    GpuProgram* m_Programs[6] = {};          // 1 vertex, 2 fragment
    const void* m_ProgramParams[6] = {};
    const void* m_EncoderCacheA = nullptr;   // per-encoder cache entries, nil for a new encoder
    MTLRef<MTLRenderPipelineState> m_CurrentPipeline;
    const void* m_EncoderCacheB = nullptr;
    GfxDeviceMetalBase* m_Device = nullptr;
    MTLRef<MTLCommandQueue> m_CommandQueue;
    MTLRef<MTLCommandBuffer> m_CommandBuffer;          // nil between submissions
    MTLRef<MTLCommandBuffer> m_ComputeCommandBuffer;   // compute recorded while a pass is open
    MetalFencePair m_RenderFences, m_ComputeFences, m_TessFences;
    bool m_UsesHeapTargets = false;
    MTLRef<MTLParallelRenderCommandEncoder> m_ParallelRenderEncoder;
    MTLRef<MTLRenderCommandEncoder> m_RenderEncoder;
    MTLRef<MTLComputeCommandEncoder> m_ComputeEncoder;
    MTLRef<MTLBlitCommandEncoder> m_BlitEncoder;
    bool m_IsParallel = false;
    bool m_CommitAfterPass = false;
    bool m_ResolveRequested[8] = {};
    struct PendingClear
    {
        uint32_t flags = 0;
        float color[4] = {};
        float depth = 1.0f;
        int32_t stencil = 0;
        bool pending = false;
        void Reset() { *this = PendingClear(); }
    } m_PendingClear;
    MTLRef<MTLRenderPassDescriptor> m_PassDescriptor;
    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    int16_t m_TargetFormatIndex = -1;
    const void* m_BlendState = nullptr;
    const void* m_RasterState = nullptr;
    const void* m_DepthState = nullptr;
    const void* m_StencilState = nullptr;
    int32_t m_StencilRef = 0;
    RenderTargetSetup m_Targets;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    uint64_t m_SubpassRemap = kIdentityRemap;
    int32_t m_PassDepthIndex = -1;
    bool m_InvertCulling = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    CullMode m_ForcedCullMode = CullMode::Unknown;
    // The Metal buffer index of vertex stream 0 (the program's own buffers come first).
    uint16_t m_FirstVertexBuffer = 0;
    // A render encoder that has not had the texture bindings applied yet.
    bool m_RenderBindingsFresh = true;
    int32_t m_MaxRandomWriteSlot = -1;
    int32_t m_RandomWriteTextures[kMetalRandomWriteSlots] = {};
    int32_t m_RandomWriteBuffers[kMetalRandomWriteSlots] = {};
    // Called each time a render encoder ends.
    void (*m_AfterPassHook)(void* data) = nullptr;
    void* m_AfterPassHookData = nullptr;
};
