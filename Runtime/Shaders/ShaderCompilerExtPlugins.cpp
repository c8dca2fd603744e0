/*
 * Holds the process-wide plug-in state and answers queries on it. Keyword queries read the set
 * reserved through the configure object; mask queries read the list of plug-in entries, not the
 * masks added to that object.
 */
#include "Runtime/Shaders/ShaderCompilerExtPlugins.h"

#include "Runtime/Shaders/ShaderKeywordMap.h"

TrelmShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure()
{
    static TrelmShaderCompilerExtPluginConfigure s_Configure;
    return s_Configure;
}

std::vector<ShaderCompilerExtPluginEntry>& GetShaderCompilerExtPlugins()
{
    static std::vector<ShaderCompilerExtPluginEntry> s_Plugins;
    return s_Plugins;
}

void TrelmShaderCompilerExtPluginConfigure::ReserveKeywordByName(const char* name)
{
    ShaderGlobalKeywordMap* keywords = GetShaderGlobalKeywordMap();
    if (name == nullptr || keywords == nullptr)
        return;
    // Create gives the same index that keyword sets use, so a reserved keyword can be matched by
    // its bit alone. An index outside the range reserves nothing.
    const int32_t index = keywords->Create(name);
    if (index >= 0 && index < kShaderKeywordCount)
        m_ReservedKeywords.Enable(index);
}

bool UsesPluginReservedKeywords(const ShaderKeywordSet& keywords)
{
    const ShaderKeywordSet& reserved = GetShaderCompilerExtPluginConfigure().GetReservedKeywords();
    // A shared bit in one word is enough, so the sets are compared word by word without looking up
    // names.
    for (int i = 0; i < kShaderKeywordWords; ++i)
        if ((keywords.words[i] & reserved.words[i]) != 0)
            return true;
    return false;
}

bool AnyShaderCompilerPluginWithFirstMaskBit(uint32_t n)
{
    for (const ShaderCompilerExtPluginEntry& plugin : GetShaderCompilerExtPlugins())
        if ((plugin.firstMask >> (n % 32)) & 1u)
            return true;
    return false;
}

bool AnyShaderCompilerPluginWithSecondMaskBit(uint32_t n)
{
    for (const ShaderCompilerExtPluginEntry& plugin : GetShaderCompilerExtPlugins())
        if ((plugin.secondMask >> (n % 32)) & 1u)
            return true;
    return false;
}
