#pragma once
// ShaderKeywordResolver: a shader's local keyword map paired with the global one, and the
// name-based set operations materials use. A name no map knows joins the global map (type 16).
// Owned by its shader; used by the thread that loads or edits that shader.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

#include <vector>

class ShaderKeywordResolver
{
public:
    explicit ShaderKeywordResolver(ShaderGlobalKeywordMap* global) : m_Global(global) {}

    // True when the bit was clear and is now set; false when set already or the name got no index.
    bool EnableKeyword(ShaderKeywordSet& set, const char* name);
    // True when the bit was set and is now clear.
    bool DisableKeyword(ShaderKeywordSet& set, const char* name);
    bool IsKeywordEnabled(const ShaderKeywordSet& set, const char* name);
    // The local map's name, else the global map's; null (and an error) when neither has it.
    const char* GetKeywordName(int32_t index) const;

    // The names of the set's bits in ascending byte order.
    void KeywordSetToNames(const ShaderKeywordSet& set, std::vector<core::string>& names) const;
    // The names joined by single spaces.
    void KeywordSetToString(const ShaderKeywordSet& set, core::string& text) const;
    // The set of the space-separated names of text; names without an index are skipped silently.
    void KeywordSetFromString(const char* text, ShaderKeywordSet& set);

    ShaderGlobalKeywordMap* GetGlobalMap() const { return m_Global; }
    ShaderLocalKeywordMap& GetLocalMap() { return m_Local; }
    const ShaderLocalKeywordMap& GetLocalMap() const { return m_Local; }

private:
    int32_t Lookup(const char* name);
    int32_t LookupOrLog(const char* name);

    ShaderGlobalKeywordMap* m_Global;
    ShaderLocalKeywordMap m_Local;
};
