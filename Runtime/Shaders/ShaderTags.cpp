/*
 * Interns names in a map guarded by one read-write spin lock, which all the functions here share.
 * A lookup tries the read lock first and goes on to the write lock only for a name not yet
 * present. StaticInitialize has to run before the other calls, since a lookup dereferences s_Tags
 * directly. The built-in ids follow from the order of the two name tables, so inserting or moving
 * a row renumbers the tags after it.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <map>

int32_t kTagLightMode;
int32_t kTagShadowCaster;
int32_t kTagShadowCollector;
int32_t kTagVertex;
int32_t kTagVertexLM;
int32_t kTagVertexLMRGBM;
int32_t kTagTrue;
int32_t kTagQueue;
int32_t kTagRequireOptions;
int32_t kTagForceNoShadowCasting;
int32_t kTagIgnoreProjector;
int32_t kTagShadowSupport;
int32_t kTagPassFlags;
int32_t kTagRenderType;
int32_t kTagDisableBatching;
int32_t kTagLodFading;
int32_t kTagRenderPipeline;
int32_t kLightModeValueIDs[kLightModeCount];

namespace
{
    struct CaseInsensitiveLess
    {
        // Keys compare by text, not by pointer, so a caller's temporary string finds the
        // registry's own copy.
        bool operator()(const char* a, const char* b) const { return StrICmp(a, b) < 0; }
    };
    using TagRegistry = std::map<const char*, int32_t, CaseInsensitiveLess>;

    // The map holds bare pointers to names that FindTagID allocates and StaticDestroy frees.
    TagRegistry* s_Tags = nullptr;
    ReadWriteSpinLock s_TagsLock;

    const struct
    {
        int32_t* global;
        const char* name;
    } kBuiltinTags[] = {
        { &kTagLightMode, "LIGHTMODE" },
        { &kTagShadowCaster, "SHADOWCASTER" },
        { &kTagShadowCollector, "SHADOWCOLLECTOR" },
        { &kTagVertex, "Vertex" },
        { &kTagVertexLM, "VertexLM" },
        { &kTagVertexLMRGBM, "VertexLMRGBM" },
        { &kTagTrue, "true" },
        { &kTagQueue, "QUEUE" },
        { &kTagRequireOptions, "REQUIREOPTIONS" },
        { &kTagForceNoShadowCasting, "FORCENOSHADOWCASTING" },
        { &kTagIgnoreProjector, "IGNOREPROJECTOR" },
        { &kTagShadowSupport, "SHADOWSUPPORT" },
        { &kTagPassFlags, "PASSFLAGS" },
        { &kTagRenderType, "RenderType" },
        { &kTagDisableBatching, "DisableBatching" },
        { &kTagLodFading, "LodFading" },
        { &kTagRenderPipeline, "RenderPipeline" },
    };

    // Five of these match a built-in tag when case is ignored and share its id: "VERTEX" gets 4
    // from "Vertex", while "ALWAYS" is new and gets 18.
    const char* const kLightModeNames[kLightModeCount] = {
        "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",
        "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META", "MOTIONVECTORS", "NEVEREXECUTED", "SRPDEFAULTUNLIT",
    };
}

int32_t ShaderTags::FindTagID(const char* name)
{
    if (name[0] == '\0')
        return 0;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_TagsLock);
        auto found = s_Tags->find(name);
        if (found != s_Tags->end())
            return found->second;
    }
    // The map keeps the pointer it is given, so it needs a copy that outlives the caller's string.
    const size_t length = strlen(name);
    char* copy = static_cast<char*>(TRELM_MALLOC(kMemShader, length + 1));
    memcpy(copy, name, length + 1);
    ReadWriteSpinLock::AutoWriteLock lock(s_TagsLock);
    // Another thread may have added the name between the two locks; emplace then changes nothing,
    // the copy is freed and the existing id is returned. The size is taken before the insertion,
    // so ids run without gaps: with 28 names present, the next gets 28.
    auto inserted = s_Tags->emplace(copy, int32_t(s_Tags->size()));
    if (!inserted.second)
        TRELM_FREE(kMemShader, copy);
    return inserted.first->second;
}

core::string ShaderTags::GetTagName(int32_t id)
{
    if (id == 0)
        return core::string(kMemString);
    ReadWriteSpinLock::AutoReadLock lock(s_TagsLock);
    // The map is ordered by name, so finding an id means walking the entries.
    for (const auto& entry : *s_Tags)
        if (entry.second == id)
            return core::string(entry.first, kMemString);
    return core::string("<unknown tag>", kMemString);
}

void ShaderTags::StaticInitialize()
{
    if (s_Tags != nullptr)
        return;
    s_Tags = TRELM_NEW(TagRegistry, kMemShader)();
    // The first name registered takes id 0, the id of no tag.
    FindTagID("<invalid>");
    for (const auto& tag : kBuiltinTags)
        *tag.global = FindTagID(tag.name);
    for (int i = 0; i < kLightModeCount; ++i)
        kLightModeValueIDs[i] = FindTagID(kLightModeNames[i]);
}

void ShaderTags::StaticDestroy()
{
    if (s_Tags == nullptr)
        return;
    ReadWriteSpinLock::AutoWriteLock lock(s_TagsLock);
    for (auto& entry : *s_Tags)
        TRELM_FREE(kMemShader, const_cast<char*>(entry.first));
    TRELM_DELETE(s_Tags, kMemShader);
    s_Tags = nullptr;
}
