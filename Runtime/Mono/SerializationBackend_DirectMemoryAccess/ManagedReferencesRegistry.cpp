/*
 * Couples two records under one integer ID: a slot list holding the objects and a map listing the
 * places that want each of them. RegisterObject turns objects into IDs through a pointer-to-slot
 * index. In the other direction, fix-ups are recorded first, SetObject then fills the slots they
 * made, and ApplyFixups finally joins both records. That order matters, because SetObject ignores
 * an ID that has no slot. Fix-up lists and the index sit in native memory, so KeptObjects arrays
 * carry the references the collector sees. The free functions at the end convert classes and IDs
 * to and from their stored names.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>

#define TRELM_LOG_SOURCE "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.cpp"

namespace
{
    thread_local ManagedReferencesRegistry* t_CurrentRegistry = nullptr;

    // Looked up once, on the first call. As element class of the KeptObjects arrays it lets them
    // store instances of any class.
    ScriptingClassPtr GetSystemObjectClass()
    {
        static ScriptingClassPtr s_Object = Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Object");
        return s_Object;
    }

    bool MayHold(ScriptingClassPtr declared, ScriptingObjectPtr object)
    {
        // A null object fits every place and a null declared class sets no limit; both tests come
        // before the object's class is asked for.
        return object == nullptr || declared == nullptr || Scripting::IsSubclassOf(Scripting::GetObjectClass(object), declared);
    }

    void ReportMismatch(ScriptingObjectPtr object, ScriptingClassPtr declared, std::set<ScriptingClassPtr>& reported)
    {
        ScriptingClassPtr klass = Scripting::GetObjectClass(object);
        // The key is the object's class alone: a Rock refused by an Animal field and later by a
        // Dog field is logged for the first only.
        if (!reported.insert(klass).second)
            return;
        TRELM_WARNING("A serialized reference to an object of class %s cannot be stored in a field of class %s; it was set to null",
                                Scripting::GetClassName(klass), Scripting::GetClassName(declared));
    }
}

void ManagedReferencesRegistry::KeptObjects::Append(ScriptingObjectPtr object)
{
    if (m_Count == m_Capacity)
    {
        const int32_t capacity = m_Capacity == 0 ? 8 : m_Capacity * 2;
        ScriptingArrayPtr grown = Scripting::NewArray(GetSystemObjectClass(), int(sizeof(ScriptingObjectPtr)), capacity);
        // Leaving before m_Count changes keeps the old array in use, and the unchanged count is
        // how AppendSlot notices the refusal.
        if (grown == nullptr)
            return;
        // Get reads the old array through m_Storage, so the copy must finish before the handle
        // moves to the new array.
        for (int32_t i = 0; i < m_Count; ++i)
            Scripting::SetArrayElement(grown, i, Get(i));
        m_Storage.ReleaseAndClear();
        m_Storage.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(grown));
        m_Capacity = capacity;
    }
    // The count goes up first because Set ignores an index that is not below it.
    ++m_Count;
    Set(m_Count - 1, object);
}

ScriptingObjectPtr ManagedReferencesRegistry::KeptObjects::Get(int32_t index) const
{
    // Also covers an empty list, which has no array yet. A null result therefore means either a
    // null slot or no slot.
    if (index < 0 || index >= m_Count)
        return nullptr;
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(m_Storage.GetTarget());
    return *static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(array, index, int(sizeof(ScriptingObjectPtr))));
}

void ManagedReferencesRegistry::KeptObjects::Set(int32_t index, ScriptingObjectPtr object)
{
    if (index >= 0 && index < m_Count)
        Scripting::SetArrayElement(reinterpret_cast<ScriptingArrayPtr>(m_Storage.GetTarget()), index, object);
}

// Hashes and compares the pointer itself, so two equal-looking objects still get separate IDs.
struct ManagedReferencesRegistry::SlotIndex
    : std::unordered_map<ScriptingObjectPtr, int32_t, std::hash<ScriptingObjectPtr>, std::equal_to<ScriptingObjectPtr>,
          stl_allocator<std::pair<const ScriptingObjectPtr, int32_t>, kMemHashMapId>>
{
};

ManagedReferencesRegistry::ManagedReferencesRegistry() : m_Fixups(kMemHashMap), m_FirstSlot(TRELM_NEW(SlotIndex, kMemHashMap)())
{
}

ManagedReferencesRegistry::~ManagedReferencesRegistry()
{
    // The map holds bare pointers to the lists, so they are deleted here, before the map frees its
    // own buckets.
    for (const auto& entry : m_Fixups)
        TRELM_DELETE(entry.value(), kMemHashMap);
    TRELM_DELETE(m_FirstSlot, kMemHashMap);
}

int32_t ManagedReferencesRegistry::RegisterObject(ScriptingObjectPtr object)
{
    if (m_FirstSlotStale)
    {
        m_FirstSlot->clear();
        // emplace keeps an existing key, so going upwards leaves each object at its lowest slot:
        // slots c, b, c give c 0 and b 1.
        for (int32_t i = 0; i < m_Count; ++i)
            m_FirstSlot->emplace(m_Objects.Get(i), i);
        m_FirstSlotStale = false;
    }
    const auto found = m_FirstSlot->find(object);
    if (found != m_FirstSlot->end())
        return found->second;
    // Storage the collector refused: the object gets no ID (-1 is never resolved).
    if (!AppendSlot(object))
        return -1;
    return m_Count - 1;
}

bool ManagedReferencesRegistry::AppendSlot(ScriptingObjectPtr object)
{
    m_Objects.Append(object);
    if (m_Objects.GetCount() == m_Count)
        return false;
    m_Count = m_Objects.GetCount();
    m_FirstSlot->emplace(object, m_Count - 1);
    return true;
}

void ManagedReferencesRegistry::MakeRoomFor(int32_t id)
{
    // Sign extension makes -1 the largest 64-bit value. With 2 slots, ID 1 adds nothing, while 2,
    // 5 and -1 each add just slot 2, so a huge stored ID costs one slot.
    if (uint64_t(int64_t(id)) >= uint64_t(m_Count))
        AppendSlot(nullptr);
}

// The returned reference lasts only until the list grows again, so callers fill the record at
// once.
ManagedReferenceFixup& ManagedReferencesRegistry::AddFixup(int32_t id)
{
    MakeRoomFor(id);
    FixupList& list = GetFixups(id);
    list.push_back(ManagedReferenceFixup {});
    return list.back();
}

void ManagedReferencesRegistry::AddFieldFixup(int32_t id, const TransferTarget& target, int32_t fieldOffset, ScriptingClassPtr declaredClass)
{
    AddFixup(id) = ManagedReferenceFixup { target.direct, target.base, target.klass, target.extraOffset, fieldOffset, nullptr, 0, declaredClass };
    // The record's own pointer does not keep the owner alive; this entry does, as long as the
    // registry lives. An owner with three fix-ups is entered three times.
    m_Targets.Append(target.base);
}

void ManagedReferencesRegistry::AddArrayElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index, ScriptingClassPtr declaredClass)
{
    AddFixup(id) = ManagedReferenceFixup { true, nullptr, nullptr, -1, 0, array, index, declaredClass };
    m_Targets.Append(reinterpret_cast<ScriptingObjectPtr>(array));
}

ManagedReferencesRegistry::FixupList& ManagedReferencesRegistry::GetFixups(int32_t id)
{
    auto found = m_Fixups.find(id);
    if (found != m_Fixups.end())
        return *found.value();
    // The map stores a pointer to each list, so lists stay where they are when it grows. No slot
    // is made here, unlike in AddFixup.
    FixupList* list = TRELM_NEW(FixupList, kMemHashMap)(kMemHashMap);
    m_Fixups.insert(id, list);
    return *list;
}

const ManagedReferencesRegistry::FixupList* ManagedReferencesRegistry::FindFixups(int32_t id) const
{
    auto found = m_Fixups.find(id);
    return found != m_Fixups.end() ? found.value() : nullptr;
}

ScriptingObjectPtr ManagedReferencesRegistry::GetObject(int32_t id) const
{
    return m_Objects.Get(id);
}

void ManagedReferencesRegistry::SetObject(int32_t id, ScriptingObjectPtr object)
{
    m_Objects.Set(id, object);
    // Only marks the index, so filling many slots in a row costs at most one rebuild, and none if
    // nothing is registered afterwards.
    m_FirstSlotStale = true;
}

bool ManagedReferencesRegistry::IsAcceptedFor(int32_t id, ScriptingClassPtr klass) const
{
    const FixupList* list = FindFixups(id);
    if (list == nullptr || klass == nullptr)
        return false;
    // One fitting place is enough; ApplyFixups gives null to the others. A place without a
    // declared class does not count here, although MayHold lets it take anything.
    for (const ManagedReferenceFixup& fixup : *list)
        if (fixup.declaredClass != nullptr && Scripting::IsSubclassOf(klass, fixup.declaredClass))
            return true;
    return false;
}

void ManagedReferencesRegistry::ApplyFixups()
{
    if (m_Count == 0 || m_Fixups.empty())
        return;
    std::set<ScriptingClassPtr> reported;
    // Walks the slots and not the map, so IDs are handled in ascending order and a list whose ID
    // has no slot is passed over.
    for (int32_t id = 0; id < m_Count; ++id)
    {
        const FixupList* list = FindFixups(id);
        if (list == nullptr)
            continue;
        ScriptingObjectPtr object = m_Objects.Get(id);
        for (const ManagedReferenceFixup& fixup : *list)
        {
            // Decided afresh for each place: one object can be stored in one field and replaced by
            // null in another.
            ScriptingObjectPtr stored = object;
            if (!MayHold(fixup.declaredClass, object))
            {
                ReportMismatch(object, fixup.declaredClass, reported);
                stored = nullptr;
            }
            // A set base marks a field, whose address is worked out only now; otherwise the array
            // element is written if its index lies within the array's current length.
            if (fixup.base != nullptr)
            {
                const TransferTarget place { fixup.isObject, fixup.base, fixup.klass, fixup.embeddedOffset, nullptr, nullptr, nullptr };
                ScriptingReferenceWrapper::Assign(GetFieldAddress(place, fixup.fieldOffset), stored);
            }
            else if (fixup.array != nullptr && fixup.index >= 0 && fixup.index < Scripting::GetArrayLength(fixup.array))
                Scripting::SetArrayElement(fixup.array, fixup.index, stored);
        }
    }
}

ManagedReferencesRegistry* ManagedReferencesRegistry::GetCurrent()
{
    return t_CurrentRegistry;
}

ManagedReferencesRegistry::Scope::Scope(ManagedReferencesRegistry& registry) : m_Previous(t_CurrentRegistry)
{
    // The initializer has already saved the previous registry, so nested scopes unwind correctly
    // as long as they end in reverse order.
    t_CurrentRegistry = &registry;
}

ManagedReferencesRegistry::Scope::~Scope()
{
    t_CurrentRegistry = m_Previous;
}

void GetManagedReferenceClassIdentity(ScriptingClassPtr klass, core::string& className, core::string& nameSpace, core::string& assembly)
{
    // Cleared before the null test, so a null class gives three empty strings, which
    // FindManagedReferenceClass answers with null.
    className.resize(0);
    nameSpace.resize(0);
    assembly.resize(0);
    if (klass == nullptr)
        return;
    ScriptingClassPtr outermost = klass;
    std::string name = Scripting::GetClassName(klass);
    // Walks outwards, putting each outer name in front: for C inside B inside A, the name goes
    // from "C" to "B/C" to "A/B/C", and outermost ends as A.
    for (ScriptingClassPtr outer = Scripting::GetDeclaringClass(klass); outer != nullptr; outer = Scripting::GetDeclaringClass(outer))
    {
        name = std::string(Scripting::GetClassName(outer)) + "/" + name;
        outermost = outer;
    }
    className.assign(name.c_str());
    nameSpace.assign(Scripting::GetClassNamespace(outermost));
    const char* assemblyName = Scripting::GetClassAssemblyName(outermost);
    assembly.assign(assemblyName != nullptr ? assemblyName : "");
}

ScriptingClassPtr FindManagedReferenceClass(const core::string& className, const core::string& nameSpace, const core::string& assembly)
{
    // An empty namespace is let through, since a class may be declared outside any namespace.
    if (className.empty() || assembly.empty())
        return nullptr;
    const std::string path(className.c_str(), className.size());
    size_t slash = path.find('/');
    ScriptingClassPtr klass = Scripting::FindClassInAssembly(assembly.c_str(), nameSpace.c_str(), path.substr(0, slash).c_str());
    // Takes one name per round: for "A/B", A is found above, then "B" is searched among A's nested
    // classes and the missing next slash ends the loop.
    while (klass != nullptr && slash != std::string::npos)
    {
        const size_t start = slash + 1;
        slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        dynamic_array<ScriptingClassPtr> nested(kMemTempAlloc);
        Scripting::GetNestedClasses(klass, nested);
        // Reset before the search, so a name with no match ends the loop and yields null, not the
        // enclosing class.
        klass = nullptr;
        for (ScriptingClassPtr candidate : nested)
            if (part == Scripting::GetClassName(candidate))
                klass = candidate;
    }
    return klass;
}

void FormatManagedReferenceEntryName(int32_t id, char (&name)[9])
{
    // Eight digits and the terminator fill the nine bytes exactly; the unsigned cast prints -1 as
    // FFFFFFFF.
    snprintf(name, sizeof(name), "%08X", uint32_t(id));
}
