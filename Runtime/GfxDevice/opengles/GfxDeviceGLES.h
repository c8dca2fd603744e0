#pragma once
// The OpenGL ES graphics device (renderers 8, 11 and 17): made over the platform's current
// context, it reaches GL only through its ApiGLES, keeps its state record (texture units,
// interned render states, viewport, scissor), one frame buffer per GL context (the back
// buffer's framebuffer as the display layer registers it), the texture-identifier map, and
// the frame, present and thread-ownership brackets through the platform calls.
// GLSL programs (GlslGpuProgramGLES) with their parameters, vertex declarations and draws
// (GfxDeviceGLESDraw.cpp: per-draw built-in matrices, statistics, memory-barrier bookkeeping).
// Compute (ComputeGLES.cpp): compute programs reflected into kernel records, their constant
// buffers, uniforms and resources, dispatches, compute buffers with append counters in one
// shared counter buffer, random-write targets (bound by every draw).
// Batched draws: DrawBatchGLES.cpp.
// Thread of the device (the main thread here).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/PendingMipsGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

class BufferGLES;
class DataBufferGLES;
class FrameBufferGLES;
class GfxContextMapGLES;
class GlslGpuProgramGLES;
class GpuProgramParameters;

// A surface wrapping GL objects: a texture (through its identifier) or a renderbuffer.
// Plain data: the device allocates records zeroed. Copies of a surface share refCount and so
// one GL texture (RenderSurfacesGLES.h).
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t buffer = 0; // GL colour renderbuffer (0: none)
    uint32_t format = 0; // GL internal format of a display buffer
    uint32_t graphicsFormat = 0;
    uint32_t stencilBuffer = 0; // GL stencil renderbuffer (0: none)
    std::atomic<int32_t>* refCount = nullptr;
};

class GfxDeviceGLES : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;
    // The renderer code before Init (Init replaces it by its level's, level 0 keeps it).
    void SetRendererCode(GfxDeviceRenderer renderer) { SetRenderer(renderer); }

    // Render thread, a context current: GL loaded for the level (which the loader may lower),
    // the caps filled, the default states made. False, with a log line naming what is missing,
    // without a current context or without one of the level's mandatory entry points.
    bool Init(ContextLevelGLES level);
    ContextLevelGLES GetContextLevel() const;
    // Handle 1: the platform's current context; another handle gets its own record on first sight.
    void ActivateGraphicsContext(GLContextHandle context);
    ApiGLES& GetApi() { return m_Api; }
    DeviceStateGLES& GetState() { return m_State; }
    GfxContextMapGLES& GetContextMap() { return *m_Contexts; }
    // The current context's frame buffer (null before Init).
    FrameBufferGLES* GetFrameBuffer() const;

    // --- State ---
    void InvalidateState() override;
    void BeginPluginRendering() override;
    void EndPluginRendering() override;
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil) override;
    // GL keeps the engine's orientation: nothing to invert.
    void SetInvertProjectionMatrix(bool) override {}
    const DeviceBlendState* CreateBlendState(const GfxBlendState& desc) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& desc) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& desc) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilReference(int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() override { return false; }
    void SetInvertCulling(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_State.viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_State.scissorEnabled; }
    RectInt GetScissorRect() override { return m_State.scissor; }

    // --- Programs and draws (GfxDeviceGLESDraw.cpp) ---
    // Programs of the second stage entry are used (one program holds every stage); parameter
    // blocks are GpuProgramParameters, prepared data the value stream (dynamic_array<uint8_t>).
    // The parameter block is read at every draw until the next call: it must live that long.
    void SetShadersThreadable(GpuProgram* const* programs, const void* const* parameterBlocks, const void* const* preparedData) override;
    // The context lives on one thread: a threaded client stages its writes.
    void* BeginBufferWriteThreaded(GfxBuffer*, size_t, size_t) override { return nullptr; }
    void DeleteGpuProgram(GpuProgram* program) override;
    // The label of a GLSL program's GL programs (debug tools).
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // bindings: GpuTextureBinding records; an unknown texture binds name 0 as a 2-D texture.
    void SetTextures(ShaderType stage, int count, const void* bindings) override;
    void BeforeDrawCall() override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration) override;
    // The draws of DrawBuffers for one eye pass; stereoInstancing doubles every instance count.
    void DrawBuffersStereo(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
        VertexDeclaration* declaration, int attributeRange, bool stereoInstancing);
    void DrawBuffersWithState(const DrawBatchRecord& batch) override;
    void DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology, int argumentBuffer, uint32_t argumentOffset) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset) override;
    void DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex) override;
    void DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset) override;
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_CurrentProgram; }
    uint64_t GetParameterUploadCounter() const { return m_ParameterUploadCounter; }

    // --- Compute (ComputeGLES.cpp) ---
    // Null without compute shaders, or when the code does not compile or link (logged).
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // resources: a ComputeKernelBinding. update: refresh the kernel's lists from the program,
    // else rebuild them (a storage buffer named among the kernel's outputs stays an output).
    void BindComputeProgramResources(ComputeProgramHandle program, const void* resources, bool update) override;
    // Handles 0 without compute shaders.
    void CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles) override;
    void DestroyComputeConstBuffers(int count, ConstantBufferID* handles) override;
    // uniform: a GpuValueParameter of the program's loose uniforms (index: the GL location).
    void SetComputeUniform(ComputeProgramHandle program, const void* uniform, size_t size, const void* data) override;
    // valuesA: sizes, valuesB: offsets into data; bindings: uniform-buffer bind points (-1 unused).
    void UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* valuesA, const uint32_t* valuesB, const int* bindings) override;
    // resources: a ComputeResourceList.
    void UpdateComputeResources(const void* resources) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, GfxBuffer* arguments, uint32_t offset) override;
    // Indices 0 to 7; others are refused with a warning.
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;
    // size 0: the whole buffer from offset; a range past the buffer is refused (logged).
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, int value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;
    // Nothing unless both buffers are of equal size.
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    // The live compute buffer of the id (GfxBufferDesc::id), else null.
    BufferGLES* FindComputeBuffer(int32_t id) const;
    // The texture as an image (an sRGB one through a linear view); nothing for an unknown id.
    void BindImageTexture(TextureID texture, int unit, int mipLevel);
    // counter: counter information (ComputeKernel.h). Binding bit 31: a texture buffer sampled
    // on unit (binding & 0xFFFF); bit 30: a texture buffer as an image; 0x7FFFFFFF: no binding.
    void BindStorageBuffer(int32_t buffer, int32_t binding, uint64_t counter, bool markUsed, bool markWritten);
    static constexpr int kCounterSlots = 256;
    // Which buffer's counter each 4-byte slot of the shared counter buffer holds (null: none).
    const BufferGLES* GetCounterSlotOwner(int slot) const { return slot >= 0 && slot < kCounterSlots ? m_CounterSlots[slot] : nullptr; }

    // --- Memory barriers: uses add pending bits, each draw issues what its mask allows ---
    static constexpr uint32_t kBarrierMaskDraw = 0x3C2F;
    static constexpr uint32_t kBarrierMaskIndirect = 0x3C6F;
    static constexpr uint32_t kBarrierMaskCompute = 0x382C;
    static constexpr int kBarrierKindTextureFetch = 3;
    static constexpr uint32_t kBarrierTextureFetch = 0x8;
    static constexpr int kBarrierKindCommand = 5;
    static constexpr uint32_t kBarrierCommand = 0x40;
    void AddPendingBarriers(uint32_t bits) { m_PendingBarriers |= bits; }
    void SetBarrierMask(uint32_t mask) { m_BarrierMask = mask; }
    void FlushMemoryBarriers();
    // kind: index into the 13 barrier kinds (0 vertex attributes ... 12 shader storage).
    void IssueMemoryBarrierIfWritten(uint64_t writeClock, int kind);
    uint64_t GetBarrierClock() const { return m_BarrierClock; }
    uint32_t GetPendingBarriers() const { return m_PendingBarriers; }
    uint32_t GetBarrierMask() const { return m_BarrierMask; }

    // --- Operations of later work (textures, read-back) ---
    // settings: a TextureSamplerParams; applied to the texture's own parameters.
    void SetTextureParams(TextureID texture, const void* settings) override;
    // The sheet's values and textures into the bound program's uniforms and samplers, over what
    // its pass set, until the next pass or sheet; nothing without a bound program.
    void SetShaderProperties(const ShaderPropertySheet& sheet) override;
    bool IsShaderActive(ShaderType stage) override;
    void DestroySubProgram(void*) override {}
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    // The back buffer's depth into the depth surface's texture; the colour surface is not used.
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // format: graphics format; depthFormat: the depth kind (0 none, 1 16-bit, 2 with stencil).
    bool CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags) override;
    bool CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t flags) override;
    // Texture uploads (TexturesGLES.h): format is the graphics format of data; every level of
    // mipCount is given.
    void UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t flags) override;
    void UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t size, int faceSize, int count, int format, int mipCount, uint32_t flags) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(const int32_t (&arguments)[8]) override;
    void CopyTextureRegion(const int32_t (&arguments)[17]) override;
    void SetTextureName(TextureID texture, const char* name) override;
    // Nothing without debug labels or for surfaces of flag 0x40; a surface without texture
    // labels its renderbuffer.
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    // The GL texture or buffer name (0 when there is none).
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    // The plug-in fills level 0 of the texture between its two events (7/8, or 9/10 for the
    // second record version); nothing is uploaded when it leaves the data pointer null.
    void IssuePluginCustomTextureUpdate(GfxPluginCallback callback, const void* parameters) override;
    // Sparse 2-D textures (SparseTexturesGLES.h).
    SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, uint32_t format, int mipCount) { return m_SparseTextures.Create(*this, texture, width, height, format, mipCount); }
    void UpdateSparseTile(TextureID texture, int tileX, int tileY, int mip, const void* data) { m_SparseTextures.UpdateTile(*this, texture, tileX, tileY, mip, data); }
    const SparseTexturesGLES& GetSparseTextures() const { return m_SparseTextures; }
    // The GL texture, its entry and its sparse record.
    void DeleteTexture(TextureID texture) override;
    void CaptureScreenshot(int, int, int, int, uint8_t*) override {}
    // The rectangle of the active colour target into the image at (destinationX, destinationY)
    // (ReadPixelsGLES.cpp), a multisampled target through a resolved copy; false, writing
    // nothing, when it does not fit the image or no conversion into the image's format exists.
    bool ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY) override;
    // The rectangle of the active colour target into the surface's texture at (0, 0)
    // (GrabGLES.cpp); nothing for a back-buffer surface.
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height) override;
    // The blitter of drawn grabs (keeps the texture's alpha), made at first use.
    TextureBlitterGLES& GetGrabBlitter();

    // --- Buffers ---
    // Null, logged, for a compute kind on a device without compute shaders.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    // The whole contents from data (none: storage only).
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags) override { UpdateBuffer(buffer, data, flags); }
    // The bytes are collected and uploaded at EndBufferWrite; null for a range past the buffer.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // Moves each changed key's binding to the new key's constant buffer (made zeroed).
    void ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount) override;
    void SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count) override;
    void UpdateConstantBuffer(ConstantBufferID id, const void* data, size_t size) override;
    void UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size) override;
    void PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size) override;
    ConstantBuffersGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    // A frame fence is the buffer pool's frame: fence points at a 32-bit frame number.
    void InsertGPUFence(GPUFence* fence) override;
    // Passed once the pool's completed frame reached it (or it is a frame still to come).
    bool HasGPUFencePassed(uint32_t fence) override;

    // --- Surfaces ---
    RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    int GetRenderSurfaceRecordSize(bool) override { return static_cast<int>(sizeof(RenderSurfaceGLES)); }
    // Drops the surface's share of its GL storage (RenderSurfacesGLES.h).
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void DiscardContents(RenderSurfaceBase* surface, uint32_t flags) override;
    // The framebuffer that renders into the pair in the current context (replaces an earlier one).
    void MakeFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name);
    // 0 when the pair has none in the current context.
    uint32_t GetFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    TextureIdMapGLES& GetTextureIdMap() { return m_TextureIdMap; }
    // Forgets the surface's framebuffers and active or back-buffer use, frees it, nulls the handle.
    void DestroyRenderSurface(RenderSurfaceBase** surface) override;
    // native: a GL texture name of this context's share group; dimension: the engine texture
    // dimension (2-6). The identifier's entry takes it (an engine-made texture it held is
    // deleted); a name the context does not know, or another dimension, is refused (logged).
    void RegisterNativeTexture(TextureID textureID, void* native, int dimension) override;
    // The entry goes and its name is unbound everywhere; the GL texture is not deleted.
    void UnregisterNativeTexture(TextureID textureID) override;
    // The entry's GL name becomes name, made outside the engine; an engine-made name it held is
    // deleted. False (logged, nothing changed) for a name the context does not know.
    bool AdoptTextureName(TextureGLES& entry, uintptr_t name, uint32_t target);
    // The display's own records are the back-buffer surfaces and the current frame buffer's
    // default set (its framebuffer is the one registered for the pair).
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // The current frame buffer takes the set (nothing when it is the active one, unless flag
    // 0x10 asks to apply it now).
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

    // --- Frames and threads ---
    bool IsRenderingSupported() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FlushGPU() override;
    void FinishGPU() override;
    // The main context current on the acquiring thread, none on the releasing one.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // --- Bindings for the display layer and the present copy (through ApiGLES's caches) ---
    // target GL_FRAMEBUFFER binds draw and read; a bind of the cached name is skipped.
    void BindFramebuffer(uint32_t target, uint32_t name);
    uint32_t GetBoundFramebuffer(uint32_t target) const;
    // A change of context makes the context's record current and resets GL state for it.
    void SetCurrentContext(void* context);
    void BindTexture2D(int unit, uint32_t name);
    // Binds on unit 0 without a sampler object, through the device's unit cache.
    void BindTextureOnUnit0(uint32_t name, uint32_t target);
    // Unbinds name from every unit holding it; the active unit is restored.
    void UnbindTexture(uint32_t name);
    void UseProgram(uint32_t name);
    // target GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER; a bind of the cached name is skipped.
    void BindBuffer(uint32_t target, uint32_t name);
    // The program and buffer bindings GL holds, as the caches know them.
    uint32_t GetUsedProgram() const;
    uint32_t GetBoundBuffer(uint32_t target) const;

    // --- Single-pass stereo (the stereo record's calls) ---
    void ApplyEyeRect(const RectInt& rect) override;
    void SetEyeRectPair(const RectInt&, const RectInt&) override {}
    void ApplyEyeRect2(const RectInt& rect) override;
    void BindEyeConstants(int eye, bool switching) override;
    void RegisterConstantBlock(int block, const char* shaderName, int size, const void* blockBytes) override;
    void UploadBlock(int block, const void* blockBytes) override;
    void UploadBlockMatrix(int block, int byteOffset, const Matrix4x4f& matrix) override;
    void UploadBlockVector(int block, int byteOffset, const Vector4f& vector) override;

private:
    void SendBuiltinMatrix(int builtin, const Matrix4x4f& matrix);
    // One upload of bytes, counted for the buffer's vertex and index targets.
    void CountUpload(const GfxBuffer* buffer, uint64_t bytes);
    void CountDraw(const DrawBuffersRange& range, bool indexed, bool firstRecord);
    void ReportTopologyMismatch(int topology);
    void BindRandomWriteTargets();
    DataBufferGLES* GetSharedCounterBuffer();
    // The slot's count back into its owner's own counter storage; the slot becomes free.
    void EvictCounterSlot(int slot);
    // A compute buffer about to be deleted leaves the map, its slot and the random-write targets.
    void ForgetComputeBuffer(BufferGLES* buffer);
    // The compute buffer with the id, for indirect arguments (null when absent or without storage).
    BufferGLES* FindArgumentBuffer(int32_t id) const;
    void ForgetSurface(const RenderSurfaceBase* surface);
    void UpdateFramebufferSRGB();
    void ApplyFrontFace();
    const DeviceRasterState* AdjustedRasterState(const DeviceRasterState* state);

    // Members in construction order; the destructor frees them in reverse.
    GfxContextMapGLES* m_Contexts = nullptr;
    ApiGLES m_Api;
    DeviceStateGLES m_State;
    ConstantBuffersGLES m_ConstantBuffers;
    uint32_t m_StereoBlocks[2] = {ConstantBuffersGLES::kNotFound, ConstantBuffersGLES::kNotFound};
    int m_InstancingArraySize = 0;
    TextureIdMapGLES m_TextureIdMap;
    PendingMipsGLES m_PendingMips;
    SparseTexturesGLES m_SparseTextures;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    TextureBlitterGLES m_GrabBlitter;
    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParameters = nullptr;
    // Change stamps of parameter uploads start at 1: loose uniforms never written carry 0.
    uint64_t m_ParameterUploadCounter = 1;
    dynamic_array<uint8_t> m_SheetValueStream{kMemGfxDevice};
    bool m_PerDrawDirty = true;
    uint32_t m_BuiltinsProgram = 0; // the GL program the built-in matrices were last sent to
    uint64_t m_LastTopologyMismatch = ~0ull; // (GL program, topology) reported last
    const GpuBuiltinMatrixParameter* m_Builtins[kGpuBuiltinMatrixCount] = {};
    uint64_t m_BarrierClock = 1;
    uint32_t m_PendingBarriers = 0;
    uint32_t m_BarrierMask = kBarrierMaskDraw;
    uint64_t m_LastBarrier[13] = {};
    std::unordered_map<int32_t, BufferGLES*> m_ComputeBuffers;
    std::unordered_map<ConstantBufferID, DataBufferGLES*> m_ComputeConstantBuffers;
    DataBufferGLES* m_CounterBuffer = nullptr; // made at first use
    BufferGLES* m_CounterSlots[kCounterSlots] = {};
    bool m_RequestedSRGBWrite = false;
    CullMode m_ForcedCullMode = CullMode::Unknown;
    bool m_Initialized = false;
    GLContextHandle m_ActiveContext = kNoGLContext; // of the last activation; none after a release
    GLContextHandle m_ReleasedContext = kNoGLContext; // the one a release let go of, until the next acquire
};

// The OpenGL ES device for renderer 8, 11 or 17 at the level the renderer and the platform's
// rendering API ask for; null (nothing left behind) when it cannot be made.
GfxDeviceGLES* GfxDeviceCreateGLES(GfxDeviceRenderer renderer);
// The requested level: 8 ES 2.0, 11 the boot option "gles-context-level" ("es2.0", "es3.0",
// "es3.1", "es3.1aep", "es3.2"), else ES 3.2 (or API - 1 for API codes 2 to 5), 17 GL 4.5, else none.
// An unknown option value is logged and left out.
ContextLevelGLES RequestedContextLevel(GfxDeviceRenderer renderer, GfxRenderingAPI api);
// The level a "gles-context-level" value names; none for anything else.
ContextLevelGLES ContextLevelFromBootOption(const char* value);
// " <OpenGL ES 3.0>" and its kind; the "(no extensions)" texts with "-force-clamped".
const char* GetContextLevelDescription(ContextLevelGLES level);

// The current device when it is an OpenGL ES device (renderer 8, 11 or 17), else null.
GfxDeviceGLES* GetGfxDeviceGLES();
// The frame buffer of the device's current context.
FrameBufferGLES* GetCurrentFrameBufferGLES(GfxDeviceGLES& device);

// A headless run's log repeats run to run: there a device's context is logged by its number (the
// first made is 1), not by its address.
void SetGLESContextsLoggedByNumber(bool byNumber);

// Tests: replaces ApiGLES::Init during device Init (a recording table instead of the driver).
// Null restores the driver.
typedef void (*ApiGLESInitOverride)(ApiGLES& api, ContextLevelGLES level);
void SetApiGLESInitOverrideForTesting(ApiGLESInitOverride init);

// Surfaces of the device (Runtime/GfxDevice/opengles): made when surface is null, else updated.
// textureID 0 and renderbuffer 0: no native storage of that kind.
RenderSurfaceBase* CreateRenderSurfaceGLES(GfxDeviceGLES& device, bool isColor, int dimension, uint32_t textureID,
    uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc);
RenderSurfaceBase* UpdateRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool isColor, int dimension,
    uint32_t textureID, uint32_t renderbuffer, uint32_t format, uint32_t flags, const DisplayBufferDesc& desc);
// A surface without native storage (flag 0x40).
RenderSurfaceBase* CreateNativelessRenderSurfaceGLES(bool isColor, const DisplayBufferDesc& desc);
// The surface's identifier (one allocated when it has none and name is not 0; 0 when neither),
// with the GL texture name recorded for it. Needs a current OpenGL ES device.
uint32_t RegisterTextureGLES(RenderSurfaceBase* surface, uint32_t name);
