#pragma once
// PathNamePersistentManager: the player's persistent manager. Streams are serialized files
// addressed by path name (the stream index is the path's position in the list); each opens on
// first use. Objects load on demand by instance ID, whole files load at once, and both leave
// what they read in the activation queue until it is integrated (registered and awoken).
//
//   Streams ........... InsertPathName, PathIDToPathName, GetSerializedFile, UnloadStream,
//                       UnloadUnusedStreams, SetPathRemap, AddRemovedLocalID, IsPathHeld
//   Identifiers ....... FileAndPathIDToInstanceID, LocalFileIDToInstanceID,
//                       InstanceIDToFileAndLocalID, IsObjectAvailable
//   Queries ........... GetSerializedType(AndIdentifier), GetLocalIDsInFile,
//                       GetLocalIDsAndTypesInFile (objects made unpersistent in mode 1 are
//                       left out of the listings)
//   Loading ........... LoadObject, LoadObjects, LoadFileCompletely(AndIntegrate), ReloadFromDisk,
//                       ListCreatableObjects, LockMain
//   Activation queue .. FindPendingObject, IntegrateAllQueuedObjects, TryLockIntegration,
//                       GetReadQueuedInstanceIDs
//
// Locks: the main lock serialises every file read and the stream tables; the integration lock
// guards the activation queue; the held-path set has its own. All recursive. Order: main before
// integration. A lock-flags argument says which of the first two the caller already holds.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReentrantLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class AwakeFromLoadQueue;
class SerializedFile;
class TypeTree;
struct ScriptTypeReference;
struct LoadProgress;
struct TypeRecord;

class PathNamePersistentManager : public PersistentManager
{
    template<typename T> using Vector = std::vector<T, stl_allocator<T, kMemSerializationId>>;
    template<typename K, typename V, typename Less = std::less<K>>
    using Map = std::map<K, V, Less, stl_allocator<std::pair<const K, V>, kMemSerializationId>>;

public:
    enum LockFlags
    {
        kLockFlagNone = 0,
        kMainLockHeld = 1,
        kIntegrationLockHeld = 2,
    };
    // LoadFileCompletely options.
    enum LoadOptions
    {
        kLoadReserveInstanceIDs = 1,        // IDs from a reserved block, read non-persistent
        kLoadReferencedObjectsAtOnce = 2,   // referenced objects are produced as they are read
    };
    static constexpr uint32_t kSerializedFileBlockSize = 7168;

    PathNamePersistentManager();
    ~PathNamePersistentManager() override;

    // --- PersistentManager --------------------------------------------------------------------
    Object* LoadObject(int32_t instanceID) override;
    Object* ReadObject(int32_t instanceID, int lockFlags) override;
    Object* FindPendingObject(int32_t instanceID) override;
    Object* PreallocateObject(int32_t instanceID) override { return PreallocateObject(instanceID, kLockFlagNone); }
    LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t instanceID) override;
    int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier& identifier) override;
    int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier) override;
    bool IsObjectAvailable(int32_t instanceID) override;
    const TypeRecord* GetClassOfInstanceID(int32_t instanceID) override;
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;
    void LoadObjects(const int32_t* instanceIDs, size_t count) override;
    // Non-zero when the file could not be opened (or its identifiers do not fit a reserved
    // block); the objects read wait in the activation queue.
    int LoadFileCompletely(const char* path) override;

    // --- Streams -------------------------------------------------------------------------------
    // The path's stream index (case-insensitive); -1 when absent and create is false.
    int32_t InsertPathName(const char* path, bool create);
    // "" for an index without stream.
    std::string PathIDToPathName(int32_t streamIndex);
    // The stream's open file, opened on first use; null when it does not open.
    SerializedFile* GetSerializedFile(int32_t streamIndex, int lockFlags = kLockFlagNone);
    int32_t GetLastOpenResult(int32_t streamIndex);
    // Releases the stream's file (and its removed and exclusion lists when asked); the stream
    // keeps its index.
    void UnloadStream(const char* path, bool freeRemovedList);
    // Releases every open file not kept loaded and without removed objects.
    void UnloadUnusedStreams();
    // An empty target removes the source's entry. Case-insensitive on the source.
    void SetPathRemap(const char* source, const char* target);
    // The object's local identifier is never read from its file again.
    void AddRemovedLocalID(int32_t instanceID);
    bool IsPathHeld(const char* path);
    void HoldPath(const char* path);

    // The live object, else the queued one, made unread when it is not queued yet.
    Object* PreallocateObject(int32_t instanceID, int lockFlags);

    // --- Identifiers -----------------------------------------------------------------------------
    // A reference read from a file: stream -1 is the stream being read.
    int32_t LocalFileIDToInstanceID(int32_t streamIndex, const LocalSerializedObjectIdentifier& identifier, int lockFlags = kLockFlagNone);

    // --- Queries ----------------------------------------------------------------------------------
    // The stored type of the ID's object as its file records it, removed or not (never loads the
    // object); null and (-1, 0) for an ID without a file mapping.
    const TypeRecord* GetSerializedType(int32_t instanceID);
    void GetSerializedTypeAndIdentifier(int32_t instanceID, const TypeRecord*& type, SerializedObjectIdentifier& identifier, int lockFlags);
    // Appends the file's creatable objects in ascending order, then removes every excluded
    // local ID from the whole array (what was in it before too). Registers a new path.
    void GetLocalIDsInFile(const char* path, dynamic_array<int64_t>& localIDs);
    // Appends the file's creatable, not excluded objects and their stored types, in parallel.
    void GetLocalIDsAndTypesInFile(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<const TypeRecord*>& types);

    // --- Loading ------------------------------------------------------------------------------
    // identifiers null and count -1: every creatable object. outInstanceIDs may be null. True
    // when the file could not be loaded.
    bool LoadFileCompletely(const char* path, const int64_t* identifiers, int32_t* outInstanceIDs, int32_t count, int options, int lockFlags);
    // The same following progress (null: none): every object read is reported to it; when the
    // whole file is loaded its object count is added to the progress total.
    bool LoadFileCompletely(const char* path, const int64_t* identifiers, int32_t* outInstanceIDs, int32_t count, int options, int lockFlags, LoadProgress* progress);
    // LoadObjects following progress; inGivenOrder: read in the list's order, else sorted by file
    // and local identifier.
    void LoadObjects(const int32_t* instanceIDs, size_t count, LoadProgress* progress, bool inGivenOrder);
    // Loads every object of the file and integrates them; true on failure.
    bool LoadFileCompletelyAndIntegrate(const char* path);
    // Every creatable, not removed object of the file (opened on first use), in file order, with
    // its class. False when the file does not open.
    bool ListCreatableObjects(const char* path, dynamic_array<int64_t>& identifiers, dynamic_array<const TypeRecord*>& types, int lockFlags = kLockFlagNone);
    // For a loading thread that makes several calls as one step: hand kMainLockHeld to them.
    void LockMain() { m_MainLock.Lock(); }
    void UnlockMain() { m_MainLock.Unlock(); }
    bool ReloadFromDisk(Object& object);

    // --- Activation queue --------------------------------------------------------------------------
    // Registers and awakes every queued object (main thread). Waits for a read in progress.
    void IntegrateAllQueuedObjects();
    // Reads queued objects not yet read, then integrates all.
    void LoadAndIntegrateAllQueuedObjects(int lockFlags = kLockFlagNone);
    // Moves the records of the IDs (or all) into awake, leaving the activation queue; the caller
    // registers and awakes them.
    void ExtractQueuedObjects(const int32_t* instanceIDs, size_t count, AwakeFromLoadQueue& awake, int lockFlags = kLockFlagNone);
    void ExtractAllQueuedObjects(AwakeFromLoadQueue& awake);
    // The queued object once its read completed, else null.
    Object* GetCompletedQueuedObject(int32_t instanceID);
    // The caller holds the integration lock (TryLockIntegration), which this releases before
    // awaking the completed object.
    void IntegrateQueuedObject(int32_t instanceID);
    size_t GetQueuedObjectCount();
    // The IDs of every queued object whose read completed, by awake row (rows 0 to 18); they stay
    // queued.
    void GetReadQueuedInstanceIDs(dynamic_array<int32_t>& instanceIDs);
    bool TryLockIntegration() { return m_IntegrationLock.TryLock(); }
    void UnlockIntegration() { m_IntegrationLock.Unlock(); }
    // While set, loops that read queued objects stop early.
    void SetAbort(bool abort) { m_Abort = abort; }

    Remapper& GetRemapperForTests() { return m_Remapper; }

private:
    struct StreamRecord
    {
        SerializedFile* file = nullptr;
        int64_t highestLocalID = 0;
        Vector<int64_t> removed;
        Vector<int64_t> excluded;              // made unpersistent in mode 1: not listed
        int32_t lastOpenResult = 0;
        Map<int32_t, int32_t> localToGlobal;   // local file index -> stream index
    };
    struct ActivationRecord
    {
        Object* object = nullptr;
        const TypeTree* typeTree = nullptr;
        bool readWithTypeTree = false;
        bool completed = false;
        bool readRequested = false;
    };
    // The activation queue: records by instance ID in one open-addressing table, no node per
    // record (iterators and record pointers are invalidated by insertions). The home bucket is
    // the ID halved: a file's IDs come in steps of 2, so its records lie side by side, in
    // ID order, as the loops over the queue read them.
    typedef std::pair<int32_t, ActivationRecord> QueuedRecord;
    struct QueuedRecordHash
    {
        uint32_t operator()(int32_t instanceID) const { return InstanceIDHomeBucketHash(instanceID); }
        uint32_t operator()(const QueuedRecord& record) const { return InstanceIDHomeBucketHash(record.first); }
    };
    struct QueuedRecordEqual
    {
        bool operator()(const QueuedRecord& record, int32_t instanceID) const { return record.first == instanceID; }
        bool operator()(const QueuedRecord& a, const QueuedRecord& b) const { return a.first == b.first; }
    };
    typedef core::hash_set<QueuedRecord, QueuedRecordHash, QueuedRecordEqual> ActivationQueue;
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    // The stream table's order, open to a look-up by a view: keys are stored ASCII lower-cased
    // and a path is looked up lower-cased into a buffer of the caller's, so a look-up makes no
    // string of it.
    struct LowerCasedPathLess
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    class Locks;

    SerializedFile* OpenStream(int32_t streamIndex);
    void RegisterNameSpace(int32_t streamIndex, SerializedFile& file);
    void CloseStream(StreamRecord& stream, bool freeRemovedList);
    bool IsRemoved(const StreamRecord& stream, int64_t localIdentifier) const;
    void AddToExclusionList(int32_t instanceID);
    SerializedFile* GetSerializedFileIfObjectAvailable(int32_t streamIndex, int64_t localIdentifier, int lockFlags);
    std::string RemapToAbsolutePath(const std::string& path);

    // Main and integration locks held. A script holder is set up with the script asset its type
    // names, found among the completed queued objects or else the live ones.
    Object* ProduceObject(SerializedFile& file, int32_t stream, int64_t localIdentifier, int32_t instanceID);
    Object* FindProducedScript(int32_t stream, const ScriptTypeReference& script);
    // The queued object of the ID, produced (unread) when it is not queued yet.
    Object* ProduceQueuedObject(SerializedFile& file, int32_t stream, int64_t localIdentifier, int32_t instanceID, bool readRequested, int lockFlags);
    // knownFile: the stream's open file when the caller knows it holds the object (a whole-file
    // load of its creatable objects), else null.
    Object* LoadObjectFromFile(int32_t instanceID, const SerializedObjectIdentifier& identifier, bool persistent, int lockFlags,
        SerializedFile* knownFile = nullptr);
    Object* LoadObjectLocked(int32_t instanceID, int lockFlags);
    // Main and integration locks held: marks the read object a whole-file load left pending as
    // completed.
    void CompletePendingRead();
    // LoadObject off the main thread: reads as LoadObject does but leaves what it read queued
    // for the main thread to register and awake.
    Object* LoadObjectLeavingIntegration(int32_t instanceID);
    void LoadRemainingQueuedObjects(int lockFlags);
    Object* TakeCompletedQueuedObject(int32_t instanceID);
    bool IsQueuedOrRegistered(int32_t instanceID);

    Vector<StreamRecord> m_Streams;
    Vector<std::string> m_Paths;
    Map<std::string, int32_t, LowerCasedPathLess> m_PathToStream;     // ASCII lower-cased path
    Remapper m_Remapper;
    Map<std::string, std::string, CaseInsensitiveLess> m_PathRemap;
    int32_t m_StreamBeingRead = -1;
    Vector<std::string> m_HeldPaths;
    ActivationQueue m_ActivationQueue{ kMemSerialization };
    Mutex m_MainLock;
    // Taken for every object a load produces: re-entrant (integration nests it), without a
    // recursive pthread mutex's cost.
    ReentrantLock m_IntegrationLock;
    Mutex m_HeldPathLock;
    bool m_LoadReferencedObjectsAtOnce = false;
    // A whole-file load's last read object, marked completed under the next integration-lock
    // hold (the next object's production, or the end of the file) instead of a hold of its own.
    // Main lock held.
    struct PendingRead
    {
        int32_t instanceID = 0; // 0: none
        const TypeTree* typeTree = nullptr;
        bool readWithTypeTree = false;
    };
    PendingRead m_PendingRead;
    LoadProgress* m_LoadProgress = nullptr;       // under the main lock
    std::atomic<bool> m_Abort{ false };
};

// The installed manager when it is a PathNamePersistentManager (the player's), else null.
PathNamePersistentManager* GetPathNamePersistentManager();
// Engine start-up: creates the manager and installs it as GetPersistentManager's.
void InitPathNamePersistentManager();
// Shutdown: closes every stream and destroys the manager.
void CleanupPersistentManager();
