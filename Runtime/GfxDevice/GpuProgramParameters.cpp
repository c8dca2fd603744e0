/*
 * Collects a GPU program's inputs and works out the order and size of the value stream made from
 * them. The adders turn names into property ids and append entries. Values are routed to a
 * structure, a constant buffer or the loose list, and per-draw matrices are also recorded in a
 * fixed table. Constant buffers have to be added before their structures and values, because those
 * refer to them by position. Finalize comes last: it sorts the value lists, and the counts and
 * stream size hold only for what was added before it.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>

namespace
{
    int32_t ResolveName(const char* name, GpuProgramParameters::NameList* names)
    {
        FastPropertyName property;
        property.Init(name);
        // An internal id is still returned and stored in the entry; it is only kept off the list.
        // Repeated names are appended again each time.
        if (names != nullptr && (property.index == -1 || property.index < kGpuFirstInternalPropertyID))
            names->push_back(property.index);
        return property.index;
    }

    bool SortsBefore(const GpuValueParameter& a, const GpuValueParameter& b)
    {
        if (a.rows != b.rows)
            return a.rows < b.rows;
        if (a.columns != b.columns)
            return a.columns < b.columns;
        return a.matrixFlag < b.matrixFlag;
    }

    void SortAndCount(dynamic_array<GpuValueParameter>& values, int32_t counts[3])
    {
        // The stable sort keeps values of equal shape in the order they were added, so the same
        // sequence of adds gives the same stream order.
        std::stable_sort(values.begin(), values.end(), SortsBefore);
        counts[0] = counts[1] = counts[2] = 0;
        size_t i = 0;
        // Both loops rely on the sort just done: each stops at the first value of another group,
        // and the rest count as matrices. Two one-column values and one four-column vector give
        // counts 2, 1, 0.
        for (; i < values.size() && values[i].columns == 1 && values[i].matrixFlag == kGpuValueNotMatrix; ++i)
            ++counts[0];
        for (; i < values.size() && values[i].matrixFlag == kGpuValueNotMatrix; ++i)
            ++counts[1];
        counts[2] = int32_t(values.size() - i);
    }
}

void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int columns, int cbPosition, int structIndex, NameList* names)
{
    AddValueParam(name, index, arraySize, type, 1, columns, cbPosition, kGpuValueNotMatrix, structIndex, names);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int rows, int columns, int cbPosition, int structIndex, NameList* names)
{
    AddValueParam(name, index, arraySize, type, rows, columns, cbPosition, kGpuValueMatrix, structIndex, names);
}

void GpuProgramParameters::AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int rows, int columns, int cbPosition, uint8_t matrixFlag, int structIndex, NameList* names)
{
    const int32_t id = ResolveName(name, names);
    const bool inBuffer = cbPosition >= 0 && size_t(cbPosition) < m_ConstantBuffers.size();
    // Structure members end here: they reach neither the built-in table nor a value list, and so
    // add nothing to the stream size. A member whose buffer or structure does not exist is
    // dropped.
    if (structIndex != -1)
    {
        if (!inBuffer || structIndex < 0 || size_t(structIndex) >= m_ConstantBuffers[cbPosition].structs.size())
            return;
        m_ConstantBuffers[cbPosition].structs[structIndex].members.push_back(GpuStructMember{id, index, type, columns, rows});
        return;
    }
    int builtin = -1;
    if (FindBuiltinPerDrawMatrix(name, &builtin))
    {
        GpuBuiltinMatrixParameter& entry = m_Builtins[builtin];
        entry.index = index;
        entry.rows = uint16_t(rows);
        entry.columns = uint16_t(columns);
        entry.matrixFlag = matrixFlag;
        entry.constantBufferPosition = inBuffer ? cbPosition : -1;
        // The inner uint32_t casts keep a negative name id from spreading its sign bits over the
        // size. A 256-byte buffer with name id 5 packs to 0x0000010000000005.
        entry.constantBuffer = inBuffer ? (uint64_t(uint32_t(m_ConstantBuffers[cbPosition].size)) << 32) | uint32_t(m_ConstantBuffers[cbPosition].nameID) : 0;
        // The device sends these two per draw; the value stream never carries them.
        if (builtin == kGpuBuiltinObjectToWorld || builtin == kGpuBuiltinWorldToObject)
            return;
    }
    const GpuValueParameter value = {id, index, arraySize, type, uint8_t(rows), uint8_t(columns), matrixFlag};
    // A position past the last buffer matches neither branch, so that value is dropped instead of
    // turning into a loose one.
    if (inBuffer)
        m_ConstantBuffers[cbPosition].values.push_back(value);
    else if (cbPosition < 0)
        m_Values.push_back(value);
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multisampled, int32_t dimension, NameList* names)
{
    m_Textures.push_back(GpuTextureParameter{ResolveName(name, names), index, samplerIndex, multisampled ? 1 : 0, dimension});
}

void GpuProgramParameters::AddUAVParam(const char* name, int32_t index, int32_t originalIndex, NameList* names)
{
    m_UAVs.push_back(GpuUAVParameter{ResolveName(name, names), index, originalIndex});
}

void GpuProgramParameters::AddBufferParam(const char* name, int32_t index, NameList* names, int32_t counterIndex, int32_t counterOffset)
{
    m_Buffers.push_back(GpuBufferParameter{ResolveName(name, names), index, counterIndex, counterOffset});
}

void GpuProgramParameters::AddSampler(uint32_t sampler, uint32_t bindPoint)
{
    m_Samplers.push_back(GpuSamplerParameter{sampler, bindPoint});
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t binding)
{
    GpuConstantBuffer buffer;
    // The null list means a buffer's own name is never reported to the caller's name list, unlike
    // the names of its values and structures.
    buffer.nameID = ResolveName(name, nullptr);
    buffer.size = size;
    buffer.binding = binding;
    m_ConstantBuffers.push_back(std::move(buffer));
    // The adders only append and Finalize sorts inside buffers, not the buffers themselves, so
    // this position stays valid as cbPosition for later calls.
    return int(m_ConstantBuffers.size() - 1);
}

int GpuProgramParameters::AddStructParam(int cbPosition, const char* name, int32_t index, int32_t arraySize, int32_t stride, NameList* names)
{
    if (cbPosition < 0 || size_t(cbPosition) >= m_ConstantBuffers.size())
        return -1;
    GpuStructParameter entry;
    entry.nameID = ResolveName(name, names);
    entry.index = index;
    entry.arraySize = arraySize;
    entry.stride = stride;
    dynamic_array<GpuStructParameter>& structs = m_ConstantBuffers[cbPosition].structs;
    structs.push_back(std::move(entry));
    return int(structs.size() - 1);
}

int GpuProgramParameters::ElementSize(const GpuValueParameter& value)
{
    if (value.matrixFlag != kGpuValueNotMatrix)
        return 64;
    // Vectors of two or three columns take a full 16 bytes, like those of four.
    return value.columns == 1 ? 4 : 16;
}

uint32_t GpuProgramParameters::SectionSize(const dynamic_array<GpuValueParameter>& values)
{
    uint32_t size = 4;
    // An array size of 0 counts as one element. A four-element float array takes 4 + 4 * 4 = 20
    // bytes and a single four-column vector 4 + 16 = 20.
    for (const GpuValueParameter& value : values)
        size += 4 + uint32_t(ElementSize(value)) * uint32_t(value.arraySize > 0 ? value.arraySize : 1);
    return size;
}

void GpuProgramParameters::Finalize()
{
    SortAndCount(m_Values, m_ValueCounts);
    uint32_t size = SectionSize(m_Values);
    for (GpuConstantBuffer& buffer : m_ConstantBuffers)
    {
        SortAndCount(buffer.values, buffer.counts);
        size += SectionSize(buffer.values);
    }
    // The last 16 bytes are four words present even in an empty stream. With the 4-byte end word
    // of the loose values, a program without parameters comes to 20 bytes.
    size += 16 * uint32_t(m_ConstantBuffers.size()) + 8 * uint32_t(m_Samplers.size()) + 20 * uint32_t(m_Buffers.size()) +
        16 * uint32_t(m_Textures.size()) + 16;
    m_StreamSize = size;
}

GpuProgramParametersHolder::~GpuProgramParametersHolder()
{
    Reset();
}

void GpuProgramParametersHolder::Reset()
{
    if (m_Parameters != nullptr)
        TRELM_DELETE(m_Parameters, kMemShader);
    // Clearing the pointer lets Reset run again, as it does from the destructor, without freeing
    // the description twice.
    m_Parameters = nullptr;
}

void CreateGpuProgramParameters(GpuProgramParametersHolder& holder)
{
    holder.Reset();
    holder.m_Parameters = TRELM_NEW(GpuProgramParameters, kMemShader)();
}
