#pragma once
// ComputeShader: the asset of compute programs. Stored as "variants", one per target renderer
// and shader level, each with its kernels and constant-buffer layouts (ComputeKernel.h). After
// loading it takes the variant of the current renderer, makes one device program per kernel
// (the device fills the kernel's resource lists), lays its constant buffers out in one block and
// then serves FindKernel, the setters and the dispatches. Values and resources never set
// explicitly are taken from the pass context's sheet at every dispatch. Main thread; device
// calls go through the current device.
//
// Index: stored form · runtime records · the shader

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

struct ShaderPassContext;

// ---- stored form ------------------------------------------------------------------------------

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    dynamic_array<ComputeShaderKernel> kernels;
    dynamic_array<ComputeShaderCB> constantBuffers;
    // False: the device rebuilds the kernels' resource lists from the compiled programs.
    bool resourcesResolved = false;

    TRELM_COMPUTE_RECORD(ComputeShaderVariant)
};

// ---- runtime records -------------------------------------------------------------------------

constexpr int kComputeMaxConstantBuffers = 16;
// Bytes of one constant buffer (4,096 four-float registers), past which a stored size is refused.
constexpr int32_t kComputeMaxConstantBufferBytes = 65536;
constexpr int kComputeMaxTextures = 64;
constexpr int kComputeMaxSamplers = 32;
constexpr int kComputeMaxInBuffers = 32;
constexpr int kComputeMaxOutBuffers = 8;
// Output bind point bit: a texture is bound instead of a buffer.
constexpr uint32_t kComputeOutTextureBit = 0x80000000u;

struct ComputeKernelTexture
{
    int32_t bindPoint;
    int32_t samplerBindPoint;
    TextureID texture;
    int32_t dimension;
};

struct ComputeKernelInBuffer
{
    int32_t bindPoint;
    uint64_t counter;
    ComputeBufferID buffer;
};

struct ComputeKernelOutBuffer
{
    int32_t bindPoint;
    uint64_t counter;
    ComputeBufferID buffer;
    TextureID texture;
    int32_t dimension;
    uint8_t mipLevel;
};

// Pending kinds: 0 float, 1 vector, 2 matrix (values); 3 texture, 5 buffer (resources).
struct ComputePendingValue
{
    int32_t kind;
    int32_t count;
    int32_t constantBuffer;
};

struct ComputeKernelRuntime
{
    ComputeProgramHandle program;
    int32_t cbBindPoints[kComputeMaxConstantBuffers];
    int32_t textureCount = 0;
    ComputeKernelTexture textures[kComputeMaxTextures];
    int32_t samplerCount = 0;
    ComputeShaderBuiltinSampler samplers[kComputeMaxSamplers];
    int32_t inBufferCount = 0;
    ComputeKernelInBuffer inBuffers[kComputeMaxInBuffers];
    int32_t outBufferCount = 0;
    ComputeKernelOutBuffer outBuffers[kComputeMaxOutBuffers];
    dynamic_array<GpuValueParameter> uniforms;
    std::map<int32_t, int32_t> pendingResources;
};

// ---- the shader ------------------------------------------------------------------------------

class ComputeShader : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(ComputeShader, NamedObject)
    TRELM_DECLARE_SERIALIZE(ComputeShader)
public:
    static constexpr int32_t kClassID = 72;
    // Renderer code meaning "the current device's".
    static constexpr int32_t kCurrentRenderer = 24;

    explicit ComputeShader(MemLabelId label);
    static void RegisterClass(const char* module);

    // Rebuilds the runtime data over the variant of the current renderer.
    void AwakeFromLoad(int mode) override;
    void CleanupOnUnregister() override;

    dynamic_array<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    // Always a variant: one appended, without kernels, when none fits.
    ComputeShaderVariant& GetVariant(int32_t renderer, int32_t level);
    // The kernel index of the name, or -1 (logged).
    int FindKernel(int32_t nameID);
    int GetKernelCount() const { return int(m_Kernels.size()); }
    const ComputeKernelRuntime* GetKernel(int index) const { return index >= 0 && index < GetKernelCount() ? m_Kernels[size_t(index)] : nullptr; }
    const ComputeShaderVariant* GetActiveVariant() const { return m_ActiveIndex >= 0 ? &m_Variants[size_t(m_ActiveIndex)] : nullptr; }

    // Into the constant-buffer block (or the kernels' loose uniforms); fromSheet converts floats
    // for integer parameters and keeps the value pending.
    void SetValue(int32_t nameID, const void* bytes, size_t size, bool fromSheet = false);
    bool SetTexture(int kernel, int32_t nameID, TextureID texture, int32_t dimension, int mipLevel, bool fromSheet = false, bool notRandomWrite = false);
    bool SetBuffer(int kernel, int32_t nameID, ComputeBufferID buffer, bool fromSheet = false);
    // context null: the global pass context.
    bool Dispatch(int kernel, int x, int y, int z, ShaderPassContext* context = nullptr);
    bool DispatchIndirect(int kernel, ComputeBufferID arguments, uint32_t offset, ShaderPassContext* context = nullptr);

    void CreateKernels();
    void ReleaseKernels();
    void ReleaseRuntimeData();

    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    const uint8_t* GetConstantBlock() const { return m_Block.data(); }
    size_t GetConstantBlockSize() const { return m_Block.size(); }
    uint32_t GetConstantBufferOffset(int index) const { return m_CBOffsets[index]; }
    size_t GetPendingValueCount() const { return m_PendingValues.size(); }

protected:
    ~ComputeShader() override;

private:
    bool PrepareDispatch(int kernel, ShaderPassContext* context);
    void ApplyPendingValues(const ShaderPassContext& context, const int32_t* bindPoints);

    dynamic_array<ComputeShaderVariant> m_Variants;
    int m_ActiveIndex = -1; // into m_Variants, which GetVariant may grow
    dynamic_array<ComputeKernelRuntime*> m_Kernels;
    int m_CBCount = 0;
    uint32_t m_CBSizes[kComputeMaxConstantBuffers] = {};
    uint32_t m_CBOffsets[kComputeMaxConstantBuffers] = {};
    ConstantBufferID m_CBHandles[kComputeMaxConstantBuffers] = {};
    uint32_t m_DirtyMask = 0;
    dynamic_array<uint8_t> m_Block;
    std::map<int32_t, ComputePendingValue> m_PendingValues;
};
