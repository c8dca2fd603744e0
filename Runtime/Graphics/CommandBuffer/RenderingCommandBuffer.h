#pragma once
// RenderingCommandBuffer: a named, reference-counted list of rendering commands, recorded ahead
// of time and run at camera and light events (RenderingEvents) by the interpreter
// (RenderingCommandBufferExecution.cpp). Commands refer to engine objects only through indices
// into the buffer's side lists, which hold instance IDs resolved once per execution. Recording
// validates every argument and refuses a bad command with an error naming the buffer (nothing
// is appended); execution checks again. Main thread, except the atomic reference count.
//
//   Lifetime ..... Create, copy (Clone), AddRef, Release, Clear
//   Draws ........ DrawRenderer, DrawMesh, DrawProcedural*, DrawMeshInstanced*, DrawOcclusionMesh
//   Compute ...... SetCompute*Param, DispatchCompute, CopyCounterValue
//   Targets ...... SetRenderTarget, SetRenderTargetBuffers, SetRandomWriteTarget, viewport, scissor
//   Copies ....... CopyTexture, ConvertTexture, Blit, ClearRenderTarget
//   Temporaries .. GetTemporaryRT, ReleaseTemporaryRT
//   Globals ...... SetGlobal*, SetShaderKeyword, view and projection, depth bias, shadow sampling
//   Device ....... plug-in events, samples, fences, mips, resolves, culling, read-backs

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferLayout.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class ComputeBuffer;
class ComputeShader;
class Material;
class Matrix4x4f;
class Mesh;
class Renderer;
class RenderingCommandBufferState;
class RenderNodeQueue;
class RenderTexture;
class ShaderPropertySheet;
class Texture;
struct ColorRGBAf;
struct ShaderPassContext;
struct Rectf;
struct RectInt;
struct Vector4f;

// Built-in target types of a texture identifier.
enum BuiltinRenderTextureType : int32_t
{
    kBuiltinRTPropertyName = 0,
    kBuiltinRTCurrentActive = 1,
    kBuiltinRTCameraTarget = 2,
    kBuiltinRTDepth = 3,
    kBuiltinRTDepthNormals = 4,
    // 5 to 19: the targets the camera's render loops publish.
    kBuiltinRTCount = 20,
};

// What a recording operation names a texture by: an object, a built-in type, or the property
// name of a temporary the buffer made (GetTemporaryRT).
struct RenderTargetIdentifier
{
    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(BuiltinRenderTextureType type) : builtinType(type) {}
    RenderTargetIdentifier(Texture* object) : texture(object) {}
    static RenderTargetIdentifier Temporary(int32_t propertyNameID)
    {
        RenderTargetIdentifier id;
        id.nameID = propertyNameID;
        return id;
    }

    int32_t builtinType = kBuiltinRTPropertyName;
    int32_t nameID = -1;
    Texture* texture = nullptr;
};

// One renderer, mesh or instanced draw: what Setup turns into a render node.
struct RenderCommandDrawEntry
{
    int32_t rendererID;
    int32_t meshID;
    int32_t materialIndex;
    uint8_t flags;
};
constexpr uint8_t kDrawEntryInstanced = 0x1;

constexpr int32_t kCommandBufferGraphicsQueue = 3;
// Execution flags.
constexpr int32_t kCommandBufferExecutionAsyncCompute = 0x2;
// Render-target load and store actions that change a set-up (others keep its defaults).
constexpr uint8_t kCommandBufferLoadActionDontCare = 2;
constexpr uint8_t kCommandBufferStoreActionDontCare = 3;

class RenderingCommandBuffer
{
public:
    // A buffer with one reference, queue 3 and no flags.
    static RenderingCommandBuffer* Create(MemLabelId label, const char* name = "");
    // A copy under label with one reference: the stream, lists, cleared flag, name and
    // execution flags; property blocks and fences shared (a reference each); queue 3, no
    // stereo fallback, no read-back callbacks.
    static RenderingCommandBuffer* Clone(MemLabelId label, const RenderingCommandBuffer& source);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the buffer and frees it under its own label.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Empties the stream and lists, releases the blocks, fences and callbacks, zeroes the
    // execution flags; the name and queue stay.
    void Clear();

    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    int32_t GetQueueType() const { return m_QueueType; }
    void SetQueueType(int32_t queue) { m_QueueType = queue; }
    int32_t GetExecutionFlags() const { return m_ExecutionFlags; }
    void SetExecutionFlags(int32_t flags) { m_ExecutionFlags = flags; }
    bool GetStereoFallback() const { return m_StereoFallback != 0; }
    void SetStereoFallback(bool fallback) { m_StereoFallback = fallback ? 1 : 0; }
    bool WasCleared() const { return m_Cleared != 0; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    const dynamic_array<ShaderPropertySheet*>& GetPropertyBlocks() const { return m_PropertyBlocks; }
    const dynamic_array<RenderCommandDrawEntry>& GetDrawEntries() const { return m_DrawEntries; }
    const dynamic_array<int32_t>& GetTextureIDs() const { return m_Textures; }
    const dynamic_array<int32_t>& GetMaterialIDs() const { return m_Materials; }
    const dynamic_array<int32_t>& GetRenderTextureIDs() const { return m_RenderTextures; }
    const dynamic_array<GPUFence*>& GetFences() const { return m_Fences; }
    size_t GetCallbackCount() const { return m_Callbacks.size(); }

    // --- Draws. Pass -1 draws every pass; properties (may be null) is referenced. ---
    void DrawRenderer(Renderer* renderer, Material* material, int submesh = 0, int pass = -1);
    void DrawMesh(Mesh* mesh, const Matrix4x4f& matrix, Material* material, int submesh = 0, int pass = -1, ShaderPropertySheet* properties = nullptr);
    void DrawProcedural(const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology, uint32_t vertexCount, uint32_t instanceCount = 1,
                        ShaderPropertySheet* properties = nullptr);
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology, uint32_t indexCount,
                               uint32_t instanceCount = 1, ShaderPropertySheet* properties = nullptr);
    void DrawProceduralIndirect(const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology, uint32_t argumentsBuffer, uint32_t argumentsOffset,
                                ShaderPropertySheet* properties = nullptr);
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology,
                                       uint32_t argumentsBuffer, uint32_t argumentsOffset, ShaderPropertySheet* properties = nullptr);
    // properties holds the per-instance data ("trelm_ObjectToWorldArray" and the instanced values).
    void DrawMeshInstanced(Mesh* mesh, int submesh, Material* material, int pass, ShaderPropertySheet* properties);
    void DrawMeshInstancedIndirect(Mesh* mesh, int submesh, Material* material, int pass, uint32_t argumentsBuffer, uint32_t argumentsOffset,
                                   ShaderPropertySheet* properties = nullptr);
    void DrawOcclusionMesh(const RectInt& rect);

    // --- Compute ---
    // byteCount bytes of an int, float, vector or matrix value (or array of them).
    void SetComputeParam(ComputeShader* shader, int32_t nameID, const void* data, int32_t byteCount);
    void SetComputeTextureParam(ComputeShader* shader, int32_t kernel, int32_t nameID, const RenderTargetIdentifier& texture, int32_t mipLevel = 0);
    void SetComputeBufferParam(ComputeShader* shader, int32_t kernel, int32_t nameID, ComputeBuffer* buffer);
    // arguments null: a direct dispatch of x * y * z groups; else its groups from arguments at offset.
    void DispatchCompute(ComputeShader* shader, int32_t kernel, uint32_t x, uint32_t y, uint32_t z, ComputeBuffer* arguments = nullptr, uint32_t offset = 0);
    void CopyCounterValue(ComputeBuffer* source, ComputeBuffer* destination, uint32_t offset);
    void SetRandomWriteTarget(int slot, ComputeBuffer* buffer, bool preserveCounter);

    // --- Targets ---
    void SetRenderTarget(const RenderTargetIdentifier& target, int mipLevel = 0, int cubeFace = -1, int depthSlice = 0, uint8_t colorLoad = 0,
                         uint8_t colorStore = 0, uint8_t depthLoad = 0, uint8_t depthStore = 0);
    // At most 8 colours; null load and store arrays leave the defaults.
    void SetRenderTargetBuffers(const RenderTargetIdentifier* colors, int colorCount, const RenderTargetIdentifier& depth, int mipLevel = 0, int cubeFace = -1,
                                int depthSlice = 0, const uint8_t* colorLoads = nullptr, const uint8_t* colorStores = nullptr, uint8_t depthLoad = 0,
                                uint8_t depthStore = 0);
    void SetRandomWriteTarget(int slot, const RenderTargetIdentifier& target);
    void ClearRandomWriteTargets();
    void SetViewport(const Rectf& rect);
    void EnableScissorRect(const Rectf& rect);
    void DisableScissorRect();

    // --- Copies, blits, clears ---
    // Mode 1 whole texture, 2 one element, 3 element and mip, 4 a region of element and mip.
    void CopyTexture(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination);
    void CopyTexture(const RenderTargetIdentifier& source, int sourceElement, const RenderTargetIdentifier& destination, int destinationElement);
    void CopyTexture(const RenderTargetIdentifier& source, int sourceElement, int sourceMip, const RenderTargetIdentifier& destination, int destinationElement,
                     int destinationMip);
    void CopyTexture(const RenderTargetIdentifier& source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                     const RenderTargetIdentifier& destination, int destinationElement, int destinationMip, int destinationX, int destinationY);
    void ConvertTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement);
    // Through material's pass (material null: a plain copy with scale and offset).
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, Material* material = nullptr, int pass = -1,
              float scaleX = 1.0f, float scaleY = 1.0f, float offsetX = 0.0f, float offsetY = 0.0f, int sourceSlice = 0, int destinationSlice = 0);
    // flags: 1 colour, 2 depth, 4 stencil.
    void ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth = 1.0f, uint32_t stencil = 0);

    // --- Temporaries ---
    void GetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int filterMode = 1, bool followStereo = false);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetSinglePassStereo(int mode);

    // --- Globals (names are property name IDs; built-in vector and matrix IDs write the device) ---
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const Vector4f& value);
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture);
    void SetGlobalBuffer(int32_t nameID, int32_t bufferHandle);
    void SetGlobalFloatArray(int32_t nameID, const float* values, int count);
    void SetGlobalVectorArray(int32_t nameID, const Vector4f* values, int count);
    void SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, int count);
    void SetGlobalConstantBuffer(int32_t bufferHandle, int32_t nameID, int32_t offset, int32_t size);
    // keyword: a global keyword index (below 320).
    void SetShaderKeyword(int keyword, bool enable);
    // Either may be null (not given).
    void SetViewProjectionMatrices(const Matrix4x4f* view, const Matrix4x4f* projection);
    void SetGlobalDepthBias(float bias, float slopeBias);
    void SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int mode);
    void SetInvertCulling(bool invert);

    // --- Device ---
    void IssuePluginEvent(GfxPluginCallback callback, uint32_t eventID);
    void IssuePluginEventAndData(GfxPluginCallback callback, uint32_t eventID, void* data);
    void IssuePluginCustomBlit(GfxPluginCallback callback, uint32_t command, const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                               uint32_t firstArgument, uint32_t secondArgument);
    void IssuePluginCustomTextureUpdate(GfxPluginCallback callback, uint32_t value, uint32_t userData, uint8_t layoutSelector);
    void BeginSample(const ProfilerMarker* marker);
    void EndSample(const ProfilerMarker* marker);
    // The fence gets one reference of the buffer's (released on Clear).
    void CreateGPUFence(GPUFence* fence, uint32_t first, uint32_t second);
    void WaitOnGPUFence(GPUFence* fence, uint32_t value);
    void GenerateMips(RenderTexture* texture);
    // target null: resolve in place.
    void ResolveAntiAliasedSurface(RenderTexture* source, RenderTexture* target = nullptr);
    // callback: a script delegate taking the request, kept by a strong handle until Clear.
    void RequestAsyncReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset, ScriptingObjectPtr callback);
    void RequestAsyncReadback(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, uint32_t destinationFormat,
                              ScriptingObjectPtr callback);

    // --- Execution (RenderingCommandBufferExecution.cpp) ---
    // Setup, ExecuteCommands, Destroy. External temporaries (may be null) receive the buffer's
    // temporary render textures; cameraTarget (may be null) replaces the camera's target.
    void Execute(ShaderPassContext& context, RenderNodeQueue& queue, bool keepState, TemporaryRTList* externalTemporaries, int queueType,
                 RenderTexture* const* cameraTarget) const;
    // Runs the stream with the device state saved and, unless keepState, restored afterwards.
    void ExecuteCommands(ShaderPassContext& context, RenderNodeQueue& queue, RenderingCommandBufferState& state, bool keepState, int queueType) const;

private:
    static RenderingCommandBuffer* Allocate(MemLabelId label);
    explicit RenderingCommandBuffer(MemLabelId label);
    ~RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    // Appends a command type and room for its block; returns the block.
    void* AppendCommand(int type, size_t blockSize);
    int32_t AddTexture(Texture* texture);
    int32_t AddRenderTexture(Texture* texture);
    int32_t AddMaterial(Material* material);
    int32_t AddPropertyBlock(ShaderPropertySheet* properties);
    int32_t AddDrawEntry(int32_t rendererID, int32_t meshID, int32_t materialIndex, uint8_t flags);
    void WriteTextureID(CommandTextureID& out, const RenderTargetIdentifier& id, bool renderTextureList);
    bool CheckMaterial(const Material* material, const char* command) const;
    bool CheckPass(int pass, const char* command) const;
    // A draw of one submesh of a renderer's or a mesh's (`sourceKind` names which for the error).
    bool CheckSubmeshDraw(const void* source, const char* sourceKind, const Material* material, int pass, int submesh, const char* command) const;
    // The checked procedural draw's block with what its kinds share filled in; null when refused.
    template<class Data>
    Data* AppendProcedural(int type, const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology, ShaderPropertySheet* properties,
                           const char* command);
    bool CheckComputeShader(const ComputeShader* shader, const char* command) const;
    void AppendCopy(const RenderTargetIdentifier& source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                    const RenderTargetIdentifier& destination, int destinationElement, int destinationMip, int destinationX, int destinationY, int mode);
    void AppendGlobalArray(int type, int32_t nameID, const void* values, int count, size_t elementSize, const char* command);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Stream;
    dynamic_array<ShaderPropertySheet*> m_PropertyBlocks;
    dynamic_array<RenderCommandDrawEntry> m_DrawEntries;
    dynamic_array<int32_t> m_Textures;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_RenderTextures;
    uint8_t m_Cleared = 0;
    core::string m_Name;
    dynamic_array<GPUFence*> m_Fences;
    dynamic_array<ScriptingGCHandle> m_Callbacks;
    int32_t m_QueueType = kCommandBufferGraphicsQueue;
    int32_t m_ExecutionFlags = 0;
    uint8_t m_StereoFallback = 0;
};
