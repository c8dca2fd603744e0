#pragma once
// The graphics device over Metal (renderer 16): GfxDevice -> GfxThreadableDevice ->
// GfxDeviceMetalBase -> GfxDeviceMetal, with ISinglePassStereoImpl as the base's second base.
// Made by CreateGfxDeviceMetal from the platform layer's MTLDevice; null without one.
//
// The frame model every Metal area builds on: the main command buffer of the frame (made on
// first need from the selected queue, committed once a frame, or at a queue change or a split
// commit), a separate compute command buffer enqueued ahead of it for compute recorded while a
// pass is open, at most one encoder of each kind, fences between heap targets' encoders, and
// frame pacing: at most SetMaxFramesInFlight frames (4) in flight, the current frame number
// stamped on resources and the completed one published by the GPU.
//
// Built here: creation, capabilities, construction and destruction, the command buffers and
// encoders, commits, frame submission, the deferred-release queue, the frame operations, render
// passes and target sets (GfxDeviceMetalRenderTargets.cpp) and the plain state the base keeps.
// Buffers are BufferMetal (BuffersMetal.h), textures MetalTextures (TexturesMetal.h), state
// objects MetalStateCaches (applied by SetupDrawState), texture bindings MetalTextureBindings,
// constant buffers and buffer bindings MetalBufferBindings, programs GpuProgramMetal with their
// pipelines (MetalPipelines.h), draws of ranges, without geometry and batched, compute
// programs and their pipelines (MetalComputePipelines.h), render surfaces
// (RenderSurfacesMetal.h), resource heaps (MetalHeapPool.h), frame timing
// (FrameTimingManagerMetal.h). Clears inside a pass are drawn (GfxDeviceMetalClear.cpp). Device
// thread, except where a member says otherwise.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/MetalBufferBindings.h"
#include "Runtime/GfxDevice/metal/MetalClearPrograms.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalComputePipelines.h"
#include "Runtime/GfxDevice/metal/MetalDeferredRelease.h"
#include "Runtime/GfxDevice/metal/MetalFramePacing.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/Core/Containers/GfxDoubleCache.h"
#include "Runtime/GfxDevice/metal/MetalTextureBindings.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class BufferMetal;
class FrameTimingManagerMetal;
class MetalHeapPool;
struct MetalComputeProgram;
class GpuProgramParameters;
class VertexDeclaration;
struct GraphicsCaps;
namespace metal { struct PipeKey; }

// The formats a pipeline is keyed by: eight colour pixel formats (0 for empty slots), the depth
// pixel format, two pad bytes, the sample count and the colour count; compared as eleven 16-bit
// values.
struct MetalTargetFormatKey
{
    uint16_t colorFormats[8] = {};
    uint16_t depthFormat = 0;
    uint8_t pad[2] = {};
    uint8_t sampleCount = 1;
    uint8_t colorCount = 0;

    std::array<uint16_t, 11> Words() const
    {
        return {colorFormats[0], colorFormats[1], colorFormats[2], colorFormats[3], colorFormats[4], colorFormats[5],
            colorFormats[6], colorFormats[7], depthFormat, uint16_t(pad[0] | pad[1] << 8), uint16_t(sampleCount | colorCount << 8)};
    }
    bool operator<(const MetalTargetFormatKey& other) const { return Words() < other.Words(); }
};
static_assert(sizeof(MetalTargetFormatKey) == 22, "the format key is 22 bytes");

// Format keys to indices: each new key the next index, 0 first; never reused or removed.
class MetalTargetFormatRegistry
{
public:
    MetalTargetFormatRegistry() { m_Keys.reserve(16); }
    int16_t IndexOf(const MetalTargetFormatKey& key);
    size_t Count() const { return m_Keys.size(); }
    const MetalTargetFormatKey* KeyAt(int16_t index) const { return index >= 0 && size_t(index) < m_Keys.size() ? &m_Keys[size_t(index)] : nullptr; }

private:
    std::map<MetalTargetFormatKey, int16_t> m_Indices;
    std::vector<MetalTargetFormatKey> m_Keys;
};

// Depth and stencil clear values of an installed target set.
struct MetalDepthStencilClear
{
    float depth = 0.0f;
    int32_t stencil = 0;
};

class GfxDeviceMetalBase : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    explicit GfxDeviceMetalBase(MemLabelId label);
    ~GfxDeviceMetalBase() override;

    MetalCommandState& GetCommandState() { return m_Command; }

    // ---------------------------------------------------------------- frame primitives
    // The main command buffer of the selected queue; made first when there is none and create
    // is set. Null when none could be made.
    MTLCommandBuffer* GetCommandBuffer(bool create);
    MTLBlitCommandEncoder* GetBlitEncoder();
    void EndBlitEncoder();
    // The open compute encoder, or one on the compute command buffer (enqueued ahead of the main
    // one).
    MTLComputeCommandEncoder* GetComputeEncoder();
    void BeginComputeEncoderOnMainBuffer();
    void EndComputeEncoder();
    void StartRenderEncoder(MTLRenderPassDescriptor* descriptor);
    void EndRenderEncoder();
    // Ends the open pass; without keepTargets the back buffer becomes the target set again.
    void FinishCurrentPass(bool keepTargets);
    enum CommitWait { kCommitNoWait = 0, kCommitWaitScheduled = 1, kCommitWaitCompleted = 2 };
    void Commit(CommitWait wait);
    // Commits now, or after the open pass.
    void RequestCommit();
    // The end-of-frame submission: frame pacing, the completion handler, the per-frame sweeps,
    // the commit and the next frame number.
    void MetalSubmitFrame();
    // Opens a render encoder on the current targets when none is open.
    void EnsureRenderEncoder();

    // ---------------------------------------------------------------- render targets
    // Ends the pass and installs the set-up, with clear colours (one per colour target) and
    // depth-stencil clear values, or zeroes.
    void InstallRenderTargets(const RenderTargetSetup& setup, const float (*clearColors)[4], const MetalDepthStencilClear* depthStencil);
    // The set-up into the command state, its format index and whether a target is in a heap.
    void SetRenderTargetState(const RenderTargetSetup& setup);
    // The descriptor of the current targets and pending clear (consumed), one reference.
    MTLRenderPassDescriptor* BuildPassDescriptor();
    // The Metal store action of a store request.
    static MTLStoreAction ChooseStoreAction(int request, uint32_t discardFlags, MTLStorageMode storage, bool hasResolve, bool resolveWanted);
    // The attachment's level, slice and depth plane from the set-up's mip, face and slice.
    static void SetAttachmentSlice(MTLRenderPassAttachmentDescriptor& attachment, const RenderSurfaceBase& surface, int mip, int face, int slice, const MTLTexture* texture);
    // The store actions a pass left deferred, chosen at its end.
    void ResolveDeferredStoreActions();
    // Outside a pass: a pending clear that the next pass takes as its load actions. Inside one:
    // drawn (ClearWithDraw), or, without the clear programs, the pass ends keeping its contents
    // and the next one clears on load.
    void ClearMetal(uint32_t flags, const ColorRGBAf& color, float depth, int stencil);
    // The clear drawn in the open pass; false (nothing done) when it cannot be.
    virtual bool ClearWithDraw(uint32_t, const ColorRGBAf&) { return false; }
    // The surface's slots of the current set stop storing.
    void DiscardActiveAttachment(const RenderSurfaceBase* surface);
    // A surface never rendered is cleared by an empty pass of its own.
    void ClearUnrenderedSurface(RenderSurfaceMetal& surface);
    // The whole Metal records become the back buffer; the open pass ends on it.
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // The back buffer as the active targets, cleared on load.
    void SetBackBufferTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    size_t GetTargetFormatCount() const { return m_TargetFormats.Count(); }
    // The Metal names of the debug-group stack, pushed on every encoder that opens.
    void PushDebugGroup(const void* name) override;
    void PopDebugGroup(const void* name) override;

    // ---------------------------------------------------------------- state objects (GfxDeviceMetalState.cpp)
    // Raster and depth-stencil state and the pipeline are sent again at the next draw.
    void InvalidateState() override;
    // Blend goes into the pipeline key; the others mark what the next draw sends again.
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetForceCullMode(CullMode mode) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetGlobalDepthBias(float factor, float units) override;
    // The base behaviour, then the matrices into the stereo support's non-stereo block.
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    // What picks a depth-stencil state: 24 bytes, compared bytewise (zero the key first).
    struct DepthStencilKey
    {
        const DeviceDepthState* depth = nullptr;
        const DeviceStencilState* stencil = nullptr;
        uint8_t invertProjection = 0;
        uint8_t hasDepth = 0;
        uint8_t hasStencil = 0;
        uint8_t zero[5] = {};
    };
    // The format set of a target-format index, or null.
    const MetalTargetFormatKey* GetTargetFormat(int16_t index) const { return m_TargetFormats.KeyAt(index); }

    // ---------------------------------------------------------------- state the base keeps
    void SetMaxFramesInFlight(int count) override;
    void SetSRGBWrite(bool enable) override { m_Command.m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_Command.m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() override { return m_Command.m_Wireframe; }
    void SetInvertCulling(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return m_Command.m_Targets.depth; }
    int GetActiveRenderTargetCount() override { return int(m_Command.m_Targets.colorCount); }
    int GetRenderSurfaceRecordSize(bool color) override;

    // ---------------------------------------------------------------- frames
    bool IsRenderingSupported() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FlushPendingWork() override;
    // Both commit what is recorded without waiting for the GPU.
    void FlushGPU() override;
    void FinishGPU() override;
    // The fence is the frame that must complete: the current one, or the one after the last
    // completed when that is later.
    void InsertGPUFence(GPUFence* fence) override;
    bool HasGPUFencePassed(uint32_t fence) override;
    // The record's three 32-bit words become the display values of every later timing record.
    void SetFrameTimingParameters(const void* entry) override;

    // ---------------------------------------------------------------- state, programs, buffers
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil) override;
    bool IsShaderActive(ShaderType stage) override;
    void DeleteGpuProgram(GpuProgram* program) override;
    // The platform's MTLDevice.
    void* GetNativeGfxDevice() override;
    void DestroySubProgram(void* subProgram) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void DestroyRenderSurface(RenderSurfaceBase** surface) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    // (GfxDeviceMetalRenderPasses.cpp) One Metal pass over all attachments with their clear
    // values; each subpass sets the remap words its fragment programs compile with, and the end
    // of a pass (begun or not) restores the identity words.
    void BeginRenderPass(const RenderPassSetup& setup) override;
    void NextSubPass() override;
    void EndRenderPass() override;

    // ---------------------------------------------------------------- read-back (TextureReadbackMetal.cpp)
    // Each ends the pass, submits the frame and waits for the GPU; the next pass loads the
    // targets. A write-only (framebuffer-only) texture is refused with an error.
    // The back buffer's pixels as RGBA32 rows, bottom row first.
    void CaptureScreenshot(int x, int y, int width, int height, uint8_t* out) override;
    // A rectangle of colour target 0 converted into the image at the destination position;
    // false (logged) outside the target, false for a memoryless one.
    bool ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY) override;
    // A rectangle of colour target 0 into the surface's texture at its origin: blitted in the
    // same pixel format, else converted on the CPU into the destination's own format.
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height) override;
    // The surface's pixels (its resolve texture's when it has one) in the engine format of its
    // pixel format: pixels holds them, image views them bottom row first. False when nothing
    // could be read.
    bool ReadSurfacePixels(RenderSurfaceBase* surface, int x, int y, int width, int height, std::vector<uint8_t>& pixels, ImageReference& image);

    // ---------------------------------------------------------------- single-pass stereo
    void ApplyEyeRect(const RectInt& rect) override { ApplyViewportMetal(rect); }
    void SetEyeRectPair(const RectInt&, const RectInt&) override { EnableScissorFlag(); }
    void ApplyEyeRect2(const RectInt& rect) override { ApplyScissorMetal(rect); }
    // The eye index (eye 2 as 0) into the eye-index constants; unless switching, the eye's block
    // (the non-stereo one for eye 2) into the stereo constants.
    void BindEyeConstants(int eye, bool switching) override;
    void RegisterConstantBlock(int, const char*, int, const void*) override {}
    void UploadBlock(int, const void*) override {}
    void UploadBlockMatrix(int, int, const Matrix4x4f&) override {}
    void UploadBlockVector(int, int, const Vector4f&) override {}

    // ---------------------------------------------------------------- added operations
    // The viewport and scissor, stored and set on the open render encoder.
    virtual void ApplyViewportMetal(const RectInt& rect);
    virtual void EnableScissorFlag() { m_ScissorEnabled = true; }
    virtual void ApplyScissorMetal(const RectInt& rect);
    virtual void MetalHookA() {}
    virtual void MetalHookB() {}
    virtual void MetalHookC() {}
    virtual void MetalHookD() {}
    virtual int MetalQueryA() { return 0; }
    virtual int MetalQueryB() { return 0; }
    virtual int MetalQueryC() { return 0; }
    virtual int MetalQueryD() { return 0; }
    // Only when split command-buffer commits are on: RequestCommit.
    virtual void SubmitCommandBuffer();

    // The shared upload scratch memory (kind 0) and the GPU-only one (kind 3); null before
    // GfxDeviceMetal made them.
    MetalScratchBuffer* GetUploadScratch() { return m_UploadScratch.get(); }
    MetalScratchBuffer* GetPrivateScratch() { return m_PrivateScratch.get(); }
    // The resource heaps (iOS 10 or later), else null.
    MetalHeapPool* GetHeapPool() { return m_HeapPool.get(); }
    // Chunks of buffer rings reset while the GPU may still read them.
    MetalRetiredChunks* GetRetiredChunks() { return &m_RetiredChunks; }
    // Constant buffers and the per-stage buffer tables (MetalBufferBindings.h).
    MetalBufferBindings& GetBufferBindings() { return m_BufferBindings; }

protected:
    // The frame-pacing record, made by GfxDeviceMetal (handlers hold it past the device).
    std::shared_ptr<MetalFramePacing> m_FramePacing;
    // The frame-timing manager, made by GfxDeviceMetal (handlers reach it while it lives).
    std::shared_ptr<FrameTimingManagerMetal> m_FrameTiming;
    MetalRetiredChunks m_RetiredChunks;
    std::unique_ptr<MetalScratchBuffer> m_UploadScratch;
    std::unique_ptr<MetalScratchBuffer> m_PrivateScratch;
    std::unique_ptr<MetalHeapPool> m_HeapPool;
    MetalDeferredRelease m_DeferredRelease;
    MetalBufferBindings m_BufferBindings;
    RenderSurfaceMetal m_BackBufferColorSurface;
    RenderSurfaceMetal m_BackBufferDepthSurface;

private:
    void SelectCommandQueue();
    MTLCommandBuffer* NewCommandBuffer(bool compute);
    void PushDebugGroups(MTLCommandEncoder& encoder) const;
    void PopDebugGroups(MTLCommandEncoder& encoder) const;
    bool HeapFencesActive() const;
    // The scissor of the full first colour target.
    void ResetScissorToTarget();
    MTLTexture* NewReplacementDepthTexture(const RenderSurfaceMetal& depth);
    // The per-frame step of the scratch memory and the deferred releases.
    void AdvanceFrameAllocators();
    // The current targets' load requests become loads.
    void KeepTargetContents();

    MetalCommandState m_Command;
    bool m_ScissorEnabled = false;
    int32_t m_FrameStartedFor = 0; // the frame number BeginFrame last told the platform of
    int m_ReplacementDepthSamples = 2;
    float m_ClearColors[8][4] = {};
    MetalDepthStencilClear m_DepthStencilClear;
    MetalTargetFormatRegistry m_TargetFormats;
};

class GfxDeviceMetal : public GfxDeviceMetalBase
{
public:
    explicit GfxDeviceMetal(MemLabelId label);
    ~GfxDeviceMetal() override;

    MetalDeferredRelease& GetDeferredRelease() { return m_DeferredRelease; }
    // The bound on frames in flight (tests read it against the stored value).
    int GetFramePacingAllowance() const { return m_FramePacing->Allowed(); }

    // ---------------------------------------------------------------- state objects (MetalStateCaches.h)
    // Interned copies of the descriptors; any thread.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& desc) override { return m_StateCaches.Blend(desc); }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& desc) override { return m_StateCaches.Depth(desc); }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& desc) override { return m_StateCaches.Stencil(desc); }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& desc) override { return m_StateCaches.Raster(desc); }
    MetalStateCaches& GetStateCaches() { return m_StateCaches; }

    // ---------------------------------------------------------------- textures (TexturesMetal.h)
    void UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags, int colorSpace) override;
    // The region goes into the level it names; one outside that level, or data short of it, is
    // refused with an error.
    void UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t flags) override;
    void UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t size, int faceSize, int count, int format, int mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, void* native, int value) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void SetTextureParams(TextureID texture, const void* settings) override;
    // Staged creation of 2-D textures without an entry: the record is made and its texture
    // created and filled on job threads, finished on the device thread.
    bool CanCreateTextureAsync(TextureID texture, int dimension, bool* flag) override;
    void* CreateTextureUploadRecord(TextureID texture, int dimension, const void* data, int width, int height, int format, int mipCount, int colorSpace) override;
    bool CreateTextureForUploadRecord(const void* record, void** out) override;
    void FillTextureUpload(void* record) override;
    void FreeTextureUploadHandle(void** handle) override;
    void FinishTextureUpload(void* record) override;
    MetalTextures& GetTextures() { return m_Textures; }
    // Records a program's texture bindings (vertex and fragment stages) for the next apply.
    void SetTextures(ShaderType stage, int count, const void* bindings) override;
    MetalTextureBindings& GetTextureBindings() { return m_TextureBindings; }
    // One declaration per layout, from any thread.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override { return m_VertexDeclarations.GetVertexDeclaration(channels); }

    // ---------------------------------------------------------------- the drawn clear (GfxDeviceMetalClear.cpp)
    bool EnsureClearPrograms() { return m_ClearPrograms.Ensure(); }
    void ReleaseClearPrograms() { m_ClearPrograms.Release(); }
    const MetalClearPrograms& GetClearPrograms() const { return m_ClearPrograms; }
    // A quad over the viewport at the far plane in the clear colour: colour written with flag 1,
    // depth with 2, stencil zeroed with 4. States, programs, matrices and constant blocks are
    // as before afterwards.
    bool ClearWithDraw(uint32_t flags, const ColorRGBAf& color) override;

    // ---------------------------------------------------------------- per-draw state (GfxDeviceMetalState.cpp)
    // The pipeline of the current programs, layout, blend state and targets set on the render
    // encoder, then the depth-stencil and raster state that changed. False (nothing sent, the
    // dirty state kept) when there is no pipeline for the key. prepare runs BeforeDrawCall.
    bool SetupDrawState(const VertexDeclaration* declaration, const uint32_t* strides, int streamCount, bool prepare, metal::PipeKey& key);
    MTLDepthStencilState* GetDepthStencilState(const DepthStencilKey& key);
    // ---------------------------------------------------------------- draws (GfxDeviceMetalDraws.cpp)
    // One Metal draw per range, the streams bound after the program's own buffers; nothing
    // without a declaration or a pipeline. Tessellated programs are not drawn here.
    void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    // A tessellated program's draw (GfxDeviceMetalTessellation.cpp): its patch kernel over the
    // control points on the compute encoder, then drawPatches; nothing without a patch kernel.
    void DrawTessellated(const metal::PipeKey& key, GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, int instanceShift);
    // The batch record's items (GfxDeviceMetalDrawBatch.cpp): their constants and instance arrays
    // in upload memory bound per draw as per-draw data, each item's winding, textures and draws.
    void DrawBuffersWithState(const DrawBatchRecord& batch) override;
    void DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex) override;
    // The arguments from a registered compute buffer: read by the GPU with draw-indirect
    // support, else on the CPU once the work recorded so far has completed.
    void DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology, int argumentBuffer, uint32_t argumentOffset) override;
    void DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset) override;
    void DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset) override;
    // The world-view matrix, the render encoder, the built-in matrices into the programs'
    // constant buffers, the random-write targets, the written constant buffers and the buffer
    // and texture bindings.
    void BeforeDrawCall() override;
    // A registered compute buffer at a vertex (1) or fragment (2) slot, from the start of its
    // storage (counter header included); with writes the frame's command buffer becomes its
    // GPU writer (and its counter's). Nothing for an id without buffer.
    void BindComputeBufferToStage(int32_t id, int slot, int stage, bool writes);

    // ---------------------------------------------------------------- random-write targets (GfxDeviceMetalCompute.cpp)
    // Slots 0-7 hold a texture or a buffer: setting one clears the other; an index past them
    // warns and stores nothing.
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;

    // ---------------------------------------------------------------- render surfaces (GfxDeviceMetalSurfaces.cpp)
    // Textures by the surface's description (RenderSurfacesMetal.h), entered under its texture
    // ID; false (logged) when a texture it needs was not made.
    bool CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags) override;
    bool CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    // The record's references go with it; copies retain what they copy.
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void AttachRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous) override;
    // New textures at ceil(size x scale) when that size is new; the first new scale waits for
    // the GPU.
    void SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    // Discarding the samples of a bound target needs GPU family 3 v2.
    void DiscardContents(RenderSurfaceBase* surface, uint32_t flags) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    // Labels: the name, " MSAA" for multisampled textures, the resolve texture's " resolved".
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    // (GfxDeviceMetalResolves.cpp) A memoryless source hands its texture over, one the open pass
    // resolves gives its attachment's resolve texture, any other is blitted at its scaled size.
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // The active depth surface's texture blitted into the destination's.
    void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // The plug-in's callback fills the texture of the record's ID (nothing when it leaves the data
    // null); its end event always follows.
    void IssuePluginCustomTextureUpdate(GfxPluginCallback callback, const void* parameters) override;

    // ---------------------------------------------------------------- compute (GfxDeviceMetalCompute.cpp)
    // From the library bytes and the thread-group size in the last 12 bytes; null (with the
    // console message) when there is no library or no "computeMain". A thread-group size above
    // the pipeline's limit is printed and the program still made.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    // Its pipeline leaves the compute-pipeline cache: the same code builds a new one.
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void BindComputeProgramResources(ComputeProgramHandle, const void*, bool) override {}
    void CreateComputeConstBuffers(int, const uint32_t*, ConstantBufferID*) override {}
    void DestroyComputeConstBuffers(int, ConstantBufferID*) override {}
    // Entries with a bind index at or above 0 are constant buffers written from data; below -1
    // (the index in the low 31 bits) compute buffers bound in their place; -1 nothing.
    void UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* sizes,
        const uint32_t* offsets, const int* bindIndices) override;
    // The current program's pipeline, textures, images and buffers (a ComputeResourceList) onto
    // the compute encoder.
    void UpdateComputeResources(const void* resources) override;
    void SetComputeProgram(ComputeProgramHandle* program) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, int x, int y, int z) override;
    // The group counts from a registered compute buffer: read by the GPU where dispatches take an
    // argument buffer, else when encoded (nothing dispatched for zero groups).
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, GfxBuffer* arguments, uint32_t offset) override;
    MetalComputePipelines& GetComputePipelines() { return m_ComputePipelines; }

    // ---------------------------------------------------------------- texture copies (CopyTextureMetal.cpp)
    // Blits between equal pixel formats (through a view of the destination for other formats of
    // the same texel size), drawn by the built-in copy shader into other renderable formats;
    // unregistered IDs copy nothing.
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(const int32_t (&arguments)[8]) override;
    void CopyTextureRegion(const int32_t (&arguments)[17]) override;
    // Every common element and mip of two textures.
    void CopyTextureMetal(MTLTexture* source, MTLTexture* destination);

    // ---------------------------------------------------------------- asynchronous read-back (AsyncReadbackMetal.cpp)
    // Records from the device's "AsyncDataPool"; deleting one waits for its copy in flight.
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    // A blit into a shared buffer and a completion handler (GPU thread) that delivers the bytes
    // and marks the record ready, committed at once; a request that cannot run marks it failed.
    void RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc& request) override;
    // With wait: yields until the record is no longer in progress.
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;

    // ---------------------------------------------------------------- programs (GpuProgramMetal.h)
    // Labels a Metal program that received source (and its patch kernel).
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // Binds the vertex (1) and fragment (2) programs: their constant buffers registered, the
    // values of their streams written in the declared types, their textures and samplers.
    void SetShadersThreadable(GpuProgram* const* programs, const void* const* parameterBlocks, const void* const* preparedData) override;
    // The sheet's values into the bound programs' constant buffers.
    void SetShaderProperties(const ShaderPropertySheet& sheet) override;
    // One program's value stream; false when the stream does not fit its description.
    bool ApplyParameterValues(int kind, const GpuProgramParameters& parameters, const uint8_t* stream, size_t size);
    // A registered constant buffer's bytes from offset 0 (nothing for an id of that size that
    // has no registration).
    void UpdateConstantBuffer(ConstantBufferID id, const void* data, size_t size) override;
    // The registrations of oldKeys take the sizes newKeys carry in their high half.
    void ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount) override;

    // ---------------------------------------------------------------- buffers (BuffersMetal.h)
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void* BeginBufferWriteThreaded(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWriteThreaded(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, int value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    // A buffer over the upload scratch memory, its chunks taken by deviceData (size not read).
    GfxBuffer* CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t size, uint32_t target, int mode) override;
    // Compute buffers by id: the first buffer registered under an id keeps it.
    void RegisterComputeBuffer(int32_t id, BufferMetal* buffer);
    void UnregisterComputeBuffer(int32_t id, const BufferMetal* buffer);
    BufferMetal* FindComputeBuffer(int32_t id) const;

private:
    void CountUpload(const GfxBuffer& buffer, uint64_t bytes);
    // Create, fill, finish and register one whole upload.
    bool UploadTexture(TextureUploadMetal& upload);
    void FinishUpload(const TextureUploadMetal& upload);
    static void FlushPendingTextureCopies(void* device);
    // The six built-in matrices into the constant buffers of the stages that use them: world
    // and its inverse always, the others by the matrix change mask, which is then cleared, and
    // all of them after programs were bound.
    void WriteBuiltinMatrices();
    // Records where the bound programs keep the built-in matrices.
    void BuildBuiltinTable();
    // Records the bound programs' constant-buffer values named after built-in vectors and
    // matrices, before their streams are read.
    void BuildBuiltinValueTable();
    // The device's built-in vectors and matrices into the values BuildBuiltinValueTable found,
    // except those the binding's streams carried (their values hold until the next binding).
    void WriteBuiltinValues();
    // GPU-only memory for a buffer of the patch work (size rounded up to 64); false without.
    bool AllocateTessellationScratch(uint64_t size, MetalBufferAllocation& allocation);
    // The draw of a prepared state (the stereo support's draw, once or once per eye).
    void DrawBuffersMetal(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
        VertexDeclaration* declaration, int instanceShift);
    // Programs were bound since the built-ins were last written: their buffers hold none yet.
    bool m_BuiltinsUnwritten = true;
    // A registered compute buffer at a compute slot from the start of its storage; its counter
    // (and with written the buffer) gets the frame's command buffer as its GPU writer.
    void BindComputeBuffer(int32_t id, int slot, bool written);
    void DrawRanges(const metal::PipeKey& key, GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, int instanceShift);
    void CountDraw(int topology, uint32_t count, uint32_t vertices, uint32_t instances, bool firstRange);
    // A draw of one range without streams, by the stereo mode.
    void DrawWithoutGeometry(const metal::PipeKey& key, GfxBuffer* indices, int indexSize, const DrawBuffersRange& range);
    // An indirect draw with or without streams (declaration null: none).
    void DrawIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology,
        int argumentBuffer, uint32_t argumentOffset);

    std::map<int32_t, BufferMetal*> m_ComputeBuffers;
    MetalComputePipelines m_ComputePipelines;
    MetalComputeProgram* m_CurrentComputeProgram = nullptr;
    // What the compute encoder has set (null after the encoder ends).
    const MTLComputePipelineState* m_ComputePipelineSet = nullptr;
    MetalStateCaches m_StateCaches;
    MetalTextures m_Textures;
    MetalTextureBindings m_TextureBindings{m_Textures};
    // Depth-stencil states by key, each made once and kept until the device goes.
    struct DepthStencilCache : GfxDoubleCache<DepthStencilKey, MTLDepthStencilState*>
    {
        DepthStencilCache();
        ~DepthStencilCache();
    };
    DepthStencilCache m_DepthStencilStates;
    VertexDeclarationCacheMetal m_VertexDeclarations;
    dynamic_array<uint8_t> m_SheetValueStream;
    // The scale surfaces were last made at (SetSurfaceScale).
    float m_SurfaceScale[2] = {1.0f, 1.0f};
    // Copies: the two textures of one, the copy shader's library and a pipeline per format.
    struct CopyPair;
    bool MakeCopyPair(TextureID source, TextureID destination, bool region, CopyPair& pair);
    static void FillCopyPair(bool region, CopyPair& pair);
    MTLRef<MTLTexture> WithUsage(MTLTexture* texture, MTLTextureUsage usage, TextureID id);
    void RunCopy(CopyPair& pair, NSUInteger sourceElement, NSUInteger sourceMip, NSUInteger destinationElement, NSUInteger destinationMip,
        MTLOrigin sourceOrigin, MTLOrigin destinationOrigin, MTLSize size, NSUInteger elements, NSUInteger mips);
    void DrawCopy(MTLTexture& source, NSUInteger sourceSlice, NSUInteger sourceMip, MTLTexture& destination, NSUInteger destinationSlice, NSUInteger destinationMip);
    MTLRenderPipelineState* CopyPipeline(MTLPixelFormat format);
    MTLRef<MTLLibrary> m_CopyLibrary;
    // The copy text was compiled (or failed to): a failure is printed once, not per copy.
    bool m_CopyLibraryCompiled = false;
    std::vector<std::pair<MTLPixelFormat, MTLRef<MTLRenderPipelineState>>> m_CopyPipelines;
    // The read-back records.
    std::unique_ptr<MemoryPool> m_ReadbackPool;
    MetalClearPrograms m_ClearPrograms;
};

// The device for renderer 16, or null (nothing made) when the platform has no MTLDevice.
GfxDevice* CreateGfxDeviceMetal();
// Fills the shared capability record from the MTLDevice and the platform's facts.
void InitMetalGraphicsCaps(GraphicsCaps& caps);
// The live device (null before creation and after destruction). Any thread.
GfxDeviceMetal* GetGfxDeviceMetal();
// Puts CreateGfxDeviceMetal in the device table's row for renderer 16 (the set-up's
// GfxMetalDeviceHooks). Main thread.
void InstallGfxDeviceMetal();
