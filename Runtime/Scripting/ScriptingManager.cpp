/*
 * Builds and answers the lookups between native types and scripting classes, and keeps the map of
 * script-cache records. RebuildClassTables walks the native types derived from Object and fills a
 * table indexed by runtime type index and a list of pairs sorted by class pointer. It hands the
 * first to the wrapper binding, and the getters only read the two. The map stores bare record
 * pointers, found through their classKey, and owns one reference to each.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
    // Tried from first to last, so when two namespaces of a module have a class of the same name,
    // the earlier entry here decides.
    const char* const kEngineNamespaces[] = {
        "TrelmEngine",           "TrelmEngine.Audio",     "TrelmEngine.Playables",     "TrelmEngine.Playables.Audio",
        "TrelmEngine.U2D",       "TrelmEngine.AI",        "TrelmEngine.Profiling",     "TrelmEngine.XR",
        "TrelmEngine.Rendering", "TrelmEngine.Animations", "TrelmEngine.Tilemaps",     "TrelmEngine.Experimental.U2D",
        "TrelmEngine.Video",     "TrelmEngine.Experimental.VFX",
    };

    // The engine's Object class: in "TrelmEngine.dll", else where the core table found it (the
    // core module, to which lookups of the engine assembly fall back).
    ScriptingClassPtr FindEngineObjectClass()
    {
        ScriptingClassPtr klass = Scripting::FindClassInAssembly("TrelmEngine.dll", "TrelmEngine", "Object");
        return klass != nullptr ? klass : GetCoreTableSlots().objectClass;
    }

    // Null means that the type has no usable class of its own. A class found by name counts only
    // if it derives from the engine's Object, so an unrelated class of the same name is passed
    // over.
    ScriptingClassPtr OwnClassOf(const TypeRecord* type, ScriptingClassPtr engineObject)
    {
        if (engineObject == nullptr || type->module == nullptr)
            return nullptr;
        ScriptingClassPtr klass = ScriptingManager::FindModuleClass(type->className, type->module);
        return klass != nullptr && Scripting::IsSubclassOf(klass, engineObject) ? klass : nullptr;
    }
}

ScriptingManager::ScriptingManager(MemLabelId label)
    : GlobalGameManager(label),
      m_Scripts(kMemScriptManager),
      m_ScriptingClassesByRuntimeType(label),
      m_NativeTypeByClass(label),
      m_AssemblyNames(label),
      m_AssemblyTypes(label),
      m_ScriptImages(label),
      m_ScriptCaches(label)
{
    SetManagerBySlot(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    // A manager that never ran RebuildClassTables leaves the wrapper table alone.
    if (m_InstalledWrapperTable)
        Scripting::SetScriptingClassTable(nullptr, 0);
    // The map's references go; records still held elsewhere live on until their last release.
    dynamic_array<MonoScriptCache*> records(kMemTempAlloc);
    // The pointers are copied out and the map emptied before the first release, since a release
    // may free a record and the map's hash and comparison read classKey through the pointer.
    for (MonoScriptCache* record : m_ScriptCaches)
        records.push_back(record);
    m_ScriptCaches.clear();
    for (MonoScriptCache* record : records)
        record->Release();
    // The slot may by now hold a manager constructed later, which must stay.
    if (GetManagerBySlot(ManagerContext::kMonoManager) == this)
        SetManagerBySlot(ManagerContext::kMonoManager, nullptr);
}

ScriptingClassPtr ScriptingManager::FindModuleClass(const char* className, const char* moduleName)
{
    const core::string assembly = FormatString("TrelmEngine.%sModule.dll", moduleName);
    for (const char* nameSpace : kEngineNamespaces)
        if (ScriptingClassPtr klass = Scripting::FindClassInAssembly(assembly.c_str(), nameSpace, className))
            return klass;
    return nullptr;
}

void ScriptingManager::RebuildClassTables()
{
    TypeManager& types = GetTypeManager();
    dynamic_array<const TypeRecord*> collected(kMemTempAlloc);
    types.FindAllDerivedTypes(Object::GetTypeStatic(), collected, false);

    // Filled aside: the wrapper binding of loading threads gets its own copy, installed whole
    // once it is complete.
    dynamic_array<ScriptingClassPtr> classesByRuntimeType(m_ScriptingClassesByRuntimeType.get_memory_label());
    classesByRuntimeType.resize_initialized(types.GetNumberedTypeCount(), nullptr);
    m_NativeTypeByClass.clear_dealloc();

    const ScriptingClassPtr engineObject = FindEngineObjectClass();
    const TypeRecord* root = Object::GetTypeStatic();
    for (const TypeRecord* type : collected)
    {
        ScriptingClassPtr own = OwnClassOf(type, engineObject);
        ScriptingClassPtr used = own;
        // A type without its own class takes that of the first base that has one. With native C
        // under B under Object and a class for B only, C gets B's class; if B had none either, C
        // would get null, because the walk stops before the root.
        for (const TypeRecord* base = type->base; used == nullptr && base != nullptr && base != root; base = base->base)
            used = OwnClassOf(base, engineObject);
        if (type->runtimeTypeIndex < classesByRuntimeType.size())
            classesByRuntimeType[type->runtimeTypeIndex] = used;
        // Only a type's own class is entered, so in that example B's class leads back to B and not
        // to C.
        if (own != nullptr)
        {
            m_NativeTypeByClass.emplace_back(own, type);
            Scripting::SetClassUserData(own, const_cast<TypeRecord*>(type));
        }
    }

    const struct
    {
        ScriptingClassPtr klass;
        const char* nativeType;
    } extra[] = {
        { FindModuleClass("Collision", "Physics"), "Collision" },
        { FindModuleClass("Collision2D", "Physics2D"), "Collision2D" },
        { Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Boolean"), "bool" },
        { Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Int32"), "int" },
        { Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Single"), "float" },
    };
    for (const auto& pair : extra)
    {
        const TypeRecord* native = types.FindTypeByName(pair.nativeType);
        // A pair with either side absent is left out, so null never becomes a key.
        if (pair.klass != nullptr && native != nullptr)
            m_NativeTypeByClass.emplace_back(pair.klass, native);
    }

    // The first pair for a class wins.
    std::stable_sort(m_NativeTypeByClass.begin(), m_NativeTypeByClass.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Unique drops only neighbours of equal class, hence the sort before it. With class J below K,
    // the pairs K-1, J-2, K-3 sort to J-2, K-1, K-3 and end as J-2, K-1.
    auto end = std::unique(m_NativeTypeByClass.begin(), m_NativeTypeByClass.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    m_NativeTypeByClass.erase(end, m_NativeTypeByClass.end());

    Scripting::SetScriptingClassTable(classesByRuntimeType.data(), classesByRuntimeType.size());
    m_InstalledWrapperTable = true;
    m_ScriptingClassesByRuntimeType.swap(classesByRuntimeType);
}

const TypeRecord* ScriptingManager::GetNativeTypeForClass(ScriptingClassPtr klass) const
{
    // The binary search depends on the order left by RebuildClassTables. It stops at the first
    // class not below klass, which may be another class or the end, so equality is checked
    // afterwards.
    auto found = std::lower_bound(m_NativeTypeByClass.begin(), m_NativeTypeByClass.end(), klass,
                                  [](const auto& pair, ScriptingClassPtr key) { return pair.first < key; });
    return found != m_NativeTypeByClass.end() && found->first == klass ? found->second : nullptr;
}

ScriptingClassPtr ScriptingManager::GetScriptingClassForRuntimeType(uint32_t runtimeTypeIndex) const
{
    return runtimeTypeIndex < m_ScriptingClassesByRuntimeType.size() ? m_ScriptingClassesByRuntimeType[runtimeTypeIndex] : nullptr;
}

ScriptingObjectPtr ScriptingManager::InstantiateObject(ScriptingClassPtr klass) const
{
    return klass != nullptr ? Scripting::InstantiateObject(klass) : nullptr;
}

core::string ScriptingManager::GetAssemblyName(size_t index) const
{
    // A null image hides its name, though GetAssemblyCount still counts it: with three names and a
    // null second image, index 1 gives an empty string and the count stays 3.
    if (index < m_ScriptImages.size() && m_ScriptImages[index] != nullptr && index < m_AssemblyNames.size())
        return m_AssemblyNames[index];
    return core::string(kMemString);
}

uint32_t ScriptingManager::ScriptCacheKeyHash::operator()(uint64_t key) const
{
    // Both halves of the key are hashed: 0x0000000100000002 gives Hash(2) ^ Hash(1). The record
    // overload goes through this one, so that a record entered by pointer is found by its key.
    return core::hash_map_detail::Hash(int32_t(uint32_t(key))) ^ core::hash_map_detail::Hash(int32_t(uint32_t(key >> 32)));
}

uint32_t ScriptingManager::ScriptCacheKeyHash::operator()(const MonoScriptCache* record) const
{
    return (*this)(record->classKey);
}

bool ScriptingManager::ScriptCacheKeyEqual::operator()(const MonoScriptCache* record, uint64_t key) const
{
    return record->classKey == key;
}

bool ScriptingManager::ScriptCacheKeyEqual::operator()(const MonoScriptCache* record, const MonoScriptCache* other) const
{
    return record->classKey == other->classKey;
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint64_t key) const
{
    auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? *found : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* record)
{
    // No reference is added here, so the one that the map will later release must already be
    // counted by the caller.
    m_ScriptCaches.insert(record);
}

void ScriptingManager::ReleaseScriptCache(uint64_t key)
{
    auto found = m_ScriptCaches.find(key);
    if (found == m_ScriptCaches.end())
        return;
    MonoScriptCache* record = *found;
    // A count of 1 is the map's own reference; anything above it means that somebody still uses
    // the record, and the entry stays.
    if (record->refCount.load(std::memory_order_acquire) > 1)
        return;
    // Erased before the release, which may free the record that the map would still point to.
    m_ScriptCaches.erase(found);
    record->Release();
}

ScriptingManager* GetMonoManagerPtr()
{
    return static_cast<ScriptingManager*>(GetManagerBySlot(ManagerContext::kMonoManager));
}
