// The names of a stored pass: parameters and keywords refer to the pass's name table by index
// in the stored form, and hold their names (keywords: a keyword set) in memory.
#include "Runtime/Shaders/SerializedShader.h"

#include "Runtime/Shaders/ShaderKeywordMap.h"

#include <map>

namespace
{
    // Calls visit(name, nameIndex) for every named parameter record of every present stage.
    template<class Visit>
    void ForEachParameter(SerializedPass& pass, Visit visit)
    {
        // Stage 0 is skipped, since the stored programs occupy slots 1 to 5. Each stage owns the
        // mask bit of its own number: a pass with only slots 1 and 2 has the mask 0x6.
        for (int stage = 1; stage < kShaderStageCount; ++stage)
        {
            if ((pass.m_ProgramMask & (1u << stage)) == 0)
                continue;
            for (SerializedSubProgram& sub : pass.m_Programs[stage].m_SubPrograms)
            {
                for (VectorParameter& p : sub.m_VectorParams)
                    visit(p.m_Name, p.m_NameIndex);
                for (MatrixParameter& p : sub.m_MatrixParams)
                    visit(p.m_Name, p.m_NameIndex);
                for (TextureParameter& p : sub.m_TextureParams)
                    visit(p.m_Name, p.m_NameIndex);
                for (BufferBinding& p : sub.m_BufferParams)
                    visit(p.m_Name, p.m_NameIndex);
                for (ConstantBuffer& buffer : sub.m_ConstantBuffers)
                {
                    // The visiting order decides the indices handed out on a rebuild, because a
                    // name gets its number at its first visit. Changing the order changes the
                    // stored numbers, though they still resolve to the same names.
                    visit(buffer.m_Name, buffer.m_NameIndex);
                    for (MatrixParameter& p : buffer.m_MatrixParams)
                        visit(p.m_Name, p.m_NameIndex);
                    for (VectorParameter& p : buffer.m_VectorParams)
                        visit(p.m_Name, p.m_NameIndex);
                    for (StructParameter& s : buffer.m_StructParams)
                    {
                        visit(s.m_Name, s.m_NameIndex);
                        for (VectorParameter& p : s.m_VectorMembers)
                            visit(p.m_Name, p.m_NameIndex);
                        for (MatrixParameter& p : s.m_MatrixMembers)
                            visit(p.m_Name, p.m_NameIndex);
                    }
                }
                for (BufferBinding& p : sub.m_ConstantBufferBindings)
                    visit(p.m_Name, p.m_NameIndex);
                for (UAVParameter& p : sub.m_UAVParams)
                    visit(p.m_Name, p.m_NameIndex);
            }
        }
    }

    // Applies the same stage and mask test as ForEachParameter, so keywords and parameters are
    // handled for the same set of subprograms.
    template<class Visit>
    void ForEachSubProgram(SerializedPass& pass, Visit visit)
    {
        for (int stage = 1; stage < kShaderStageCount; ++stage)
            if ((pass.m_ProgramMask & (1u << stage)) != 0)
                for (SerializedSubProgram& sub : pass.m_Programs[stage].m_SubPrograms)
                    visit(sub);
    }
}

// Run after a pass is read: it fills in the names and keyword sets that the stored form leaves
// out. Both keyword maps may gain entries, which is why they are not const.
void ResolveSerializedPassNames(SerializedPass& pass, ShaderGlobalKeywordMap& global, ShaderLocalKeywordMap& local)
{
    // The table inverted, from index to name. It points at the keys inside m_NameIndices, so that
    // map must not change while this one is in use. If two names share an index, the first in map
    // order is kept.
    std::map<int32_t, const core::string*> names;
    for (const auto& entry : pass.m_NameIndices)
        names.emplace(entry.second, &entry.first);
    ForEachParameter(pass, [&](core::string& name, int32_t index) {
        // An index of -1, or one the table lacks, leaves the name as it was.
        auto found = names.find(index);
        if (index != -1 && found != names.end())
            name = *found->second;
    });
    ForEachSubProgram(pass, [&](SerializedSubProgram& sub) {
        // Emptied first, so resolving a pass twice does not pile up keywords.
        sub.m_KeywordSet.Reset();
        // Pairs each index list with the map its names belong to, so one loop serves both.
        const struct
        {
            const dynamic_array<uint16_t>& indices;
            ShaderKeywordMap& map;
        } lists[] = { { sub.m_GlobalKeywordIndices, global }, { sub.m_LocalKeywordIndices, local } };
        for (const auto& list : lists)
            for (uint16_t index : list.indices)
            {
                auto found = names.find(index);
                if (found == names.end())
                    continue;
                // Create may return -1, in which case that keyword is left out and the rest of the
                // list still goes through.
                const int32_t keyword = list.map.Create(found->second->c_str());
                if (keyword != -1)
                    sub.m_KeywordSet.Enable(keyword);
            }
    });
}

// The size is taken before the insertion, so a new name gets the next free number and a known name
// keeps its own. From an empty table, A, B, A yields 0, 1, 0.
int32_t InternName(std::map<core::string, int32_t, CStringLess>& table, const char* name)
{
    return table.emplace(core::string(name, kMemShader), int32_t(table.size())).first->second;
}

// The reverse of ResolveSerializedPassNames: names and keyword sets are the source, and all
// indices are made anew. Names must therefore be resolved before this runs, or the table is built
// from whatever they hold.
void RebuildSerializedPassNames(SerializedPass& pass, const ShaderGlobalKeywordMap& global, const ShaderLocalKeywordMap& local)
{
    pass.m_NameIndices.clear();
    auto indexOf = [&pass](const char* name) { return InternName(pass.m_NameIndices, name); };
    // Parameters are numbered before keywords, and a keyword spelled like a parameter shares its
    // entry.
    ForEachParameter(pass, [&](core::string& name, int32_t& index) { index = indexOf(name.c_str()); });
    ForEachSubProgram(pass, [&](SerializedSubProgram& sub) {
        sub.m_GlobalKeywordIndices.clear();
        sub.m_LocalKeywordIndices.clear();
        ShaderKeywordSetIterator it(sub.m_KeywordSet);
        int keyword = 0;
        while (it.Next(keyword))
        {
            // The local map is asked first, so a keyword it can name is stored as local. One that
            // neither map names is stored in neither list.
            if (const char* name = local.GetName(keyword))
                sub.m_LocalKeywordIndices.push_back(uint16_t(indexOf(name)));
            else if (const char* globalName = global.GetName(keyword))
                sub.m_GlobalKeywordIndices.push_back(uint16_t(indexOf(globalName)));
        }
    });
}
