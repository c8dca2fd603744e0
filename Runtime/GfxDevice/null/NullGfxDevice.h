#pragma once
// The null device: renderer 4, the row of the device table without a back end (the headless
// player's device). A GfxThreadableDevice that implements every abstract operation, keeps frame
// counters, makes buffers and surfaces in CPU memory and answers its queries from its own state
// (viewport, scissor, flags, active targets). It can play a lost device.
//
// With recording on (tests: RecordingGfxDevice) it records every call it gets, in order, as the
// operation's name followed by its arguments ("SetViewport 0 0 640 480", "BeginProfileEvent
// PlayerEndOfFrame", "UpdateConstantBuffer <name> <size>: <bytes>"), counted by name. State
// setters whose value the base device keeps (the linear colour space) are not recorded, nor the
// base's own defaults it does not replace. New device calls get recorded here, not in a second
// device. Off, nothing is recorded: a long run keeps no record.

#include "Runtime/GfxDevice/GfxDevice.h"

#include <map>
#include <string>
#include <vector>

class NullGfxDevice : public GfxThreadableDevice
{
public:
    explicit NullGfxDevice(GfxDeviceRenderer renderer = GfxDeviceRenderer::kNull);
    ~NullGfxDevice() override;

    // Recording is off until turned on.
    void SetRecording(bool recording) { m_Recording = recording; }

    // The recorded calls, oldest first.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    // How many calls of the operation were recorded.
    int Count(const std::string& operation) const;
    void ClearCalls() { m_Calls.clear(); m_Draws.clear(); }

    // From now on the device is in an invalid state; each recovery attempt reports the given
    // result but leaves it invalid.
    void Lose(bool recoveryReportsSuccess);

    int GetFramesBegun() const { return m_FramesBegun; }
    int GetFramesEnded() const { return m_FramesEnded; }
    int GetFramesPresented() const { return m_FramesPresented; }
    int GetLiveBufferCount() const { return m_LiveBuffers; }
    int GetLiveSurfaceCount() const { return m_LiveSurfaces; }
    // The bytes of a buffer this device made.
    const uint8_t* GetBufferData(const GfxBuffer* buffer) const;
    // What each DrawBuffers call drew, oldest first (cleared with ClearCalls).
    struct RecordedDraw
    {
        GfxBuffer* indices = nullptr;
        int indexSize = 0;
        std::vector<VertexStreamSource> streams;
        std::vector<DrawBuffersRange> ranges;
    };
    const std::vector<RecordedDraw>& GetDraws() const { return m_Draws; }
    // Whether a thread other than the one driving the device may map buffers directly
    // (BeginBufferWriteThreaded); off, a threaded client stages its writes.
    void SetDirectMappingFromAnyThread(bool mapping) { m_DirectMappingFromAnyThread = mapping; }
    void* BeginBufferWriteThreaded(GfxBuffer* buffer, size_t offset, size_t size) override;
    // The value stream the last SetShadersThreadable gave the stage (empty when none).
    const std::vector<uint8_t>& GetPreparedValues(int stage) const { return m_PreparedValues[stage]; }
    // The bytes of level 0 of a texture uploaded in an uncompressed format (null when none).
    const std::vector<uint8_t>* GetUploadedLevelBytes(TextureID texture) const;

    // Asynchronous read-back, off (the base device's refusal) until a test sets a latency: a
    // request then completes after that many polls (0: at the first), copying from the live
    // buffer whose id it names or from the texture's last uploaded level 0; a source this device
    // does not hold, or a pixel size other than the source's, fails the request.
    void SetAsyncReadbackLatency(int polls) { m_ReadbackLatency = polls; }
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc& desc) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;

    // --- The abstract operations ---
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& desc) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& desc) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& desc) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilReference(int stencilRef) override;
    void SetShadersThreadable(GpuProgram* const* programs, const void* const* parameterBlocks, const void* const* preparedData) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() override { return m_Wireframe; }
    void SetInvertCulling(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }
    void SetTextures(ShaderType stage, int count, const void* bindings) override;
    void SetTextureParams(TextureID texture, const void* settings) override;
    void SetShaderProperties(const ShaderPropertySheet& sheet) override;
    void SetShadersMainThread(const void* stages, const ShaderPropertySheet* local, const ShaderPropertySheet* global) override;
    bool IsShaderActive(ShaderType stage) override;
    void DestroySubProgram(void* subProgram) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DestroyRenderSurface(RenderSurfaceBase** surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() override { return static_cast<int>(m_ActiveColorCount); }
    int GetRenderSurfaceRecordSize(bool color) override;
    bool CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags) override;
    bool CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t flags) override;
    void AttachRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous) override;
    // Recorded only: no textures to remake.
    void SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void SetFrameTimingParameters(const void* entry) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t flags) override;
    void UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const void* data, size_t size, int faceSize, int count, int format, int mipCount, uint32_t flags) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(const int32_t (&arguments)[8]) override;
    void CopyTextureRegion(const int32_t (&arguments)[17]) override;
    void UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override;
    bool IsRenderingSupported() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FinishGPU() override;
    void CaptureScreenshot(int x, int y, int width, int height, uint8_t* out) override;
    bool ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

    // --- Base operations recorded as well ---
    void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration) override;
    void ResetFrameStats() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void UnregisterNativeTexture(TextureID textureID) override;
    void OnDeviceCreated(bool calledFromRenderThread) override;
    using GfxDevice::UpdateConstantBuffer;
    void UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size) override;
    void PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size) override;
    bool IsValidState() override { return m_Valid; }
    bool HandleInvalidState() override;
    void SetBackBufferDisplay(int displayIndex, const RectInt& rect) override;
    void SetStereoEye(int eye) override;
    void SignalFrameEnd() override;
    void FinishFrameBookkeeping() override;
    void BeginProfileEvent(const char* name) override;
    void EndProfileEvent() override;
    void SwitchToQueue(int queueType) override;
    void ReleaseGPUFence(uint64_t fence) override;

    // Compute: programs are handles without code; kernels keep the lists their data gives;
    // compute-buffer data lives in the buffers' CPU bytes. Every call is recorded.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void BindComputeProgramResources(ComputeProgramHandle program, const void* resources, bool resolved) override;
    void CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles) override;
    void DestroyComputeConstBuffers(int count, ConstantBufferID* handles) override;
    void SetComputeUniform(ComputeProgramHandle program, const void* uniform, size_t size, const void* data) override;
    void UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* valuesA, const uint32_t* valuesB, const int* bindings) override;
    void UpdateComputeResources(const void* resources) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, GfxBuffer* buffer, uint32_t offset) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, int value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;

private:
    template<typename... Args>
    void Record(const char* operation, const Args&... args);

    struct UploadedLevel
    {
        int width = 0;
        int height = 0;
        int format = 0;
        std::vector<uint8_t> bytes;
    };
    void CompleteReadback(GfxAsyncReadbackData* data);

    std::vector<std::string> m_Calls;
    std::vector<RecordedDraw> m_Draws;
    std::map<uint32_t, UploadedLevel> m_UploadedLevels;
    std::vector<GfxBuffer*> m_LiveBufferList;
    int m_ReadbackLatency = -1;
    uint32_t m_NextComputeConstantBuffer = 1;
    bool m_Recording = false;
    bool m_DirectMappingFromAnyThread = false;
    // The last SetShadersThreadable bound a vertex program.
    bool m_VertexProgramActive = false;
    std::vector<uint8_t> m_PreparedValues[6];
    bool m_Valid = true;
    bool m_RecoveryReportsSuccess = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};
    RenderSurfaceBase* m_ActiveColor[8] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    uint32_t m_ActiveColorCount = 0;
    RenderSurfaceBase* m_OwnBackBuffer[2] = {};
    int m_FramesBegun = 0;
    int m_FramesEnded = 0;
    int m_FramesPresented = 0;
    int m_LiveBuffers = 0;
    int m_LiveSurfaces = 0;
};

// The device table's renderer-4 row: a null device, not recording.
GfxDevice* CreateNullGfxDevice();
