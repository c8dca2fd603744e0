#pragma once
// Object: the base of every engine object (assets, scene objects, components, managers), and
// the process-wide registry that maps instance IDs to live objects and keeps one set of
// objects per runtime type.
//
//   Layout ............... vtable, instance ID (byte 8, read there by scripts), flag word,
//                          side record (event list and script handle; made on first use)
//   Virtual operations ... CleanupOnUnregister .. transfers
//   Registry ............. ID assignment, registration, creation, destruction, lookup
//   Events ............... per-object callback list (AddEvent .. InvokeEvent)
//
// Objects are made only through their class's factory or CreateObjectFromCode (then Reset and
// AwakeFromLoad) and destroyed only through Object::DestroyObject.
//
// Threads: the ID map and the per-type sets are guarded by one recursive mutex
// (LockObjectRegistry). Lookups by ID (PPtr::Dereference, IDToPointer) take no lock and are
// safe while other threads insert and erase; per-type walks take the mutex. Everything else
// about an object belongs to the main thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

template<typename T> class dynamic_array;
class BinaryStreamRead;
class BinaryStreamWrite;
class PPtrRemapper;
class SafeBinaryRead;
class TypeTreeBuilder;
struct LocalSerializedObjectIdentifier;

// AwakeFromLoad modes.
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8
};

// CreateByType modes for objects with a given instance ID.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,           // inserted under the registry mutex
    kCreateObjectFromNonMainThread = 1, // not inserted; the loader registers it later
    kCreateObjectDefaultNoLock = 2      // inserted; the caller holds the registry mutex
};

// Event kinds sent through an object's event list.
enum ObjectEventKind
{
    kRendererBecameVisibleEvent = 0,
    kRendererBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3
};

typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventKind);
struct ObjectEventEntry;

// What few objects use, kept beside the object: most never get an event or a script wrapper.
// Made by the first AddEvent or wrapper binding and freed with the object (DestructAndFree).
struct ObjectSideRecord
{
    ObjectEventEntry* eventList = nullptr;
    ScriptingGCHandle scriptHandle;
};

class Object
{
public:
    // Flag word.
    static constexpr uint32_t kMemLabelMask = 0xfffu;
    static constexpr uint32_t kAnimationMarkBit = 1u << 12;
    static constexpr int kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7fu << kHideFlagsShift;
    static constexpr uint32_t kHideFlagsExemptFromSceneCleanup = 4;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr int kTypeIndexShift = 21;
    static constexpr uint32_t kUnregisteredTypeIndex = 0x7ff;

    static constexpr uint32_t kMaxRuntimeTypes = 1024;

    explicit Object(MemLabelId label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // --- Virtual operations (defaults: nothing, false, empty) ----------------------------
    // Called by unregistration after the object left the registry.
    virtual void CleanupOnUnregister() {}
    // Loading thread, right after the loader read the object (before AwakeFromLoad).
    virtual void AwakeFromLoadThreaded() {}
    virtual void AwakeFromLoad(int mode) { (void)mode; }
    virtual void OnDataReloaded() {}
    virtual void CheckConsistency() {}
    // Brings every field to its default; always called on a fresh object first.
    virtual void Reset() {}
    virtual void SendResetMessage() {}
    // True only for objects whose script instance is made by the object itself (behaviour
    // scripts): no generic wrapper is made for them ("HasOwnScriptInstance").
    virtual bool CreatesOwnScriptObject() const { return false; }
    virtual const TypeRecord* GetType() const { return &s_TypeRecord; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual bool SpecialQuery() const { return false; }
    // Stores hideFlags & 0x7f in bits 13-19.
    virtual void SetHideFlags(uint32_t hideFlags);
    // Bytes the object adds to memory statistics.
    virtual size_t GetExtraMemorySize() const { return 0; }
    // A wrapper: takes a strong handle on it and caches it (binding: the registry mutex is
    // held, Scripting::CreateAndBindScriptWrapper). Null detaches: the current wrapper's native
    // pointer becomes zero and the handle is released.
    virtual void SetCachedScriptingObject(ScriptingObjectPtr scriptObject);
    virtual bool HasPerInstanceLayout() const { return false; }
    // The five transfer visitors; Object's own part transfers nothing.
    virtual void TransferStreamWrite(BinaryStreamWrite& transfer) { (void)transfer; }
    virtual void TransferStreamRead(BinaryStreamRead& transfer) { (void)transfer; }
    virtual void TransferRemap(PPtrRemapper& transfer) { (void)transfer; }
    virtual void TransferTypeTree(TypeTreeBuilder& transfer) { (void)transfer; }
    virtual void TransferSafeRead(SafeBinaryRead& transfer) { (void)transfer; }
    // The field walk every class's visitors run (TRELM_DECLARE_SERIALIZE); a class's walk
    // starts with Super::Transfer. Object has no fields.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { (void)transfer; }

    // --- Fields ---------------------------------------------------------------------------
    int32_t GetInstanceID() const { return m_InstanceID; }
    uint32_t GetFlagWord() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return MemLabelId{ int32_t(m_Flags & kMemLabelMask) }; }
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> kTypeIndexShift; }
    uint32_t GetHideFlags() const { return (m_Flags & kHideFlagsMask) >> kHideFlagsShift; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    bool IsDerivedFrom(const TypeRecord* type) const { return IsTypeIndexDerivedFrom(GetRuntimeTypeIndex(), type); }
    bool HasAnimationMark() const { return (m_Flags & kAnimationMarkBit) != 0; }
    void SetAnimationMark(bool marked) { m_Flags = marked ? (m_Flags | kAnimationMarkBit) : (m_Flags & ~kAnimationMarkBit); }
    // No handle while the object has no side record.
    const ScriptingGCHandle& GetScriptHandle() const
    {
        const ObjectSideRecord* side = m_Side.load(std::memory_order_acquire);
        return side != nullptr ? side->scriptHandle : s_NoScriptHandle;
    }
    // Whether the side record was made (statistics, tests).
    bool HasSideRecord() const { return m_Side.load(std::memory_order_acquire) != nullptr; }

    static const TypeRecord* GetTypeStatic() { return &s_TypeRecord; }
    // Byte offset of the instance ID in every object (scripts read it there).
    static int GetOffsetOfInstanceIDInCPlusPlusObject();

    // --- Registry set-up --------------------------------------------------------------------
    // Creates the ID map (65,536 buckets) and the 1,024 per-type sets; registers Object's type.
    static void StaticInitialize();
    static void StaticDestroy();

    // --- Instance IDs and registration -----------------------------------------------------------
    // Run-time IDs: -12, -14, ... (atomic; no lock needed).
    static int32_t NewInstanceID();
    // Under the mutex: new ID, type bits from GetType, insert. Returns object.
    static Object* AssignNewInstanceID(Object* object);
    static Object* AssignNewInstanceIDUnlocked(Object* object);
    // For an object whose ID and type bits are set (the loader's path).
    static void RegisterInstanceID(Object* object);
    // Sets the type bits and inserts; caller holds the mutex. True when the ID now names object
    // (false: refused, or the ID names another object).
    static bool RegisterInstanceIDNoLock(Object* object) { return RegisterInstanceIDNoLock(object, object->GetType()); }
    // The same for a caller that has the object's type at hand (object->GetType()).
    static bool RegisterInstanceIDNoLock(Object* object, const TypeRecord* type);
    // An ID already present keeps its object. True when the ID names object afterwards.
    static bool InsertObjectInMaps(Object* object);
    // Caller holds the mutex. Sends the destroy event, leaves both containers,
    // CleanupOnUnregister, ID := 0, detaches the script wrapper.
    static void UnregisterObject(Object* object);
    static void LockObjectRegistry();
    static void UnlockObjectRegistry();

    // --- Creation and destruction --------------------------------------------------------------
    // Makes an object of type (by its factory). instanceID 0 assigns a new one; mode says how a
    // given ID is inserted. Null when type has no factory, the factory fails or the object is
    // not derived from baseType (that object is reset and destroyed first).
    static Object* CreateByType(const TypeRecord* baseType, const TypeRecord* type, int32_t instanceID, MemLabelId label, int mode);
    // Factory, new ID, Reset, AwakeFromLoad(awakeMode). For CreateObjectFromCode.
    static Object* CreateFromCode(const TypeRecord* type, int awakeMode, MemLabelId label);
    // Null: nothing. Persistent objects first leave the persistent manager's mapping.
    static void DestroyObject(Object* object);
    // DestroyObject without the persistent-manager step.
    static void DeleteObject(Object* object);
    static void DeleteObjectUnlocked(Object* object);
    // Destructor and free, no registry step (objects already unregistered).
    static void DestructAndFree(Object* object);

    // --- Lookup --------------------------------------------------------------------------------
    // The registered object, or null; no lock, no load.
    static Object* IDToPointer(int32_t instanceID);
    // What a caller checks after a call out (message, callback, awake, script) that may have
    // destroyed object: instanceID, taken before the call, still names it. An object not
    // registered yet (ID 0, made by a loader) cannot be looked up and counts as existing.
    static bool StillExists(int32_t instanceID, const Object* object) { return instanceID == 0 || IDToPointer(instanceID) == object; }
    // Advances with every unregistration. While it reads as before, every object registered
    // before is registered still: a cheap re-check, after a call out, of many objects a caller
    // registered itself (any thread; its own lookups race with other threads just as much).
    static uint64_t GetUnregistrationCount();
    // instanceID names object in the registry now; false for ID 0 or an object that left it.
    static bool IsRegistered(int32_t instanceID, const Object* object) { return instanceID != 0 && IDToPointer(instanceID) == object; }
    // flags bit 0 set: under the mutex, else the persistent manager's pending object of that ID.
    // Clear: as PPtr dereference.
    static Object* LookupInstanceIDLocked(int32_t instanceID, int flags);
    // flags bit 0 set: the persistent manager reads the object; else as PPtr dereference.
    static Object* IDToPointerMaybeLoad(int32_t instanceID, int flags);
    // ID <= 0: null; else the persistent manager's load.
    static Object* LoadFromPersistentManager(int32_t instanceID);
    static void InstanceIDToFileAndLocalID(int32_t instanceID, LocalSerializedObjectIdentifier& out);
    static void FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier& fileAndLocalID, int32_t& outInstanceID);
    static bool IsInstanceIDKnown(int32_t instanceID);
    // Zeroes every ID of the array that the registry already holds.
    static void ClearLoadedInstanceIDs(int32_t* instanceIDs, size_t count);
    // Every registered object whose type lies in type's subtree; sorted by ascending ID when asked.
    static void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& result, bool sortByID = false);
    static void FindInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& result, bool sort = false);
    // Registered objects of exactly this runtime type index (bases not included).
    static size_t CountObjectsOfRuntimeTypeIndex(uint32_t runtimeTypeIndex);

    static void SetPersistentFlag(Object* object, bool persistent);
    // Bit 15 (hide flag 4), whatever other hide flags are set.
    static bool IsExemptFromSceneCleanup(const Object* object) { return (object->GetHideFlags() & kHideFlagsExemptFromSceneCleanup) != 0; }
    static bool IsWorldPlaying();

    // --- Events (main thread) --------------------------------------------------------------------
    static void AddEvent(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEvent(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const Object* object, ObjectEventCallback callback, void* userData);
    // Newest first, the entries present when the call starts; a callback may remove entries,
    // its own included (a removed entry is not called).
    static void InvokeEvent(Object* object, int eventKind);
    // Event entries allocated and not yet freed, all objects together (statistics, tests).
    static size_t GetLiveEventEntryCount();

protected:
    // The side record is freed by DestructAndFree, with the object's memory.
    virtual ~Object() {}

private:
    static void ReleaseEventList(Object* object);
    static void FreeObjectMemory(Object* object);
    // Null when the memory manager refused it (reported there). Any thread: a record made by
    // two at once is published once, the other freed.
    ObjectSideRecord* GetOrCreateSideRecord();

    int32_t m_InstanceID;
    uint32_t m_Flags;
    // Published with release, read with acquire: bindings run on other threads than events.
    std::atomic<ObjectSideRecord*> m_Side;

    static TypeRecord s_TypeRecord;
    static const ScriptingGCHandle s_NoScriptHandle;
};

// The callback-state word. 1: components may not be destroyed immediately; 4: SendMessage is
// not permitted. Callers OR in their bit and restore the returned old value afterwards.
uint32_t GetDisallowSendMessageFlags();
uint32_t SetDisallowSendMessageFlags(uint32_t flags);

// An object of class T made from code: new ID, Reset, AwakeFromLoad(awakeMode).
template<class T>
T* CreateObjectFromCode(int awakeMode = kDefaultAwakeFromLoad, MemLabelId label = kMemBaseObject)
{
    return static_cast<T*>(Object::CreateFromCode(T::GetTypeStatic(), awakeMode, label));
}
