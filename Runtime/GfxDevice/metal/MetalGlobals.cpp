/*
 * Holds the one MetalGlobals instance and, apart from it, the current frame counter, which is
 * reached only through the functions here. Both frame counters are atomic, so a thread other than
 * the device thread can read them.
 */
#include "Runtime/GfxDevice/metal/MetalGlobals.h"

#include "Platform/Metal/MTLDevice.h"

namespace
{
    MetalGlobals s_Globals;
    std::atomic<int32_t> s_CurrentFrame{1};
}

// Entry i must name the class of enumerator i in MetalClass, because MetalNewObject picks a class
// by that value.
const char* const kMetalClassNames[kMetalClassCount] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor", "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLHeapDescriptor",
    "MTLBufferLayoutDescriptor", "MTLAttributeDescriptor",
};

MetalGlobals& GetMetalGlobals() { return s_Globals; }
int32_t GetMetalCurrentFrame() { return s_CurrentFrame.load(std::memory_order_acquire); }
void AdvanceMetalCurrentFrame() { s_CurrentFrame.fetch_add(1, std::memory_order_seq_cst); }
int32_t GetMetalCompletedFrame() { return s_Globals.completedFrame.load(std::memory_order_acquire); }
