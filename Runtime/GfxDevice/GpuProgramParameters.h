#pragma once
// GpuProgramParameters: what one GPU program reads (loose values, constant buffers with their
// members and structures, textures, buffers, random-write targets, samplers) and the six
// built-in per-draw matrices it uses. Built while a program is loaded (the adders, then
// Finalize), read by the value stream writer and the back ends. One thread at a time.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Matrix flag of a value: a GL matrix, or a matrix the shader declares as an array of vectors.
enum GpuMatrixFlag : uint8_t
{
    kGpuValueNotMatrix = 0,
    kGpuValueMatrix = 1,
    kGpuValueVectorizedMatrix = 2,
};

// Base types of a value.
enum GpuValueType : int32_t
{
    kGpuValueFloat = 0,
    kGpuValueInt = 1,
    kGpuValueBool = 2,
    kGpuValueUInt = 5,
};

// Ids at or above this (other than -1) name engine-internal properties.
constexpr int32_t kGpuFirstInternalPropertyID = 0x40000000;

struct GpuValueParameter
{
    int32_t nameID;
    int32_t index;     // byte offset in its buffer, or the GL location of a loose value
    int32_t arraySize; // 0: one element
    int32_t type;      // GpuValueType
    uint8_t rows;
    uint8_t columns;
    uint8_t matrixFlag; // GpuMatrixFlag
};

struct GpuTextureParameter
{
    int32_t nameID;
    int32_t index;
    int32_t samplerIndex;
    int32_t multisampled;
    int32_t dimension;
};
static_assert(sizeof(GpuTextureParameter) == 20, "a texture parameter is 20 bytes");

struct GpuUAVParameter
{
    int32_t nameID;
    int32_t index;
    int32_t originalIndex;
};

struct GpuBufferParameter
{
    int32_t nameID;
    int32_t index;
    int32_t counterIndex;
    int32_t counterOffset;
};

struct GpuSamplerParameter
{
    uint32_t sampler;
    uint32_t bindPoint;
};
static_assert(sizeof(GpuSamplerParameter) == 8, "a sampler entry is 8 bytes");

struct GpuStructMember
{
    int32_t nameID;
    int32_t index; // offset from the structure's first member
    int32_t type;
    int32_t columns;
    int32_t rows = 1;
};

struct GpuStructParameter
{
    int32_t nameID;
    int32_t index;     // offset of the structure in its buffer
    int32_t arraySize;
    int32_t stride;    // bytes from one element to the next
    dynamic_array<GpuStructMember> members;
};

struct GpuConstantBuffer
{
    int32_t nameID = -1;
    dynamic_array<GpuValueParameter> values;
    dynamic_array<GpuStructParameter> structs;
    int32_t size = 0;    // bytes
    int32_t binding = -1;
    bool isInstancingBuffer = false;
    int32_t counts[3] = {}; // one-column, other non-matrix, matrix values (after Finalize)
};

// The per-draw matrices, in the built-in table's order.
enum GpuBuiltinMatrix
{
    kGpuBuiltinObjectToWorld,
    kGpuBuiltinWorldToObject,
    kGpuBuiltinMatrixV,
    kGpuBuiltinMatrixInvV,
    kGpuBuiltinProjection,
    kGpuBuiltinMatrixVP,
    kGpuBuiltinMatrixCount
};

struct GpuBuiltinMatrixParameter
{
    int32_t index = -1; // -1: the program does not use the matrix
    uint16_t rows = 0;
    uint16_t columns = 0;
    uint64_t constantBuffer = 0; // size in the high 32 bits, name id in the low
    int32_t constantBufferPosition = -1; // -1: a loose value
    uint8_t matrixFlag = 0;
};

class GpuProgramParameters
{
public:
    // An identifier list the adders append to: every id below 2^30, and -1.
    typedef dynamic_array<int32_t> NameList;

    GpuProgramParameters() = default;
    GpuProgramParameters(const GpuProgramParameters&) = delete;
    GpuProgramParameters& operator=(const GpuProgramParameters&) = delete;

    // cbPosition -1: a loose value, else a value of that constant buffer; structIndex other than
    // -1: a member of that structure of the buffer.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int columns, int cbPosition, int structIndex, NameList* names);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int rows, int columns, int cbPosition, int structIndex, NameList* names);
    // Built-in per-draw matrices outside structures go to the built-in table; object-to-world and
    // world-to-object only there.
    void AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int rows, int columns, int cbPosition, uint8_t matrixFlag, int structIndex, NameList* names);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multisampled, int32_t dimension, NameList* names);
    void AddUAVParam(const char* name, int32_t index, int32_t originalIndex, NameList* names);
    void AddBufferParam(const char* name, int32_t index, NameList* names, int32_t counterIndex = -1, int32_t counterOffset = -1);
    void AddSampler(uint32_t sampler, uint32_t bindPoint);
    // A constant buffer at the end of the list; returns its position.
    int AddConstantBuffer(const char* name, int32_t size, int32_t binding);
    // A structure of the buffer; returns its index there (-1 when cbPosition is out of range).
    int AddStructParam(int cbPosition, const char* name, int32_t index, int32_t arraySize, int32_t stride, NameList* names);

    // Sorts each value list by (rows, columns, matrix flag), counts its groups and sizes the stream.
    void Finalize();

    // Bytes of a value element: 4 for one column outside matrices, 64 for matrices, else 16.
    static int ElementSize(const GpuValueParameter& value);
    // A list's section in the value stream at most: 4 + element bytes per value, and its end word.
    static uint32_t SectionSize(const dynamic_array<GpuValueParameter>& values);

    const dynamic_array<GpuValueParameter>& GetValues() const { return m_Values; }
    dynamic_array<GpuValueParameter>& GetValues() { return m_Values; }
    const dynamic_array<GpuTextureParameter>& GetTextures() const { return m_Textures; }
    const dynamic_array<GpuUAVParameter>& GetUAVs() const { return m_UAVs; }
    const dynamic_array<GpuBufferParameter>& GetBuffers() const { return m_Buffers; }
    const dynamic_array<GpuSamplerParameter>& GetSamplers() const { return m_Samplers; }
    const dynamic_array<GpuConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    dynamic_array<GpuConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    const GpuBuiltinMatrixParameter& GetBuiltin(int which) const { return m_Builtins[which]; }
    const int32_t* GetValueCounts() const { return m_ValueCounts; }
    // Valid after Finalize.
    uint32_t GetValueStreamSize() const { return m_StreamSize; }

private:
    int32_t m_ValueCounts[3] = {};
    uint32_t m_StreamSize = 0;
    dynamic_array<GpuValueParameter> m_Values;
    dynamic_array<GpuTextureParameter> m_Textures;
    dynamic_array<GpuUAVParameter> m_UAVs;
    dynamic_array<GpuBufferParameter> m_Buffers;
    dynamic_array<GpuSamplerParameter> m_Samplers;
    dynamic_array<GpuConstantBuffer> m_ConstantBuffers;
    GpuBuiltinMatrixParameter m_Builtins[kGpuBuiltinMatrixCount];
};

// The description a program creation fills: made empty by CreateGpuProgramParameters, freed with
// the holder.
class GpuProgramParametersHolder
{
public:
    GpuProgramParametersHolder() = default;
    ~GpuProgramParametersHolder();
    GpuProgramParametersHolder(const GpuProgramParametersHolder&) = delete;
    GpuProgramParametersHolder& operator=(const GpuProgramParametersHolder&) = delete;

    GpuProgramParameters* Get() const { return m_Parameters; }
    void Reset();
    // Trades descriptions with other (a program creation's for a variant's own).
    void Swap(GpuProgramParametersHolder& other)
    {
        GpuProgramParameters* mine = m_Parameters;
        m_Parameters = other.m_Parameters;
        other.m_Parameters = mine;
    }

private:
    friend void CreateGpuProgramParameters(GpuProgramParametersHolder& holder);
    GpuProgramParameters* m_Parameters = nullptr;
};

// A new empty description in the holder (an earlier one is freed).
void CreateGpuProgramParameters(GpuProgramParametersHolder& holder);
