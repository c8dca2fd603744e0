/*
 * Flattens one shader variant into a run of 32-bit words and padded byte blocks, appended strictly
 * front to back. RecordBytes does the appending, WriteValues and WriteBinding write the entries
 * that recur, and WriteSubProgramDataRecord fixes the order of the sections. Nothing in the record
 * marks where a section begins, so a reader finds its way by the counts and lengths alone. Each
 * count must therefore match the entries written after it, and a change of order or width here
 * needs the same change in the reader.
 */
#include "Tools/DataBuilder/ShaderDataRecordWriter.h"

#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstring>

namespace
{
    class RecordBytes
    {
    public:
        // Clearing here is what makes the record replace the earlier content of out; the array is
        // borrowed and must outlive this object.
        explicit RecordBytes(dynamic_array<uint8_t>& out) : m_Out(out) { m_Out.clear(); }

        void U32(uint32_t value) { Append(&value, 4); }
        void I32(int32_t value) { U32(uint32_t(value)); }
        void Bytes(const void* data, size_t size)
        {
            // The length written is the unpadded one, so the reader has to skip the padding
            // itself. A size of 5 is followed by 3 zeros, a size of 8 by none. As all other items
            // are 4 bytes wide, every item starts at a multiple of 4 in the record.
            U32(uint32_t(size));
            Append(data, size);
            static const uint8_t kZeros[3] = {};
            Append(kZeros, (4 - size % 4) % 4);
        }
        void String(const core::string& text) { Bytes(text.c_str(), text.size()); }

    private:
        void Append(const void* data, size_t size)
        {
            // The old size is kept as an offset because resizing may move the storage. An empty
            // block skips memcpy, which must not be given a null pointer even for zero bytes.
            const size_t at = m_Out.size();
            m_Out.resize_uninitialized(at + size);
            if (size != 0)
                memcpy(m_Out.data() + at, data, size);
        }

        dynamic_array<uint8_t>& m_Out;
    };

    // type, rows, columns, matrix flag, array size, index.
    void WriteValues(RecordBytes& bytes, const dynamic_array<VectorParameter>& vectors, const dynamic_array<MatrixParameter>& matrices)
    {
        // Vectors go before matrices, and the caller has already written their joint count. A
        // vector is stored as one row: with m_Dim 4 and index 2 its words are type, 1, 4, 0, array
        // size, 2. A matrix always gets 4 columns.
        for (const VectorParameter& vector : vectors)
        {
            bytes.String(vector.m_Name);
            for (int32_t value : { vector.m_Type, 1, vector.m_Dim, 0, vector.m_ArraySize, vector.m_Index })
                bytes.I32(value);
        }
        for (const MatrixParameter& matrix : matrices)
        {
            bytes.String(matrix.m_Name);
            for (int32_t value : { matrix.m_Type, matrix.m_RowCount, 4, 1, matrix.m_ArraySize, matrix.m_Index })
                bytes.I32(value);
        }
    }

    void WriteBinding(RecordBytes& bytes, const core::string& name, uint32_t kind, int32_t index, int32_t extra)
    {
        bytes.String(name);
        bytes.U32(kind);
        bytes.I32(index);
        bytes.I32(extra);
    }
}

void WriteSubProgramDataRecord(const SerializedSubProgram& variant, const ShaderKeywordResolver& resolver, dynamic_array<uint8_t>& out)
{
    RecordBytes bytes(out);
    bytes.U32(kSubProgramDataVersion);
    bytes.I32(variant.m_GpuProgramType);
    // Four zero words stand between the program type and the keywords; leaving one out would shift
    // everything behind them.
    for (int i = 0; i < 4; ++i)
        bytes.U32(0);
    // Names are gathered first because each list's count precedes it. A keyword the resolver has
    // no name for is left out of both names and count. The lists hold the resolver's pointers, not
    // copies.
    dynamic_array<const char*> global(kMemTempAlloc), local(kMemTempAlloc);
    ShaderKeywordSetIterator it(variant.m_KeywordSet);
    int keyword = 0;
    while (it.Next(keyword))
        if (const char* name = resolver.GetKeywordName(keyword))
            (keyword >= resolver.GetLocalMap().GetStart() ? local : global).push_back(name);
    for (const dynamic_array<const char*>* names : { &global, &local })
    {
        bytes.U32(uint32_t(names->size()));
        for (const char* name : *names)
            bytes.Bytes(name, strlen(name));
    }
    bytes.Bytes(variant.m_Code.data(), variant.m_Code.size());

    bytes.I32(variant.m_Channels.m_SourceMap);
    bytes.U32(uint32_t(variant.m_Channels.m_Channels.size()));
    for (const ShaderBindChannel& channel : variant.m_Channels.m_Channels)
    {
        bytes.I32(channel.source);
        bytes.I32(channel.target);
    }

    // The extra one is block 0, so two constant buffers give a count of 3 and a variant with none
    // still writes 1. Block 0 keeps the field order of the loop below: name, size, value count,
    // values, structure count.
    bytes.U32(uint32_t(1 + variant.m_ConstantBuffers.size()));
    bytes.String(core::string(kMemTempAlloc));
    bytes.U32(0);
    bytes.U32(uint32_t(variant.m_VectorParams.size() + variant.m_MatrixParams.size()));
    WriteValues(bytes, variant.m_VectorParams, variant.m_MatrixParams);
    bytes.U32(0);
    for (const ConstantBuffer& buffer : variant.m_ConstantBuffers)
    {
        bytes.String(buffer.m_Name);
        bytes.I32(buffer.m_Size);
        bytes.U32(uint32_t(buffer.m_VectorParams.size() + buffer.m_MatrixParams.size()));
        WriteValues(bytes, buffer.m_VectorParams, buffer.m_MatrixParams);
        bytes.U32(uint32_t(buffer.m_StructParams.size()));
        for (const StructParameter& structure : buffer.m_StructParams)
        {
            bytes.String(structure.m_Name);
            bytes.I32(structure.m_Index);
            bytes.I32(structure.m_ArraySize);
            bytes.I32(structure.m_StructSize);
            // Members use the same value layout as the buffer's own values, but are counted per
            // structure and are not part of the buffer's value count.
            bytes.U32(uint32_t(structure.m_VectorMembers.size() + structure.m_MatrixMembers.size()));
            WriteValues(bytes, structure.m_VectorMembers, structure.m_MatrixMembers);
        }
    }

    // One count covers all five lists, so a list added to the loops below must be added to this
    // sum too.
    bytes.U32(uint32_t(variant.m_TextureParams.size() + variant.m_ConstantBufferBindings.size() + variant.m_BufferParams.size() + variant.m_UAVParams.size()
                       + variant.m_Samplers.size()));
    for (const TextureParameter& texture : variant.m_TextureParams)
    {
        WriteBinding(bytes, texture.m_Name, kBindingTexture, texture.m_Index, texture.m_SamplerIndex);
        // Textures alone carry a fifth field: bit 0 tells multisampling and the dimension starts
        // at bit 1, so dimension 2 gives 4, or 5 when multisampled. A reader must check the kind
        // before it steps to the next binding.
        bytes.I32((texture.m_MultiSampled ? 1 : 0) | (texture.m_Dim << 1));
    }
    for (const BufferBinding& binding : variant.m_ConstantBufferBindings)
        WriteBinding(bytes, binding.m_Name, kBindingConstantBuffer, binding.m_Index, 0);
    for (const BufferBinding& binding : variant.m_BufferParams)
        WriteBinding(bytes, binding.m_Name, kBindingBuffer, binding.m_Index, 0);
    for (const UAVParameter& target : variant.m_UAVParams)
        WriteBinding(bytes, target.m_Name, kBindingRandomWrite, target.m_Index, target.m_OriginalIndex);
    // A sampler is told by its bind point, and its sampler value travels in the extra word.
    for (const SamplerParameter& sampler : variant.m_Samplers)
        WriteBinding(bytes, core::string(kMemTempAlloc), kBindingSampler, sampler.bindPoint, int32_t(sampler.sampler));
}
