/*
 * Keeps one map from class and method name to the method found, filled on demand by FindMethod.
 * Initialize makes the map and registers its clearing with the scripts-loaded callbacks; Cleanup
 * undoes both. The map pointer doubles as the on switch: while it is null, lookups go straight to
 * the scripting API.
 */
#include "Runtime/Mono/LazyScriptCache.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemLazyScriptCacheId>> MethodName;

// The name is kept beside its hash: two names of equal hash are two entries.
struct MethodKey
{
    ScriptingClassPtr klass;
    uint32_t nameHash;
    MethodName name;

    bool operator==(const MethodKey& other) const { return klass == other.klass && nameHash == other.nameHash && name == other.name; }
};

struct MethodKeyHash
{
    size_t operator()(const MethodKey& key) const
    {
        const uint64_t pointer = reinterpret_cast<uintptr_t>(key.klass);
        // Multiplying spreads the class pointer's bits upward; the name hash then fills the low
        // bits that an aligned pointer leaves zero.
        return static_cast<size_t>((pointer * 0x9E3779B97F4A7C15ull) ^ key.nameHash);
    }
};

typedef std::unordered_map<MethodKey, ScriptingMethodPtr, MethodKeyHash, std::equal_to<MethodKey>,
                           stl_allocator<std::pair<const MethodKey, ScriptingMethodPtr>, kMemLazyScriptCacheId>>
    MethodMap;

MethodMap* s_Methods = nullptr;

void ClearLazyScriptCache()
{
    LazyScriptCache::Clear();
}
} // namespace

namespace LazyScriptCache
{
void Initialize()
{
    // Returning here also keeps the callback from being registered twice.
    if (s_Methods != nullptr)
        return;
    s_Methods = TRELM_NEW(MethodMap, kMemLazyScriptCache)();
    // Cached methods of the old classes are stale once the scripts load again.
    GlobalCallbacks::Get().ScriptsLoaded().Register(&ClearLazyScriptCache);
}

void Cleanup()
{
    if (s_Methods == nullptr)
        return;
    GlobalCallbacks::Get().ScriptsLoaded().Unregister(&ClearLazyScriptCache);
    TRELM_DELETE(s_Methods, kMemLazyScriptCache);
    s_Methods = nullptr;
}

void Clear()
{
    // Swapping with an empty map frees the bucket array too, which clear() may keep.
    if (s_Methods != nullptr)
        MethodMap().swap(*s_Methods);
}

ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    if (s_Methods == nullptr)
        return Scripting::FindMethod(klass, name, -1);
    MethodKey key = { klass, core::HashStringBytes(std::string_view(name)), MethodName(name) };
    auto found = s_Methods->find(key);
    // The stored method may be null: a cached miss, answered without a new search.
    if (found != s_Methods->end())
        return found->second;
    // -1 accepts any parameter count. A method found in a base class is stored under klass, the
    // class asked for.
    ScriptingMethodPtr method = Scripting::FindMethod(klass, name, -1);
    s_Methods->emplace(std::move(key), method);
    return method;
}
} // namespace LazyScriptCache
