/*
 * Sorts reflected parameters into the nested lists of a serialized sub-program as they arrive. The
 * calls are order-dependent: adding a constant buffer makes it the target for the values, matrices
 * and structures that follow, and a structure must be added before its members. Textures, buffers,
 * samplers and binding slots go straight to the program's lists, whatever buffer is current.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderParameterLists.h"

#include "Runtime/Shaders/SerializedShader.h"

#include <cstring>

namespace
{
    // Fills a new entry in place through the reference emplace_back returns; that reference must
    // not be kept across another append, which can move the list.
    void AppendVector(dynamic_array<VectorParameter>& list, const char* name, int32_t type, int32_t index, int32_t arraySize, uint8_t columnCount)
    {
        VectorParameter& vector = list.emplace_back();
        vector.m_Name = name;
        vector.m_Index = index;
        vector.m_ArraySize = arraySize;
        vector.m_Type = type;
        vector.m_Dim = columnCount;
    }

    void AppendMatrix(dynamic_array<MatrixParameter>& list, const char* name, int32_t type, int32_t index, int32_t arraySize, int32_t rowCount)
    {
        MatrixParameter& matrix = list.emplace_back();
        matrix.m_Name = name;
        matrix.m_Index = index;
        matrix.m_ArraySize = arraySize;
        matrix.m_Type = type;
        matrix.m_RowCount = rowCount;
    }
}

void ShaderParameterLists::AddConstantBuffer(const core::string& name, int32_t size)
{
    ConstantBuffer& buffer = m_Sub.m_ConstantBuffers.emplace_back();
    buffer.m_Name = name;
    buffer.m_Size = size;
    // The stored positions index the previous buffer's structures. Left in place, a name known
    // from that buffer would pick a wrong or absent structure in the new one.
    m_Structures.clear();
}

void ShaderParameterLists::AddBufferBinding(const core::string& name, int32_t index)
{
    // Recorded apart from the buffer itself, so it does not change which buffer is current.
    BufferBinding& binding = m_Sub.m_ConstantBufferBindings.emplace_back();
    binding.m_Name = name;
    binding.m_Index = index;
}

void ShaderParameterLists::AddValueParameter(const char* name, int32_t type, int32_t index, int32_t arraySize, int32_t /*rowCount*/, uint8_t columnCount)
{
    // Before the first buffer, a dotted name is not split and is stored whole.
    if (m_Sub.m_ConstantBuffers.empty())
        return AppendVector(m_Sub.m_VectorParams, name, type, index, arraySize, columnCount);
    ConstantBuffer& buffer = m_Sub.m_ConstantBuffers.back();
    if (const char* dot = strchr(name, '.'))
    {
        // Splits at the first dot: "Light.color" looks up "Light" and stores the member as
        // "color", while "a.b.c" looks up "a" and stores "b.c".
        const auto found = m_Structures.find(std::string(name, size_t(dot - name)));
        if (found != m_Structures.end())
            return AppendVector(buffer.m_StructParams[found->second].m_VectorMembers, dot + 1, type, index, arraySize, columnCount);
    }
    // Reached by plain names and by dotted ones whose structure is unknown; the latter keep their
    // full name.
    AppendVector(buffer.m_VectorParams, name, type, index, arraySize, columnCount);
}

// Follows the same routing as AddValueParameter, but keeps the row count, where that method keeps
// the column count.
void ShaderParameterLists::AddMatrixParameter(const char* name, int32_t type, int32_t index, int32_t arraySize, int32_t rowCount, uint8_t /*columnCount*/)
{
    if (m_Sub.m_ConstantBuffers.empty())
        return AppendMatrix(m_Sub.m_MatrixParams, name, type, index, arraySize, rowCount);
    ConstantBuffer& buffer = m_Sub.m_ConstantBuffers.back();
    if (const char* dot = strchr(name, '.'))
    {
        const auto found = m_Structures.find(std::string(name, size_t(dot - name)));
        if (found != m_Structures.end())
            return AppendMatrix(buffer.m_StructParams[found->second].m_MatrixMembers, dot + 1, type, index, arraySize, rowCount);
    }
    AppendMatrix(buffer.m_MatrixParams, name, type, index, arraySize, rowCount);
}

void ShaderParameterLists::AddStructParameter(const core::string& name, int32_t index, int32_t arraySize, int32_t structSize)
{
    if (m_Sub.m_ConstantBuffers.empty())
        return;
    dynamic_array<StructParameter>& structures = m_Sub.m_ConstantBuffers.back().m_StructParams;
    StructParameter& structure = structures.emplace_back();
    structure.m_Name = name;
    structure.m_Index = index;
    structure.m_ArraySize = arraySize;
    structure.m_StructSize = structSize;
    // Stores a position, not a pointer, because growth of the list can move its elements. emplace
    // leaves an existing key alone: a second structure of the same name is appended to the list,
    // but members still go to the first.
    m_Structures.emplace(std::string(name.c_str(), name.size()), structures.size() - 1);
}

void ShaderParameterLists::AddTextureParameter(const core::string& name, int32_t index, int32_t samplerIndex, bool multisampled, int32_t dimension)
{
    TextureParameter& texture = m_Sub.m_TextureParams.emplace_back();
    texture.m_Name = name;
    texture.m_Index = index;
    texture.m_SamplerIndex = samplerIndex;
    texture.m_MultiSampled = multisampled;
    texture.m_Dim = dimension;
}

void ShaderParameterLists::AddBufferParameter(const core::string& name, int32_t index)
{
    // Uses the same entry type as constant buffer bindings, but a separate list.
    BufferBinding& binding = m_Sub.m_BufferParams.emplace_back();
    binding.m_Name = name;
    binding.m_Index = index;
}

void ShaderParameterLists::AddSamplerBinding(uint32_t sampler, int32_t bindPoint)
{
    m_Sub.m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
}
