/*
 * Keeps the table of live objects and runs their life cycle. Creation calls a type's factory,
 * gives the object an ID and files it in two places: an ID map for lookups and a set per runtime
 * type for searches by type. Destruction takes those steps back before the destructor runs and the
 * memory is returned. Both sides change the tables under one re-entrant lock, and the NoLock and
 * Unlocked variants expect the caller to hold it. Lookups that miss the map can go on to the
 * persistent manager, which may load the object.
 */
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/ReentrantLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/Object"

namespace
{
    const uint32_t kIDMapBuckets = 65536;

    typedef core::hash_set<Object*, core::pointer_hash> ObjectSet;

    struct ObjectRegistry
    {
        ObjectRegistry() : idMap(kMemBaseObject, kIDMapBuckets) {}

        InstanceIDMap idMap;
        ObjectSet typeSets[Object::kMaxRuntimeTypes]; // HashMap label, empty until used
    };

    // Null until StaticInitialize and again after StaticDestroy. The PPtrResolve functions test
    // for that; registration and IDToPointer rely on it being set.
    ObjectRegistry* s_Registry = nullptr;
    // Taken for every object made one by one; re-entrant, as destructors and the registry's
    // callers nest it.
    ReentrantLock s_RegistryLock;
    // Advanced by -2 before use: the first run-time IDs are -12, -14, ...
    std::atomic<int64_t> s_InstanceIDCounter{-10};
    std::atomic<uint32_t> s_DisallowSendMessageFlags{0};
    // Written under the registry mutex, read without it.
    std::atomic<uint64_t> s_Unregistrations{0};

    // The registry's start-up record: the type manager first, then the registry.
    void InitializeObjectModel(void*)
    {
        // StaticInitialize registers Object's type record with the type manager, so the manager
        // has to exist by then. Cleanup runs in the reverse order.
        CreateTypeManager();
        Object::StaticInitialize();
    }

    void CleanupObjectModel(void*)
    {
        Object::StaticDestroy();
        DestroyTypeManager();
    }

    RegisterRuntimeInitializeAndCleanup s_ObjectModelNode(&InitializeObjectModel, &CleanupObjectModel, -1);

    // Stands in as the factory of the abstract Object type, so asking for a plain Object ends in
    // null instead of an instance.
    Object* ProduceNothing(MemLabelId, int) { return nullptr; }

    // Only numbered types fit the flag word's 11 bits; a class registered after the numbering
    // has none and would be filed as Object.
    bool HasRuntimeTypeIndex(const TypeRecord& type)
    {
        if (type.IsNumbered() && type.runtimeTypeIndex < Object::kMaxRuntimeTypes)
            return true;
        TRELM_ERROR(
            "Can't make or register an object of class '%s': the class has no runtime type index (it was registered after the type numbering).", type.className);
        return false;
    }
}

TypeRecord Object::s_TypeRecord = TRELM_UNREGISTERED_TYPE_RECORD;
const ScriptingGCHandle Object::s_NoScriptHandle;

// An object starts with ID 0 and type bits that read as unregistered, so it can't be found until
// one of the registration functions has filed it. The low flag bits keep the label, which
// DestructAndFree needs to return the memory.
Object::Object(MemLabelId label)
    : m_InstanceID(0)
    , m_Flags((uint32_t(label.identifier) & kMemLabelMask) | (kUnregisteredTypeIndex << kTypeIndexShift))
    , m_Side(nullptr)
{
}

// Creates the record on first use without a lock. Null means that the allocation was refused.
ObjectSideRecord* Object::GetOrCreateSideRecord()
{
    ObjectSideRecord* side = m_Side.load(std::memory_order_acquire);
    if (side != nullptr)
        return side;
    ObjectSideRecord* made = TRELM_NEW(ObjectSideRecord, kMemBaseObject)();
    if (made == nullptr)
        return nullptr;
    // Two threads may both get here with a new record. Only one exchange succeeds; the other
    // writes the winner's pointer into side, so the loser frees its own record and returns the
    // shared one.
    if (m_Side.compare_exchange_strong(side, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    TRELM_DELETE(made, kMemBaseObject);
    return side;
}

int Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // Right after the vtable pointer (the first data member); the tests read an ID there.
    return 8;
}

void Object::SetHideFlags(uint32_t hideFlags)
{
    // Only the low seven bits are kept, so 0x81 is stored as 0x01. The label, type and persistent
    // bits stay as they were.
    m_Flags = (m_Flags & ~kHideFlagsMask) | ((hideFlags & 0x7fu) << kHideFlagsShift);
}

// A wrapper is held by a strong handle in the side record; null lets go of it. Clearing never
// creates a record.
void Object::SetCachedScriptingObject(ScriptingObjectPtr scriptObject)
{
    if (scriptObject != nullptr)
    {
        // Without a record (refused memory, reported) the wrapper is not held.
        if (ObjectSideRecord* side = GetOrCreateSideRecord())
            side->scriptHandle.AcquireStrong(scriptObject);
        return;
    }
    ObjectSideRecord* side = m_Side.load(std::memory_order_acquire);
    if (side == nullptr)
        return;
    // The wrapper may outlive this object in script references: from now on it reads as destroyed.
    Scripting::SetNativePtrInScriptWrapper(side->scriptHandle.GetTarget(), nullptr);
    // Released last, because GetTarget above needs the handle to reach the wrapper.
    side->scriptHandle.ReleaseAndClear();
}

// --- Registry set-up ---------------------------------------------------------------------------

void Object::StaticInitialize()
{
    s_Registry = TRELM_NEW(ObjectRegistry, kMemBaseObject)();
    GetTypeManager().RegisterType(MakeTypeRegistration(&s_TypeRecord, nullptr, &ProduceNothing, "Object", "", "Core", 0,
        int32_t(sizeof(Object)), kTypeIsAbstract));
}

void Object::StaticDestroy()
{
    TRELM_DELETE(s_Registry, kMemBaseObject);
    s_Registry = nullptr;
}

// --- Instance IDs and registration -------------------------------------------------------------

int32_t Object::NewInstanceID()
{
    // fetch_add returns the value before the addition, so 2 is taken off again: the counter at -10
    // gives -12. Relaxed order is enough, as callers need only distinct values.
    return int32_t(s_InstanceIDCounter.fetch_add(-2, std::memory_order_relaxed) - 2);
}

Object* Object::AssignNewInstanceID(Object* object)
{
    ReentrantLock::AutoLock lock(s_RegistryLock);
    return AssignNewInstanceIDUnlocked(object);
}

// The caller must hold the registry lock. The ID is set first, because it is the key under which
// the object is filed.
Object* Object::AssignNewInstanceIDUnlocked(Object* object)
{
    object->m_InstanceID = NewInstanceID();
    RegisterInstanceIDNoLock(object);
    return object;
}

// Files the object under the ID and type bits it already carries; it sets neither.
void Object::RegisterInstanceID(Object* object)
{
    ReentrantLock::AutoLock lock(s_RegistryLock);
    InsertObjectInMaps(object);
}

bool Object::RegisterInstanceIDNoLock(Object* object, const TypeRecord* type)
{
    // Refused: the type bits stay "unregistered" and the maps do not take the object.
    if (!HasRuntimeTypeIndex(*type))
        return false;
    const uint32_t index = type->runtimeTypeIndex;
    // The unregistered index doubles as the mask of the type field: the old bits are cleared
    // before the new index goes in, and the other flags are kept.
    object->m_Flags = (object->m_Flags & ~(kUnregisteredTypeIndex << kTypeIndexShift)) | (index << kTypeIndexShift);
    return InsertObjectInMaps(object);
}

bool Object::InsertObjectInMaps(Object* object)
{
    // Only numbered types fit the flag word; anything else is a registration-order bug.
    const uint32_t index = object->GetRuntimeTypeIndex();
    if (index >= kMaxRuntimeTypes)
        return false;
    // The set's bucket for a new object lies anywhere in it: fetched while the ID map's
    // insertion runs.
    ObjectSet& typeSet = s_Registry->typeSets[index];
    typeSet.prefetch_insert(object);
    // If the map refuses the ID, the result is true only when this same object already holds it.
    // Registering twice is therefore harmless, while a second object under a used ID is turned
    // away and never reaches the type set.
    if (!s_Registry->idMap.Insert(object->m_InstanceID, object))
        return s_Registry->idMap.Find(object->m_InstanceID) == object;
    typeSet.insert(object);
    return true;
}

// The caller must hold the registry lock. Afterwards the object has ID 0 and is in neither table,
// but its memory is still intact for DestructAndFree.
void Object::UnregisterObject(Object* object)
{
    const ObjectSideRecord* side = object->m_Side.load(std::memory_order_acquire);
    if (side != nullptr && side->eventList != nullptr)
    {
        // Listeners run first, while the object still has its ID and can be looked up by it.
        InvokeEvent(object, kWillDestroyEvent);
        ReleaseEventList(object);
    }
    s_Registry->idMap.Erase(object->m_InstanceID, object);
    // A separate load and store will do, since writers hold the registry lock. The release store
    // pairs with the acquire in GetUnregistrationCount: a reader that sees the new count also sees
    // the erase above.
    s_Unregistrations.store(s_Unregistrations.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    const uint32_t index = object->GetRuntimeTypeIndex();
    // An object that was never filed has an index out of range and no set to leave.
    if (index < kMaxRuntimeTypes)
        s_Registry->typeSets[index].erase(object);
    object->CleanupOnUnregister();
    // Cleared only after CleanupOnUnregister, which can still read the ID although lookups no
    // longer find it.
    object->m_InstanceID = 0;
    // Marks the script wrapper as destroyed and drops its handle, but only while the Mono manager
    // exists.
    if (IsManagerSlotFilled(ManagerContext::kMonoManager) && object->GetScriptHandle().HasHandle())
        object->SetCachedScriptingObject(nullptr);
}

// A changed value means that some object has left the ID map since the last reading.
uint64_t Object::GetUnregistrationCount()
{
    return s_Unregistrations.load(std::memory_order_acquire);
}

void Object::LockObjectRegistry()
{
    s_RegistryLock.Lock();
}

void Object::UnlockObjectRegistry()
{
    s_RegistryLock.Unlock();
}

// --- Creation and destruction ------------------------------------------------------------------

Object* Object::CreateByType(const TypeRecord* baseType, const TypeRecord* type, int32_t instanceID, MemLabelId label, int mode)
{
    // On success the object is registered as the mode asks, but Reset and AwakeFromLoad are left
    // to the caller, unlike in CreateFromCode.
    if (type == nullptr || type->factory == nullptr || !HasRuntimeTypeIndex(*type))
        return nullptr;
    Object* object = type->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        const uint32_t index = object->GetType()->runtimeTypeIndex;
        object->m_Flags = (object->m_Flags & ~(kUnregisteredTypeIndex << kTypeIndexShift)) | (index << kTypeIndexShift);
        // With a given ID, any mode other than these two leaves the object with its ID and type
        // bits but outside the tables. Without one, every mode except NoLock takes the lock and
        // registers.
        if (mode == kCreateObjectDefault)
        {
            ReentrantLock::AutoLock lock(s_RegistryLock);
            InsertObjectInMaps(object);
        }
        else if (mode == kCreateObjectDefaultNoLock)
        {
            InsertObjectInMaps(object);
        }
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        AssignNewInstanceIDUnlocked(object);
    }
    else
    {
        AssignNewInstanceID(object);
    }

    // A null baseType fails here too: the new object is destroyed and the caller gets null.
    if (baseType != nullptr && object->IsDerivedFrom(baseType))
        return object;
    object->Reset();
    DestroyObject(object);
    return nullptr;
}

Object* Object::CreateFromCode(const TypeRecord* type, int awakeMode, MemLabelId label)
{
    if (type == nullptr || type->factory == nullptr || !HasRuntimeTypeIndex(*type))
        return nullptr;
    Object* object = type->factory(label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    // Registered before Reset and AwakeFromLoad, so that both run on an object with a valid ID.
    AssignNewInstanceID(object);
    object->Reset();
    object->AwakeFromLoad(awakeMode);
    return object;
}

void Object::DestroyObject(Object* object)
{
    if (object == nullptr)
        return;
    // Has to come before DeleteObject, which sets the ID to 0 while unregistering.
    if (object->IsPersistent())
        GetPersistentManager().MakeObjectUnpersistent(object->m_InstanceID, 1);
    DeleteObject(object);
}

void Object::DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    // Held through both unregistering and freeing, so a walk over the type sets on another thread
    // can't meet a half-destroyed object. A destructor that deletes further objects simply
    // re-enters it.
    ReentrantLock::AutoLock lock(s_RegistryLock);
    DeleteObjectUnlocked(object);
}

void Object::DeleteObjectUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    UnregisterObject(object);
    DestructAndFree(object);
}

void Object::DestructAndFree(Object* object)
{
    if (object == nullptr)
        return;
    // Label, arena and side record are read out now, because the object can't be asked once its
    // destructor has run.
    const MemLabelId label = object->GetMemoryLabel();
    ObjectArena* arena = ObjectArena::OfType(object->GetType());
    // After the destructors, which may still look at the events or the handle.
    ObjectSideRecord* side = object->m_Side.load(std::memory_order_acquire);
    object->~Object();
    TRELM_DELETE(side, kMemBaseObject);
    // The memory goes back to the labelled allocator only if no arena takes it.
    if (arena == nullptr || !arena->Free(object))
        TRELM_FREE(label, object);
}

// --- Lookup ------------------------------------------------------------------------------------

Object* Object::IDToPointer(int32_t instanceID)
{
    return instanceID != 0 ? s_Registry->idMap.Find(instanceID) : nullptr;
}

Object* Object::LookupInstanceIDLocked(int32_t instanceID, int flags)
{
    // With bit 0 clear, a miss may load the object. With it set, only registered objects and those
    // pending in the persistent manager are considered.
    if ((flags & 1) == 0)
        return PPtrResolve::Dereference(instanceID);
    Object* found;
    {
        // The scope ends before the persistent manager is asked, so the registry is not held
        // during that call.
        ReentrantLock::AutoLock lock(s_RegistryLock);
        found = s_Registry->idMap.Find(instanceID);
    }
    return found != nullptr ? found : GetPersistentManager().FindPendingObject(instanceID);
}

Object* Object::IDToPointerMaybeLoad(int32_t instanceID, int flags)
{
    // Bit 0 goes straight to the persistent manager, without a look in the ID map here.
    if ((flags & 1) != 0)
        return GetPersistentManager().ReadObject(instanceID, 0);
    return PPtrResolve::Dereference(instanceID);
}

Object* Object::LoadFromPersistentManager(int32_t instanceID)
{
    // Run-time IDs count down from -12, so zero and negative IDs have nothing to load.
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentManager().LoadObject(instanceID);
}

void Object::InstanceIDToFileAndLocalID(int32_t instanceID, LocalSerializedObjectIdentifier& out)
{
    out = GetPersistentManager().InstanceIDToFileAndLocalID(instanceID);
}

void Object::FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier& fileAndLocalID, int32_t& outInstanceID)
{
    outInstanceID = GetPersistentManager().FileAndPathIDToInstanceID(fileAndLocalID);
}

bool Object::IsInstanceIDKnown(int32_t instanceID)
{
    if (IDToPointer(instanceID) != nullptr)
        return true;
    return GetPersistentManager().IsObjectAvailable(instanceID);
}

void Object::ClearLoadedInstanceIDs(int32_t* instanceIDs, size_t count)
{
    // Entries are zeroed in place and none are moved: with only -12 loaded, {5, -12, 7} becomes
    // {5, 0, 7}.
    for (size_t i = 0; i < count; ++i)
    {
        if (instanceIDs[i] != 0 && IDToPointer(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

namespace
{
    // Visits every registered object of type or a derived type. Loading threads insert under
    // the registry mutex; a walk without it could meet a rebuild.
    template<class Visit>
    void ForEachObjectOfType(const TypeRecord& type, Visit visit)
    {
        ReentrantLock::AutoLock lock(s_RegistryLock);
        // A type and its descendants have consecutive indices, and the count includes the type
        // itself: index 10 with count 3 visits 10, 11 and 12. The cap keeps the walk inside
        // typeSets.
        const uint32_t end = std::min(type.runtimeTypeIndex + type.descendantCount, Object::kMaxRuntimeTypes);
        for (uint32_t index = type.runtimeTypeIndex; index < end; ++index)
        {
            // The visitor runs under the lock in the middle of the iteration, so it must not
            // create or delete objects, which would change the set being walked.
            for (Object* object : s_Registry->typeSets[index])
                visit(object);
        }
    }
}

void Object::FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& result, bool sortByID)
{
    // Results are appended to what the caller passes in; an unnumbered type has no index range and
    // adds nothing.
    if (type == nullptr || !type->IsNumbered())
        return;
    ForEachObjectOfType(*type, [&](Object* object) { result.push_back(object); });
    // Signed ascending order puts newer run-time objects first: -14, then -12, then 5.
    if (sortByID)
        std::sort(result.begin(), result.end(), [](const Object* a, const Object* b) { return a->m_InstanceID < b->m_InstanceID; });
}

void Object::FindInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& result, bool sort)
{
    if (type == nullptr || !type->IsNumbered())
        return;
    // Copies the IDs during the walk, so the sort below no longer touches the objects.
    ForEachObjectOfType(*type, [&](Object* object) { result.push_back(object->m_InstanceID); });
    if (sort)
        std::sort(result.begin(), result.end());
}

size_t Object::CountObjectsOfRuntimeTypeIndex(uint32_t runtimeTypeIndex)
{
    if (runtimeTypeIndex >= kMaxRuntimeTypes)
        return 0;
    ReentrantLock::AutoLock lock(s_RegistryLock);
    return s_Registry->typeSets[runtimeTypeIndex].size();
}

void Object::SetPersistentFlag(Object* object, bool persistent)
{
    object->m_Flags = persistent ? (object->m_Flags | kPersistentBit) : (object->m_Flags & ~kPersistentBit);
}

bool Object::IsWorldPlaying()
{
    return true;
}

uint32_t GetDisallowSendMessageFlags()
{
    return s_DisallowSendMessageFlags.load(std::memory_order_relaxed);
}

uint32_t SetDisallowSendMessageFlags(uint32_t flags)
{
    // Returns the previous flags, so a caller can put them back afterwards.
    return s_DisallowSendMessageFlags.exchange(flags, std::memory_order_relaxed);
}

// --- PPtr resolution -----------------------------------------------------------------------------

Object* PPtrResolve::Dereference(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Before the registry exists only the persistent manager can answer (null for IDs <= 0).
    Object* found = s_Registry != nullptr ? s_Registry->idMap.Find(instanceID) : nullptr;
    return found != nullptr ? found : Object::LoadFromPersistentManager(instanceID);
}

Object* PPtrResolve::DereferenceDirect(int32_t instanceID)
{
    // Does not test for 0 first; an ID missing from the map goes to LoadFromPersistentManager,
    // which returns null for 0 and below.
    Object* found = s_Registry != nullptr ? s_Registry->idMap.Find(instanceID) : nullptr;
    return found != nullptr ? found : Object::LoadFromPersistentManager(instanceID);
}

Object* PPtrResolve::PreallocateAs(int32_t instanceID, const TypeRecord* type)
{
    if (instanceID == 0)
        return nullptr;
    Object* object;
    {
        ReentrantLock::AutoLock lock(s_RegistryLock);
        object = s_Registry != nullptr ? s_Registry->idMap.Find(instanceID) : nullptr;
    }
    if (object == nullptr)
        object = GetPersistentManager().PreallocateObject(instanceID);
    // A type mismatch gives null but does not destroy the object, which stays available under its
    // ID.
    return object != nullptr && object->IsDerivedFrom(type) ? object : nullptr;
}

Object* PPtrResolve::DereferenceAs(int32_t instanceID, const TypeRecord* type)
{
    // Resolves first and checks the type afterwards, so the object may get loaded even when the
    // result is null.
    Object* object = Dereference(instanceID);
    return object != nullptr && object->IsDerivedFrom(type) ? object : nullptr;
}
