#pragma once
// The stored form of a shader ("m_ParsedForm"): plain records for its properties, sub-shaders,
// passes, fixed-function state and the programs of each stage, down to the parameter reflection
// of every compiled variant. Each record has one field walk for every transfer kind, in the
// stored order (SerializedShader.cpp). In memory, tag maps hold tag ids, float values property
// ids, and parameters their names; the stored form holds strings and name indices.
//
// Index: values and state · programs and parameters · passes and the shader

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class ShaderErrorSet;

#define TRELM_SERIALIZED_RECORD(Name) \
    static const char* GetTypeString() { return #Name; } \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer);

struct CStringLess
{
    bool operator()(const core::string& a, const core::string& b) const;
};

// ---- values and state ------------------------------------------------------------------------

// A constant, or the float property that supplies the value at run time (name -1: the constant).
struct SerializedShaderFloatValue
{
    float val = 0.0f;
    FastPropertyName name;

    TRELM_SERIALIZED_RECORD(SerializedShaderFloatValue)
};

struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    FastPropertyName name;

    TRELM_SERIALIZED_RECORD(SerializedShaderVectorValue)
};

struct SerializedShaderRTBlendState
{
    SerializedShaderRTBlendState();

    SerializedShaderFloatValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha, colMask;

    TRELM_SERIALIZED_RECORD(SerializedShaderRTBlendState)
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;

    TRELM_SERIALIZED_RECORD(SerializedStencilOp)
};

// Tag name id to tag value id (ShaderTags); stored as strings sorted by tag name.
struct SerializedTagMap
{
    std::map<int32_t, int32_t> tags;

    TRELM_SERIALIZED_RECORD(SerializedTagMap)
};

constexpr int kShaderRenderTargetCount = 8;

// Version 2; version 1 kept one blend state for all targets (read into target 0).
struct SerializedShaderState
{
    core::string m_Name;
    SerializedShaderFloatValue zClip, zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedShaderRTBlendState rtBlend[kShaderRenderTargetCount];
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;
    bool rtSeparateBlend = false;

    TRELM_SERIALIZED_RECORD(SerializedShaderState)
};

// ---- programs and parameters -----------------------------------------------------------------

// Stored as two SInt8; -1 for none.
struct ShaderBindChannel
{
    int32_t source = -1;
    int32_t target = -1;

    TRELM_SERIALIZED_RECORD(ShaderBindChannel)
};

// A source's bit in a channel set's source map; none for -1 or any source past the map.
inline int32_t SourceMapBit(int32_t source)
{
    return source >= 0 && source < 32 ? int32_t(1u << source) : 0;
}

// Whether a vertex channel may feed a target slot: 0 to 0, anything to -1 (unbound) or to
// 13-28, channels 1-3 to their own slot, 4-11 to 4-12, 12 to 29 and 13 to 30. Anything else is
// added to errors (when given) as "Invalid channel binding (source to target)".
bool ValidateChannelBinding(int32_t source, int32_t target, ShaderErrorSet* errors);

// A variant's vertex channel bindings: one (source, target) pair per target slot, and the mask
// of the sources it reads (stored as "ParserBindChannels").
struct ShaderChannelBindings
{
    dynamic_array<ShaderBindChannel> m_Channels { kMemShader };
    int32_t m_SourceMap = 0;

    // Binds source to target, replacing the source a pair of that target had; target -1 only
    // marks the source in the mask. False, with nothing changed, when validate is set and the
    // pair is invalid.
    bool Bind(int32_t source, int32_t target, bool validate, ShaderErrorSet* errors);
    // The sources of the pairs with a target.
    int32_t GetSourceMask() const;

    static const char* GetTypeString() { return "ParserBindChannels"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Parameters name themselves by an index into their pass's "m_NameIndices"; m_Name is filled
// after a read and turned back into the index before a write.
struct VectorParameter
{
    core::string m_Name { kMemShader };
    int32_t m_NameIndex = -1;
    int32_t m_Index = -1;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int32_t m_Dim = 0;

    TRELM_SERIALIZED_RECORD(VectorParameter)
};

struct MatrixParameter
{
    core::string m_Name { kMemShader };
    int32_t m_NameIndex = -1;
    int32_t m_Index = -1;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0;
    int32_t m_RowCount = 0;

    TRELM_SERIALIZED_RECORD(MatrixParameter)
};

struct TextureParameter
{
    core::string m_Name { kMemShader };
    int32_t m_NameIndex = -1;
    int32_t m_Index = -1;
    int32_t m_SamplerIndex = 0;
    bool m_MultiSampled = false;
    int32_t m_Dim = 0;

    TRELM_SERIALIZED_RECORD(TextureParameter)
};

struct BufferBinding
{
    core::string m_Name { kMemShader };
    int32_t m_NameIndex = -1;
    int32_t m_Index = -1;

    TRELM_SERIALIZED_RECORD(BufferBinding)
};

struct StructParameter
{
    core::string m_Name { kMemShader };
    int32_t m_NameIndex = -1;
    int32_t m_Index = -1;
    int32_t m_ArraySize = 0;
    int32_t m_StructSize = 0;
    dynamic_array<VectorParameter> m_VectorMembers { kMemShader };
    dynamic_array<MatrixParameter> m_MatrixMembers { kMemShader };

    TRELM_SERIALIZED_RECORD(StructParameter)
};

struct ConstantBuffer
{
    core::string m_Name { kMemShader };
    int32_t m_NameIndex = -1;
    dynamic_array<MatrixParameter> m_MatrixParams { kMemShader };
    dynamic_array<VectorParameter> m_VectorParams { kMemShader };
    dynamic_array<StructParameter> m_StructParams { kMemShader };
    int32_t m_Size = 0;

    TRELM_SERIALIZED_RECORD(ConstantBuffer)
};

struct UAVParameter
{
    core::string m_Name { kMemShader };
    int32_t m_NameIndex = -1;
    int32_t m_Index = -1;
    int32_t m_OriginalIndex = -1;

    TRELM_SERIALIZED_RECORD(UAVParameter)
};

struct SamplerParameter
{
    uint32_t sampler = 0;
    int32_t bindPoint = 0;

    TRELM_SERIALIZED_RECORD(SamplerParameter)
};

// One compiled variant (version 3). With m_BlobIndex set, its code and reflection live in that
// entry of the shader's program data; all ones means the record's own lists are used.
struct SerializedSubProgram
{
    static constexpr uint32_t kNoBlobIndex = 0xFFFFFFFFu;

    uint32_t m_BlobIndex = kNoBlobIndex;
    ShaderChannelBindings m_Channels;
    dynamic_array<uint16_t> m_GlobalKeywordIndices { kMemShader };
    dynamic_array<uint16_t> m_LocalKeywordIndices { kMemShader };
    int32_t m_ShaderHardwareTier = 3;
    int32_t m_GpuProgramType = 0;
    dynamic_array<VectorParameter> m_VectorParams { kMemShader };
    dynamic_array<MatrixParameter> m_MatrixParams { kMemShader };
    dynamic_array<TextureParameter> m_TextureParams { kMemShader };
    dynamic_array<BufferBinding> m_BufferParams { kMemShader };
    dynamic_array<ConstantBuffer> m_ConstantBuffers { kMemShader };
    dynamic_array<BufferBinding> m_ConstantBufferBindings { kMemShader };
    dynamic_array<UAVParameter> m_UAVParams { kMemShader };
    dynamic_array<SamplerParameter> m_Samplers { kMemShader };
    int32_t m_ShaderRequirements = 0;
    // Made from the keyword index lists after a read; the lists are made from it before a write.
    ShaderKeywordSet m_KeywordSet;
    // Only the variant's own data records carry code (ReadBinarySubProgram).
    dynamic_array<uint8_t> m_Code { kMemShader };

    TRELM_SERIALIZED_RECORD(SerializedSubProgram)
};

struct SerializedProgram
{
    dynamic_array<SerializedSubProgram> m_SubPrograms { kMemShader };

    TRELM_SERIALIZED_RECORD(SerializedProgram)
};

// ---- passes and the shader -------------------------------------------------------------------

enum SerializedPassType : int32_t
{
    kPassNormal = 0,
    kPassUse = 1,
    kPassGrab = 2,
};

// Program slots by stage: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain; 0 stays empty.
constexpr int kShaderStageCount = 6;

struct SerializedPass
{
    std::map<core::string, int32_t, CStringLess> m_NameIndices;
    int32_t m_Type = kPassNormal;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    SerializedProgram m_Programs[kShaderStageCount];
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    core::string m_UseName { kMemShader };
    core::string m_Name { kMemShader };
    core::string m_TextureName { kMemShader };
    SerializedTagMap m_Tags;

    TRELM_SERIALIZED_RECORD(SerializedPass)
};

struct SerializedTextureProperty
{
    core::string m_DefaultName { kMemShader };
    int32_t m_TexDim = 1;

    TRELM_SERIALIZED_RECORD(SerializedTextureProperty)
};

// Property kinds: 0 colour, 1 vector, 2 float, 3 range, 4 texture.
struct SerializedProperty
{
    core::string m_Name { kMemShader };
    core::string m_Description { kMemShader };
    dynamic_array<core::string> m_Attributes { kMemShader };
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {};
    SerializedTextureProperty m_DefTexture;

    TRELM_SERIALIZED_RECORD(SerializedProperty)
};

struct SerializedProperties
{
    dynamic_array<SerializedProperty> m_Props { kMemShader };

    TRELM_SERIALIZED_RECORD(SerializedProperties)
};

struct SerializedSubShader
{
    dynamic_array<SerializedPass> m_Passes { kMemShader };
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    TRELM_SERIALIZED_RECORD(SerializedSubShader)
};

struct SerializedShaderDependency
{
    core::string from { kMemShader };
    core::string to { kMemShader };

    TRELM_SERIALIZED_RECORD(SerializedShaderDependency)
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    dynamic_array<SerializedSubShader> m_SubShaders { kMemShader };
    core::string m_Name { kMemShader };
    core::string m_CustomEditorName { kMemShader };
    core::string m_FallbackName { kMemShader };
    dynamic_array<SerializedShaderDependency> m_Dependencies { kMemShader };
    bool m_DisableNoSubshadersMessage = false;

    TRELM_SERIALIZED_RECORD(SerializedShader)
};

#undef TRELM_SERIALIZED_RECORD

class ShaderGlobalKeywordMap;
class ShaderLocalKeywordMap;

// After a read: each parameter of the present stages takes its name from "m_NameIndices", and
// each variant's keyword set is made from its index lists (global names through the global map,
// local ones through the shader's).
void ResolveSerializedPassNames(SerializedPass& pass, ShaderGlobalKeywordMap& global, ShaderLocalKeywordMap& local);
// Before a write: "m_NameIndices" and every name index and keyword index list made anew.
void RebuildSerializedPassNames(SerializedPass& pass, const ShaderGlobalKeywordMap& global, const ShaderLocalKeywordMap& local);
// The name's index in a pass's name table, entered with the next index (the table's size) when new.
int32_t InternName(std::map<core::string, int32_t, CStringLess>& table, const char* name);
