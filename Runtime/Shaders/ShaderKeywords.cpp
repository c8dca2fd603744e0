/*
 * Turns keyword names into bits of a set and back. Names going in pass through Lookup, which may
 * add to the global map, so even IsKeywordEnabled and DisableKeyword can use up a global index.
 * The single-name calls report a name without an index through LookupOrLog, while
 * KeywordSetFromString calls Lookup directly and skips it. Indices going out pass through
 * GetKeywordName, which adds to neither map.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Shaders/ShaderKeywords"

namespace
{
    constexpr size_t kStackScratch = 1999;
}

int32_t ShaderKeywordResolver::Lookup(const char* name)
{
    const int32_t index = m_Local.Find(name);
    // The local map is only searched, so a new name never takes a local index here; -1 comes back
    // when the global map is full.
    return index != -1 ? index : m_Global->Create(name, kShaderKeywordRequested);
}

int32_t ShaderKeywordResolver::LookupOrLog(const char* name)
{
    const int32_t index = Lookup(name);
    if (index == -1)
        TRELM_ERROR("Can not find the keyword (%s).", name);
    return index;
}

bool ShaderKeywordResolver::EnableKeyword(ShaderKeywordSet& set, const char* name)
{
    const int32_t index = LookupOrLog(name);
    if (index == -1 || set.IsEnabled(index))
        return false;
    set.Enable(index);
    return true;
}

bool ShaderKeywordResolver::DisableKeyword(ShaderKeywordSet& set, const char* name)
{
    const int32_t index = LookupOrLog(name);
    if (index == -1 || !set.IsEnabled(index))
        return false;
    set.Disable(index);
    return true;
}

bool ShaderKeywordResolver::IsKeywordEnabled(const ShaderKeywordSet& set, const char* name)
{
    const int32_t index = LookupOrLog(name);
    return index != -1 && set.IsEnabled(index);
}

const char* ShaderKeywordResolver::GetKeywordName(int32_t index) const
{
    const char* name = m_Local.GetName(index);
    if (name == nullptr)
        name = m_Global->GetName(index);
    if (name == nullptr)
        TRELM_ERROR("Requesting non existent keyword at index %d.", index);
    return name;
}

void ShaderKeywordResolver::KeywordSetToNames(const ShaderKeywordSet& set, std::vector<core::string>& names) const
{
    names.clear();
    ShaderKeywordSetIterator it(set);
    int index = 0;
    while (it.Next(index))
        if (const char* name = GetKeywordName(index))
            names.emplace_back(name, kMemTempAlloc);
    // Global indices depend on creation order; sorting by text gives the same names the same order
    // whatever their indices are.
    std::sort(names.begin(), names.end(), [](const core::string& a, const core::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
}

void ShaderKeywordResolver::KeywordSetToString(const ShaderKeywordSet& set, core::string& text) const
{
    std::vector<core::string> names;
    KeywordSetToNames(set, names);
    text.assign("", 0);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            text.push_back(' ');
        text.append(names[i]);
    }
}

void ShaderKeywordResolver::KeywordSetFromString(const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    const size_t length = strlen(text);
    char stackScratch[kStackScratch + 1];
    // A piece is at most the whole text, so one buffer of length + 1 serves them all. A text of
    // 1998 bytes still uses the stack; one of 1999 takes a temporary block.
    char* scratch = length < kStackScratch ? stackScratch : static_cast<char*>(TRELM_MALLOC(kMemTempAlloc, length + 1));
    size_t at = 0;
    while (at < length)
    {
        while (at < length && text[at] == ' ')
            ++at;
        const size_t start = at;
        while (at < length && text[at] != ' ')
            ++at;
        // Empty only after trailing spaces, when at has reached length.
        if (at == start)
            continue;
        memcpy(scratch, text + start, at - start);
        scratch[at - start] = '\0';
        const int32_t index = Lookup(scratch);
        if (index != -1)
            set.Enable(index);
    }
    if (scratch != stackScratch)
        TRELM_FREE(kMemTempAlloc, scratch);
}
