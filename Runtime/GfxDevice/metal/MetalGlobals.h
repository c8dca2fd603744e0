#pragma once
// The Metal device's process-wide state: the descriptor classes looked up by name at creation,
// the MTLDevice, the frame counters every resource is stamped with, the debug-group stack, the
// buffer resource-option mask and the heap pool. Device thread, except the completed frame
// number (written by the frame-completion handler on the GPU's thread).

#include "Platform/Metal/MTLFramework.h"
#include "Platform/Metal/MTLRef.h"
#include "Platform/Metal/MTLTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class MTLDevice;
class MetalHeapPool;

// The class table, in lookup order.
enum MetalClass
{
    kMetalDepthStencilDescriptor, kMetalStencilDescriptor, kMetalRenderPipelineDescriptor, kMetalComputePipelineDescriptor,
    kMetalRenderPipelineColorAttachmentDescriptor, kMetalRenderPassDescriptor, kMetalRenderPassAttachmentDescriptor,
    kMetalRenderPassColorAttachmentDescriptor, kMetalRenderPassDepthAttachmentDescriptor, kMetalRenderPassStencilAttachmentDescriptor,
    kMetalSamplerDescriptor, kMetalVertexDescriptor, kMetalVertexAttributeDescriptor, kMetalVertexBufferLayoutDescriptor,
    kMetalTextureDescriptor, kMetalCompileOptions, kMetalStageInputOutputDescriptor, kMetalHeapDescriptor,
    kMetalBufferLayoutDescriptor, kMetalAttributeDescriptor,
    kMetalClassCount
};
extern const char* const kMetalClassNames[kMetalClassCount];

struct MetalGlobals
{
    const MTLClass* classes[kMetalClassCount] = {};
    MTLRef<MTLDevice> device;
    // The last frame the GPU completed (0 before the first).
    std::atomic<int32_t> completedFrame{0};
    // Names pushed on every encoder that opens.
    std::vector<std::string> debugGroups;
    // The options buffers take (0x21, 0x31 from iOS 10, with 0x100 when fences are on).
    MTLResourceOptions bufferOptionMask = 0x21;
    // The live device's heap pool (iOS 10 or later), else null.
    MetalHeapPool* heapPool = nullptr;
};
MetalGlobals& GetMetalGlobals();

// The current frame number: 1 at start, advanced once per frame submission.
int32_t GetMetalCurrentFrame();
void AdvanceMetalCurrentFrame();
int32_t GetMetalCompletedFrame();

// A new object of a table class with one reference; null when the class was not found.
template<typename T> T* MetalNewObject(MetalClass index)
{
    return MTLNewOfClass<T>(GetMetalGlobals().classes[index]);
}
