#pragma once
// ManagedReferencesRegistry: the bookkeeping of one top-level script-object transfer for its
// SerializeReference fields. A writer gives each distinct object an ID (its index); a reader
// records where each ID must go (fix-ups) and, once the references section gave the objects,
// stores them there. One transfer, one thread; the entry points of TransferScriptObject.h make
// it current for the duration of their call.
//
// The objects and every managed object a fix-up names are kept in a managed array held by a
// strong handle, so the collector keeps them (an object read for an entry is referenced by
// nothing else until the fix-ups are applied).

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TransferTarget;

// A place that must receive the object of an ID: a field (base set) or an array element.
struct ManagedReferenceFixup
{
    bool isObject;
    ScriptingObjectPtr base;      // null for an array element
    ScriptingClassPtr klass;
    int32_t embeddedOffset;       // -1 for an array element
    int32_t fieldOffset;
    ScriptingArrayPtr array;      // array elements only
    int32_t index;
    ScriptingClassPtr declaredClass; // what the place may hold
};

class ManagedReferencesRegistry
{
public:
    typedef dynamic_array<ManagedReferenceFixup> FixupList;

    ManagedReferencesRegistry();
    ~ManagedReferencesRegistry();
    ManagedReferencesRegistry(const ManagedReferencesRegistry&) = delete;
    ManagedReferencesRegistry& operator=(const ManagedReferencesRegistry&) = delete;

    // The ID of object (compared by identity; null is an object like any other), appended when new.
    int32_t RegisterObject(ScriptingObjectPtr object);
    // Both first make room for the ID: one null slot is appended when it is not below the size
    // (negative IDs compare as very large), whatever the gap.
    void AddFieldFixup(int32_t id, const TransferTarget& target, int32_t fieldOffset, ScriptingClassPtr declaredClass);
    void AddArrayElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index, ScriptingClassPtr declaredClass);
    // The ID's list, made empty when it has none.
    FixupList& GetFixups(int32_t id);
    // Null when the ID has no list.
    const FixupList* FindFixups(int32_t id) const;

    int32_t GetSize() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    bool HasFixups() const { return !m_Fixups.empty(); }
    ScriptingObjectPtr GetObject(int32_t id) const;
    void SetObject(int32_t id, ScriptingObjectPtr object);
    // Whether some place that refers to the ID may hold an object of klass.
    bool IsAcceptedFor(int32_t id, ScriptingClassPtr klass) const;

    // Stores each slot's object into every place of its ID, in recording order; an object of a
    // class the place does not declare is stored as null (logged once per class). Only when
    // there are objects and fix-ups.
    void ApplyFixups();

    size_t GetFixupBucketCount() const { return m_Fixups.bucket_count(); }
    size_t GetFixupFreeBeforeGrow() const { return m_Fixups.free_before_grow(); }

    // The registry of the running entry point on this thread, or null.
    static ManagedReferencesRegistry* GetCurrent();

    // Makes a registry current for its lifetime (the previous one comes back after it).
    class Scope
    {
    public:
        explicit Scope(ManagedReferencesRegistry& registry);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ManagedReferencesRegistry* m_Previous;
    };

private:
    // A growable list of managed objects inside a managed object[] held by a strong handle.
    class KeptObjects
    {
    public:
        ~KeptObjects() { m_Storage.ReleaseAndClear(); }
        void Append(ScriptingObjectPtr object);
        ScriptingObjectPtr Get(int32_t index) const;
        void Set(int32_t index, ScriptingObjectPtr object);
        int32_t GetCount() const { return m_Count; }

    private:
        ScriptingGCHandle m_Storage;
        int32_t m_Capacity = 0;
        int32_t m_Count = 0;
    };

    // Appends a slot; false when the collector refused the storage.
    bool AppendSlot(ScriptingObjectPtr object);
    void MakeRoomFor(int32_t id);
    // A new record at the end of the ID's list, after making room for the ID.
    ManagedReferenceFixup& AddFixup(int32_t id);

    core::hash_map<int, FixupList*> m_Fixups;
    KeptObjects m_Objects;   // the slots; an ID is an index
    KeptObjects m_Targets;   // the objects and arrays the fix-ups name
    int32_t m_Count = 0;
    // Each object's first slot, so a writer with many references registers each in constant
    // time. The collector does not move objects; m_Objects keeps them alive. A replaced slot
    // (a reader's SetObject) marks it stale: rebuilt on the next registration.
    struct SlotIndex;
    SlotIndex* m_FirstSlot;
    bool m_FirstSlotStale = false;
};

// The stored identity of a referenced object's class: the name (nested classes joined by '/',
// outermost first), the outermost class's namespace, and its assembly.
void GetManagedReferenceClassIdentity(ScriptingClassPtr klass, core::string& className, core::string& nameSpace, core::string& assembly);
// The class a stored identity names, or null.
ScriptingClassPtr FindManagedReferenceClass(const core::string& className, const core::string& nameSpace, const core::string& assembly);
// The entry name of an ID: 8 upper-case hexadecimal digits.
void FormatManagedReferenceEntryName(int32_t id, char (&name)[9]);
