/*
 * Stores registered type records in maps by class ID and by name, then gives them a dense
 * numbering in which a class and its descendants occupy one index range. RegisterType fills the
 * maps and the sorted callback list; BuildTypeIndices reads the class-ID map, builds a temporary
 * tree, numbers it and fills the type table that subtree queries walk. Registration therefore
 * comes first, numbering second and queries by index last. The maps point at storage supplied by
 * the registrant, while placeholder records belong to the manager and are made on demand under a
 * lock.
 */
#include "Runtime/BaseClasses/TypeManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TypeAttributeRecord.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/TypeManager"

namespace
{
    typedef core::hash_map<int, TypeRecord*> ClassIDMap;

    uint32_t HashClassName(const char* name) { return CommonStringTable::Hash(name, strlen(name)); }

    struct NameEntry
    {
        // Points at the record's className text without copying it, so that text must live as long
        // as the entry.
        const char* name;
        TypeRecord* record;
    };

    struct NameHash
    {
        // Both overloads hash the text alone, so a lookup by plain string gets the same hash as
        // the stored entry.
        uint32_t operator()(const char* name) const { return HashClassName(name); }
        uint32_t operator()(const NameEntry& entry) const { return HashClassName(entry.name); }
    };

    struct NameEqual
    {
        bool operator()(const NameEntry& entry, const char* name) const { return entry.name == name || strcmp(entry.name, name) == 0; }
        bool operator()(const NameEntry& entry, const NameEntry& other) const { return (*this)(entry, other.name); }
    };

    struct CallbackEntry
    {
        int32_t classID;
        TypeCallback callbacks[3];
    };

    // One node of the class tree BuildTypeIndices numbers.
    struct TreeEntry
    {
        TypeRecord* record;
        int32_t firstChild;
        int32_t nextSibling;
    };

    // Gives each child the first index after the subtrees already counted. With firstIndex 1 and
    // two children whose subtrees hold 3 and 2 types, the children start at 2 and 5 and the result
    // is 6. The count includes the entry itself, so a leaf returns 1.
    uint32_t NumberSubtree(dynamic_array<TreeEntry>& tree, int32_t entry, uint32_t firstIndex)
    {
        uint32_t count = 1;
        for (int32_t child = tree[entry].firstChild; child != -1; child = tree[child].nextSibling)
            count += NumberSubtree(tree, child, firstIndex + count);
        tree[entry].record->runtimeTypeIndex = firstIndex;
        tree[entry].record->descendantCount = count;
        return count;
    }

    // Adds record (its base first) unless already there; returns its tree position. While the
    // tree is built, runtimeTypeIndex holds that position.
    int32_t AddToTree(dynamic_array<TreeEntry>& tree, TypeRecord* record)
    {
        if (record->runtimeTypeIndex != TypeRecord::kUnnumbered)
            return int32_t(record->runtimeTypeIndex);
        int32_t parent = -1;
        // The recursion does not look at isStripped, so a stripped base still enters the tree when
        // an unstripped class derives from it.
        if (record->base != nullptr)
            parent = AddToTree(tree, const_cast<TypeRecord*>(record->base));

        const int32_t position = int32_t(tree.size());
        tree.push_back(TreeEntry{ record, -1, -1 });
        record->runtimeTypeIndex = uint32_t(position);
        if (parent == -1)
            return position;

        // Children stay in ascending class-name order.
        int32_t* link = &tree[parent].firstChild;
        // link addresses the slot to patch, either the parent's firstChild or a sibling's
        // nextSibling, so inserting at the head needs no special case. It is taken after
        // push_back, which may move the entries.
        while (*link != -1 && strcmp(tree[*link].record->className, record->className) < 0)
            link = &tree[*link].nextSibling;
        tree[position].nextSibling = *link;
        *link = position;
        return position;
    }
}

struct TypeManagerMaps
{
    explicit TypeManagerMaps(MemLabelId label)
        : classIDs(label), names(label), placeholders(label), callbacks(label) {}

    ClassIDMap classIDs;
    core::hash_set<NameEntry, NameHash, NameEqual> names;
    // Kept apart from classIDs so that FindTypeByClassID still returns null for an ID that has
    // only a placeholder.
    ClassIDMap placeholders;
    ReadWriteLock placeholderLock;
    dynamic_array<CallbackEntry> callbacks; // ascending class ID
};

TypeManager::TypeManager(MemLabelId label)
    : m_Label(label)
    , m_Maps(TRELM_NEW(TypeManagerMaps, label)(label))
    , m_NumberedTypeCount(0)
    , m_RuntimeTypeTable()
{
}

TypeManager::~TypeManager()
{
    // Only placeholders are deleted here; registered records sit in storage the manager did not
    // allocate.
    for (const ClassIDMap::iterator& entry : m_Maps->placeholders)
        TRELM_DELETE(entry.value(), m_Label);
    TRELM_DELETE(m_Maps, m_Label);
}

void TypeManager::RegisterType(const TypeRegistration& registration)
{
    const TypeRecord& source = registration.record;
    auto existing = m_Maps->classIDs.find(source.classID);
    if (existing != m_Maps->classIDs.end())
    {
        TRELM_ERROR("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
            source.classID, source.className, existing.value()->className);
    }

    TypeRecord* storage = registration.storage;
    *storage = source;
    // The numbering fields are reset whatever the registration carried, since BuildTypeIndices
    // alone assigns them.
    storage->runtimeTypeIndex = TypeRecord::kUnnumbered;
    storage->descendantCount = 0;

    if (existing != m_Maps->classIDs.end())
        existing.set_value(storage);
    else
        m_Maps->classIDs.insert(source.classID, storage);

    if (registration.initCallback != nullptr || registration.postInitCallback != nullptr || registration.cleanupCallback != nullptr)
    {
        dynamic_array<CallbackEntry>& callbacks = m_Maps->callbacks;
        CallbackEntry* at = callbacks.begin();
        // A linear search for the insertion point keeps the list sorted by class ID, which lets
        // CallCallbacks get its order from a plain walk. Classes without callbacks get no entry.
        while (at != callbacks.end() && at->classID < source.classID)
            ++at;
        if (at == callbacks.end() || at->classID != source.classID)
            at = callbacks.insert(at, CallbackEntry{ source.classID, {} });
        at->callbacks[kInit] = registration.initCallback;
        at->callbacks[kPostInit] = registration.postInitCallback;
        at->callbacks[kCleanup] = registration.cleanupCallback;
    }

    // A stripped record can be found by class ID but not by name.
    if (storage->isStripped)
        return;
    auto named = m_Maps->names.find(storage->className);
    // An equal name has an equal hash, so the entry can be overwritten where it stands.
    if (named != m_Maps->names.end())
        *named = NameEntry{ storage->className, storage };
    else
        m_Maps->names.insert(NameEntry{ storage->className, storage });
}

void TypeManager::RegisterNonObjectType(int32_t classID, TypeRecord* storage, const char* name, const char* classNamespace)
{
    // Zero initialisation leaves the three callbacks null, so RegisterType adds no callback entry
    // for these types.
    TypeRegistration registration = {};
    registration.record = TypeRecord{ nullptr, nullptr, name, classNamespace, "undefined", classID, 0,
        TypeRecord::kUnnumbered, 0, false, false, false, false, nullptr, 0 };
    registration.storage = storage;
    RegisterType(registration);
}

void TypeManager::BuildTypeIndices()
{
    dynamic_array<TreeEntry> tree(m_Label);
    tree.reserve(m_Maps->classIDs.size());

    // A record's index marks it as placed in the tree; clear stale marks of an earlier run,
    // bases that were never registered included.
    for (const ClassIDMap::iterator& entry : m_Maps->classIDs)
    {
        for (const TypeRecord* record = entry.value(); record != nullptr; record = record->base)
            const_cast<TypeRecord*>(record)->runtimeTypeIndex = TypeRecord::kUnnumbered;
    }
    // Class ID 0 goes in first so that its tree takes the lowest indices; the loop below follows
    // the hash map's order, which could put another root ahead of it.
    auto object = m_Maps->classIDs.find(0);
    if (object != m_Maps->classIDs.end() && !object.value()->isStripped)
        AddToTree(tree, object.value());
    for (const ClassIDMap::iterator& entry : m_Maps->classIDs)
    {
        if (!entry.value()->isStripped)
            AddToTree(tree, entry.value());
    }

    // The field has held tree positions until now. Resetting it lets the next loop tell numbered
    // entries from those still waiting.
    for (TreeEntry& entry : tree)
        entry.record->runtimeTypeIndex = TypeRecord::kUnnumbered;
    // Bases precede their classes in the tree, so array order reaches each root before its
    // subtree; numbering a root numbers its whole subtree.
    uint32_t next = 0;
    // Each root starts where the previous tree ended: after a root with 8 types, next is 8 and the
    // following root gets index 8.
    for (size_t i = 0; i < tree.size(); ++i)
    {
        if (tree[i].record->runtimeTypeIndex == TypeRecord::kUnnumbered)
            next += NumberSubtree(tree, int32_t(i), next);
    }

    if (next > kMaxRuntimeTypes)
    {
        TRELM_ERROR("%u types are registered, more than the %u the type table holds; the types beyond the limit cannot have objects.",
            next, kMaxRuntimeTypes);
    }
    m_NumberedTypeCount = next < kMaxRuntimeTypes ? next : kMaxRuntimeTypes;
    // The whole table is cleared, not just the numbered part, so no pointer from an earlier run
    // remains past the new count.
    for (uint32_t i = 0; i < kMaxRuntimeTypes; ++i)
        m_RuntimeTypeTable[i] = nullptr;

    // The kinds are process-wide, so the sets describe whichever manager built its indices last.
    for (TypeAttributeRecord* kind = TypeAttributeRecord::GetFirst(); kind != nullptr; kind = kind->GetNext())
        kind->ClearClasses();
    for (TreeEntry& entry : tree)
    {
        const TypeRecord* record = entry.record;
        // Types past the limit keep their large index but get no table slot and join no attribute
        // set.
        if (record->runtimeTypeIndex >= kMaxRuntimeTypes)
            continue;
        m_RuntimeTypeTable[record->runtimeTypeIndex] = record;
        for (size_t a = 0; a < record->attributeCount; ++a)
        {
            // Kinds match by key address. An attribute whose kind has no linked record matches
            // nothing and is ignored.
            for (TypeAttributeRecord* kind = TypeAttributeRecord::GetFirst(); kind != nullptr; kind = kind->GetNext())
            {
                if (kind->GetKey() == record->attributes[a].kind)
                    kind->AddClass(record->runtimeTypeIndex);
            }
        }
    }
}

const TypeRecord* TypeManager::FindTypeByClassID(int32_t classID) const
{
    auto found = m_Maps->classIDs.find(classID);
    return found != m_Maps->classIDs.end() ? found.value() : nullptr;
}

const TypeRecord* TypeManager::ClassIDToPlaceholderType(int32_t classID)
{
    {
        // The inner scope releases the read lock before the write lock is requested. Repeat
        // requests for a known ID finish here and can run side by side.
        ReadWriteLock::AutoReadLock lock(m_Maps->placeholderLock);
        auto found = m_Maps->placeholders.find(classID);
        if (found != m_Maps->placeholders.end())
            return found.value();
    }

    ReadWriteLock::AutoWriteLock lock(m_Maps->placeholderLock);
    TypeRecord* record = TRELM_NEW(TypeRecord, m_Label)(TypeRecord(TRELM_UNREGISTERED_TYPE_RECORD));
    record->classID = classID;
    // An insert that finds the ID taken leaves the existing record in place, so every caller gets
    // the same pointer.
    auto inserted = m_Maps->placeholders.insert(classID, record);
    if (!inserted.second)
        TRELM_DELETE(record, m_Label); // another thread made it between the two locks
    return inserted.first.value();
}

const TypeRecord* TypeManager::FindTypeByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        auto found = m_Maps->names.find(name);
        return found != m_Maps->names.end() ? found->record : nullptr;
    }
    // The name hash depends on case, so this search has to compare against each entry in turn.
    for (const NameEntry& entry : m_Maps->names)
    {
        if (StrICmp(entry.name, name) == 0)
            return entry.record;
    }
    return nullptr;
}

void TypeManager::FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& result, bool excludeAbstract) const
{
    if (type == nullptr || !type->IsNumbered())
        return;
    result.reserve(result.size() + type->descendantCount);
    const uint32_t end = type->runtimeTypeIndex + type->descendantCount;
    // A type at index 1 with descendantCount 6 covers indices 1 to 6. The second bound matters
    // when the numbering ran past the table: a subtree from 1020 to 1029 stops after 1023.
    for (uint32_t i = type->runtimeTypeIndex; i < end && i < m_NumberedTypeCount; ++i)
    {
        const TypeRecord* derived = m_RuntimeTypeTable[i];
        if (derived != nullptr && !(excludeAbstract && derived->isAbstract))
            result.push_back(derived);
    }
}

void TypeManager::CallCallbacks(CallbackKind kind, bool descending)
{
    const dynamic_array<CallbackEntry>& callbacks = m_Maps->callbacks;
    const size_t count = callbacks.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Descending order mirrors the index: with three entries it visits 2, 1, 0. A class may
        // have set only some of its callbacks, hence the null test.
        TypeCallback callback = callbacks[descending ? count - 1 - i : i].callbacks[kind];
        if (callback != nullptr)
            callback();
    }
}

void TypeManager::CallInitCallbacks() { CallCallbacks(kInit, false); }
void TypeManager::CallPostInitCallbacks() { CallCallbacks(kPostInit, false); }
void TypeManager::CallCleanupCallbacks() { CallCallbacks(kCleanup, true); }

static TypeManager* s_TypeManager = nullptr;

TypeManager& GetTypeManager()
{
    // Dereferences without a check, so it may be called only between CreateTypeManager and
    // DestroyTypeManager.
    return *s_TypeManager;
}

void CreateTypeManager()
{
    s_TypeManager = TRELM_NEW(TypeManager, kMemBaseObject)(kMemBaseObject);
}

void DestroyTypeManager()
{
    TRELM_DELETE(s_TypeManager, kMemBaseObject);
    s_TypeManager = nullptr;
}
