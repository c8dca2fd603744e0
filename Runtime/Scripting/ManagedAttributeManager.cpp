/*
 * Reads custom attributes from script classes and turns three of them into per-class answers kept
 * in process-wide maps. A query takes the shared lock, looks in its map and, on a miss, builds a
 * one-entry AttributeFilter and runs an AttributeSearch with it. Adding to the filter reads how
 * the attribute class wants to be searched, and Next uses that to look at the class alone or also
 * up its parents. Attribute objects are constructed lazily after a match and are let go at the
 * next step of the search. The manager object holds no state; creating it ties the maps to the
 * scripts-loaded callback.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/Mutex.h"

#include <cstring>
#include <map>

namespace
{
// Bit sets over AttributeUsageInfo::targets. Class, struct, enum and interface give 4 + 8 + 16 +
// 1024 = 1052; constructor and method give 32 + 64 = 96. Targets of 4 meet the first set alone,
// targets of -1 meet both.
constexpr int32_t kClassLikeTargets = 4 | 8 | 16 | 1024;
constexpr int32_t kMethodLikeTargets = 32 | 64;

// Serves as the created-or-not mark. The queries are static and answer without it; what is missing
// while it is null is the callback that empties the caches when scripts load.
ManagedAttributeManager* s_AttributeManager = nullptr;

const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Takes a pointer to member so that callers can name an entry without testing for the manager.
// Without a manager the result is null, which GetAttributeUsage turns into the default usage.
ScriptingClassPtr CommonClass(ScriptingClassPtr CommonScriptingClasses::*entry)
{
    const CommonScriptingClasses* common = CommonClasses();
    return common != nullptr ? common->*entry : nullptr;
}

// Copies sizeof(T) bytes at the field's offset from the start of the object, so T must be as wide
// as the managed field: uint8_t for a bool, int32_t for an int or enum. A null object or field
// gives zero, which lets callers pass the result of a failed lookup straight in.
template<class T>
T ReadAt(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    T value{};
    if (object != nullptr && field != nullptr)
        std::memcpy(&value, reinterpret_cast<const char*>(object) + Scripting::GetFieldOffset(field), sizeof(T));
    return value;
}

bool PermitsClassTargets(const AttributeUsageInfo& usage)
{
    // Targets of -1 become 65535 under the mask, which still contains all the bits of 1052.
    return (usage.targets & 0xffff & kClassLikeTargets) != 0;
}

// The three caches live for the process; ClearCaches empties them.
// Script caches are also built on loading threads, and they ask for the execution order.
Mutex& CacheLock()
{
    // One lock covers the three maps. Each query holds it from the lookup to the store, so two
    // threads asking about the same class build the answer once, and ClearCaches can't run in
    // between.
    static Mutex lock;
    return lock;
}

std::map<ScriptingClassPtr, dynamic_array<ScriptingClassPtr>>& RequiredComponentsCache()
{
    static std::map<ScriptingClassPtr, dynamic_array<ScriptingClassPtr>> cache;
    return cache;
}

std::map<ScriptingClassPtr, ScriptingClassPtr>& DisallowMultipleCache()
{
    static std::map<ScriptingClassPtr, ScriptingClassPtr> cache;
    return cache;
}

std::map<ScriptingClassPtr, int32_t>& ExecutionOrderCache()
{
    static std::map<ScriptingClassPtr, int32_t> cache;
    return cache;
}
} // namespace

// Walks from the attribute class towards the attribute root and takes the nearest declared usage.
// An attribute class derived from another thus shares its parent's rules unless it declares its
// own.
AttributeUsageInfo GetAttributeUsage(ScriptingClassPtr attributeClass)
{
    AttributeUsageInfo usage = { 0, 0, 0 };
    ScriptingClassPtr usageClass = CommonClass(&CommonScriptingClasses::attributeUsageAttribute);
    // The usage attribute is answered by constant, because the general path would have to read its
    // rules from the very attribute being asked about.
    if (attributeClass != nullptr && attributeClass == usageClass)
        return { 0, 1, 4 };

    if (attributeClass != nullptr && usageClass != nullptr)
    {
        ScriptingFieldPtr targetField = Scripting::FindField(usageClass, "m_attributeTarget");
        ScriptingFieldPtr multipleField = Scripting::FindField(usageClass, "m_allowMultiple");
        ScriptingFieldPtr inheritedField = Scripting::FindField(usageClass, "m_inherited");
        // The fields go by one of two sets of names. A missing m_attributeTarget switches all
        // three lookups together, so the sets are never mixed.
        if (targetField == nullptr)
        {
            targetField = Scripting::FindField(usageClass, "valid_on");
            multipleField = Scripting::FindField(usageClass, "allow_multiple");
            inheritedField = Scripting::FindField(usageClass, "inherited");
        }
        const ScriptingClassPtr attributeRoot = CommonClass(&CommonScriptingClasses::attribute);
        // Stopping before the root keeps a usage declared on the root itself out of the answer;
        // such a class gets the defaults below.
        for (ScriptingClassPtr c = attributeClass; c != nullptr && c != attributeRoot; c = Scripting::GetParentClass(c))
        {
            ScriptingAttributeInfoPtr info = Scripting::GetClassAttributes(c);
            if (info == nullptr)
                continue;
            const bool declares = Scripting::AttributesContain(info, usageClass);
            if (declares)
            {
                // The values are copied out before the info is freed. The free below runs whether
                // or not the usage was declared, since each info from GetClassAttributes has to be
                // given back.
                ScriptingObjectPtr declared = Scripting::GetAttribute(info, usageClass);
                usage.allowMultiple = ReadAt<uint8_t>(declared, multipleField) != 0 ? 1 : 0;
                usage.inherited = ReadAt<uint8_t>(declared, inheritedField) != 0 ? 1 : 0;
                usage.targets = ReadAt<int32_t>(declared, targetField);
            }
            Scripting::FreeAttributes(info);
            if (declares)
                return usage;
        }
    }
    // A declaration that was found has returned already, so targets of 0 here mean that there was
    // none, or no class to ask.
    if (usage.targets == 0)
        usage = { 0, 1, -1 };
    return usage;
}

// A null class is accepted and takes a slot with the default usage. Next skips it, so a filter
// whose attribute class could not be found matches nothing instead of failing.
bool AttributeFilter::Add(ScriptingClassPtr attributeClass)
{
    if (count >= kMaxClasses)
        return false;
    classes[count] = attributeClass;
    usage[count] = GetAttributeUsage(attributeClass);
    ++count;
    return true;
}

// Example: mode 1 | 2 = 3 with one entry whose targets are 4. Since 4 & 96 is 0, the method bit is
// dropped and 1 remains. An empty filter loses both bits.
int32_t AttributeFilter::EffectiveMode() const
{
    bool classLike = false;
    bool methodLike = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        classLike |= PermitsClassTargets(usage[i]);
        methodLike |= (usage[i].targets & 0xffff & kMethodLikeTargets) != 0;
    }
    int32_t effective = mode;
    if (!classLike)
        effective &= ~kClassAttributes;
    if (!methodLike)
        effective &= ~kMethodAttributes;
    return effective;
}

AttributeSearch::AttributeSearch()
    : m_Collected(kMemDynamicArray)
{
    m_Collected.reserve(16);
}

AttributeSearch::~AttributeSearch()
{
    ReleaseResult();
    FreeCollected();
}

// Can restart a search from any state. The old result goes first, as matchedInfo may point to an
// info that FreeCollected gives back. No attribute is looked up until the first Next.
void AttributeSearch::Begin(ScriptingClassPtr klass, const AttributeFilter& filter)
{
    ReleaseResult();
    FreeCollected();
    m_StartClass = klass;
    m_Filter = &filter;
    m_Class = klass;
    m_NextEntry = 0;
    m_State = kFirstStep;
}

// Drops the strong handle, so an object obtained from GetInstance is no longer kept alive by this
// search after another Next or Begin. The infos stay, because later entries of the filter still
// test m_Info.
void AttributeSearch::ReleaseResult()
{
    m_Instances.ReleaseAndClear();
    m_InstancesBuilt = false;
    m_InstanceCount = 0;
    found = false;
    matchedClass = nullptr;
    matchedInfo = nullptr;
    carryingClass = nullptr;
}

// m_Collected holds infos of parent classes and m_Info that of the start class. The two must stay
// disjoint, or an info would be freed twice.
void AttributeSearch::FreeCollected()
{
    for (ScriptingAttributeInfoPtr info : m_Collected)
        Scripting::FreeAttributes(info);
    m_Collected.clear();
    if (m_Info != nullptr)
        Scripting::FreeAttributes(m_Info);
    m_Info = nullptr;
}

AttributeSearch* AttributeSearch::Next()
{
    ReleaseResult();
    if (m_Filter == nullptr || m_Class == nullptr)
        return nullptr;

    if (m_State == kFirstStep)
    {
        // Set ahead of the early exits below, so that a search with nothing to find stays finished
        // on later calls.
        m_State = kFinished;
        if ((m_Filter->EffectiveMode() & AttributeFilter::kClassAttributes) == 0)
            return nullptr;
        bool anyInherited = false;
        // A class without attributes of its own can still match through a parent, provided that
        // some entry is inherited. If none is, a null m_Info ends the search here.
        for (uint32_t i = 0; i < m_Filter->count; ++i)
            anyInherited |= m_Filter->usage[i].inherited != 0 && PermitsClassTargets(m_Filter->usage[i]);
        m_Info = Scripting::GetClassAttributes(m_Class);
        if (m_Info == nullptr && !anyInherited)
            return nullptr;
        m_State = kEntries;
        m_NextEntry = 0;
    }
    if (m_State != kEntries)
        return nullptr;

    const CommonScriptingClasses* common = CommonClasses();
    const ScriptingClassPtr systemObject = common != nullptr ? common->systemObject : nullptr;
    const ScriptingClassPtr valueType = common != nullptr ? common->valueType : nullptr;
    while (m_NextEntry < m_Filter->count)
    {
        // Advanced before the tests, so an entry yields at most one match and the following call
        // resumes with the entry after it.
        const uint32_t entry = m_NextEntry++;
        const AttributeUsageInfo& usage = m_Filter->usage[entry];
        const ScriptingClassPtr wanted = m_Filter->classes[entry];
        if (wanted == nullptr || !PermitsClassTargets(usage))
            continue;
        if (usage.inherited == 0)
        {
            // A usage that isn't inherited counts on the start class alone. m_Info can be null
            // here when another, inherited entry kept the search going.
            if (m_Info != nullptr && Scripting::AttributesContain(m_Info, wanted))
            {
                found = true;
                matchedClass = wanted;
                matchedInfo = m_Info;
                carryingClass = m_Class;
                return this;
            }
            continue;
        }
        // The nearest carrier wins: the walk ends at the first class that has the attribute and
        // hides one further up. The system object and value type classes end the chain unsearched;
        // without the common classes the walk goes on until there is no parent.
        for (ScriptingClassPtr c = m_Class; c != nullptr && c != systemObject && c != valueType; c = Scripting::GetParentClass(c))
        {
            ScriptingAttributeInfoPtr info = c == m_Class ? m_Info : Scripting::GetClassAttributes(c);
            if (info == nullptr)
                continue;
            // Kept instead of freed at once, because matchedInfo may be this info and
            // ConstructInstances needs it later. Two entries may collect the same parent twice;
            // each lookup is then freed once.
            if (c != m_Class)
                m_Collected.push_back(info);
            if (Scripting::AttributesContain(info, wanted))
            {
                found = true;
                matchedClass = wanted;
                matchedInfo = info;
                carryingClass = c;
                return this;
            }
        }
    }
    // All entries are used up, so the infos go now and needn't wait for the destructor.
    // ReleaseResult has already cleared matchedInfo above.
    FreeCollected();
    m_State = kFinished;
    return nullptr;
}

// Constructs what matchedInfo holds, which may include attributes of other classes, and counts the
// objects that are of matchedClass or derive from it. The flag is set first, so a result with a
// count of 0 isn't built again.
void AttributeSearch::ConstructInstances()
{
    if (m_InstancesBuilt || !found)
        return;
    m_InstancesBuilt = true;
    ScriptingArrayPtr objects = Scripting::ConstructAttributes(matchedInfo);
    const int length = Scripting::GetArrayLength(objects);
    for (int i = 0; i < length; ++i)
    {
        ScriptingObjectPtr object = *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(objects, i, sizeof(void*)));
        if (object != nullptr && Scripting::HasParentClass(Scripting::GetObjectClass(object), matchedClass))
            ++m_InstanceCount;
    }
    // The handle on the array keeps the attribute objects alive between calls to GetInstance.
    m_Instances.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(objects));
}

int AttributeSearch::GetInstanceCount()
{
    ConstructInstances();
    return m_InstanceCount;
}

// n counts matches, not array positions: with {match, other, match}, n = 1 passes over position 1
// and returns position 2. The test must stay the same as in ConstructInstances, or the indexes
// would no longer agree with GetInstanceCount.
ScriptingObjectPtr AttributeSearch::GetInstance(int n)
{
    ConstructInstances();
    ScriptingArrayPtr objects = reinterpret_cast<ScriptingArrayPtr>(m_Instances.GetTarget());
    const int length = Scripting::GetArrayLength(objects);
    for (int i = 0, counted = 0; i < length; ++i)
    {
        ScriptingObjectPtr object = *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(objects, i, sizeof(void*)));
        if (object == nullptr || !Scripting::HasParentClass(Scripting::GetObjectClass(object), matchedClass))
            continue;
        if (counted++ == n)
            return object;
    }
    return nullptr;
}

// An n past the end gives a null object, which reads as 0. A caller that must tell this from a
// stored 0 has to check GetInstanceCount first.
int32_t AttributeSearch::ReadIntField(ScriptingFieldPtr field, int n)
{
    return field != nullptr ? ReadAt<int32_t>(GetInstance(n), field) : 0;
}

ScriptingObjectPtr AttributeSearch::ReadObjectField(ScriptingFieldPtr field, int n)
{
    return field != nullptr ? ReadAt<ScriptingObjectPtr>(GetInstance(n), field) : nullptr;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_AttributeManager;
}

void ManagedAttributeManager::Create()
{
    if (s_AttributeManager != nullptr)
        return;
    s_AttributeManager = TRELM_NEW(ManagedAttributeManager, kMemManagedAttributeManager)();
    // Answers for the old classes are stale once the script classes load again.
    GlobalCallbacks::Get().ScriptsLoaded().Register(&ManagedAttributeManager::ClearCaches);
}

void ManagedAttributeManager::Destroy()
{
    if (s_AttributeManager == nullptr)
        return;
    // Has to name the same function as the Register call in Create, or the callback would stay on
    // the list.
    GlobalCallbacks::Get().ScriptsLoaded().Unregister(&ManagedAttributeManager::ClearCaches);
    TRELM_DELETE(s_AttributeManager, kMemManagedAttributeManager);
    s_AttributeManager = nullptr;
}

void ManagedAttributeManager::ClearCaches()
{
    Mutex::AutoLock lock(CacheLock());
    RequiredComponentsCache().clear();
    DisallowMultipleCache().clear();
    ExecutionOrderCache().clear();
}

// Keeps the last match on the way up, not the first. With an inherited usage, classes below the
// carrier match too: for a derived class whose base has the attribute, mostBase becomes the
// derived class, then the base, and the base's own parents leave it unchanged.
ScriptingClassPtr ManagedAttributeManager::GetDisallowMultipleClass(ScriptingClassPtr klass)
{
    Mutex::AutoLock lock(CacheLock());
    auto& cache = DisallowMultipleCache();
    auto cached = cache.find(klass);
    if (cached != cache.end())
        return cached->second;

    AttributeFilter filter(AttributeFilter::kClassAttributes);
    filter.Add(GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kDisallowMultipleComponent));
    ScriptingClassPtr mostBase = nullptr;
    for (ScriptingClassPtr c = klass; c != nullptr; c = Scripting::GetParentClass(c))
    {
        AttributeSearch search;
        search.Begin(c, filter);
        if (search.Next() != nullptr)
            mostBase = c;
    }
    // A null answer is stored as well, so a class without the attribute isn't searched again.
    cache[klass] = mostBase;
    return mostBase;
}

void ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& classes)
{
    Mutex::AutoLock lock(CacheLock());
    classes.clear();
    auto& cache = RequiredComponentsCache();
    auto cached = cache.find(klass);
    if (cached != cache.end())
    {
        // A copy, so the caller may change its list without touching the cached one.
        classes.insert(classes.begin(), cached->second.begin(), cached->second.end());
        return;
    }

    const ScriptingClassPtr requireClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kRequireComponent);
    ScriptingFieldPtr typeFields[3] = {};
    if (requireClass != nullptr)
    {
        typeFields[0] = Scripting::FindField(requireClass, "m_Type0");
        typeFields[1] = Scripting::FindField(requireClass, "m_Type1");
        typeFields[2] = Scripting::FindField(requireClass, "m_Type2");
    }
    AttributeFilter filter(AttributeFilter::kClassAttributes);
    filter.Add(requireClass);
    // Each class of the chain gets its own search, and an inherited attribute is found from every
    // class at or below its carrier. This is where the repeats in the result come from.
    for (ScriptingClassPtr c = klass; c != nullptr; c = Scripting::GetParentClass(c))
    {
        AttributeSearch search;
        search.Begin(c, filter);
        while (search.Next() != nullptr)
        {
            const int count = search.GetInstanceCount();
            for (int n = 0; n < count; ++n)
            {
                // One attribute object names up to three classes. A field that is unset or wasn't
                // found reads as null and is skipped.
                for (ScriptingFieldPtr field : typeFields)
                {
                    ScriptingObjectPtr typeObject = search.ReadObjectField(field, n);
                    if (typeObject != nullptr)
                        classes.push_back(Scripting::GetClassFromTypeObject(typeObject));
                }
            }
        }
    }
    // The map's array gets its own memory label, as the caller's may be a temporary one. The key
    // is new here: the lookup above missed and the lock has been held since.
    dynamic_array<ScriptingClassPtr>& entry = cache.emplace(klass, dynamic_array<ScriptingClassPtr>(kMemDynamicArray)).first->second;
    entry.assign(classes);
}

// Takes the first match alone. Under an inherited usage that is the nearest carrier, so a class's
// own order hides the one of its base. If the attribute class or its field can't be found, the
// answer is 0 and is cached like any other.
int32_t ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    Mutex::AutoLock lock(CacheLock());
    auto& cache = ExecutionOrderCache();
    auto cached = cache.find(klass);
    if (cached != cache.end())
        return cached->second;

    const ScriptingClassPtr orderClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kDefaultExecutionOrder);
    ScriptingFieldPtr orderField = orderClass != nullptr ? Scripting::FindField(orderClass, "m_Order") : nullptr;
    AttributeFilter filter(AttributeFilter::kClassAttributes);
    filter.Add(orderClass);
    AttributeSearch search;
    search.Begin(klass, filter);
    int32_t order = 0;
    if (search.Next() != nullptr && search.GetInstanceCount() > 0)
        order = search.ReadIntField(orderField, 0);
    cache[klass] = order;
    return order;
}
