#pragma once
// Command queues, command buffers and their encoders. Encoders record every call into their
// command buffer (a trace of selector and arguments, and the work it stands for); committed
// command buffers run in enqueue order on the stand-in GPU thread, which does the recorded work
// (copies, clears, resolves, mipmaps, CPU kernels), presents the drawables, then calls the
// completed handlers on that thread. Draws are recorded with their bound state, not drawn.
// A command buffer and its encoders are driven by one thread at a time; handlers and waits from
// any thread.

#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MTLCommandBuffer;
class MTLRenderCommandEncoder;
class MTLParallelRenderCommandEncoder;
class MTLBlitCommandEncoder;
class MTLComputeCommandEncoder;

typedef std::function<void(MTLCommandBuffer*)> MTLCommandBufferHandler;

// What a command buffer presents when it completes (the layer's drawables).
class MTLDrawable : public NSObject
{
public:
    // Called on the stand-in GPU thread once the presenting command buffer's work is done.
    virtual void standInPresent(double minimumDuration) = 0;
};

class MTLCommandQueue : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    // A new command buffer with one reference; null when the stand-in's faults say so.
    MTLCommandBuffer* commandBuffer();

private:
    friend class MTLDevice;
    explicit MTLCommandQueue(MTLDevice* device) : m_Device(device) {}
    MTLRef<MTLDevice> m_Device;
    std::string m_Label;
};

class MTLCommandBuffer : public NSObject
{
public:
    MTLDevice* device() const { return m_Queue->device(); }
    MTLCommandQueue* commandQueue() const { return m_Queue.get(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label);
    MTLCommandBufferStatus status() const { return m_Status.load(std::memory_order_acquire); }
    // Why the buffer failed (status error), or null.
    NSError* error() const;

    // Takes its place in the queue's order (commit does so too).
    void enqueue();
    void commit();
    // Block until the GPU thread took it up / finished it and ran its handlers. A buffer never
    // committed waits forever, as on the platform.
    void waitUntilScheduled();
    void waitUntilCompleted();
    // Handlers run on the GPU thread, each once, before completion is announced.
    void addScheduledHandler(MTLCommandBufferHandler handler);
    void addCompletedHandler(MTLCommandBufferHandler handler);
    // Seconds of the monotonic clock around the GPU's work (0 until then). Optional methods.
    double GPUStartTime() const { return m_GPUStart; }
    double GPUEndTime() const { return m_GPUEnd; }
    void presentDrawable(MTLDrawable* drawable);
    void presentDrawable(MTLDrawable* drawable, double minimumDuration); // presentDrawable:afterMinimumDuration:
    bool respondsToSelector(std::string_view selector) const override;

    // New encoders with one reference. One encoder is open at a time.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor);
    MTLParallelRenderCommandEncoder* parallelRenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* blitCommandEncoder();
    MTLComputeCommandEncoder* computeCommandEncoder();

    // --- Stand-in ---
    // Every call on the buffer and its encoders, in order ("commit", "setViewport: 0 0 64 64 0 1").
    std::vector<std::string> standInTrace() const;
    // The render passes recorded, with their draws (read once the buffer completed).
    struct RenderPass;
    const std::vector<std::shared_ptr<RenderPass>>& standInRenderPasses() const { return m_Passes; }
    // Completed and its handlers ran.
    bool standInFinished() const { return m_Finished.load(std::memory_order_acquire); }

    // Work on the GPU thread: false with a message fails the buffer.
    typedef std::function<bool(std::string& message)> Work;

private:
    friend class MTLCommandQueue;
    friend class MTLCommandEncoder;
    friend class MTLRenderCommandEncoder;
    friend class MTLParallelRenderCommandEncoder;
    friend struct MTLStandInGPU;
    explicit MTLCommandBuffer(MTLCommandQueue* queue) : m_Queue(queue) {}
    ~MTLCommandBuffer() override;
    void Trace(std::string line);
    void AddWork(Work work) { m_Work.push_back(std::move(work)); }
    bool BeginEncoder(const char* kind);
    // On the GPU thread.
    void Execute();

    MTLRef<MTLCommandQueue> m_Queue;
    std::string m_Label;
    std::atomic<MTLCommandBufferStatus> m_Status{MTLCommandBufferStatusNotEnqueued};
    std::atomic<bool> m_Finished{false};
    bool m_EncoderOpen = false;
    std::vector<Work> m_Work;
    std::vector<MTLCommandBufferHandler> m_ScheduledHandlers, m_CompletedHandlers;
    std::vector<std::pair<MTLRef<MTLDrawable>, double>> m_Drawables;
    std::vector<std::shared_ptr<RenderPass>> m_Passes;
    std::vector<std::string> m_Trace;
    MTLRef<NSError> m_Error;
    double m_GPUStart = 0, m_GPUEnd = 0;
};

// The base of the encoders: debug groups, labels, the end of encoding.
class MTLCommandEncoder : public NSObject
{
public:
    MTLDevice* device() const { return m_Buffer->device(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label);
    void endEncoding();
    void pushDebugGroup(std::string_view name);
    void popDebugGroup();
    void insertDebugSignpost(std::string_view name);

    // --- Stand-in ---
    const std::vector<std::string>& standInTrace() const { return m_Trace; }
    bool standInEnded() const { return m_Ended; }
    int standInDebugGroupDepth() const { return m_DebugDepth; }

protected:
    explicit MTLCommandEncoder(MTLCommandBuffer* buffer) : m_Buffer(buffer) {}
    // False (a stand-in error) once the encoder has ended.
    bool Record(std::string line);
    // After endEncoding: what the encoder leaves in its command buffer.
    virtual void OnEnd() { CloseInBuffer(); }
    MTLCommandBuffer* buffer() const { return m_Buffer.get(); }
    void CloseInBuffer() { m_Buffer->m_EncoderOpen = false; }
    void AddWork(MTLCommandBuffer::Work work) { m_Buffer->AddWork(std::move(work)); }

private:
    MTLRef<MTLCommandBuffer> m_Buffer;
    std::string m_Label;
    std::vector<std::string> m_Trace;
    int m_DebugDepth = 0;
    bool m_Ended = false;
};

// A buffer binding: a buffer at an offset, or bytes copied at the call (setBytes).
struct MTLStandInBufferBinding
{
    MTLRef<MTLBuffer> buffer;
    NSUInteger offset = 0;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

// Everything a draw is made with.
struct MTLStandInRenderState
{
    MTLRef<MTLRenderPipelineState> pipeline;
    MTLRef<MTLDepthStencilState> depthStencil;
    MTLStandInBufferBinding vertexBuffers[31], fragmentBuffers[31];
    MTLRef<MTLTexture> vertexTextures[31], fragmentTextures[31];
    MTLRef<MTLSamplerState> vertexSamplers[16], fragmentSamplers[16];
    MTLViewport viewport;
    MTLScissorRect scissor;
    MTLCullMode cullMode = MTLCullModeNone;
    MTLWinding frontFacingWinding = MTLWindingClockwise;
    MTLTriangleFillMode triangleFillMode = MTLTriangleFillModeFill;
    MTLDepthClipMode depthClipMode = MTLDepthClipModeClip;
    float depthBias = 0, depthSlopeScale = 0, depthBiasClamp = 0;
    uint32_t frontStencilReference = 0, backStencilReference = 0;
    float blendColor[4] = {0, 0, 0, 0};
    MTLVisibilityResultMode visibilityResultMode = MTLVisibilityResultModeDisabled;
    NSUInteger visibilityResultOffset = 0;
    MTLStandInBufferBinding tessellationFactors;
    NSUInteger tessellationFactorInstanceStride = 0;
    float tessellationFactorScale = 1.0f;
};

struct MTLStandInDraw
{
    enum Kind { kPrimitives, kIndexed, kPrimitivesIndirect, kIndexedIndirect, kPatches, kIndexedPatches };
    Kind kind = kPrimitives;
    MTLPrimitiveType primitiveType = MTLPrimitiveTypeTriangle;
    NSUInteger vertexStart = 0, vertexCount = 0, instanceCount = 1, baseInstance = 0;
    NSUInteger indexCount = 0;
    MTLIndexType indexType = MTLIndexTypeUInt16;
    MTLRef<MTLBuffer> indexBuffer;
    NSUInteger indexBufferOffset = 0;
    NSInteger baseVertex = 0;
    MTLRef<MTLBuffer> indirectBuffer;
    NSUInteger indirectBufferOffset = 0;
    NSUInteger patchControlPoints = 0, patchStart = 0, patchCount = 0;
    MTLRef<MTLBuffer> patchIndexBuffer;
    NSUInteger patchIndexBufferOffset = 0;
    MTLRef<MTLBuffer> controlPointIndexBuffer;
    NSUInteger controlPointIndexBufferOffset = 0;
    MTLStandInRenderState state;
};

struct MTLCommandBuffer::RenderPass
{
    MTLRef<MTLRenderPassDescriptor> descriptor; // a copy, with the deferred store actions set
    std::vector<MTLStandInDraw> draws;
    bool parallel = false;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    void setRenderPipelineState(MTLRenderPipelineState* state);
    void setDepthStencilState(MTLDepthStencilState* state);
    void setVertexBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index);
    void setVertexBufferOffset(NSUInteger offset, NSUInteger index);
    void setVertexBytes(const void* bytes, NSUInteger length, NSUInteger index);
    void setVertexBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, MTLRange range); // setVertexBuffers:offsets:withRange:
    void setFragmentBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index);
    void setFragmentBufferOffset(NSUInteger offset, NSUInteger index);
    void setFragmentBytes(const void* bytes, NSUInteger length, NSUInteger index);
    void setFragmentBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, MTLRange range);
    void setVertexTexture(MTLTexture* texture, NSUInteger index);
    void setVertexTextures(MTLTexture* const* textures, MTLRange range); // setVertexTextures:withRange:
    void setFragmentTexture(MTLTexture* texture, NSUInteger index);
    void setFragmentTextures(MTLTexture* const* textures, MTLRange range);
    void setVertexSamplerState(MTLSamplerState* sampler, NSUInteger index);
    void setFragmentSamplerState(MTLSamplerState* sampler, NSUInteger index);
    void setVertexSamplerStates(MTLSamplerState* const* samplers, MTLRange range); // setVertexSamplerStates:withRange:
    void setFragmentSamplerStates(MTLSamplerState* const* samplers, MTLRange range);
    void setViewport(MTLViewport viewport);
    void setScissorRect(MTLScissorRect rect);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setTriangleFillMode(MTLTriangleFillMode mode);
    void setDepthClipMode(MTLDepthClipMode mode);
    void setDepthBias(float bias, float slopeScale, float clamp); // setDepthBias:slopeScale:clamp:
    void setStencilReferenceValue(uint32_t value);
    void setStencilFrontReferenceValue(uint32_t front, uint32_t back); // setStencilFrontReferenceValue:backReferenceValue:
    void setBlendColor(float red, float green, float blue, float alpha); // setBlendColorRed:green:blue:alpha:
    void setVisibilityResultMode(MTLVisibilityResultMode mode, NSUInteger offset); // setVisibilityResultMode:offset:
    void setTessellationFactorBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger instanceStride); // setTessellationFactorBuffer:offset:instanceStride:
    void setTessellationFactorScale(float scale); // setTessellationFactorScale:

    // drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:
    void drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount, NSUInteger instanceCount = 1, NSUInteger baseInstance = 0);
    // drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:baseVertex:baseInstance:
    void drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount, MTLIndexType indexType, MTLBuffer* indexBuffer, NSUInteger indexBufferOffset,
        NSUInteger instanceCount = 1, NSInteger baseVertex = 0, NSUInteger baseInstance = 0);
    // drawPrimitives:indirectBuffer:indirectBufferOffset:
    void drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset);
    // drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:
    void drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType, MTLBuffer* indexBuffer, NSUInteger indexBufferOffset, MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset);
    // drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:
    void drawPatches(NSUInteger controlPoints, NSUInteger patchStart, NSUInteger patchCount, MTLBuffer* patchIndexBuffer, NSUInteger patchIndexBufferOffset, NSUInteger instanceCount, NSUInteger baseInstance);
    // drawIndexedPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:controlPointIndexBuffer:controlPointIndexBufferOffset:instanceCount:baseInstance:
    void drawIndexedPatches(NSUInteger controlPoints, NSUInteger patchStart, NSUInteger patchCount, MTLBuffer* patchIndexBuffer, NSUInteger patchIndexBufferOffset,
        MTLBuffer* controlPointIndexBuffer, NSUInteger controlPointIndexBufferOffset, NSUInteger instanceCount, NSUInteger baseInstance);

    // Deferred store actions (the pass gave MTLStoreActionUnknown).
    void setColorStoreAction(MTLStoreAction action, NSUInteger index); // setColorStoreAction:atIndex:
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);
    void waitForFence(MTLFence* fence, MTLRenderStages stages);   // waitForFence:beforeStages:
    void updateFence(MTLFence* fence, MTLRenderStages stages);    // updateFence:afterStages:

    // --- Stand-in ---
    const MTLStandInRenderState& standInState() const { return m_State; }

private:
    friend class MTLCommandBuffer;
    friend class MTLParallelRenderCommandEncoder;
    MTLRenderCommandEncoder(MTLCommandBuffer* buffer, std::shared_ptr<MTLCommandBuffer::RenderPass> pass, bool ownsPass);
    void OnEnd() override;
    void AddDraw(MTLStandInDraw draw);
    void SetBuffer(MTLStandInBufferBinding* table, const char* selector, MTLBuffer* buffer, NSUInteger offset, NSUInteger index);
    void SetBytes(MTLStandInBufferBinding* table, const char* selector, const void* bytes, NSUInteger length, NSUInteger index);
    void SetTexture(MTLRef<MTLTexture>* table, const char* selector, MTLTexture* texture, NSUInteger index);
    void SetSampler(MTLRef<MTLSamplerState>* table, const char* selector, MTLSamplerState* sampler, NSUInteger index);

    std::shared_ptr<MTLCommandBuffer::RenderPass> m_Pass;
    bool m_OwnsPass;
    MTLStandInRenderState m_State;
};

class MTLParallelRenderCommandEncoder : public MTLCommandEncoder
{
public:
    // A sub-encoder drawing into the same pass (one reference); its draws run in the order the
    // sub-encoders were made. Each ends before this one does.
    MTLRenderCommandEncoder* renderCommandEncoder();
    void setColorStoreAction(MTLStoreAction action, NSUInteger index);
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);

private:
    friend class MTLCommandBuffer;
    MTLParallelRenderCommandEncoder(MTLCommandBuffer* buffer, std::shared_ptr<MTLCommandBuffer::RenderPass> pass);
    void OnEnd() override;

    std::shared_ptr<MTLCommandBuffer::RenderPass> m_Pass;
    std::vector<MTLRef<MTLRenderCommandEncoder>> m_SubEncoders;
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    // copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:
    void copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, MTLBuffer* destination, NSUInteger destinationOffset, NSUInteger size);
    // copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:
    void copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
        MTLTexture* destination, NSUInteger destinationSlice, NSUInteger destinationLevel, MTLOrigin destinationOrigin);
    // copyFromBuffer:sourceOffset:sourceBytesPerRow:sourceBytesPerImage:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:
    void copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, NSUInteger sourceBytesPerRow, NSUInteger sourceBytesPerImage, MTLSize sourceSize,
        MTLTexture* destination, NSUInteger destinationSlice, NSUInteger destinationLevel, MTLOrigin destinationOrigin);
    // copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:destinationOffset:destinationBytesPerRow:destinationBytesPerImage:
    void copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
        MTLBuffer* destination, NSUInteger destinationOffset, NSUInteger destinationBytesPerRow, NSUInteger destinationBytesPerImage);
    // Box-filters each level from the one above (uncompressed colour formats).
    void generateMipmapsForTexture(MTLTexture* texture);
    void fillBuffer(MTLBuffer* buffer, MTLRange range, uint8_t value); // fillBuffer:range:value:
    void synchronizeResource(MTLResource* resource);
    // Optional (the profile says).
    void optimizeContentsForGPUAccess(MTLTexture* texture);
    void waitForFence(MTLFence* fence);
    void updateFence(MTLFence* fence);
    bool respondsToSelector(std::string_view selector) const override;

private:
    friend class MTLCommandBuffer;
    using MTLCommandEncoder::MTLCommandEncoder;
    // A copy between a texture region and buffer bytes, checked against both.
    void TextureBufferCopy(const char* line, MTLTexture* texture, NSUInteger slice, NSUInteger level, MTLOrigin origin, MTLSize size,
        MTLBuffer* buffer, NSUInteger offset, NSUInteger bytesPerRow, NSUInteger bytesPerImage, bool toTexture);
};

class MTLComputeCommandEncoder : public MTLCommandEncoder
{
public:
    void setComputePipelineState(MTLComputePipelineState* state);
    void setBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index); // setBuffer:offset:atIndex:
    void setBufferOffset(NSUInteger offset, NSUInteger index);
    void setBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, MTLRange range); // setBuffers:offsets:withRange:
    void setBytes(const void* bytes, NSUInteger length, NSUInteger index);
    void setTexture(MTLTexture* texture, NSUInteger index);
    void setTextures(MTLTexture* const* textures, MTLRange range); // setTextures:withRange:
    void setSamplerState(MTLSamplerState* sampler, NSUInteger index);
    void setSamplerStates(MTLSamplerState* const* samplers, MTLRange range); // setSamplerStates:withRange:
    void setThreadgroupMemoryLength(NSUInteger length, NSUInteger index);
    void setStageInRegion(MTLRegion region);
    // dispatchThreadgroups:threadsPerThreadgroup: — one kernel call per thread.
    void dispatchThreadgroups(MTLSize threadgroupsPerGrid, MTLSize threadsPerThreadgroup);
    // dispatchThreads:threadsPerThreadgroup: — the grid need not fill its last groups.
    void dispatchThreads(MTLSize threadsPerGrid, MTLSize threadsPerThreadgroup);
    // dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup: — the
    // group counts are read when the GPU thread runs the dispatch.
    void dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset, MTLSize threadsPerThreadgroup);
    void waitForFence(MTLFence* fence);
    void updateFence(MTLFence* fence);

private:
    friend class MTLCommandBuffer;
    using MTLCommandEncoder::MTLCommandEncoder;
    struct Bindings
    {
        MTLRef<MTLComputePipelineState> pipeline;
        MTLStandInBufferBinding buffers[31];
        MTLRef<MTLTexture> textures[31];
    };
    void Dispatch(const char* line, MTLSize groups, MTLSize threads, MTLSize grid, MTLRef<MTLBuffer> indirect, NSUInteger indirectOffset);
    Bindings m_Bindings;
};
