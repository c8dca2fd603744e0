#pragma once
// GfxDeviceClient: the main thread's face of the graphics device in the client modes. Each
// operation answers from the client's own copy of the state, writes a command into the stream
// that the worker ("TrelmGfxDeviceWorker", GfxDeviceWorker) replays on the real device, or runs
// on the real device (forwarded).
//
// serialise: operations write commands. threaded: a worker thread exists (mode 2 and up).
// Operations whose commands this client does not write yet are forwarded: directly when the
// main thread may drive the real device (mode 1, or while it holds the device), else inside an
// ownership hand-over, which first lets the worker finish every earlier command, so the order of
// calls reaching the real device is kept either way (GfxDeviceClientForwarded.cpp).
//
// One writer: the thread that created the client. GPU programs made or deleted on other threads
// go through the worker's program queue (GfxCreateGpuProgramQueue), never into the stream.
//
//   [machinery]   construction, adoption of the real device, render thread, hand-over, fences
//   [state]       state objects, flags, matrices, viewport, scissor (GfxDeviceClientState.cpp)
//   [shaders]     textures, programs, value streams, constant buffers (GfxDeviceClientShaders.cpp)
//   [buffers]     staged and mapped writes, updates, deletion (GfxDeviceClientBuffers.cpp)
//   [draws]       draws, pass counts, device scopes (GfxDeviceClientDraws.cpp)
//   [textures]    uploads, native textures, deletion (GfxDeviceClientTextures.cpp)
//   [surfaces]    surface records, render targets, back buffer (GfxDeviceClientSurfaces.cpp)
//   [frames]      frames, presents, flushes, callbacks, GPU fences, back-buffer re-pointing
//                 (GfxDeviceClientFrames.cpp)
//   [stats]       immediate mode, frame statistics, depth bias, eyes, debug groups
//                 (GfxDeviceClientStats.cpp)
//   [plug-ins]    texture arrays, copies, names, streaming, plug-in events
//                 (GfxDeviceClientPlugins.cpp)
//   [readback]    screenshots, read pixels, grabs, asynchronous readback
//                 (GfxDeviceClientReadback.cpp)
//   [forwarded]   everything else (GfxDeviceClientForwarded.cpp)

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxRecordingContext.h"

#include <array>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_map>

class GfxDeviceWorker;
class ShaderPropertySheet;
class ThreadedDisplayList;
struct GfxClientRenderSurface;
struct GfxComputeConstantBufferRecord;
struct GfxDynamicVBOChunkCommand;
class ThreadedStreamBuffer;

// Client state records: the descriptor first (so the record serves the real device as its
// descriptor), then the real device's object, filled at once or by the worker's replay.
struct ClientDeviceBlendState
{
    GfxBlendState sourceState;
    const DeviceBlendState* deviceState = nullptr;
};
struct ClientDeviceDepthState
{
    GfxDepthState sourceState;
    const DeviceDepthState* deviceState = nullptr;
};
struct ClientDeviceStencilState
{
    GfxStencilState sourceState;
    const DeviceStencilState* deviceState = nullptr;
};
struct ClientDeviceRasterState
{
    GfxRasterState sourceState;
    const DeviceRasterState* deviceState = nullptr;
};

// The operations a client answers from its own state, never passing them to the real device: a
// device-call log of a threaded run lacks them where a direct run has them.
extern const char* const kGfxClientAnsweredOperations[];
extern const int kGfxClientAnsweredOperationCount;

class GfxDeviceClient : public GfxDevice
{
public:
    static constexpr uint32_t kDefaultRingSize = 0x800000;

    // Threaded unless the mode is 1 (then no ring and no worker thread). worker null: the client
    // makes its own for its ring.
    GfxDeviceClient(MemLabelId label, uint32_t flags, uint32_t ringSize, GfxDeviceWorker* worker = nullptr);
    ~GfxDeviceClient() override;

    // ---------------------------------------------------------------- [machinery]
    // Takes the real device (null clears it): its renderer, frames in flight, device-state key.
    // The worker gets it too and owns it from now on.
    void AdoptRealDevice(GfxDevice* device);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    int GetOwnershipCount() const { return m_OwnershipCount; }
    // The stream commands go to now (null in mode 1 outside a recording).
    ThreadedStreamBuffer* GetCurrentStream() const { return m_CurrentStream; }
    GfxRecordingContext& GetCurrentContext() { return *m_CurrentContext; }

    // ---------------------------------------------------------------- [display lists]
    // From here every command goes into a recording (GfxDeviceClientDisplayLists.cpp); false
    // when one is in progress already (no nesting).
    bool BeginRecording();
    // Ends it and runs what it recorded once with sheet's values; *out the new list (one
    // reference, the caller's), or null and false when the recording cannot be replayed.
    bool EndRecording(ThreadedDisplayList** out, const ShaderPropertySheet* sheet);
    // A call of list (ThreadedDisplayList::Call): through the render thread, or at once.
    void ReplayDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* sheet);

    // Mode 2 and up: the real device goes to the new render thread.
    void StartGfxDeviceWorkerThread();
    // The render thread ends and the main thread takes the real device; from then on every
    // operation is forwarded. Nothing without a thread or a real device.
    void StopGfxDeviceWorkerThread();

    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    uint32_t InsertCPUFence() override;
    bool HasCPUFencePassed(uint32_t fence) override;
    void WaitOnCPUFence(uint32_t fence) override;

    // ---------------------------------------------------------------- [state]
    void InvalidateState() override;
    void BeginPluginRendering() override {}
    void EndPluginRendering() override {}
    void SetMaxFramesInFlight(int count) override;
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetPluginFlag() override;
    int GetRenderJobCount() override;
    int GetMinRenderJobSize() override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& desc) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& desc) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& desc) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRecordedDeviceValue(int value) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void UpdateStereoMatrices(int eye) override;
    void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix) override;
    void SetStereoEyeVector(int eye, const Vector4f& value) override;
    void SetStereoEyeVectors(const Vector4f* values, int kind) override;
    void SetStereoTarget(int a, int b, int c, int d) override;
    void SetSinglePassStereo(int mode) override;
    void PushStereoMatrices() override;
    void PopStereoMatrices() override;
    void SetInvertCulling(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorEnabled == 1; }
    RectInt GetScissorRect() override { return m_ScissorRect; }
    void CopyBuiltinStateFrom(GfxDevice& other) override;
    void SetThreadOwnerID(std::thread::id) override {}
    void SaveBuiltinState(GfxBuiltinState& out) override;
    void RestoreBuiltinState(const GfxBuiltinState& state) override;
    void SetBuiltinVector(int index, const Vector4f& value) override;
    void SetBuiltinMatrix(int index, const Matrix4x4f& value) override;
    void SetBuiltinTexture(int index, int32_t textureID, int32_t dimension) override;
    void SetCameraWorldClipPlanes(const Vector4f* planes) override;

    // ---------------------------------------------------------------- [shaders]
    void SetShaderProperties(const ShaderPropertySheet& sheet) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& sheet) override;
    void SetTextures(ShaderType stage, int count, const void* bindings) override;
    void SetSamplers(ShaderType stage, int count, const void* samplers) override;
    void SetTextureParams(TextureID texture, const void* settings) override;
    GpuProgram* CreateGpuProgram(int programType, const char* source, size_t sourceSize, GpuProgramCreation& creation) override;
    void SetShadersMainThread(const void* stages, const ShaderPropertySheet* local, const ShaderPropertySheet* global) override;
    bool IsShaderActive(ShaderType stage) override;
    void DestroySubProgram(void* subProgram) override;
    void DeleteGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(ConstantBufferID id, const void* data, size_t size) override;
    void ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount) override;
    void AllocateConstantBufferData(void** blocks, const size_t* sizes, int count) override;
    void SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count) override;
    void ReleaseSharedMeshData(GfxSharedObject* object) override;
    void ReleaseSharedArrayData(GfxSharedObject* object) override;
    void ReleaseSharedPropertySheet(GfxSharedObject* object) override;

    // ---------------------------------------------------------------- [buffers]
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRegion* regions, int count, size_t begin, size_t end, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;

    // ---------------------------------------------------------------- [draws]
    void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration) override;
    void DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology, int argumentBuffer, uint32_t argumentOffset) override;
    void IncrementPassCount() override;
    void CloseDeviceScope(int scope) override;
    void GetDynamicBufferForTopology(uint32_t kind, uint32_t count, uint32_t elementSize) override;
    void DrawBuffersAfterGeometryJob(int& geometryJob, const DynamicBufferChunk* vertices, uint32_t vertexStride, const DynamicBufferChunk* indices, int indexSize, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration) override;
    void ScheduleDynamicGeometryJob(int geometryJob, JobForEachFunc* function, JobFunc* combine, GeometryJobFenceCallback* fenceCallback, void* userData, int count, const DynamicBufferChunk* vertices, const DynamicBufferChunk* indices) override;
    void DrawBuffersWithState(const DrawBatchRecord& batch) override;
    void ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count) override;
    void EndGeometryJob(int& geometryJob) override;
    void CompleteGeometryJobs(int count) override;
    void BeginDynamicBatch(uint32_t a, uint32_t b, int stride, const void* draw, int vertexCapacity, int indexCapacity, int topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, int firstVertex, int vertexCount, const void* indices, int indexCount, uint64_t transformFlags, uint32_t sourceStride, uint32_t extraBytes) override;
    void EndDynamicBatch(int transformType) override;
    void ReservedHookH(void* p) override;
    void ReservedHookI(void* p, void* q) override;
    void ReservedHookJ(const void* elements, int count, int a, int b, int c, int d, int e, int f) override;
    void UpdateSkinBuffer(void* p, void* q) override;

    // ---------------------------------------------------------------- [textures]
    void RegisterNativeTexture(TextureID texture, void* native, int value) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t flags) override;
    void UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override;

    // ---------------------------------------------------------------- [surfaces]
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DestroyRenderSurface(RenderSurfaceBase** surface) override;
    void ClearActiveSurfaceUsage() override;
    void ClearSurfaceUsage(RenderSurfaceBase* surface) override;
    // Only the statistics usage marks: the real device prepares its draws itself.
    void BeforeDrawCall() override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    int GetActiveRenderTargetWidth() override;
    int GetActiveRenderTargetHeight() override;
    bool IsActiveRenderTargetBackBuffer() override;
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void SetFrameTimingParameters(const void* entry) override;
    int GetRenderSurfaceRecordSize(bool color) override;
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags) override;
    bool CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t flags) override;
    void ConfigureColorSurface(RenderSurfaceBase* surface, bool value) override;
    void ConfigureDepthSurface(RenderSurfaceBase* surface, bool value) override;
    void ApplyColorSurfaceTextureSettings(RenderSurfaceBase* surface, int a, int b, bool c, float d) override;
    void ApplyDepthSurfaceTextureSettings(RenderSurfaceBase* surface, bool a, int b, int c, bool d, float e) override;
    void SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void AttachRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous) override;
    void DiscardContents(RenderSurfaceBase* surface, uint32_t flags) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    bool HasRandomWriteTargets() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    void BeginRenderPass(const RenderPassSetup& setup) override;
    void NextSubPass() override;
    void EndRenderPass() override;

    // ---------------------------------------------------------------- [dynamic VBO]
    // The commands of the client's ThreadedDynamicVBO (GfxDeviceClientDynamicVBO.cpp): a
    // released chunk with its bytes, its draw, the shared buffers' release. Serialising only.
    void WriteDynamicVBOChunk(const GfxDynamicVBOChunkCommand& chunk, const void* vertices, const void* indices);
    void WriteDynamicVBODraw(VertexDeclaration* declaration);
    void WriteDynamicVBOEndFrame();

    // ---------------------------------------------------------------- [forwarded]
    // Run on the real device, in order with the commands written before (ForwardScope).
    int GetNativeRendererValue() override;
    GfxBuffer* CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t size, uint32_t target, int mode) override;
    void CallObjectSlotTwo(GfxDevice* object, int a, int b) override;
    void* BeginBufferWriteAll(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    GfxBuffer* GetDynamicBuffer(int index, int vertexCount, int* stride = nullptr) override;
    void SyncRenderJobs() override;
    int OpenDeviceScope() override;
    void OpenAndCloseDeviceScope() override;
    TextureID AllocateTextureIDValue() override;
    void AssignSurfaceTextureIDIfNeeded(RenderSurfaceBase* surface) override;
    void FreeTextureIDValue(TextureID texture) override;
    bool CanCreateTextureAsync(TextureID texture, int dimension, bool* flag) override;
    void* CreateTextureUploadRecord(TextureID texture, int dimension, const void* data, int width, int height, int format, int mipCount, int colorSpace) override;
    bool CreateTextureForUploadRecord(const void* desc, void** out) override;
    void FillTextureUpload(void* record) override;
    void FreeTextureUploadHandle(void** handle) override;
    void FinishTextureUpload(void* record) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t size, int faceSize, int count, int format, int mipCount, uint32_t flags) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(const int32_t (&arguments)[8]) override;
    void CopyTextureRegion(const int32_t (&arguments)[17]) override;
    TextureSupportPair QueryTextureSupport(TextureID texture, int a, int b, int c, int d) override;
    void UpdateTextureExternal(TextureID texture, int a, int b, int c, const void* data, size_t size, int e) override;
    bool IsRenderingSupported() override;
    void FlushPendingWork() override;
    void BeginFrame() override;
    void EndFrame() override;
    void RunWithDevice(GfxDeviceCallback callback) override;
    void PresentFrame() override;
    void PresentFrameAndNext(int value) override;
    bool IsReadyToRender() override;
    bool IsValidState() override;
    void FlushGPU() override;
    void FinishGPU() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int topology, int channelMask) override;
    void ImmediateEnd() override;
    void CaptureScreenshot(int x, int y, int width, int height, uint8_t* out) override;
    bool ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height) override;
    void ResetDeviceContext(int argument) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float factor, float units) override;
    void GetGlobalDepthBias(float& factor, float& units) override;
    void PushDebugGroup(const void* marker) override;
    void PopDebugGroup(const void* marker) override;
    void BeginShadowRendering() override;
    void EndShadowRendering() override;
    int ReservedHookC() override;
    void ReservedHookD() override;
    void ReservedHookE() override;
    void ReservedHookF() override;
    int ReservedHookG() override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void InsertCustomMarkerCallback(GfxPluginCallback callback, int event, void* data) override;
    void InsertCustomMarker(GfxPluginCallback callback, const void* parameters) override;
    void IssuePluginCustomTextureUpdate(GfxPluginCallback callback, const void* parameters) override;
    void NotifyPluginGfxCallbacks(int value) override;
    void IssuePluginCustomBlit(GfxPluginCallback callback, void* userData) override;
    int CreateResourceID() override;
    void ReleaseResourceID(int id) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, int value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc& request) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void BindComputeProgramResources(ComputeProgramHandle program, const void* resources, bool resolved) override;
    void CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles) override;
    void DestroyComputeConstBuffers(int count, ConstantBufferID* handles) override;
    void SetComputeUniform(ComputeProgramHandle program, const void* uniform, size_t size, const void* data) override;
    void UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* valuesA, const uint32_t* valuesB, const int* bindings) override;
    void UpdateComputeResources(const void* resources) override;
    void SetComputeProgram(ComputeProgramHandle* program) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, GfxBuffer* buffer, uint32_t offset) override;
    void SetComputeHint(int value) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset) override;
    void DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex) override;
    void DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset) override;
    void VRBeginEye(int value) override;
    void VREndEye(int value) override;
    void SetStereoActiveEye(int eye) override;
    void GetVRWindowValue(int a, int b) override;
    bool SupportsFeatureA() override;
    int GetDeviceStateKey() override;
    int QueryValueA() override;
    bool RefreshBackBufferSurfaces(int value) override;
    void StreamTextureCommand(int command, void* data) override;
    void UploadTextureStreamingData(int a, int b, void* data) override;
    void ExecuteRenderJobs(int count, GfxRenderJobCallback callback, void** items, void* userData, JobFence* fence) override;
    GfxJobsSyncPoint GetDefaultGfxJobsSyncPoint() override;
    RenderSurfaceBase* CreateSurfaceWrapper() override;
    void InitSurfaceWrapper(RenderSurfaceBase*& wrapper, RenderSurfaceBase* real, int value) override;
    void ReleaseSurfaceWrapper(RenderSurfaceBase*& wrapper) override;
    void InsertGPUFence(GPUFence* fence) override;
    void WaitOnGPUFence(GPUFence* fence) override;
    void RunFrameCallbacks() override;
    bool HasGPUFencePassed(uint32_t fence) override;
    void ProcessPendingWork() override;
    void AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings) override;
    void WaitForAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings) override;
    void SetStencilReference(int stencilRef) override;
    void SendVREvent(int32_t event, uint64_t data) override;
    void UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size) override;
    void PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size) override;
    bool HandleInvalidState() override;
    void SetActiveColorSpaceLinear(bool linear) override;
    int GetPresentTiming() override;
    void SetBackBufferDisplay(int displayIndex, const RectInt& rect) override;
    void SetStereoEye(int eye) override;
    void SignalFrameEnd() override;
    void FinishFrameBookkeeping() override;
    void BeginProfileEvent(const char* name) override;
    void EndProfileEvent() override;

private:
    friend class GfxDeviceClientTestAccess;

    // An operation that must reach the device now (it waits for the worker, presents, or is
    // forwarded) while a display list records: the list can no longer be replayed, and the
    // operation goes to the main ring, or to the device in mode 1, as if nothing recorded.
    class OutsideRecording
    {
    public:
        explicit OutsideRecording(GfxDeviceClient& client);
        ~OutsideRecording();
        OutsideRecording(const OutsideRecording&) = delete;
        OutsideRecording& operator=(const OutsideRecording&) = delete;

    private:
        GfxDeviceClient& m_Client;
        bool m_Active;
        ThreadedStreamBuffer* m_Stream = nullptr;
        bool m_Serialize = false;
    };

    // See the header comment: the real device, reached without breaking the order of commands.
    class ForwardScope
    {
    public:
        explicit ForwardScope(GfxDeviceClient& client);
        ~ForwardScope();
        ForwardScope(const ForwardScope&) = delete;
        ForwardScope& operator=(const ForwardScope&) = delete;

    private:
        OutsideRecording m_Outside;
        GfxDeviceClient& m_Client;
        bool m_HandedOver;
    };

    template<size_t N> struct DescriptorKey
    {
        std::array<uint8_t, N> bytes;
        explicit DescriptorKey(const void* descriptor) { memcpy(bytes.data(), descriptor, N); }
        bool operator<(const DescriptorKey& other) const { return bytes < other.bytes; }
    };
    template<class Record, class Descriptor> using StateCache = std::map<DescriptorKey<sizeof(Descriptor)>, Record>;
    template<class Record, class Descriptor, class DeviceState>
    const DeviceState* CreateState(StateCache<Record, Descriptor>& cache, const Descriptor& desc, uint32_t command,
                                   const DeviceState* (GfxDevice::*create)(const Descriptor&));

    // Writes the id at the current stream (the caller writes the arguments after it).
    void WriteCommand(uint32_t id);
    ThreadedStreamBuffer& Stream() { return *m_CurrentStream; }
    // Publishes the current stream and waits until the worker signals the acknowledgement.
    void SubmitAndWaitForWorker();
    void SetOwnerToMainThread();
    // After a program request was queued: the writer wakes the worker with a command in the
    // main ring, any other thread through the ring's reader wake-up alone.
    void WakeWorkerForQueue();
    // An upload's data after its block: by pointer when flags bit 0 is set, else copied.
    void WriteUploadData(const void* data, size_t size, uint32_t flags);
    // A whole buffer's data after its command (nothing for null data), then the publication.
    void WriteWholeBufferData(GfxBuffer* buffer, const void* data, uint32_t flags);
    // The base state's invalidation, then identity matrices (the client's copy only).
    void ResetOwnState();
    // [display lists]: the recording context emptied and context 0 current again; the open
    // recording given up at shut-down (said once).
    void CloseRecording();
    void DropOpenRecording();
    // [draws]: the buffers a draw being recorded reads, for the list to drop its draws when one
    // is deleted later.
    void NoteRecordedBuffers(const GfxBuffer* indices, const VertexStreamSource* streams, int streamCount);
    GfxComputeConstantBufferRecord* FindComputeConstantBuffer(ConstantBufferID handle) const;
    // [surfaces]: a fresh client record (memory label "GfxThread"), a command naming one record,
    // a byte item, a statistics usage mark of a client record (other records have none).
    GfxClientRenderSurface* NewClientSurface(bool color);
    void WriteSurfaceCommand(uint32_t id, RenderSurfaceBase* surface);
    void WriteByteItem(bool value);
    static void MarkSurfaceUsage(RenderSurfaceBase* surface, uint32_t usage);
    bool CreateSurface(uint32_t id, RenderSurfaceBase* surface, int format, uint32_t flags);
    const RenderSubPass* CurrentSubPass() const;
    // The client records the base state names as its back buffer (GetBackBufferColorSurface):
    // made with the client, pointed at the real device's back buffer at adoption.
    void CreateBackBufferProxies();
    void DestroyBackBufferProxies();
    // [frames]: the frame-end work of the wait point, then the wait for the pending present.
    void WaitForPreviousPresent();
    // [plug-ins]: a name's length (with its terminator) and its bytes, padded to 4.
    void WriteName(const char* command, const char* name);

    GfxDeviceWorker* m_Worker = nullptr;
    // Replays display lists on this thread when the client does not serialise (made at the
    // first such call).
    GfxDeviceWorker* m_MainThreadReplayer = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded = false;
    bool m_Serialize = false;
    int32_t m_RecordingDepth = 0;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    GfxRecordingContext m_Contexts[2];
    GfxRecordingContext* m_CurrentContext = &m_Contexts[0];
    int32_t m_OwnershipCount = 0;
    uint32_t m_CurrentCPUFence = 0;
    std::thread::id m_WriterThread;
    int32_t m_CachedDeviceStateKey = 0;
    // A present was written and not waited for yet; presents written so far.
    bool m_PresentPending = false;
    uint32_t m_PresentCount = 0;
    // Where the main thread waits for the previous present: 0 BeginFrame, 1 EndFrame, else never.
    int32_t m_PresentWaitMode = 0;
    // Each stage's values of the last SetShadersMainThread, kept for their storage.
    dynamic_array<uint8_t> m_PreparedValues[GfxRecordingContext::kStageCount] = {
        dynamic_array<uint8_t>(kMemGfxThread), dynamic_array<uint8_t>(kMemGfxThread), dynamic_array<uint8_t>(kMemGfxThread),
        dynamic_array<uint8_t>(kMemGfxThread), dynamic_array<uint8_t>(kMemGfxThread), dynamic_array<uint8_t>(kMemGfxThread)};
    // The slots of one stage's values that a recording refreshes, before they move into it.
    GfxDisplayListPatches m_StagePatches;

    // The open write of each buffer the client made: staged memory, or a direct mapping.
    struct ClientBufferWriteStaging
    {
        void* memory = nullptr; // all bits set: the real device mapped the buffer itself
        uint64_t offset = 0;
        uint64_t size = 0;
    };
    std::unordered_map<const GfxBuffer*, ClientBufferWriteStaging> m_ClientWriteStaging;

    StateCache<ClientDeviceBlendState, GfxBlendState> m_BlendStateCache;
    StateCache<ClientDeviceDepthState, GfxDepthState> m_DepthStateCache;
    StateCache<ClientDeviceStencilState, GfxStencilState> m_StencilStateCache;
    StateCache<ClientDeviceRasterState, GfxRasterState> m_RasterStateCache;

    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_ScissorRect = {0, 0, 0, 0};
    int32_t m_ScissorEnabled = 0;

    // The targets of the last render-target set-up (client records, or the display's own).
    RenderSurfaceBase* m_BoundColor[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* m_BoundDepth = nullptr;
    int32_t m_BoundColorCount = 0;
    GfxClientRenderSurface* m_BackBufferProxies[2] = {};
    bool m_RandomWriteTargets = false;
    // [compute]: the constant-buffer handles given out (GfxDeviceClientCompute.cpp); main thread.
    std::unordered_map<ConstantBufferID, GfxComputeConstantBufferRecord*> m_ComputeConstantBuffers;
    ConstantBufferID m_NextComputeConstantBuffer = 1;
};
