#pragma once
// PersistentManager: what the object model asks of the serialized-file and loading layer.
// This is the interface only; the loading layer implements it and installs itself with
// SetPersistentManager. Until then the process-wide manager is one that has nothing loadable:
// every load gives null, no ID has a file mapping, nothing is available.
//
// Positive instance IDs belong to objects that live in serialized files; the manager hands
// them out. Any thread unless a function says otherwise.

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;

// An object's place in a serialized file: the file's index in the manager's file list and the
// object's local identifier inside it. {0, 0} = no mapping.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

class PersistentManager
{
public:
    virtual ~PersistentManager() {}

    // The object of a positive ID: a loaded but not yet integrated one, or loaded from its file.
    // Null when the ID names nothing loadable. Only the main thread registers and awakes what it
    // loads; another thread gets the object read but still queued, for the main thread.
    virtual Object* LoadObject(int32_t instanceID) = 0;
    // Reads the object from disk when it is not in the registry.
    virtual Object* ReadObject(int32_t instanceID, int lockFlags) = 0;
    // An object a loading thread has read but not yet integrated, or null.
    virtual Object* FindPendingObject(int32_t instanceID) = 0;
    // For an object pointer met while reading: the queued object of the ID, made (not yet read)
    // when it is not queued; nothing is read or awoken. Null when the ID names nothing loadable.
    virtual Object* PreallocateObject(int32_t instanceID) { return FindPendingObject(instanceID); }
    virtual LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t instanceID) = 0;
    // Allocates a new positive ID when the pair is new.
    virtual int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier& identifier) = 0;
    virtual int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier) = 0;
    // The ID maps to an object that exists in its serialized file.
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    // The class the ID's object has in its file, without loading it; null when none is known.
    virtual const TypeRecord* GetClassOfInstanceID(int32_t instanceID) { (void)instanceID; return nullptr; }
    // Drops the ID's file mapping and clears the object's persistent bit; an object registered
    // but not persistent is left alone. Mode 1 also leaves the object out of its file's listings.
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode) = 0;
    // Loads the listed objects as one batch.
    virtual void LoadObjects(const int32_t* instanceIDs, size_t count) = 0;
    // Loads every object of the file; 0 on success.
    virtual int LoadFileCompletely(const char* path) = 0;
};

// The installed manager, or the one with nothing loadable.
PersistentManager& GetPersistentManager();
// Installs a manager (null: back to the one with nothing loadable). Start-up and tests only;
// the caller keeps ownership.
void SetPersistentManager(PersistentManager* manager);
