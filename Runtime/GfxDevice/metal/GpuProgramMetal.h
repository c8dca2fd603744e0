#pragma once
// The Metal form of a GPU program (types 23 vertex and 24 fragment): its Metal Shading Language
// source and entry point, one MTLFunction per remap code compiled on demand, the tessellation
// settings of a post-tessellation vertex program and its patch kernel. Made from the shader
// data's blob (CreateFromBlob) or from built-in text (CreateFromSource). Device thread.

#include "Platform/Metal/MTLRef.h"
#include "Platform/Metal/MTLTypes.h"
#include "Runtime/Core/Containers/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class MTLFunction;
class MTLLibrary;
class MTLRenderPipelineState;

constexpr uint32_t kMetalProgramBlobMagic = 0xF00DCAFEu;
// No remap: the source compiles unchanged.
constexpr uint64_t kMetalIdentityRemap = 0x0123456701234567ull;

// The base's kind of a Metal program (0 until it received source).
enum GpuProgramMetalKind : int32_t { kMetalProgramVertex = 1, kMetalProgramFragment = 2 };

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal();
    ~GpuProgramMetal() override;

    // A new program from the shader data's bytes. A blob too short for its header, or whose
    // entry name or source lie outside it, gives a program without source marked failed, with
    // one error naming the shader.
    static GpuProgramMetal* CreateFromBlob(int programType, const uint8_t* blob, size_t size, const char* shaderName);
    // Built-in programs held as text; kind 1 vertex, else fragment. Whether the identity
    // function was made.
    bool CreateFromSource(int kind, const char* source, size_t length, const char* entryName);

    // The function of a remap code, compiled when first asked for; null when the source does not
    // compile or lacks the entry point (asked again, compiled again).
    MTLFunction* GetFunction(uint64_t remap);
    MTLFunction* GetPatchKernel() const { return m_PatchKernel.get(); }
    void SetLabel(const char* name);
    const std::string& GetLabel() const { return m_Label; }

    const std::string& GetSource() const { return m_Source; }
    const std::string& GetEntryName() const { return m_EntryName; }
    uint32_t GetBlobVersion() const { return m_BlobVersion; }
    uint32_t GetTessPartitionMode() const { return m_TessPartitionMode; }
    uint32_t GetTessWinding() const { return m_TessWinding; }
    uint32_t GetMaxTessFactor() const { return m_MaxTessFactor; }
    uint32_t GetPatchesPerThreadgroup() const { return m_PatchesPerThreadgroup; }
    uint32_t GetTessBufferIndex() const { return m_TessBufferIndex; }
    uint64_t GetTessFactorStepFunction() const { return m_TessFactorStepFunction; }
    uint64_t GetPatchType() const { return m_PatchType; }
    int64_t GetPatchControlPointCount() const { return m_PatchControlPointCount; }
    size_t GetFunctionCount() const { return m_Functions.size(); }

    // A vertex program's pipeline for the key (whose vertex program it is), built once over the
    // key's target formats; a failed build stays nil for the key.
    MTLRenderPipelineState* GetRenderPipeline(const metal::PipeKey& key, const MetalTargetFormatKey& formats);
    // The vertex channels the program reads: channel c at attribute c, as the shaders declare
    // their [[attribute(n)]] inputs.
    uint32_t GetVertexInputMask() const { return m_VertexInputMask; }
    int GetAttributeIndex(int channel) const { return channel >= 0 && channel < kVertexChannelCount ? m_AttributeIndex[channel] : -1; }
    void SetTessellationStrides(uint32_t controlPoint, uint32_t patch) { m_ControlPointStride = controlPoint, m_PatchDataStride = patch; }
    uint32_t GetControlPointStride() const { return m_ControlPointStride; }
    uint32_t GetPatchDataStride() const { return m_PatchDataStride; }

private:
    void InitFromSource(int kind, const char* entryName, const char* source, size_t length);

    std::string m_Label;
    uint32_t m_BlobMagic = kMetalProgramBlobMagic;
    uint32_t m_EntryNameOffset = 36;
    uint32_t m_BlobVersion = 2;
    uint32_t m_SourceOffset = 0;
    uint32_t m_TessPartitionMode = 0;
    uint32_t m_TessWinding = 0;
    uint32_t m_MaxTessFactor = 0;
    uint32_t m_PatchesPerThreadgroup = 0;
    uint32_t m_TessBufferIndex = 0;
    uint64_t m_TessFactorStepFunction = 0;
    uint64_t m_PatchType = 0;
    int64_t m_PatchControlPointCount = -1;
    std::string m_Source;
    std::string m_EntryName;
    std::map<uint64_t, MTLRef<MTLFunction>> m_Functions;
    MTLRef<MTLFunction> m_PatchKernel;
    uint32_t m_ControlPointStride = 0;
    uint32_t m_PatchDataStride = 0;
    uint32_t m_VertexInputMask = 0;
    int8_t m_AttributeIndex[kVertexChannelCount];
    GfxDoubleCache<metal::PipeKey, MTLRenderPipelineState*> m_PipelineCache;
};

// A library of the source (length bytes) for a remap code: fast math unless the source says
// "TRELM_DISABLE_FASTMATH" anywhere; the remap's define block ahead of the source for codes
// other than the identity. Errors and warnings go to the console with the source. One
// reference, or null.
MTLLibrary* CompileMetalLibrary(const char* source, size_t length, uint64_t remap);

class MetalBufferBindings;
// count values (floats, as value streams carry them) into a registration's bytes from offset in
// the constant buffer's type: 0 float, 2 bool bytes, 3 halves, 4 shorts, others 32-bit
// integers. Nothing for registration -1.
void WriteConvertedValues(MetalBufferBindings& bindings, int registration, int32_t type, uint32_t offset, const float* values, uint32_t count);

// The Metal device's program factory (GfxMetalDeviceHooks::createGpuProgram).
GpuProgram* CreateGpuProgramMetal(int programType, const char* source, size_t size, GpuProgramCreation& creation);
