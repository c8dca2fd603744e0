/*
 * Gives shader keywords small integer indices from a fixed range and finds them again by name or
 * index. The base map does the work without locking; the global map wraps each call in a
 * read-write lock, while the local one adds only the error message for a full range. Keywords are
 * not removed one by one, so an index keeps its meaning for the life of its map.
 * InitShaderKeywords creates the one global map and registers the built-in keywords before others
 * can take their indices; CleanupShaderKeywords destroys it.
 */
#include "Runtime/Shaders/ShaderKeywordMap.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/LogStringWithMode.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Null before InitShaderKeywords and again after CleanupShaderKeywords.
    ShaderGlobalKeywordMap* s_GlobalKeywords = nullptr;

    // Order matters: InitShaderKeywords registers the entries from top to bottom into an empty
    // map, so an entry's place here decides its index. SPOT gets the map's first index and POINT,
    // the fourth entry, the first plus 3. Moving or inserting an entry shifts the indices of those
    // after it.
    const struct
    {
        const char* name;
        int32_t type;
    } kBuiltinKeywords[] = {
        { "SPOT", kShaderKeywordBuiltin },
        { "DIRECTIONAL", kShaderKeywordBuiltin },
        { "DIRECTIONAL_COOKIE", kShaderKeywordBuiltin },
        { "POINT", kShaderKeywordBuiltin },
        { "POINT_COOKIE", kShaderKeywordBuiltin },
        { "SHADOWS_DEPTH", kShaderKeywordBuiltin },
        { "SHADOWS_SCREEN", kShaderKeywordBuiltin },
        { "SHADOWS_CUBE", kShaderKeywordBuiltin },
        { "SHADOWS_SOFT", kShaderKeywordBuiltin },
        { "SHADOWS_SPLIT_SPHERES", kShaderKeywordBuiltin },
        { "SHADOWS_SINGLE_CASCADE", kShaderKeywordBuiltin },
        { "LIGHTMAP_ON", kShaderKeywordBuiltinFamily },
        { "DIRLIGHTMAP_COMBINED", kShaderKeywordBuiltinFamily },
        { "DYNAMICLIGHTMAP_ON", kShaderKeywordBuiltinFamily },
        { "LIGHTMAP_SHADOW_MIXING", kShaderKeywordBuiltinFamily },
        { "SHADOWS_SHADOWMASK", kShaderKeywordBuiltinFamily },
        { "LIGHTPROBE_SH", kShaderKeywordBuiltin },
        { "FOG_LINEAR", kShaderKeywordBuiltinFamily },
        { "FOG_EXP", kShaderKeywordBuiltinFamily },
        { "FOG_EXP2", kShaderKeywordBuiltinFamily },
        { "_EMISSION", kShaderKeywordBuiltin },
        { "VERTEXLIGHT_ON", kShaderKeywordBuiltin },
        { "SOFTPARTICLES_ON", kShaderKeywordBuiltin },
        { "TRELM_HDR_ON", kShaderKeywordBuiltin },
        { "LOD_FADE_CROSSFADE", kShaderKeywordBuiltin },
        { "INSTANCING_ON", kShaderKeywordBuiltinFamily },
        { "PROCEDURAL_INSTANCING_ON", kShaderKeywordBuiltinFamily },
        { "TRELM_SINGLE_PASS_STEREO", kShaderKeywordBuiltinFamily },
        { "ETC1_EXTERNAL_ALPHA", kShaderKeywordBuiltin },
        { "STEREO_INSTANCING_ON", kShaderKeywordBuiltinFamily },
        { "STEREO_MULTIVIEW_ON", kShaderKeywordBuiltinFamily },
        { "STEREO_CUBEMAP_RENDER_ON", kShaderKeywordBuiltinFamily },
        { "EDITOR_VISUALIZATION", kShaderKeywordBuiltin },
    };
    static_assert(sizeof(kBuiltinKeywords) / sizeof(kBuiltinKeywords[0]) == 33, "33 built-in keywords");
}

// Compares text and not addresses, so a caller's string matches the map's own copy of it. Case
// counts, and walks over the map run in byte order of the names.
bool ShaderKeywordMap::TextLess::operator()(const char* a, const char* b) const
{
    return strcmp(a, b) < 0;
}

// The range starts out empty and SetCount then sets its end and the mask together. With a start of
// 10 and an end of 12 the count is 2.
ShaderKeywordMap::ShaderKeywordMap(int32_t start, int32_t end) : m_Start(start), m_End(start)
{
    SetCount(end - start);
}

// The map's keys are copies made by CreateUnlocked and belong to it. The map destroys its nodes
// afterwards without comparing keys.
ShaderKeywordMap::~ShaderKeywordMap()
{
    for (auto& entry : m_KeywordMap)
        TRELM_FREE(kMemShader, const_cast<char*>(entry.first));
}

// Returns the index of a known or newly added keyword, or -1 when the range is used up. It takes
// no lock, so a map shared between threads needs its caller to hold the write lock, even for a
// known name, because the type may change.
int32_t ShaderKeywordMap::CreateUnlocked(const char* name, int32_t type)
{
    // Looking up comes before the range check, so a full map still answers for the keywords it
    // has.
    auto found = m_KeywordMap.find(name);
    if (found != m_KeywordMap.end())
    {
        // A module may claim a keyword first met in data; no other type changes.
        if (type == kShaderKeywordModule && found->second.type == kShaderKeywordUser)
            found->second.type = kShaderKeywordModule;
        return found->second.index;
    }
    // With no single removals the map's size is the next free offset. For a range from 10 to 12
    // the first two keywords get 10 and 11; the third computes 12, which is not below the end, and
    // is refused before anything is allocated.
    const int32_t index = m_Start + int32_t(m_KeywordMap.size());
    if (index >= m_End)
        return -1;
    const size_t length = strlen(name);
    char* copy = static_cast<char*>(TRELM_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    memcpy(copy, name, length + 1);
    // A requested keyword is stored as a user one, so a module can still claim it later through
    // the branch above.
    m_KeywordMap.emplace(copy, Entry { index, type == kShaderKeywordRequested ? int32_t(kShaderKeywordUser) : type });
    return index;
}

// Walks the whole map, so a shared map must stay locked during the call.
core::string ShaderKeywordMap::OverflowMessage(const char* scope, const char* name) const
{
    char head[512];
    // snprintf cuts a text that is too long for the buffer and still terminates it, so the strlen
    // below stays inside. The keyword list is appended to the string and is not bound by the 512
    // bytes.
    snprintf(head, sizeof(head),
             "Maximum number (%i) of shader %s keywords exceeded, keyword %s will be ignored.\n"
             "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:",
             m_End - m_Start, scope, name);
    core::string message(kMemTempAlloc);
    message.assign(head, strlen(head));
    for (const auto& entry : m_KeywordMap)
    {
        message.append(" ", 1);
        message.append(entry.first, strlen(entry.first));
    }
    return message;
}

// Reports a full range by -1 alone; the global and local maps log it as well.
int32_t ShaderKeywordMap::Create(const char* name, int32_t type)
{
    return CreateUnlocked(name, type);
}

int32_t ShaderKeywordMap::Find(const char* name) const
{
    auto found = m_KeywordMap.find(name);
    return found != m_KeywordMap.end() ? found->second.index : -1;
}

// The map is ordered by name, so finding an index means a walk over the entries. The pointer
// returned is the map's own key and lasts as long as the map; an index without a keyword gives
// null.
const char* ShaderKeywordMap::GetName(int32_t index) const
{
    if (index < m_Start || index > m_End)
        return nullptr;
    for (const auto& entry : m_KeywordMap)
        if (entry.second.index == index)
            return entry.first;
    return nullptr;
}

int32_t ShaderKeywordMap::GetType(int32_t index) const
{
    if (index < m_Start || index > m_End)
        return 0;
    for (const auto& entry : m_KeywordMap)
        if (entry.second.index == index)
            return entry.second.type;
    return 0;
}

// Moves the end of the range but leaves existing keywords in place: after shrinking, they can
// still be found by name, while new ones are refused once the size reaches the count. The mask is
// rebuilt from nothing, so bits beyond a smaller range go away. A start of 4 and a count of 3
// enable 4, 5 and 6, as far as they lie below kShaderKeywordCount.
void ShaderKeywordMap::SetCount(int32_t count)
{
    m_End = m_Start + count;
    m_IndexMask.Reset();
    for (int32_t i = m_Start; i < m_End && i < kShaderKeywordCount; ++i)
        m_IndexMask.Enable(i);
}

int32_t ShaderGlobalKeywordMap::Create(const char* name, int32_t type)
{
    // Declared outside the locked block because the text is built under the lock, where the map
    // cannot change, but logged after its release. Code reached through the log can then use this
    // map without meeting a lock held by its own thread.
    core::string overflow(kMemTempAlloc);
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
        const int32_t index = CreateUnlocked(name, type);
        if (index != -1)
            return index;
        overflow = OverflowMessage("global", name);
    }
    LogStringWithMode(overflow, LogMode::kError, 0);
    return -1;
}

// The qualified call runs the base version under the lock; a plain Find would call this method
// again.
int32_t ShaderGlobalKeywordMap::Find(const char* name) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return ShaderKeywordMap::Find(name);
}

// The name can be used after the lock is released, since adding keywords neither moves nor frees
// existing copies.
const char* ShaderGlobalKeywordMap::GetName(int32_t index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return ShaderKeywordMap::GetName(index);
}

int32_t ShaderGlobalKeywordMap::GetType(int32_t index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return ShaderKeywordMap::GetType(index);
}

// The write lock keeps readers from seeing the new end of the range with a half-built mask through
// the locked calls.
void ShaderGlobalKeywordMap::SetCount(int32_t count)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    ShaderKeywordMap::SetCount(count);
}

// Takes no lock, so calls on one local map from several threads need ordering by the caller.
int32_t ShaderLocalKeywordMap::Create(const char* name, int32_t type)
{
    const int32_t index = CreateUnlocked(name, type);
    if (index == -1)
        LogStringWithMode(OverflowMessage("local", name), LogMode::kError, 0);
    return index;
}

// Does nothing when the map exists, so keywords added since the first call keep their indices.
void InitShaderKeywords()
{
    if (s_GlobalKeywords != nullptr)
        return;
    s_GlobalKeywords = TRELM_NEW(ShaderGlobalKeywordMap, kMemShader)();
    for (const auto& keyword : kBuiltinKeywords)
        s_GlobalKeywords->Create(keyword.name, keyword.type);
}

// Deleting the map frees its name copies, so names obtained from GetName end here too. Clearing
// the pointer lets a later InitShaderKeywords start afresh.
void CleanupShaderKeywords()
{
    if (s_GlobalKeywords == nullptr)
        return;
    TRELM_DELETE(s_GlobalKeywords, kMemShader);
    s_GlobalKeywords = nullptr;
}

ShaderGlobalKeywordMap* GetShaderGlobalKeywordMap()
{
    return s_GlobalKeywords;
}
