#pragma once
// Appends a compiled program's reflected parameters to its sub-program's lists, in the order
// the reflection names them. Value and matrix parameters named "structure.member" go into that
// structure of the most recent constant buffer; others into that buffer, or into the program's
// own lists before the first buffer. Every entry starts without a name index (-1).

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct SerializedSubProgram;

class ShaderParameterLists
{
public:
    explicit ShaderParameterLists(SerializedSubProgram& sub) : m_Sub(sub) {}

    void AddConstantBuffer(const core::string& name, int32_t size);
    // A constant buffer's binding slot.
    void AddBufferBinding(const core::string& name, int32_t index);
    void AddValueParameter(const char* name, int32_t type, int32_t index, int32_t arraySize, int32_t rowCount, uint8_t columnCount);
    void AddMatrixParameter(const char* name, int32_t type, int32_t index, int32_t arraySize, int32_t rowCount, uint8_t columnCount);
    // Into the most recent constant buffer; nothing when there is none.
    void AddStructParameter(const core::string& name, int32_t index, int32_t arraySize, int32_t structSize);
    void AddTextureParameter(const core::string& name, int32_t index, int32_t samplerIndex, bool multisampled, int32_t dimension);
    void AddBufferParameter(const core::string& name, int32_t index);
    void AddSamplerBinding(uint32_t sampler, int32_t bindPoint);

private:
    // Structure names of the most recent buffer to their position, the first of a name kept:
    // damaged data may hold any number of them, and a scan per dotted name would be quadratic.
    std::unordered_map<std::string, size_t> m_Structures;
    SerializedSubProgram& m_Sub;
};
