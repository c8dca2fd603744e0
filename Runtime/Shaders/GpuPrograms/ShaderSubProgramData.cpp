/*
 * Turns one binary sub-program record into a SerializedSubProgram in a single forward pass.
 * RecordReader moves one cursor through the bytes, and the section readers must run in the stored
 * order: header, keywords, code, channels, parameter blocks, bindings. The version, read first,
 * decides which optional fields exist, so a wrong version test would shift everything after it. A
 * section reader returns false when the bytes run out, and ReadBinarySubProgram then deletes the
 * partly filled result and returns null.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/GpuPrograms/ShaderParameterLists.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

#include <cstring>

namespace
{
    // A length and that many bytes padded to 4 at cursor: the bytes and the cursor past their
    // padding; false when they do not fit before end.
    bool ReadPadded(const uint8_t*& cursor, const uint8_t* end, const uint8_t*& bytes, uint32_t& length)
    {
        if (end - cursor < 4)
            return false;
        memcpy(&length, cursor, 4);
        // The sum is done in 64 bits, since a length near the 32-bit limit would wrap to a small
        // padded size and pass the check. A length of 5 pads to 8, so the cursor moves 12 bytes
        // with the length field.
        const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (uint64_t(end - cursor - 4) < padded)
            return false;
        bytes = cursor + 4;
        cursor += 4 + padded;
        return true;
    }

    // Keeps the position and limit for one record. The section readers take it by reference, so
    // each continues where the one before stopped.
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
            // The length was already checked against the record's end, which bounds this resize by
            // the record's size. The test after it prevents the copy if the array did not reach
            // that length.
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
        // Evaluation stops at the first field that does not fit, and && keeps the calls in stored
        // order; reordering them would put values into the wrong fields.
        return reader.String(param.name) && reader.I32(param.type) && reader.I32(param.rows) && reader.I32(param.columns) && reader.I32(param.isMatrix)
            && reader.I32(param.arraySize) && reader.I32(param.index);
    }

    // The name is passed apart from the parameter so that structure members can be added under a
    // joined name.
    void AddValueParameter(ShaderParameterLists& lists, const ValueParameter& param, const char* name)
    {
        if (param.isMatrix != 0)
            lists.AddMatrixParameter(name, param.type, param.index, param.arraySize, param.rows, uint8_t(param.columns));
        else
            lists.AddValueParameter(name, param.type, param.index, param.arraySize, param.rows, uint8_t(param.columns));
    }

    // Adds to the set without clearing it, so the global and local names of a record can be
    // gathered in one set. A name for which the map gives -1 is left out and reading goes on.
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

    // Every stored pair goes through validation: an invalid one is reported and left out.
    bool ReadChannels(RecordReader& reader, ShaderChannelBindings& channels, ShaderErrorSet* errors)
    {
        uint32_t sourceMap, count;
        if (!reader.U32(sourceMap) || !reader.U32(count))
            return false;
        channels.m_SourceMap |= int32_t(sourceMap);
        for (uint32_t i = 0; i < count; ++i)
        {
            int32_t source, target;
            if (!reader.I32(source) || !reader.I32(target))
                return false;
            channels.Bind(source, target, true, errors);
        }
        return true;
    }

    bool ReadBlocks(RecordReader& reader, uint32_t version, ShaderParameterLists& lists)
    {
        uint32_t blocks;
        if (!reader.U32(blocks))
            return false;
        ValueParameter param;
        core::string member(kMemTempAlloc);
        core::string structName(kMemTempAlloc);
        for (uint32_t block = 0; block < blocks; ++block)
        {
            core::string name(kMemShader);
            int32_t size;
            uint32_t count;
            if (!reader.String(name) || !reader.I32(size) || !reader.U32(count))
                return false;
            // Block 0 holds the values outside any constant buffer.
            if (block != 0)
                lists.AddConstantBuffer(name, size);
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!ReadValueParameter(reader, param))
                    return false;
                AddValueParameter(lists, param, param.name.c_str());
            }
            // Records up to this version store no structure section, so the next bytes already
            // belong to the next block or the bindings. Reading a count here would misplace the
            // cursor for the rest of the record.
            if (version <= kSubProgramDataStructsAfter)
                continue;
            uint32_t structureCount;
            if (!reader.U32(structureCount))
                return false;
            for (uint32_t s = 0; s < structureCount; ++s)
            {
                int32_t index, arraySize, structSize;
                uint32_t members;
                if (!reader.String(structName) || !reader.I32(index) || !reader.I32(arraySize) || !reader.I32(structSize) || !reader.U32(members))
                    return false;
                lists.AddStructParameter(structName, index, arraySize, structSize);
                for (uint32_t m = 0; m < members; ++m)
                {
                    if (!ReadValueParameter(reader, param))
                        return false;
                    // Member x of structure s is listed as s.x. The buffer is reset from
                    // structName for each member, or the names would pile up.
                    member = structName;
                    member.push_back('.');
                    member.append(param.name);
                    AddValueParameter(lists, param, member.c_str());
                }
            }
        }
        return true;
    }

    bool ReadBindings(RecordReader& reader, uint32_t version, SerializedSubProgram& sub, ShaderParameterLists& lists)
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
                    int32_t samplerIndex = 0;
                    bool multisampled = false;
                    // The layout has three forms. Old records keep the dimension in the low byte
                    // of extra; the middle ones add a word that is nonzero for multisampling; from
                    // kSubProgramDataSamplerIndexFrom on, extra is the sampler index and the added
                    // word packs both values. There a word of 5 means multisampled, from bit 0,
                    // and dimension 2, from the seven bits above it.
                    int32_t dimension = extra & 0xFF;
                    if (version > kSubProgramDataTextureExtraAfter)
                    {
                        int32_t second;
                        if (!reader.I32(second))
                            return false;
                        if (version >= kSubProgramDataSamplerIndexFrom)
                        {
                            samplerIndex = extra;
                            multisampled = (second & 1) != 0;
                            dimension = (second >> 1) & 0x7F;
                        }
                        else
                            multisampled = second != 0;
                    }
                    lists.AddTextureParameter(name, index, samplerIndex, multisampled, dimension);
                    break;
                }
                case kBindingConstantBuffer:
                    lists.AddBufferBinding(name, index);
                    break;
                case kBindingBuffer:
                    lists.AddBufferParameter(name, index);
                    break;
                case kBindingRandomWrite:
                {
                    // Random-write targets go straight into the sub-program, not through lists,
                    // and extra carries the original index.
                    UAVParameter& target = sub.m_UAVParams.emplace_back();
                    target.m_Name = name;
                    target.m_Index = index;
                    target.m_OriginalIndex = extra;
                    break;
                }
                case kBindingSampler:
                    // For samplers, extra is passed as the first argument, and the name is read
                    // just to move past it.
                    lists.AddSamplerBinding(uint32_t(extra), index);
                    break;
                // An unknown kind is skipped without losing the position, because its name and
                // three integers were read before the switch.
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

SerializedSubProgram* ReadBinarySubProgram(const uint8_t* begin, const uint8_t* end, ShaderGlobalKeywordMap& global, ShaderLocalKeywordMap& local, ShaderErrorSet* errors)
{
    RecordReader reader(begin, end);
    uint32_t version, ignored;
    // The version is checked before the sub-program is allocated, so this refusal has nothing to
    // free.
    if (!reader.U32(version) || version < kSubProgramDataOldestVersion)
        return nullptr;
    SerializedSubProgram* sub = TRELM_NEW(SerializedSubProgram, kMemShader)();
    bool ok = reader.I32(sub->m_GpuProgramType);
    // Four words after the program type are read past and dropped; testing ok in the loop
    // condition stops at the first that does not fit.
    for (int i = 0; ok && i < 4; ++i)
        ok = reader.U32(ignored);
    ok = ok && ReadKeywords(reader, global, sub->m_KeywordSet);
    // Older records go straight from the global keywords to the code. Local names are entered into
    // their own map but enabled in the same keyword set.
    if (ok && version > kSubProgramDataLocalKeywordsAfter)
        ok = ReadKeywords(reader, local, sub->m_KeywordSet);
    ShaderParameterLists lists(*sub);
    ok = ok && reader.Bytes(sub->m_Code) && ReadChannels(reader, sub->m_Channels, errors) && ReadBlocks(reader, version, lists)
        && ReadBindings(reader, version, *sub, lists);
    if (!ok)
    {
        TRELM_DELETE(sub, kMemShader);
        return nullptr;
    }
    return sub;
}
