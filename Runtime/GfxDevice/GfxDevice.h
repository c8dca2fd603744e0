#pragma once
// GfxDevice: the one interface through which every rendering request reaches the GPU, and the
// state every device shares. Back ends derive from GfxThreadableDevice; the threaded client
// (later) from GfxDevice. Every caller reaches the device through GetGfxDevice.
//
// Map of this header (search for the banner text):
//   [device]        construction, destruction, renderer and stereo record access
//   [state]         invalidation, plug-ins, caps, frames in flight, clear, state objects
//   [transforms]    world, view, projection, stereo matrices
//   [viewport]      viewport, scissor
//   [shaders]       textures, samplers, properties, programs, constant buffers
//   [buffers]       buffers, draws, geometry jobs, dynamic batching, shared data, hooks, skinning
//   [surfaces]      render surfaces, back buffer, texture identifiers, texture uploads
//   [frame]         frames, presentation, GPU and CPU fences, thread ownership
//   [immediate]     immediate mode, screenshots and read-back
//   [stats]         frame statistics, depth bias, debug groups, reserved hooks, names
//   [native]        native access, plug-in markers, resource identifiers
//   [compute]       compute buffers, readback, random-write targets, compute programs
//   [null-geo]      null-geometry draws, VR and stereo eyes, queries, streaming
//   [built-in]      built-in state copies, render jobs, surface wrappers, render passes
//   [player]        operations the player loop asks for beyond the slot table
//   [helpers]       non-virtual base operations
//   [fields]        the base state, in declaration order
// Operations are declared in slot order (0 to 281, kept for traceability only). "= 0" marks the
// abstract ones; every other operation has a harmless base behaviour (GfxDevice*.cpp).
// Base operations that log send an error with the tag "Runtime/GfxDevice/GfxDevice".
// The base state belongs to the thread that drives the device; it takes no locks.

#include "Runtime/GfxDevice/CullMode.h"
#include "Runtime/GfxDevice/GfxDeviceBuiltinState.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/extensions/StereoSupport.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Jobs/JobFence.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

class DeviceBlendState;
class DeviceDepthState;
class DeviceRasterState;
class DeviceStencilState;
class DynamicVBO;
class DynamicVBOScratchMemory;
class FrameTimingManager;
class GfxBuffer;
class GpuProgram;
class ImmediateModeState;
class ShaderPropertySheet;
class VertexDeclaration;
struct AsyncReadbackDesc;
struct AsyncUploadHandle;
struct AsyncUploadSettings;
struct ColorRGBAf;
struct GfxAsyncReadbackData;
struct GPUFence;
struct GfxBlendState;
struct GfxBufferDesc;
struct GpuProgramCreation;
struct GfxDepthState;
struct GfxRasterState;
struct GfxStencilState;
class ImageReference;
typedef void GeometryJobFenceCallback(void* userData, const JobFence& fence);
struct DrawBatchRecord;
struct DrawBuffersRange;
struct DynamicBufferChunk;
struct ComputeBufferJobInstruction;
struct GeometryJobInstruction;
struct JobFence;
struct RenderPassSetup;
struct RenderSurfaceBase;
struct RenderTargetSetup;

// The readback record of a device without asynchronous readback.
struct GfxAsyncReadbackData
{
    static constexpr int32_t kStatusReady = 0;
    static constexpr int32_t kStatusInProgress = 1;
    static constexpr int32_t kStatusFailed = 2147483647;
    virtual ~GfxAsyncReadbackData() = default;
    int32_t status = kStatusFailed;
};

// Objects shared with the device by reference count: released at zero under their own label.
struct GfxSharedObject
{
    virtual ~GfxSharedObject() = default;
    MemLabelId label = kMemGfxDevice;
    int32_t refCount = 1;
};

class GfxDevice
{
public:
    // ---------------------------------------------------------------- [device]
    explicit GfxDevice(MemLabelId label = kMemGfxDevice);
    virtual ~GfxDevice();                                                                   // 0, 1
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }
    StereoSupport& GetStereoSupport() { return m_Stereo; }

    // ---------------------------------------------------------------- [state]
    virtual void InvalidateState();                                                          // 2
    virtual void BeginPluginRendering();                                                     // 3
    virtual void EndPluginRendering();                                                       // 4
    virtual int GetNativeRendererValue();                                                    // 5
    virtual void SetCapsValue(int value);                                                    // 6
    virtual void SetMaxFramesInFlight(int count);                                            // 7
    virtual void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil) = 0;  // 8
    virtual void SetInvertProjectionMatrix(bool invert);                                     // 9
    virtual void SetPluginFlag();                                                            // 10
    virtual int GetRenderJobCount();                                                         // 11
    virtual int GetMinRenderJobSize();                                                       // 12
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& desc) = 0;         // 13
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& desc) = 0;         // 14
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& desc) = 0;   // 15
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& desc) = 0;      // 16
    virtual void SetBlendState(const DeviceBlendState* state) = 0;                           // 17
    virtual void SetRasterState(const DeviceRasterState* state) = 0;                         // 18
    virtual void SetDepthState(const DeviceDepthState* state) = 0;                           // 19
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;       // 20
    virtual void SetRecordedDeviceValue(int value);                                          // 21
    virtual void SetSRGBWrite(bool enable) = 0;                                              // 22
    virtual bool GetSRGBWrite() = 0;                                                         // 23
    virtual void SetUserBackfaceMode(bool enable) = 0;                                       // 24
    virtual void SetForceCullMode(CullMode mode) = 0;                                            // 25
    virtual void SetWireframe(bool wireframe) = 0;                                           // 26
    virtual bool GetWireframe() = 0;                                                         // 27

    // ---------------------------------------------------------------- [transforms]
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int type);                  // 28
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);                                   // 29
    virtual void SetViewMatrix(const Matrix4x4f& matrix);                                    // 30
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);                              // 31
    virtual void UpdateViewProjectionMatrix();                                               // 32
    virtual void UpdateStereoMatrices(int eye);                                              // 33
    virtual void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix);               // 34
    virtual const Matrix4x4f& GetStereoMatrix(int eye, int kind);                            // 35
    virtual void SetStereoEyeVector(int eye, const Vector4f& value);                         // 36
    virtual void SetStereoEyeVectors(const Vector4f* values, int kind);                      // 37
    virtual void SetStereoTarget(int a, int b, int c, int d);                                // 38
    virtual void SetSinglePassStereo(int mode);                                              // 39
    virtual void PushStereoMatrices();                                                       // 40
    virtual void PopStereoMatrices();                                                        // 41
    virtual const Matrix4x4f& GetWorldViewMatrix();                                          // 42
    virtual const Matrix4x4f& GetWorldMatrix();                                              // 43
    virtual const Matrix4x4f& GetViewMatrix();                                               // 44
    virtual const Matrix4x4f& GetProjectionMatrix();                                         // 45
    virtual const Matrix4x4f& GetDeviceProjectionMatrix();                                   // 46
    virtual void CalculateDeviceProjection(Matrix4x4f& matrix, bool keepDepthRange, bool flipY);  // 47
    virtual void SetInvertCulling(bool invert) = 0;                                          // 48

    // ---------------------------------------------------------------- [viewport]
    virtual void SetViewport(const RectInt& rect) = 0;                                       // 49
    virtual RectInt GetViewport() = 0;                                                       // 50
    virtual RectInt GetViewportCopy();                                                       // 51
    virtual void SetScissorRect(const RectInt& rect) = 0;                                    // 52
    virtual void DisableScissor() = 0;                                                       // 53
    virtual bool IsScissorEnabled() = 0;                                                     // 54
    virtual RectInt GetScissorRect() = 0;                                                    // 55

    // ---------------------------------------------------------------- [shaders]
    virtual void SetTextures(ShaderType stage, int count, const void* bindings) = 0;         // 56
    virtual void SetSamplers(ShaderType stage, int count, const void* samplers);             // 57
    virtual void SetTextureParams(TextureID texture, const void* settings) = 0;              // 58
    virtual void SetShaderProperties(const ShaderPropertySheet& sheet) = 0;                  // 59
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& sheet);                // 60
    // The program of the running renderer for the type, from its source (null when the type is
    // not for this renderer, or the creation fails); creation receives its description.
    virtual GpuProgram* CreateGpuProgram(int programType, const char* source, size_t sourceSize, GpuProgramCreation& creation);  // 61
    virtual void SetShadersMainThread(const void* stages, const ShaderPropertySheet* local, const ShaderPropertySheet* global) = 0;  // 62
    virtual bool IsShaderActive(ShaderType stage) = 0;                                       // 63
    virtual void DestroySubProgram(void* subProgram) = 0;                                    // 64
    virtual void DeleteGpuProgram(GpuProgram* program);                                      // 65
    virtual void UpdateConstantBuffer(ConstantBufferID id, const void* data, size_t size);   // 66
    virtual void ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount);  // 67
    virtual void AllocateConstantBufferData(void** blocks, const size_t* sizes, int count);  // 68
    // Uploads blocks of AllocateConstantBufferData once the fence is done, into the buffers of
    // the keys (name id low, size high, as ResizeConstantBuffers sized them); frees the blocks.
    virtual void SubmitConstantBufferData(JobFence* fence, void** blocks, const uint64_t* keys, const size_t* sizes, int count);  // 69

    // ---------------------------------------------------------------- [buffers]
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;                          // 70
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;      // 71
    // A buffer of the dynamic vertex buffers (target: kDynamicBufferVertices or Indices; mode 1
    // whole-buffer, 2 append); deviceData receives what the device attaches (null here).
    virtual GfxBuffer* CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t size, uint32_t target, int mode);  // 72
    virtual void CallObjectSlotTwo(GfxDevice* object, int a, int b);                         // 73
    virtual void* BeginBufferWriteAll(GfxBuffer* buffer);                                    // 74
    virtual void UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;  // 75
    virtual void UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRegion* regions, int count, size_t begin, size_t end, uint32_t flags);  // 76
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;       // 77
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;                 // 78
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;                                        // 79
    // Frees the record's item array; the base draws nothing.
    virtual void DrawBuffersWithState(const DrawBatchRecord& batch);                         // 80
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);     // 81
    virtual GfxBuffer* GetDynamicBuffer(int index, int vertexCount, int* stride = nullptr);  // 82
    // indexSize: 2 or 4 bytes (ignored without indices). A stream index equal to streamCount
    // names the device's default extra stream.
    virtual void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration);  // 83
    virtual void DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology, int argumentBuffer, uint32_t argumentOffset);  // 84
    // Reserves count elements of elementSize bytes in the calling thread's shared dynamic buffer
    // of the kind (kDynamicBufferVertices or Indices); nothing without the mesh layer's hooks.
    virtual void GetDynamicBufferForTopology(uint32_t kind, uint32_t count, uint32_t elementSize);  // 85
    // Ends the geometry job (the handle becomes -1), then draws the ranges from the two chunks,
    // rebased by the chunks' offsets (the vertex offset in vertexStride units). The declaration's
    // use of stream 1 adds the default stream there.
    virtual void DrawBuffersAfterGeometryJob(int& geometryJob, const DynamicBufferChunk* vertices, uint32_t vertexStride, const DynamicBufferChunk* indices, int indexSize,
                                             const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration);  // 86
    virtual void ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count);  // 87
    // The job runs once per record of userData (GeometryJobTasks::ScheduleDynamicGeometryJob),
    // then combine; the slot comes from AllocateGeometryJobIndex.
    virtual void ScheduleDynamicGeometryJob(int geometryJob, JobForEachFunc* function, JobFunc* combine, GeometryJobFenceCallback* fenceCallback, void* userData, int count,
                                            const DynamicBufferChunk* vertices, const DynamicBufferChunk* indices);  // 88
    // Waits for the job and unmaps its buffers; the handle becomes -1 (-1: nothing).
    virtual void EndGeometryJob(int& geometryJob);                                           // 89
    virtual void SyncRenderJobs();                                                           // 90
    // Ends geometry jobs 0 to count - 1.
    virtual void CompleteGeometryJobs(int count);                                            // 91
    virtual void BeginDynamicBatch(uint32_t a, uint32_t b, int stride, const void* draw, int vertexCapacity, int indexCapacity, int topology);  // 92
    // Dynamic batch: one chunk of the dynamic VBO (quads as triangles, 6 indices per 4) that
    // meshes are added to, transformed on the CPU by TransformVertices' flags, then drawn with
    // the identity world matrix; draw is the chunk's vertex declaration. Without an open batch
    // (no Begin, or a refused chunk) the other two do nothing.
    // A mesh's vertices are interleaved sourceStride bytes apart (the extra bytes after the
    // fields the flags read); its 16-bit indices name them. One that does not fit is skipped.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, int firstVertex, int vertexCount, const void* indices, int indexCount,
                                  uint64_t transformFlags, uint32_t sourceStride, uint32_t extraBytes);  // 93
    virtual void EndDynamicBatch(int transformType);                                         // 94
    virtual void IncrementPassCount();                                                       // 95
    virtual void ReleaseSharedMeshData(GfxSharedObject* object);                             // 96
    virtual void ReleaseSharedArrayData(GfxSharedObject* object);                            // 97
    virtual void ReleaseSharedPropertySheet(GfxSharedObject* object);                        // 98
    virtual int OpenDeviceScope();                                                           // 99
    virtual void CloseDeviceScope(int scope);                                                // 100
    virtual void OpenAndCloseDeviceScope();                                                  // 101
    virtual void ReservedHookH(void* p);                                                     // 102
    virtual void ReservedHookI(void* p, void* q);                                            // 103
    virtual void ReservedHookJ(const void* elements, int count, int a, int b, int c, int d, int e, int f);  // 104
    // Through the built-in compute shaders (the shader hooks), nothing without them; the two
    // sources are compute buffers (GfxBuffer) like the others.
    virtual void SkinOnGPU(const void* sourceVertices, const void* sourceSkin, GfxBuffer* bones, GfxBuffer* output, int vertexCount, int boneKind, uint32_t flags);  // 105
    virtual void ApplyBlendShapesOnGPU(GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount, uint32_t flags, float weight);  // 106
    // buffer: the bones' compute buffer; skin: a GfxSkinBoneData, its fence completed, its
    // matrices uploaded at offset 0 and one reference dropped.
    virtual void UpdateSkinBuffer(void* buffer, void* skin);                                 // 107

    // ---------------------------------------------------------------- [surfaces]
    virtual RenderSurfaceBase* CreateRenderSurfaceColor(TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags);  // 108
    virtual RenderSurfaceBase* CreateRenderSurfaceDepth(TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags);  // 109
    virtual void ReleaseRenderSurfaceData(RenderSurfaceBase** surface);                     // 110
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;  // 111
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination);  // 112
    virtual void DestroyRenderSurface(RenderSurfaceBase** surface) = 0;                      // 113
    virtual void ClearActiveSurfaceUsage();                                                  // 114
    virtual void ClearSurfaceUsage(RenderSurfaceBase* surface);                              // 115
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) = 0;               // 116
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() = 0;                            // 117
    virtual int GetActiveRenderTargetCount() = 0;                                            // 118
    virtual int GetActiveRenderSurfaces(RenderSurfaceBase** colors, RenderSurfaceBase** depth);  // 119
    virtual int GetActiveRenderTargetWidth();                                                // 120
    virtual int GetActiveRenderTargetHeight();                                               // 121
    virtual bool IsActiveRenderTargetBackBuffer();                                           // 122
    virtual RenderSurfaceBase* GetBackBufferColorSurface();                                  // 123
    virtual RenderSurfaceBase* GetBackBufferDepthSurface();                                  // 124
    virtual void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);  // 125
    virtual void SetFrameTimingParameters(const void* entry);                                // 126
    virtual int GetRenderSurfaceRecordSize(bool color) = 0;                                  // 127
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);                               // 128
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);                           // 129
    virtual bool CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags) = 0;  // 130
    virtual bool CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t flags) = 0;  // 131
    virtual void ConfigureColorSurface(RenderSurfaceBase* surface, bool value);              // 132
    virtual void ConfigureDepthSurface(RenderSurfaceBase* surface, bool value);              // 133
    virtual void ApplyColorSurfaceTextureSettings(RenderSurfaceBase* surface, int a, int b, bool c, float d);  // 134
    virtual void ApplyDepthSurfaceTextureSettings(RenderSurfaceBase* surface, bool a, int b, int c, bool d, float e);  // 135
    virtual void SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale);  // 136
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;               // 137
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);  // 138
    virtual void AttachRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous);  // 139
    virtual void DiscardContents(RenderSurfaceBase* surface, uint32_t flags);                // 140
    virtual TextureID AllocateTextureIDValue();                                              // 141
    virtual void AssignSurfaceTextureIDIfNeeded(RenderSurfaceBase* surface);                 // 142
    virtual void FreeTextureIDValue(TextureID texture);                                      // 143
    virtual void RegisterNativeTexture(TextureID texture, void* native, int value);          // 144
    virtual void UnregisterNativeTexture(TextureID texture);                                 // 145
    virtual bool CanCreateTextureAsync(TextureID texture, int dimension, bool* flag);        // 146
    virtual void* CreateTextureUploadRecord(TextureID texture, int dimension, const void* data, int width, int height, int format, int mipCount, int colorSpace);  // 147
    virtual bool CreateTextureForUploadRecord(const void* desc, void** out);                 // 148
    virtual void FillTextureUpload(void* record);                                            // 149
    virtual void FreeTextureUploadHandle(void** handle);                                     // 150
    virtual void FinishTextureUpload(void* record);                                          // 151
    virtual void UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags, int colorSpace) = 0;  // 152
    virtual void UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t flags) = 0;  // 153
    virtual void UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags) = 0;  // 154
    virtual void UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags) = 0;  // 155
    virtual void DeleteTexture(TextureID texture) = 0;                                       // 156
    virtual void UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags);  // 157
    virtual void UploadTextureCubeArray(TextureID texture, const void* data, size_t size, int faceSize, int count, int format, int mipCount, uint32_t flags);  // 158
    virtual void GenerateMips(RenderSurfaceBase* surface);                                   // 159
    virtual void CopyTexture(TextureID source, TextureID destination);                       // 160
    virtual void CopyTextureElement(const int32_t (&arguments)[8]);                          // 161
    virtual void CopyTextureRegion(const int32_t (&arguments)[17]);                          // 162
    virtual TextureSupportPair QueryTextureSupport(TextureID texture, int a, int b, int c, int d);  // 163
    virtual void UpdateTextureExternal(TextureID texture, int a, int b, int c, const void* data, size_t size, int e);  // 164

    // ---------------------------------------------------------------- [frame]
    virtual bool IsRenderingSupported() = 0;                                                 // 165
    virtual void FlushPendingWork();                                                         // 166
    virtual void BeginFrame() = 0;                                                           // 167
    virtual void EndFrame() = 0;                                                             // 168
    virtual void RunWithDevice(GfxDeviceCallback callback);                                  // 169
    virtual void PresentFrame() = 0;                                                         // 170
    virtual void PresentFrameAndNext(int value);                                             // 171
    virtual bool IsReadyToRender();                                                          // 172
    virtual bool IsValidState();                                                             // 173
    virtual void FlushGPU();                                                                 // 174
    virtual void FinishGPU() = 0;                                                            // 175
    virtual uint32_t InsertCPUFence();                                                       // 176
    virtual bool HasCPUFencePassed(uint32_t fence);                                          // 177
    virtual void WaitOnCPUFence(uint32_t fence);                                             // 178
    virtual void AcquireThreadOwnership();                                                   // 179
    virtual void ReleaseThreadOwnership();                                                   // 180

    // ---------------------------------------------------------------- [immediate]
    virtual void ImmediateVertex(float x, float y, float z);                                 // 181
    virtual void ImmediateNormal(float x, float y, float z);                                 // 182
    virtual void ImmediateColor(float r, float g, float b, float a);                         // 183
    virtual void ImmediateTexCoordAll(float x, float y, float z);                            // 184
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);                     // 185
    virtual void ImmediateBegin(int topology, int channelMask);                               // 186
    virtual void ImmediateEnd();                                                             // 187
    virtual void CaptureScreenshot(int x, int y, int width, int height, uint8_t* out) = 0;   // 188
    virtual bool ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY) = 0;  // 189
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height) = 0;  // 190
    virtual void BeforeDrawCall() = 0;                                                       // 191
    virtual void SetStereoTargetEye(int eyeMask);                                            // 192
    virtual void ResetDeviceContext(int argument);                                           // 193

    // ---------------------------------------------------------------- [stats]
    virtual void ResetFrameStats();                                                          // 194
    virtual void BeginFrameStats();                                                          // 195
    virtual void EndFrameStats();                                                            // 196
    virtual void SaveDrawStats();                                                            // 197
    virtual void RestoreDrawStats();                                                         // 198
    virtual void SynchronizeStats();                                                         // 199
    virtual void SetGlobalDepthBias(float factor, float units);                              // 200
    virtual void GetGlobalDepthBias(float& factor, float& units);                            // 201
    virtual void PushDebugGroup(const void* marker);                                         // 202
    virtual void PopDebugGroup(const void* marker);                                          // 203
    // Around the shadow maps a render loop draws, so that a back end can keep them apart (their
    // passes, their statistics); the base does nothing.
    virtual void BeginShadowRendering();                                                     // 204
    virtual void EndShadowRendering();                                                       // 205
    virtual int ReservedHookC();                                                             // 206
    virtual void ReservedHookD();                                                            // 207
    virtual void ReservedHookE();                                                            // 208
    virtual void ReservedHookF();                                                            // 209
    virtual int ReservedHookG();                                                             // 210
    virtual void SetTextureName(TextureID texture, const char* name);                        // 211
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);         // 212
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);                         // 213
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);                   // 214

    // ---------------------------------------------------------------- [native]
    virtual void* GetNativeGfxDevice();                                                      // 215
    virtual void* GetNativeTexturePointer(TextureID texture);                                // 216
    virtual void* GetNativeBufferPointer(GfxBuffer* buffer);                                 // 217
    virtual void InsertCustomMarkerCallback(GfxPluginCallback callback, int event, void* data);  // 218
    virtual void InsertCustomMarker(GfxPluginCallback callback, const void* parameters);     // 219
    virtual void IssuePluginCustomTextureUpdate(GfxPluginCallback callback, const void* parameters);  // 220
    virtual void NotifyPluginGfxCallbacks(int value);                                        // 221
    virtual void IssuePluginCustomBlit(GfxPluginCallback callback, void* userData);          // 222
    virtual int CreateResourceID();                                                          // 223
    virtual void ReleaseResourceID(int id);                                                  // 224

    // ---------------------------------------------------------------- [compute]
    virtual void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset);  // 225
    virtual void GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset);  // 226
    virtual void SetComputeBufferCounterValue(GfxBuffer* buffer, int value);                 // 227
    virtual void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset);  // 228
    virtual void CopyBuffer(GfxBuffer* source, GfxBuffer* destination);                      // 229
    virtual GfxAsyncReadbackData* CreateAsyncReadbackData();                                 // 230
    virtual void DeleteAsyncReadbackData(GfxAsyncReadbackData* data);                        // 231
    virtual void RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc& request);  // 232
    virtual void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait);             // 233
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture);                  // 234
    virtual void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer);                   // 235
    virtual void ClearRandomWriteTargets();                                                  // 236
    virtual bool HasRandomWriteTargets();                                                    // 237
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name);  // 238
    virtual void DestroyComputeProgram(ComputeProgramHandle& program);                       // 239
    virtual void BindComputeProgramResources(ComputeProgramHandle program, const void* resources, bool resolved);  // 240
    virtual void CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles);  // 241
    virtual void DestroyComputeConstBuffers(int count, ConstantBufferID* handles);           // 242
    virtual void SetComputeUniform(ComputeProgramHandle program, const void* uniform, size_t size, const void* data);  // 243
    virtual void UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* valuesA, const uint32_t* valuesB, const int* bindings);  // 244
    virtual void UpdateComputeResources(const void* resources);                              // 245
    virtual void SetComputeProgram(ComputeProgramHandle* program);                           // 246
    virtual void DispatchComputeProgram(ComputeProgramHandle& program, int x, int y, int z);  // 247
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle& program, GfxBuffer* buffer, uint32_t offset);  // 248
    virtual void SetComputeHint(int value);                                                  // 249

    // ---------------------------------------------------------------- [null-geo]
    virtual void DrawNullGeometry(int topology, int vertexCount, int instanceCount);         // 250
    virtual void DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset);  // 251
    virtual void DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex);  // 252
    virtual void DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset);  // 253
    virtual void VRBeginEye(int value);                                                      // 254
    virtual void VREndEye(int value);                                                        // 255
    virtual void SetStereoActiveEye(int eye);                                                // 256
    virtual void GetVRWindowValue(int a, int b);                                             // 257
    virtual bool SupportsFeatureA();                                                         // 258
    virtual int GetDeviceStateKey();                                                         // 259
    virtual int QueryValueA();                                                               // 260
    virtual bool RefreshBackBufferSurfaces(int value);                                       // 261
    virtual void StreamTextureCommand(int command, void* data);                              // 262
    virtual void UploadTextureStreamingData(int a, int b, void* data);                       // 263

    // ---------------------------------------------------------------- [built-in]
    virtual void SaveBuiltinState(GfxBuiltinState& out);                                     // 264
    virtual void RestoreBuiltinState(const GfxBuiltinState& state);                          // 265
    virtual void CopyBuiltinStateFrom(GfxDevice& other);                                     // 266
    virtual void SetThreadOwnerID(std::thread::id owner);                                    // 267
    virtual void ExecuteRenderJobs(int count, GfxRenderJobCallback callback, void** items, void* userData, JobFence* fence);  // 268
    virtual GfxJobsSyncPoint GetDefaultGfxJobsSyncPoint();                                   // 269
    virtual RenderSurfaceBase* CreateSurfaceWrapper();                                       // 270
    virtual void InitSurfaceWrapper(RenderSurfaceBase*& wrapper, RenderSurfaceBase* real, int value);  // 271
    virtual void ReleaseSurfaceWrapper(RenderSurfaceBase*& wrapper);                         // 272
    // The device fills the record's deviceFence (the threaded client later, on its render thread).
    virtual void InsertGPUFence(GPUFence* fence);                                            // 273
    virtual void WaitOnGPUFence(GPUFence* fence);                                            // 274
    virtual void RunFrameCallbacks();                                                        // 275
    virtual void SetRenderTargetsImpl(const RenderTargetSetup& setup) = 0;                   // 276
    virtual bool HasGPUFencePassed(uint32_t fence);                                          // 277
    virtual void ProcessPendingWork();                                                       // 278
    virtual void BeginRenderPass(const RenderPassSetup& setup);                              // 279
    virtual void NextSubPass();                                                              // 280
    virtual void EndRenderPass();                                                            // 281

    // ---------------------------------------------------------------- [player]
    // The asynchronous upload pipeline's per-frame step and forced wait, on the render thread:
    // every back end forwards them to the upload manager (a threaded client records them).
    virtual void AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings);
    virtual void WaitForAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings);
    // The stencil reference alone, the current stencil state kept (passes that leave the
    // stencil state to their caller).
    virtual void SetStencilReference(int stencilRef);
    // The VR event (event, data), on the render thread: the device hands it to the VR event
    // handler (the VR module's, which calls the loaded VR device's HandleRenderThreadEvent). A
    // threaded client records it in order with the other commands. Not in the device's
    // numbered table, which has no such command.
    virtual void SendVREvent(int32_t event, uint64_t data);
    // The stereo record's global constant buffers: replace one's contents (made on first use)
    // and pair the eye buffers with their target.
    virtual void UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size);
    virtual void PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size);
    // The built-in values the render loops set: virtual so that a threaded client hands them
    // on to the device behind it, which reads them when it draws.
    // One built-in vector (index below kBuiltinVectorParamCount; others are ignored), marking
    // the built-in values changed.
    virtual void SetBuiltinVector(int index, const Vector4f& value);
    // One built-in matrix (index below kBuiltinMatrixParamCount), marking the values changed.
    virtual void SetBuiltinMatrix(int index, const Matrix4x4f& value);
    // One built-in texture (index below kBuiltinTextureParamCount; others are ignored): its
    // texture and dimension, marking the built-in values changed.
    virtual void SetBuiltinTexture(int index, int32_t textureID, int32_t dimension);
    // The six camera clip planes of the built-in values (plane i as (normal, distance)); marks
    // the built-in values changed.
    virtual void SetCameraWorldClipPlanes(const Vector4f* planes);
    // Tries to recover a lost device; true when it reports success.
    virtual bool HandleInvalidState();
    virtual void SetActiveColorSpaceLinear(bool linear);
    // 1: present right after drawing (what this build's devices answer); 0: before the next update.
    virtual int GetPresentTiming();
    virtual void SetBackBufferDisplay(int displayIndex, const RectInt& rect);
    virtual void SetStereoEye(int eye);
    // After presenting: the frame is over for the device.
    virtual void SignalFrameEnd();
    // The bookkeeping at the end of a rendered frame.
    virtual void FinishFrameBookkeeping();
    // A profiler marker's start and end, announced to the device's own tools.
    virtual void BeginProfileEvent(const char* name);
    virtual void EndProfileEvent();
    // The queue the following commands go to: 3 the graphics queue, another value an
    // asynchronous compute queue. A device without such queues keeps to the graphics queue.
    virtual void SwitchToQueue(int queueType);
    // Gives back a fence InsertGPUFence handed out (0: none), once its last holder lets go.
    virtual void ReleaseGPUFence(uint64_t fence);

    // ---------------------------------------------------------------- [helpers]
    // A new compute-buffer id: a process-wide counter, the first id 1; any thread.
    static int32_t CreateComputeBufferID();
    // Ids are not reused: nothing happens.
    static void FreeComputeBufferID(int32_t) {}
    // Refuses a depth surface as colour, a colour surface as depth and more than 8 colours
    // (logged, nothing changes); else copies face, mip and slice and calls SetRenderTargetsImpl.
    void SetRenderTargets(const RenderTargetSetup& setup);
    // Render passes, as callers drive them: an invalid set-up is logged and not begun (the pass
    // then stays closed); misuse outside a pass or past its last subpass is logged.
    void BeginRenderPassChecked(const RenderPassSetup& setup);
    void NextSubPassChecked();
    void EndRenderPassChecked();
    // -1 outside a pass; then the pass's own copy and each subpass's emulated actions.
    int GetCurrentSubPass() const { return m_CurrentSubPass; }
    const RenderPassSetup& GetRenderPass() const { return m_RenderPass; }
    const dynamic_array<RenderSubPassActions>& GetSubPassActions() const { return m_SubPassActions; }
    // Inserts at the front of the buffer list (unlinking it first); the sentinel is ignored.
    void LinkBuffer(GfxBuffer* buffer);
    void UnlinkBuffer(GfxBuffer* buffer);
    bool IsBufferLinked(const GfxBuffer* buffer) const;
    // Frees the immediate-mode state, deletes the four shared buffers and releases every dynamic
    // buffer with the dynamic VBO (back ends, before they are destroyed).
    void ReleaseSharedBuffers();
    // The device's dynamic VBO, made on first use (any thread); null when the mesh layer has not
    // installed its hooks (SetDynamicVBOHooks).
    DynamicVBO* GetDynamicVBO();
    // A geometry-job slot for this frame (any thread; on the main thread it first waits for
    // the previous frame's CPU fence).
    int AllocateGeometryJobIndex();
    // Jobs on the workers each writing the temporary memory that its slot's end (EndGeometryJob)
    // copies into its compute buffer (GeometryJobTasks::ScheduleComputeBufferJobs).
    void ScheduleComputeBufferJobs(JobFunc* function, GeometryJobFenceCallback* fenceCallback, const ComputeBufferJobInstruction* jobs, int count);
    // Default vertex streams 0 and 1 for one vertex each (back ends, at initialisation).
    void CreateDefaultStreams();
    // 16-bit indices up to 16,384 quads; 32-bit above when the caps allow it, else null.
    GfxBuffer* GetQuadIndexBuffer(int quadCount);
    // The layout's declaration through the small cache number cache (0 to 3) in front of
    // GetVertexDeclaration (another number asks GetVertexDeclaration directly).
    VertexDeclaration* GetVertexDeclarationCached(const VertexChannelsInfo& channels, int cache);
    RenderSurfaceBase* CreateRenderSurfaceFromTemplate(TextureID texture, const RenderSurfaceBase& source);
    // DrawBuffers with every range drawn in the index buffer's topology (quads without one).
    void DrawBuffersDefaultTopology(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration);
    void SetStereoEyeIndex(int eye);
    // The frame-end work when point is the device's sync point or kGfxJobsSyncAlways.
    void FinishFrameJobs(GfxJobsSyncPoint point);
    void RegisterFrameCallback(GfxFrameCallback callback);
    // AllocateTextureIDValue, freed again when the device is destroyed.
    TextureID AllocateDeviceTextureID();
    void AddRenderJobFence(const JobFence& fence);
    static void ResetStats(GfxDeviceStats& stats);
    static void BeginStatsTiming(GfxDeviceStats& stats);
    static void EndStatsTiming(GfxDeviceStats& stats);
    // The rectangle in the surface's flipped space when it is a back buffer or flipped.
    static RectInt FlipRectForSurface(const RenderSurfaceBase* surface, const RectInt& rect);
    bool ShouldDrawForEye(int eye, uint32_t mask, bool swap) const;
    void ReloadShaders(uint32_t flags);
    void SetStereoExtensionMode(int mode);

    GfxJobsSyncPoint GetGfxJobsSyncPoint() const { return m_GfxJobsSyncPoint; }
    void SetGfxJobsSyncPoint(GfxJobsSyncPoint point) { m_GfxJobsSyncPoint = point; }
    int GetMaxFramesInFlight() const { return m_MaxFramesInFlight; }
    int GetRecordedDeviceValue() const { return m_RecordedDeviceValue; }
    uint32_t GetChangeMask() const { return m_ChangeMask; }
    void ClearChangeMask() { m_ChangeMask = 0; }
    const GfxBuiltinState& GetBuiltinState() const { return m_Builtin; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    // The counters back ends add to as they work (render-target changes, draws), and the record
    // the threaded device's render thread times directly.
    GfxDeviceStats& GetFrameStatsForUpdate() { return m_Stats; }
    bool IsStatsTiming() const { return m_StatsTiming; }
    bool IsRecording() const { return m_Recording; }
    bool IsThreadable() const { return m_Threadable; }
    int GetFBInputPropertyID(int index) const { return m_FBInputIDs[index]; }
    size_t GetFrameCallbackCount() const { return m_FrameCallbacks.size(); }
    GfxFrameCallback GetFrameCallback(size_t index) const { return m_FrameCallbacks[index]; }
    size_t GetPendingRenderJobCount() const { return m_RenderJobFences.size(); }
    uint32_t GetQuad32Capacity() const { return m_Quad32Capacity; }
    // One pass set up for drawing (the shaders' ApplyPass).
    void CountSetPassCall() { ++m_Stats.setPassCalls; }
    void CountScreenGrab() { ++m_Stats.screenGrabs; }
    void CountShadowCasters(uint64_t count) { m_Stats.shadowCasters += count; }
    // A draw of no vertex buffer (procedural): one call and its vertices (0 for an indirect one).
    void CountProceduralDraw(uint64_t vertices) { ++m_Stats.drawCalls; m_Stats.vertices += vertices; }

    // Stereo record access (the record calls these).
    void InitializeStereo(ISinglePassStereoImpl* implementation);
    int GetStereoMode() const { return m_StereoMode; }
    void SetStereoMode(int mode);
    void StoreStereoMode(int mode);
    int GetStereoState() const { return m_Builtin.singlePassStereo; }
    void SetStereoState(int value);
    bool IsStereoStateDirty() const { return m_Builtin.builtinDirty; }
    void MarkStereoStateDirty() { m_Builtin.builtinDirty = true; }
    void ClearStereoStateDirty() { m_Builtin.builtinDirty = false; }
    const RectInt& GetCurrentRect() const { return m_CurrentRect; }
    void SetCurrentRect(const RectInt& rect) { m_CurrentRect = rect; }

    // The back end's frame-timing manager; null until the back end made it.
    FrameTimingManager* GetFrameTimingManager() const { return m_FrameTimingManager; }
    bool GetActiveColorSpaceLinear() const { return m_LinearColorSpace; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // The thread that drives the device: the creating thread until another acquires it.
    bool IsOwnerThread() const;
    // Whether the device still exists: callbacks it makes may destroy it, and make another one
    // at the same address, which the serial (GetLiveSerial before the call) tells apart.
    static bool IsAlive(const GfxDevice* device, uint64_t serial);
    uint64_t GetLiveSerial() const { return m_LiveSerial; }

protected:
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    void SetThreadable(bool threadable) { m_Threadable = threadable; }
    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }
    // A display-list recording is in progress (the threaded client).
    void SetDisplayListRecording(bool recording) { m_Recording = recording; }
    void MarkDeviceStateDirty() { m_Builtin.deviceStateDirty = true; }
    // Back ends keep the user-backface flag here, where callers read it.
    void StoreUserBackface(bool enable) { m_Builtin.userBackface = enable; }
    // The back end owns the manager and clears it before destroying it.
    void SetFrameTimingManager(FrameTimingManager* manager) { m_FrameTimingManager = manager; }
    // Back ends own the back-buffer records the base copies into.
    void SetBackBufferSurfacePointers(RenderSurfaceBase* color, RenderSurfaceBase* depth);

private:
    void DeleteSharedBuffer(GfxBuffer*& buffer);
    void CreateImmediateMode();
    void DestroyImmediateMode();
    void ReleaseDynamicVBO();
    RenderSurfaceBase* CreateRenderSurface(bool color, TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags);
    GfxBuffer* BuildQuadIndexBuffer(int quadCount, bool wide);
    void BindFramebufferInputs(const RenderSubPass& subpass);

    // ---------------------------------------------------------------- [fields]
    StereoSupport m_Stereo;                          // 1
    MemLabelId m_MemLabel;                           // 2
    GfxBuiltinState m_Builtin;                       // 3
    GfxDeviceStats m_Stats;                          // 4
    bool m_StatsTiming = false;                      // 5
    GfxDeviceStats m_SavedStats;                     // 6
    bool m_Recording = false;                        // 7
    bool m_Threadable = false;
    GfxBuffer* m_DefaultStreams[2] = {};
    GfxBuffer* m_QuadIndices16 = nullptr;
    GfxBuffer* m_QuadIndices32 = nullptr;
    uint32_t m_Quad32Capacity = 0;
    int32_t m_RecordedDeviceValue = 0;               // 8
    uint32_t m_ChangeMask = 0;
    GfxDeviceRenderer m_Renderer = GfxDeviceRenderer::kNull; // 9
    uint8_t m_RendererFlag = 0;
    int32_t m_MaxFramesInFlight = 1;
    int32_t m_ValueAfterFramesInFlight = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;  // 10
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    ImmediateModeState* m_ImmediateMode = nullptr;   // 11: immediate mode (DrawImmediate)
    FrameTimingManager* m_FrameTimingManager = nullptr; // 12: made and owned by the back end
    dynamic_array<JobFence> m_RenderJobFences;       // 13
    int32_t m_CurrentSubPass = -1;                   // 14: render passes (GfxDeviceRenderPasses.cpp)
    RenderPassSetup m_RenderPass;                    // subpasses, attachments, depth index
    std::atomic<DynamicVBO*> m_DynamicVBO{nullptr};  // 15: made on first use
    dynamic_array<GfxFrameCallback> m_FrameCallbacks;  // 16
    dynamic_array<uint32_t> m_SecondArray;           // 17
    GfxBuffer* m_BufferList = nullptr;               // 18: sentinel of a circular list
    VertexDeclarationMRU m_VertexDeclarationCaches[4]; // 19
    dynamic_array<TextureID> m_DeviceTextureIDs;     // 20
    void* m_OrderedSet = nullptr;                    // 21
    dynamic_array<RenderSubPassActions> m_SubPassActions;  // 22
    int32_t m_FBInputIDs[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };  // 23
    GfxJobsSyncPoint m_GfxJobsSyncPoint = kGfxJobsSyncEndOfFrame;  // 24
    struct DynamicBatchState
    {
        bool open = false;
        uint64_t startTicks = 0;
        uint32_t values[2] = {};
        uint64_t vertexCapacity = 0;
        uint64_t indexCapacity = 0;
        uint64_t verticesWritten = 0;
        uint64_t indicesWritten = 0;
        uint64_t meshes = 0;
        int32_t topology = 0;
        uint64_t stride = 0;
        uint8_t* vertexCursor = nullptr;
        uint16_t* indexCursor = nullptr;
        const void* draw = nullptr;
    };
    DynamicBatchState m_DynamicBatch;                // 25

    // What the display layer and the player read, beside the base fields.
    int m_StereoMode = 0;
    RectInt m_CurrentRect = {0, 0, 0, 0};
    bool m_InsideFrame = false;
    bool m_LinearColorSpace = false;
    std::thread::id m_OwnerThread;
    std::thread::id m_PreviousOwnerThread;
    uint64_t m_LiveSerial = 0;
    GfxDevice* m_NextLive = nullptr; // the list of live devices
};

// A device that the render thread may drive behind a client: the back ends derive from it.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelId label = kMemGfxDevice);

    // Passes reach a threadable device prepared (SetShadersThreadable): this logs an error.
    void SetShadersMainThread(const void* stages, const ShaderPropertySheet* local, const ShaderPropertySheet* global) override;
    virtual void OnDeviceCreated(bool calledFromRenderThread);                               // 282
    virtual void SetShadersThreadable(GpuProgram* const* programs, const void* const* parameterBlocks, const void* const* preparedData);  // 283
    virtual void* BeginBufferWriteThreaded(GfxBuffer* buffer, size_t offset, size_t size);   // 284
    virtual void EndBufferWriteThreaded(GfxBuffer* buffer, size_t size);                     // 285

    // The value streams a pass prepares for SetShadersThreadable, one per program stage, kept
    // from one apply to the next so each reuses their storage. The owner thread only.
    static constexpr int kPreparedStreamCount = 6;
    dynamic_array<uint8_t>* GetPreparedValueStreams() { return m_PreparedValueStreams; }

private:
    dynamic_array<uint8_t> m_PreparedValueStreams[kPreparedStreamCount];
};

// The current device: null before graphics start-up and after shutdown. Set and cleared by
// graphics start-up and shutdown on the main thread; read from any thread once set.
GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
bool IsGfxDeviceValid();
void SetGfxDevice(GfxDevice* device);
// The real back-end device behind a client (the current device in the direct modes).
GfxDevice* GetBackendDevice();
GfxDevice* GetBackendDeviceUnchecked();
void SetRealGfxDevice(GfxDevice* device);
// What the devices hand the VR event to (render thread); null: it is dropped. The VR module sets
// it while loaded. Any thread.
typedef void (*GfxVREventHandler)(int32_t event, uint64_t data);
void SetGfxVREventHandler(GfxVREventHandler handler);
// SyncRenderJobs on the current device.
void WaitForCurrentDeviceRenderJobs();
bool HasGPUFencePassedOnRealDevice(uint32_t fence);
void ProcessPendingWorkOnRealDevice();
