#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace
{
    // A length and that many bytes padded to 4 at cursor: the bytes and the cursor past their
    // padding; false when they do not fit before end.
    bool ReadPadded(const uint8_t*& cursor, const uint8_t* end, const uint8_t*& bytes, uint32_t& length)
    {
        if (end - cursor < 4)
            return false;
        memcpy(&length, cursor, 4);
        const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (uint64_t(end - cursor - 4) < padded)
            return false;
        bytes = cursor + 4;
        cursor += 4 + padded;
        return true;
    }

    class RecordReader
    {
    public:
        RecordReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}

        bool U32(uint32_t& value)
        {
            if (m_End - m_Cursor < 4)
                return false;
            memcpy(&value, m_Cursor, 4);
            m_Cursor += 4;
            return true;
        }
        bool I32(int32_t& value)
        {
            uint32_t raw;
            if (!U32(raw))
                return false;
            value = int32_t(raw);
            return true;
        }
        bool String(core::string& text) { return ReadAlignedString(m_Cursor, m_End, text); }
        bool Bytes(dynamic_array<uint8_t>& bytes)
        {
            const uint8_t* stored;
            uint32_t length;
            if (!ReadPadded(m_Cursor, m_End, stored, length))
                return false;
            bytes.resize_uninitialized(length, true);
            if (bytes.size() != length)
                return false;
            if (length != 0)
                memcpy(bytes.data(), stored, length);
            return true;
        }

    private:
        const uint8_t* m_Cursor;
        const uint8_t* m_End;
    };

    struct ValueParameter
    {
        core::string name { kMemTempAlloc };
        int32_t type, rows, columns, isMatrix, arraySize, index;
    };

    bool ReadValueParameter(RecordReader& reader, ValueParameter& param)
    {
        return reader.String(param.name) && reader.I32(param.type) && reader.I32(param.rows) && reader.I32(param.columns) && reader.I32(param.isMatrix)
            && reader.I32(param.arraySize) && reader.I32(param.index);
    }

    void AddToLists(const ValueParameter& param, const char* name, dynamic_array<VectorParameter>& vectors, dynamic_array<MatrixParameter>& matrices)
    {
        if (param.isMatrix != 0)
        {
            MatrixParameter& matrix = matrices.emplace_back();
            matrix.m_Name = name;
            matrix.m_Index = param.index;
            matrix.m_ArraySize = param.arraySize;
            matrix.m_Type = param.type;
            matrix.m_RowCount = param.rows;
        }
        else
        {
            VectorParameter& vector = vectors.emplace_back();
            vector.m_Name = name;
            vector.m_Index = param.index;
            vector.m_ArraySize = param.arraySize;
            vector.m_Type = param.type;
            vector.m_Dim = param.columns;
        }
    }

    // The structures of the last constant buffer by name, the first of a name kept: damaged data
    // may hold any number of them, and a scan per dotted name would take quadratic time.
    typedef std::unordered_map<std::string, size_t> StructureIndex;

    // A "struct.member" name goes into that structure of the last constant buffer; anything
    // else into the last constant buffer, or the record's own lists before the first one.
    void AddValueParameter(SerializedSubProgram& sub, const StructureIndex& structures, const ValueParameter& param, const char* name)
    {
        if (sub.m_ConstantBuffers.empty())
            return AddToLists(param, name, sub.m_VectorParams, sub.m_MatrixParams);
        ConstantBuffer& buffer = sub.m_ConstantBuffers.back();
        if (const char* dot = strchr(name, '.'))
        {
            const auto found = structures.find(std::string(name, size_t(dot - name)));
            if (found != structures.end())
            {
                StructParameter& structure = buffer.m_StructParams[found->second];
                return AddToLists(param, dot + 1, structure.m_VectorMembers, structure.m_MatrixMembers);
            }
        }
        AddToLists(param, name, buffer.m_VectorParams, buffer.m_MatrixParams);
    }

    bool ReadKeywords(RecordReader& reader, ShaderKeywordMap& map, ShaderKeywordSet& set)
    {
        uint32_t count;
        if (!reader.U32(count))
            return false;
        core::string name(kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!reader.String(name))
                return false;
            const int32_t index = map.Create(name.c_str());
            if (index != -1)
                set.Enable(index);
        }
        return true;
    }

    bool ReadChannels(RecordReader& reader, ParserBindChannels& channels)
    {
        uint32_t sourceMap, count;
        if (!reader.U32(sourceMap) || !reader.U32(count))
            return false;
        channels.m_SourceMap |= int32_t(sourceMap);
        // Where each target is bound: damaged data may name any number of distinct targets, and
        // a scan of the bound ones per pair would take quadratic time.
        std::unordered_map<int32_t, size_t> boundAt;
        for (size_t i = 0; i < channels.m_Channels.size(); ++i)
            boundAt[channels.m_Channels[i].target] = i;
        for (uint32_t i = 0; i < count; ++i)
        {
            int32_t source, target;
            if (!reader.I32(source) || !reader.I32(target))
                return false;
            channels.m_SourceMap |= SourceMapBit(source);
            if (target == -1)
                continue;
            const auto bound = boundAt.emplace(target, channels.m_Channels.size());
            if (!bound.second)
                channels.m_Channels[bound.first->second].source = source;
            else
                channels.m_Channels.push_back(ShaderBindChannel { source, target });
        }
        return true;
    }

    bool ReadBlocks(RecordReader& reader, uint32_t version, SerializedSubProgram& sub)
    {
        uint32_t blocks;
        if (!reader.U32(blocks))
            return false;
        ValueParameter param;
        core::string member(kMemTempAlloc);
        StructureIndex structures;
        for (uint32_t block = 0; block < blocks; ++block)
        {
            core::string name(kMemShader);
            int32_t size;
            uint32_t count;
            if (!reader.String(name) || !reader.I32(size) || !reader.U32(count))
                return false;
            if (block != 0)
            {
                ConstantBuffer& buffer = sub.m_ConstantBuffers.emplace_back();
                buffer.m_Name = name;
                buffer.m_Size = size;
                structures.clear();
            }
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!ReadValueParameter(reader, param))
                    return false;
                AddValueParameter(sub, structures, param, param.name.c_str());
            }
            if (version <= kSubProgramDataStructsAfter)
                continue;
            uint32_t structureCount;
            if (!reader.U32(structureCount))
                return false;
            for (uint32_t s = 0; s < structureCount; ++s)
            {
                StructParameter structure;
                uint32_t members;
                if (!reader.String(structure.m_Name) || !reader.I32(structure.m_Index) || !reader.I32(structure.m_ArraySize) || !reader.I32(structure.m_StructSize)
                    || !reader.U32(members))
                    return false;
                const core::string structName = structure.m_Name;
                if (!sub.m_ConstantBuffers.empty())
                {
                    dynamic_array<StructParameter>& owned = sub.m_ConstantBuffers.back().m_StructParams;
                    owned.push_back(std::move(structure));
                    structures.emplace(std::string(structName.c_str(), structName.size()), owned.size() - 1);
                }
                for (uint32_t m = 0; m < members; ++m)
                {
                    if (!ReadValueParameter(reader, param))
                        return false;
                    member = structName;
                    member.push_back('.');
                    member.append(param.name);
                    AddValueParameter(sub, structures, param, member.c_str());
                }
            }
        }
        return true;
    }

    bool ReadBindings(RecordReader& reader, uint32_t version, SerializedSubProgram& sub)
    {
        uint32_t count;
        if (!reader.U32(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            core::string name(kMemShader);
            uint32_t kind;
            int32_t index, extra;
            if (!reader.String(name) || !reader.U32(kind) || !reader.I32(index) || !reader.I32(extra))
                return false;
            switch (kind)
            {
                case kBindingTexture:
                {
                    TextureParameter& texture = sub.m_TextureParams.emplace_back();
                    texture.m_Name = name;
                    texture.m_Index = index;
                    texture.m_Dim = extra & 0xFF;
                    if (version > kSubProgramDataTextureExtraAfter)
                    {
                        int32_t second;
                        if (!reader.I32(second))
                            return false;
                        if (version >= kSubProgramDataSamplerIndexFrom)
                        {
                            texture.m_SamplerIndex = extra;
                            texture.m_MultiSampled = (second & 1) != 0;
                            texture.m_Dim = (second >> 1) & 0x7F;
                        }
                        else
                            texture.m_MultiSampled = second != 0;
                    }
                    break;
                }
                case kBindingConstantBuffer:
                case kBindingBuffer:
                {
                    BufferBinding& binding = (kind == kBindingBuffer ? sub.m_BufferParams : sub.m_ConstantBufferBindings).emplace_back();
                    binding.m_Name = name;
                    binding.m_Index = index;
                    break;
                }
                case kBindingRandomWrite:
                {
                    UAVParameter& target = sub.m_UAVParams.emplace_back();
                    target.m_Name = name;
                    target.m_Index = index;
                    target.m_OriginalIndex = extra;
                    break;
                }
                case kBindingSampler:
                    sub.m_Samplers.push_back(SamplerParameter { uint32_t(extra), index });
                    break;
                default:
                    break;
            }
        }
        return true;
    }
}

bool ReadAlignedString(const uint8_t*& cursor, const uint8_t* end, core::string& text)
{
    const uint8_t* stored;
    uint32_t length;
    if (!ReadPadded(cursor, end, stored, length))
        return false;
    text.assign(reinterpret_cast<const char*>(stored), length);
    return true;
}

int32_t ReadBinarySubProgramType(const uint8_t* begin, const uint8_t* end)
{
    if (end - begin < 8)
        return 0;
    uint32_t header[2];
    memcpy(header, begin, sizeof(header));
    return header[0] < kSubProgramDataOldestVersion ? 0 : int32_t(header[1]);
}

SerializedSubProgram* ReadBinarySubProgram(const uint8_t* begin, const uint8_t* end, ShaderGlobalKeywordMap& global, ShaderLocalKeywordMap& local)
{
    RecordReader reader(begin, end);
    uint32_t version, ignored;
    if (!reader.U32(version) || version < kSubProgramDataOldestVersion)
        return nullptr;
    SerializedSubProgram* sub = TRELM_NEW(SerializedSubProgram, kMemShader)();
    bool ok = reader.I32(sub->m_GpuProgramType);
    for (int i = 0; ok && i < 4; ++i)
        ok = reader.U32(ignored);
    ok = ok && ReadKeywords(reader, global, sub->m_KeywordSet);
    if (ok && version > kSubProgramDataLocalKeywordsAfter)
        ok = ReadKeywords(reader, local, sub->m_KeywordSet);
    ok = ok && reader.Bytes(sub->m_Code) && ReadChannels(reader, sub->m_Channels) && ReadBlocks(reader, version, *sub) && ReadBindings(reader, version, *sub);
    if (!ok)
    {
        TRELM_DELETE(sub, kMemShader);
        return nullptr;
    }
    return sub;
}
