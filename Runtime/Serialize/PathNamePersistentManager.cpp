/*
 * Finds objects by instance ID in serialized files, reads them and brings them to life. A path
 * becomes a stream index, the stream's file is opened when first needed, and the remapper ties a
 * stream and local identifier to an instance ID. Objects are made and read into m_ActivationQueue;
 * integration then moves them to the object registry and awakes them, so loading can run on
 * another thread. The main lock covers streams and reading, the integration lock covers the queue,
 * and where both are needed the main lock comes first. m_StreamBeingRead marks a read in progress,
 * during which references can be queued but not read.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/ManagedProxyScope.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Serialize/PathNamePersistentManager.cpp"

namespace
{
    // Owned from InitPathNamePersistentManager to CleanupPersistentManager. Look-ups go through
    // the registered persistent manager, not through this pointer.
    PathNamePersistentManager* s_Manager = nullptr;

    const char* const kRecursiveSerializationMessage =
        "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# classes may not load objects either. See stacktrace.)";

    // A path ASCII lower-cased for a stream look-up, in place unless it is long.
    class LowerCasedPath
    {
    public:
        explicit LowerCasedPath(const char* path)
        {
            const size_t length = strlen(path);
            char* out = m_Inline;
            // The view carries its length, so no terminator is written. Paths of up to 255
            // characters stay in the inline buffer; longer ones go to the string.
            if (length >= sizeof(m_Inline))
            {
                m_Long.resize(length);
                out = m_Long.data();
            }
            for (size_t i = 0; i < length; ++i)
            {
                const char c = path[i];
                // Bytes outside A to Z, including those of multi-byte characters, pass unchanged,
                // so the key has the same length as the path.
                out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            m_View = std::string_view(out, length);
        }
        // m_View points into this object's own buffer, so a copy would refer to the storage of the
        // one it was made from.
        LowerCasedPath(const LowerCasedPath&) = delete;
        LowerCasedPath& operator=(const LowerCasedPath&) = delete;
        std::string_view View() const { return m_View; }

    private:
        char m_Inline[256];
        std::string m_Long;
        std::string_view m_View;
    };

    bool IsBuiltinResourcePath(const std::string& path)
    {
        return StrICmp(path.c_str(), "library/trelm default resources") == 0
            || StrICmp(path.c_str(), "library/trelm editor resources") == 0;
    }

    // The removed and excluded lists are sorted, without repeats: a whole file's objects are
    // looked up in them one by one, and an object destroyed in each of many loads is one entry.
    template<typename List>
    bool HoldsLocalID(const List& sorted, int64_t localIdentifier)
    {
        return std::binary_search(sorted.begin(), sorted.end(), localIdentifier);
    }

    // Keeps the list sorted and free of repeats, as HoldsLocalID's binary search needs. With {3,
    // 7}: 9 is appended, 5 goes between the two, and a second 7 changes nothing.
    template<typename List>
    void AddLocalID(List& sorted, int64_t localIdentifier)
    {
        // Mostly in ascending order: the end, without a search.
        if (sorted.empty() || sorted.back() < localIdentifier)
        {
            sorted.push_back(localIdentifier);
            return;
        }
        // The last entry is known to be at least localIdentifier here, so the search stops at an
        // element and the result can be dereferenced.
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), localIdentifier);
        if (*at != localIdentifier)
            sorted.insert(at, localIdentifier);
    }

    // One object to read. Sorting groups reads by stream and, within a stream, by ascending local
    // identifier, so a batch does not jump between files; the instance ID takes no part in the
    // order.
    struct QueuedRead
    {
        int32_t stream;
        int64_t localIdentifier;
        int32_t instanceID;
        bool operator<(const QueuedRead& other) const
        {
            return stream != other.stream ? stream < other.stream : localIdentifier < other.localIdentifier;
        }
    };

    // The progress a load follows, for its duration (nested loads without their own keep it).
    class LoadProgressScope
    {
    public:
        // Keeps a reference to the manager's slot and puts the old pointer back on exit. It has to
        // be declared after the main lock is taken, so that it is destroyed, and the slot
        // restored, before the lock goes.
        LoadProgressScope(LoadProgress*& slot, LoadProgress* progress) : m_Slot(slot), m_Previous(slot)
        {
            if (progress != nullptr)
                m_Slot = progress;
        }
        ~LoadProgressScope() { m_Slot = m_Previous; }
        LoadProgressScope(const LoadProgressScope&) = delete;
        LoadProgressScope& operator=(const LoadProgressScope&) = delete;

    private:
        LoadProgress*& m_Slot;
        LoadProgress* m_Previous;
    };

    // For one whole-file load the file is read in 1 MiB blocks with read-ahead instead of the
    // stream's 7 KiB blocks read on demand; the file's own reader is back afterwards. Memory
    // sources are left as they are. The file is held meanwhile, so the exchange back is safe
    // even if the stream lets it go.
    class WholeFileReaderScope
    {
    public:
        static constexpr uint64_t kBlockSize = 1 << 20;

        explicit WholeFileReaderScope(SerializedFile& file) : m_File(file)
        {
            // The cast gives null for another kind of reader, or for none. m_Reader then stays
            // null, and the destructor takes that as nothing to undo.
            const FileCacherRead* own = dynamic_cast<const FileCacherRead*>(file.GetReader());
            if (own == nullptr)
                return;
            m_File.Retain();
            m_Reader = TRELM_NEW(FileCacherRead, kMemTempAlloc)(kMemTempAlloc, own->GetSourceName().c_str(), kBlockSize, true);
            m_Own = m_File.ExchangeReader(m_Reader);
        }
        ~WholeFileReaderScope()
        {
            if (m_Reader == nullptr)
                return;
            // The order matters: the file gets its own reader back before the temporary one is
            // deleted, or it would be left pointing at freed memory. The reference goes last,
            // because it may be what keeps the file alive.
            m_File.ExchangeReader(m_Own);
            TRELM_DELETE(m_Reader, kMemTempAlloc);
            m_File.Release();
        }
        WholeFileReaderScope(const WholeFileReaderScope&) = delete;
        WholeFileReaderScope& operator=(const WholeFileReaderScope&) = delete;

    private:
        SerializedFile& m_File;
        FileCacherRead* m_Reader = nullptr;
        CacheReaderBase* m_Own = nullptr;
    };

    // A registered object taken from the queue on its own: repaired, then awoken.
    void AwakeLoadedObject(int32_t instanceID)
    {
        ManagedProxyScope scope;
        AwakeFromLoadQueue::CheckConsistencyOf(instanceID);
        // The repair may have destroyed it.
        if (Object* object = Object::IDToPointer(instanceID))
            object->AwakeFromLoad(kDidLoadFromDisk);
    }
}

// Takes the locks whose flag bits are clear, main first, and releases them in reverse.
class PathNamePersistentManager::Locks
{
public:
    // A caller passes the locks it already holds and the scope takes just the missing ones. With
    // the main lock held and both wanted, m_Taken is the integration bit alone, while Flags()
    // reports both.
    Locks(PathNamePersistentManager& manager, int heldFlags, int wanted) : m_Manager(manager), m_Taken(wanted & ~heldFlags)
    {
        // One fixed order for the two locks: if one thread took main then integration and another
        // the reverse, each could wait for the other for ever.
        if (m_Taken & kMainLockHeld)
            m_Manager.m_MainLock.Lock();
        if (m_Taken & kIntegrationLockHeld)
            m_Manager.m_IntegrationLock.Lock();
        m_Flags = heldFlags | wanted;
    }
    ~Locks() { Release(); }
    Locks(const Locks&) = delete;
    Locks& operator=(const Locks&) = delete;

    // The flags to hand to calls made while these locks are held.
    int Flags() const { return m_Flags; }
    // Releases what this scope took.
    void Release()
    {
        if (m_Taken & kIntegrationLockHeld)
            m_Manager.m_IntegrationLock.Unlock();
        if (m_Taken & kMainLockHeld)
            m_Manager.m_MainLock.Unlock();
        // After an early release, Flags() reports just what the caller held on entry, and the
        // empty m_Taken makes the destructor's second call do nothing.
        m_Flags &= ~m_Taken;
        m_Taken = 0;
    }

private:
    PathNamePersistentManager& m_Manager;
    int m_Taken;
    int m_Flags;
};

bool PathNamePersistentManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    // Makes paths that StrICmp finds equal a single key in a container ordered by this.
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

PathNamePersistentManager::PathNamePersistentManager() = default;

PathNamePersistentManager::~PathNamePersistentManager()
{
    // Main lock before integration lock, as in Locks. Both holds end with the body, before the
    // lock members themselves are destroyed.
    Mutex::AutoLock lock(m_MainLock);
    for (StreamRecord& stream : m_Streams)
        CloseStream(stream, true);
    ReentrantLock::AutoLock integration(m_IntegrationLock);
    // Objects produced but never integrated belong to nobody else.
    for (auto& entry : m_ActivationQueue)
        Object::DestructAndFree(entry.second.object);
    m_ActivationQueue.clear();
}

// --- Streams -------------------------------------------------------------------------------------

int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    // Callers such as GetInstanceIDFromPathAndLocalID already hold this lock, so the code relies
    // on its owner being able to take it again.
    Mutex::AutoLock lock(m_MainLock);
    const LowerCasedPath lower(path);
    auto found = m_PathToStream.find(lower.View());
    if (found != m_PathToStream.end())
        return found->second;
    if (!create)
        return -1;
    // m_Paths and m_Streams grow together, and nothing here removes an entry, so a stream index
    // stays valid for the manager's life. The map is keyed by the lower-cased path, while m_Paths
    // keeps the spelling first given.
    const int32_t index = static_cast<int32_t>(m_Paths.size());
    m_Paths.push_back(path);
    m_PathToStream.emplace(std::string(lower.View()), index);
    m_Streams.emplace_back();
    return index;
}

std::string PathNamePersistentManager::PathIDToPathName(int32_t streamIndex)
{
    Mutex::AutoLock lock(m_MainLock);
    if (streamIndex < 0 || static_cast<size_t>(streamIndex) >= m_Paths.size())
        return std::string();
    return m_Paths[streamIndex];
}

std::string PathNamePersistentManager::RemapToAbsolutePath(const std::string& path)
{
    // Takes no lock itself: the caller must hold the main lock, under which SetPathRemap changes
    // the table. A remapped target is returned as it was given, without being made absolute.
    auto remapped = m_PathRemap.find(path);
    if (remapped != m_PathRemap.end())
        return remapped->second;
    const core::string absolute = PathToAbsolutePath(path.c_str());
    return std::string(absolute.c_str());
}

SerializedFile* PathNamePersistentManager::GetSerializedFile(int32_t streamIndex, int lockFlags)
{
    Locks locks(*this, lockFlags, kMainLockHeld);
    if (streamIndex < 0 || static_cast<size_t>(streamIndex) >= m_Streams.size())
        return nullptr;
    // A stream's file is opened on first use, and again after CloseStream. The returned pointer
    // carries no reference for the caller, so the main lock has to stay held while it is used.
    if (m_Streams[streamIndex].file == nullptr)
        return OpenStream(streamIndex);
    return m_Streams[streamIndex].file;
}

int32_t PathNamePersistentManager::GetLastOpenResult(int32_t streamIndex)
{
    Mutex::AutoLock lock(m_MainLock);
    // OpenStream stores a result once it has run InitializeRead; an empty path or a missing file
    // returns earlier and leaves the previous value.
    return streamIndex >= 0 && static_cast<size_t>(streamIndex) < m_Streams.size() ? m_Streams[streamIndex].lastOpenResult : 0;
}

SerializedFile* PathNamePersistentManager::OpenStream(int32_t streamIndex)
{
    const std::string path = m_Paths[streamIndex];
    if (path.empty())
        return nullptr;
    const std::string absolute = RemapToAbsolutePath(path);
    if (!IsFileCreated(absolute.c_str()))
        return nullptr;
    // Decided on the path as registered, before remapping, so built-in resources keep their option
    // when they are remapped to another place.
    const uint32_t options = IsBuiltinResourcePath(path) ? SerializedFile::kOptionBuiltinResources : 0;

    // Companion resource files are read whole; the streamed ("resS") slot stays empty.
    ResourceImage* images[3] = {};
    // The extension is appended to the full path: "data/level0" looks for "data/level0.resG" in
    // slot 0 and "data/level0.res" in slot 1. A companion that does not exist leaves its slot
    // null.
    const char* const kWholeImageExtensions[2] = { "resG", "res" };
    for (int kind = 0; kind < 2; ++kind)
    {
        const std::string companion = absolute + "." + kWholeImageExtensions[kind];
        if (IsFileCreated(companion.c_str()))
            images[kind] = TRELM_NEW(ResourceImage, kMemSerialization)(companion.c_str());
    }

    SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    const SerializedFile::InitResult result = file->InitializeRead(absolute.c_str(), images, kSerializedFileBlockSize, false, options);
    StreamRecord& stream = m_Streams[streamIndex];
    stream.lastOpenResult = result;
    if (result != SerializedFile::kInitSucceeded)
    {
        // Released so the next request tries (and reports) again.
        file->Release();
        return nullptr;
    }
    // The record is filled in before RegisterNameSpace, which may add streams and move the table;
    // the reference must not be used after that call.
    stream.file = file;
    RegisterNameSpace(streamIndex, *file);
    return file;
}

void PathNamePersistentManager::RegisterNameSpace(int32_t streamIndex, SerializedFile& file)
{
    // The mark only rises, and it outlives a closed file. LoadFileCompletely sizes its reserved
    // range of instance IDs by it.
    if (file.GetHighestLocalID() > m_Streams[streamIndex].highestLocalID)
        m_Streams[streamIndex].highestLocalID = file.GetHighestLocalID();
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
    {
        // Stored references count external files from 1, because 0 means the file itself: the
        // external at i = 1 is local index 2. Externals get a stream index here but are not
        // opened.
        const int32_t local = static_cast<int32_t>(i + 1);
        const int32_t global = InsertPathName(file.GetExternal(i).pathName.c_str(), true);
        // InsertPathName may grow the table: index it afresh.
        m_Streams[streamIndex].localToGlobal[local] = global;
    }
    m_Streams[streamIndex].localToGlobal[0] = streamIndex;
}

void PathNamePersistentManager::CloseStream(StreamRecord& stream, bool freeRemovedList)
{
    // The record and its index stay, so the next request opens the file again. Release drops the
    // stream's own reference; a whole-file load in progress holds another.
    if (stream.file != nullptr)
    {
        stream.file->Release();
        stream.file = nullptr;
    }
    if (freeRemovedList)
    {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        Vector<int64_t>().swap(stream.removed);
        // The listings follow the file's loads: what a new load reads again is listed again.
        Vector<int64_t>().swap(stream.excluded);
    }
    // Until the file is reopened and its name space registered again, references to its external
    // files resolve to 0.
    stream.localToGlobal.clear();
}

bool PathNamePersistentManager::IsRemoved(const StreamRecord& stream, int64_t localIdentifier) const
{
    return HoldsLocalID(stream.removed, localIdentifier);
}

SerializedFile* PathNamePersistentManager::GetSerializedFileIfObjectAvailable(int32_t streamIndex, int64_t localIdentifier, int lockFlags)
{
    Locks locks(*this, lockFlags, kMainLockHeld);
    SerializedFile* file = GetSerializedFile(streamIndex, locks.Flags());
    // Opens the file if need be. An object destroyed through AddRemovedLocalID counts as absent
    // although its data is still in the file, so later loads do not bring it back.
    if (file == nullptr || IsRemoved(m_Streams[streamIndex], localIdentifier) || !file->IsAvailable(localIdentifier))
        return nullptr;
    return file;
}

void PathNamePersistentManager::UnloadStream(const char* path, bool freeRemovedList)
{
    {
        // The block ends the hold of the main lock before m_HeldPathLock is taken, so the two are
        // not held together by this call. If the stream has no open file, the held path is left
        // alone too.
        Mutex::AutoLock lock(m_MainLock);
        const LowerCasedPath lower(path);
        auto found = m_PathToStream.find(lower.View());
        if (found == m_PathToStream.end() || m_Streams[found->second].file == nullptr)
            return;
        CloseStream(m_Streams[found->second], freeRemovedList);
    }
    Mutex::AutoLock held(m_HeldPathLock);
    auto held_path = std::find_if(m_HeldPaths.begin(), m_HeldPaths.end(), [&](const std::string& p) { return StrICmp(p.c_str(), path) == 0; });
    if (held_path != m_HeldPaths.end())
        m_HeldPaths.erase(held_path);
}

void PathNamePersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_MainLock);
    int unloaded = 0;
    int kept = 0;
    for (StreamRecord& stream : m_Streams)
    {
        if (stream.file == nullptr)
            continue;
        // A stream with removed objects is kept because closing it here frees that list, and a
        // later load would then bring the destroyed objects back.
        if (stream.file->m_KeepLoaded || stream.file->m_KeepLoadedWithScene || !stream.removed.empty())
        {
            ++kept;
            continue;
        }
        CloseStream(stream, true);
        ++unloaded;
    }
    printf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
}

void PathNamePersistentManager::SetPathRemap(const char* source, const char* target)
{
    Mutex::AutoLock lock(m_MainLock);
    // A null or empty target removes the remapping. A stream that is already open keeps its file;
    // the change counts at its next opening.
    if (target == nullptr || target[0] == '\0')
        m_PathRemap.erase(source);
    else
        m_PathRemap[source] = target;
}

void PathNamePersistentManager::AddRemovedLocalID(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    // The stream and local identifier come from the remapper, so this must run while the instance
    // ID is still mapped; for an unknown ID nothing is recorded.
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier) || identifier.serializedFileIndex < 0
        || static_cast<size_t>(identifier.serializedFileIndex) >= m_Streams.size())
        return;
    StreamRecord& stream = m_Streams[identifier.serializedFileIndex];
    AddLocalID(stream.removed, identifier.localIdentifierInFile);
}

bool PathNamePersistentManager::IsPathHeld(const char* path)
{
    Mutex::AutoLock lock(m_HeldPathLock);
    return std::any_of(m_HeldPaths.begin(), m_HeldPaths.end(), [&](const std::string& p) { return StrICmp(p.c_str(), path) == 0; });
}

void PathNamePersistentManager::HoldPath(const char* path)
{
    if (IsPathHeld(path))
        return;
    Mutex::AutoLock lock(m_HeldPathLock);
    m_HeldPaths.push_back(path);
}

// --- Identifiers --------------------------------------------------------------------------------

int32_t PathNamePersistentManager::LocalFileIDToInstanceID(int32_t streamIndex, const LocalSerializedObjectIdentifier& identifier, int lockFlags)
{
    // A local identifier of 0 is the null reference, whatever file index comes with it.
    if (identifier.localIdentifierInFile == 0)
        return 0;
    Locks locks(*this, lockFlags, kMainLockHeld);
    // -1 stands for the file being read at the moment. Outside a read m_StreamBeingRead is itself
    // -1, and the answer is 0.
    const int32_t stream = streamIndex == -1 ? m_StreamBeingRead : streamIndex;
    if (stream < 0 || static_cast<size_t>(stream) >= m_Streams.size())
        return 0;
    int32_t globalStream = stream;
    // Index 0 stays in the same stream; other indices go through the table filled by
    // RegisterNameSpace. An index that is not in it gives 0, so the reference reads as null.
    if (identifier.localSerializedFileIndex != 0)
    {
        const Map<int32_t, int32_t>& localToGlobal = m_Streams[stream].localToGlobal;
        auto found = localToGlobal.find(identifier.localSerializedFileIndex);
        if (found == localToGlobal.end())
            return 0;
        globalStream = found->second;
    }
    const int32_t instanceID = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{ globalStream, identifier.localIdentifierInFile });
    if (instanceID != 0 && m_LoadReferencedObjectsAtOnce)
    {
        // With the main-lock bit cleared, PreallocateObject takes the main lock itself, together
        // with the integration lock when off the main thread.
        const int flags = lockFlags & ~kMainLockHeld;
        locks.Release();
        PreallocateObject(instanceID, flags);
    }
    return instanceID;
}

int32_t PathNamePersistentManager::FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    return LocalFileIDToInstanceID(-1, identifier);
}

int32_t PathNamePersistentManager::GetInstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier)
{
    Mutex::AutoLock lock(m_MainLock);
    // Registers the path without opening a file, so an ID can be had for an object before it is
    // known to exist.
    const int32_t stream = InsertPathName(path, true);
    return m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{ stream, localIdentifier });
}

LocalSerializedObjectIdentifier PathNamePersistentManager::InstanceIDToFileAndLocalID(int32_t instanceID)
{
    // Answered in the active name space, and nothing sets one: there is no file to be local to.
    (void)instanceID;
    return LocalSerializedObjectIdentifier{};
}

bool PathNamePersistentManager::IsObjectAvailable(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier))
        return false;
    SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile, kMainLockHeld);
    if (file == nullptr)
        return false;
    const TypeRecord* type = file->GetTypeOfObject(identifier.localIdentifierInFile);
    // An abstract class cannot be instantiated, so such an entry counts as unavailable even though
    // it is in the file.
    return type != nullptr && !type->isAbstract;
}

const TypeRecord* PathNamePersistentManager::GetClassOfInstanceID(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier))
        return nullptr;
    // Answers from the file's own table, so the object need not be loaded, though its file may be
    // opened. Null covers an unmapped ID, a file that cannot be opened and a removed object.
    SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile, kMainLockHeld);
    return file != nullptr ? file->GetTypeOfObject(identifier.localIdentifierInFile) : nullptr;
}

void PathNamePersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Mutex::AutoLock lock(m_MainLock);
    Object* object = nullptr;
    Object::LockObjectRegistry();
    Object* registered = Object::IDToPointer(instanceID);
    Object::UnlockObjectRegistry();
    if (registered != nullptr)
    {
        // A live object that is already not persistent leaves everything as it is. An ID without a
        // live object goes on, so its mapping is still dropped.
        if (!registered->IsPersistent())
            return;
        object = registered;
    }
    // Has to come before RemoveInstanceID: the exclusion list is found through the very mapping
    // that call deletes.
    if (mode == 1)
        AddToExclusionList(instanceID);
    m_Remapper.RemoveInstanceID(instanceID);
    if (object != nullptr)
        Object::SetPersistentFlag(object, false);
}

void PathNamePersistentManager::AddToExclusionList(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    // Excluded objects are hidden from the two GetLocalIDs listings, but the list is not consulted
    // when an object is loaded by its ID.
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier) || GetSerializedFile(identifier.serializedFileIndex, kMainLockHeld) == nullptr)
        return;
    AddLocalID(m_Streams[identifier.serializedFileIndex].excluded, identifier.localIdentifierInFile);
}

// --- Queries -----------------------------------------------------------------------------------

void PathNamePersistentManager::GetSerializedTypeAndIdentifier(int32_t instanceID, const TypeRecord*& type, SerializedObjectIdentifier& identifier,
                                                               int lockFlags)
{
    Locks locks(*this, lockFlags, kMainLockHeld);
    // Cleared first, so a null type tells the caller that the ID is unmapped, the file did not
    // open or the object is not in it.
    type = nullptr;
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier))
        return;
    if (SerializedFile* file = GetSerializedFile(identifier.serializedFileIndex, locks.Flags()))
        type = file->GetTypeOfObject(identifier.localIdentifierInFile);
}

const TypeRecord* PathNamePersistentManager::GetSerializedType(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    const TypeRecord* type = nullptr;
    SerializedObjectIdentifier identifier { 0, 0 };
    GetSerializedTypeAndIdentifier(instanceID, type, identifier, kMainLockHeld);
    return type;
}

void PathNamePersistentManager::GetLocalIDsInFile(const char* path, dynamic_array<int64_t>& localIDs)
{
    Mutex::AutoLock lock(m_MainLock);
    const int32_t stream = InsertPathName(path, true);
    SerializedFile* file = stream != -1 ? GetSerializedFile(stream, kMainLockHeld) : nullptr;
    if (file == nullptr)
        return;
    file->GetAllCreatableObjects(localIDs);
    const Vector<int64_t>& excluded = m_Streams[stream].excluded;
    if (excluded.empty())
        return;
    // Removing and erasing in one pass keeps the order of the remaining identifiers.
    auto isExcluded = [&](int64_t id) { return HoldsLocalID(excluded, id); };
    localIDs.erase(std::remove_if(localIDs.begin(), localIDs.end(), isExcluded), localIDs.end());
}

void PathNamePersistentManager::GetLocalIDsAndTypesInFile(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<const TypeRecord*>& types)
{
    Mutex::AutoLock lock(m_MainLock);
    const int32_t stream = InsertPathName(path, true);
    SerializedFile* file = stream != -1 ? GetSerializedFile(stream, kMainLockHeld) : nullptr;
    if (file == nullptr)
        return;
    dynamic_array<int64_t> all(kMemTempAlloc);
    file->GetAllCreatableObjects(all);
    // Room for the unfiltered count is made in both arrays up front; entries are then added in
    // pairs, so the same position in each describes one object.
    if (localIDs.capacity() < all.size())
        localIDs.reserve(all.size(), true);
    if (types.capacity() < all.size())
        types.reserve(all.size(), true);
    const Vector<int64_t>& excluded = m_Streams[stream].excluded;
    for (int64_t id : all)
    {
        if (HoldsLocalID(excluded, id))
            continue;
        localIDs.push_back(id);
        types.push_back(file->GetTypeOfObjectUnchecked(id));
    }
}

// --- Producing and reading ---------------------------------------------------------------------

Object* PathNamePersistentManager::FindProducedScript(int32_t stream, const ScriptTypeReference& script)
{
    // Turns a script reference into a stream, as LocalFileIDToInstanceID does: file index 0 is the
    // object's own file, others go through localToGlobal. Looks into the queue, so the integration
    // lock must be held; ProduceQueuedObject, on whose behalf this runs, holds it.
    int32_t scriptStream = stream;
    if (script.localFileIndex != 0)
    {
        const Map<int32_t, int32_t>& localToGlobal = m_Streams[size_t(stream)].localToGlobal;
        auto external = localToGlobal.find(script.localFileIndex);
        if (external == localToGlobal.end())
            return nullptr;
        scriptStream = external->second;
    }
    const int32_t scriptID = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{ scriptStream, script.localIdentifier });
    auto queued = m_ActivationQueue.find(scriptID);
    if (queued != m_ActivationQueue.end())
        return queued->second.completed ? queued->second.object : nullptr;
    return Object::IDToPointer(scriptID);
}

Object* PathNamePersistentManager::ProduceObject(SerializedFile& file, int32_t stream, int64_t localIdentifier, int32_t instanceID)
{
    const TypeRecord* type = nullptr;
    ScriptTypeReference script{ -1, 0 };
    MemLabelId label = kMemBaseObject;
    if (!file.GetObjectInfo(localIdentifier, type, script, label))
        return nullptr;
    // The creation flag is the same on whichever thread this runs. The object is put into the
    // registry later, when it is taken from the queue.
    Object* object = Object::CreateByType(Object::GetTypeStatic(), type, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        if (type != nullptr)
            TRELM_ERROR(
                "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                type->classID);
        else
            TRELM_ERROR("Could not produce class with NULL type.");
        return nullptr;
    }
    // The script is attached between making the object and reading its data, so the managed side
    // is set up by the time the fields arrive. A local identifier of 0 means that the object has
    // no script.
    if (script.localIdentifier != 0)
        if (IManagedObjectHost* host = IManagedObjectHost::FromObject(object))
            host->GetManagedReference().SetupAfterProduce(*object, FindProducedScript(stream, script));
    return object;
}

Object* PathNamePersistentManager::ProduceQueuedObject(SerializedFile& file, int32_t stream, int64_t localIdentifier, int32_t instanceID, bool readRequested, int lockFlags)
{
    Locks locks(*this, lockFlags, kIntegrationLockHeld);
    // Settles the mark left by the object read before this one. If that was a script this object
    // uses, FindProducedScript would otherwise find it incomplete and return null.
    CompletePendingRead();
    auto found = m_ActivationQueue.find(instanceID);
    if (found != m_ActivationQueue.end())
    {
        // A record that exists is reused, so an object preallocated for a reference is read into
        // the same memory and pointers to it stay valid. The mark is raised but not lowered here.
        if (readRequested)
            found->second.readRequested = true;
        return found->second.object;
    }
    Object* object = ProduceObject(file, stream, localIdentifier, instanceID);
    if (object == nullptr)
        return nullptr;
    // Set before the object enters the queue, so whoever finds it there sees it as coming from a
    // file.
    Object::SetPersistentFlag(object, true);
    ActivationRecord record;
    record.object = object;
    record.readRequested = readRequested;
    m_ActivationQueue.insert(QueuedRecord(instanceID, record));
    return object;
}

Object* PathNamePersistentManager::PreallocateObject(int32_t instanceID, int lockFlags)
{
    if (Object* alive = Object::IDToPointer(instanceID))
        return alive;
    // As in ReadObject: off the main thread, both locks before looking again, or an object the
    // main thread integrates meanwhile would be made a second time.
    const bool mainThread = IsMainThread();
    Locks locks(*this, lockFlags, mainThread ? kMainLockHeld : kMainLockHeld | kIntegrationLockHeld);
    if (!mainThread)
    {
        if (Object* alive = Object::IDToPointer(instanceID))
            return alive;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile, locks.Flags());
    if (file == nullptr)
        return nullptr;
    // Passing false leaves the object made but unread. LoadRemainingQueuedObjects looks for just
    // such records and reads them later.
    return ProduceQueuedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, false, locks.Flags());
}

Object* PathNamePersistentManager::LoadObjectFromFile(int32_t instanceID, const SerializedObjectIdentifier& identifier, bool persistent, int lockFlags,
    SerializedFile* knownFile)
{
    // The main lock is held throughout, so the file cannot be released under the read.
    Locks main(*this, lockFlags, kMainLockHeld);
    SerializedFile* file = nullptr;
    // A read before may have removed the object or let the stream go.
    const StreamRecord* stream = knownFile != nullptr ? &m_Streams[size_t(identifier.serializedFileIndex)] : nullptr;
    // A whole-file load took its identifiers from this file's table, so the search for the object
    // is skipped and the removed list alone is checked. If the stream now has no file, or another
    // one, the full look-up is done instead.
    if (stream != nullptr && stream->file == knownFile)
        file = IsRemoved(*stream, identifier.localIdentifierInFile) ? nullptr : knownFile;
    else
        file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile, main.Flags());
    if (file == nullptr)
        return nullptr;
    // The record is marked as requested before the read begins, so a reference back to this object
    // finds it queued and does not start a second read.
    Object* object = ProduceQueuedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, true, main.Flags());
    if (object == nullptr)
        return nullptr;

    const TypeTree* typeTree = nullptr;
    bool readWithTypeTree = false;
    // While the read runs, references given with stream index -1 resolve against this file, and
    // LoadObject refuses to start another read. The old value is put back instead of -1, so an
    // enclosing caller's setting survives.
    const int32_t outerStream = m_StreamBeingRead;
    m_StreamBeingRead = identifier.serializedFileIndex;
    file->ReadObject(identifier.localIdentifierInFile, 1, persistent, &typeTree, &readWithTypeTree, *object);
    m_StreamBeingRead = outerStream;
    // Every read object gets its after-load step, on whichever thread read it: a texture whose
    // pixels stay in a resource file queues their upload there, whether the load was threaded or not.
    object->AwakeFromLoadThreaded();

    // A whole-file load without a progress listener leaves the mark to its next hold of the
    // integration lock: one hold an object, not two.
    if (knownFile != nullptr && m_LoadProgress == nullptr && m_PendingRead.instanceID == 0)
        m_PendingRead = PendingRead{ instanceID, typeTree, readWithTypeTree };
    else
    {
        Locks locks(*this, main.Flags(), kIntegrationLockHeld);
        // Called twice in one hold: first for a mark an earlier object may have left, which the
        // assignment would overwrite, then for this object.
        CompletePendingRead();
        m_PendingRead = PendingRead{ instanceID, typeTree, readWithTypeTree };
        CompletePendingRead();
    }
    // Reported after the record has been marked complete, so a listener that asks for the object
    // with GetCompletedQueuedObject gets it.
    if (m_LoadProgress != nullptr)
        m_LoadProgress->ObjectRead(*object);
    return object;
}

void PathNamePersistentManager::CompletePendingRead()
{
    // An instance ID of 0 means that no mark is waiting. The caller must hold the integration
    // lock, because the queue is changed below.
    if (m_PendingRead.instanceID == 0)
        return;
    auto found = m_ActivationQueue.find(m_PendingRead.instanceID);
    // The record may have been taken out of the queue since the read; the mark is then simply
    // dropped.
    if (found != m_ActivationQueue.end())
    {
        found->second.typeTree = m_PendingRead.typeTree;
        found->second.readWithTypeTree = m_PendingRead.readWithTypeTree;
        found->second.completed = true;
    }
    m_PendingRead.instanceID = 0;
}

Object* PathNamePersistentManager::TakeCompletedQueuedObject(int32_t instanceID)
{
    ReentrantLock::AutoLock lock(m_IntegrationLock);
    auto found = m_ActivationQueue.find(instanceID);
    if (found == m_ActivationQueue.end() || !found->second.completed)
        return nullptr;
    Object* object = found->second.object;
    m_ActivationQueue.erase(found);
    // Registered in the same hold that removes the record, so another thread finds the object in
    // one place or the other. Awaking it is left to the caller.
    Object::RegisterInstanceID(object);
    return object;
}

Object* PathNamePersistentManager::LoadObject(int32_t instanceID)
{
    if (!IsMainThread())
        return LoadObjectLeavingIntegration(instanceID);
    // Tried with the integration lock alone, so an object another thread has finished reading is
    // available without waiting for the main lock, which that thread may hold for the rest of its
    // load.
    if (TakeCompletedQueuedObject(instanceID) != nullptr)
    {
        AwakeLoadedObject(instanceID);
        // The awake call may have destroyed it.
        return Object::IDToPointer(instanceID);
    }
    Mutex::AutoLock lock(m_MainLock);
    TRELM_ERROR_FAIL_COND_V(m_StreamBeingRead != -1, nullptr, "%s", kRecursiveSerializationMessage);
    Object* object = LoadObjectLocked(instanceID, kMainLockHeld);
    // Integrates whatever is in the queue, not just this object and its references, so objects
    // loaded earlier by another thread may awake here as well.
    if (object != nullptr)
        LoadAndIntegrateAllQueuedObjects(kMainLockHeld);
    // The awake calls may have destroyed it.
    return Object::IDToPointer(instanceID);
}

Object* PathNamePersistentManager::LoadObjectLeavingIntegration(int32_t instanceID)
{
    // Both locks throughout: the main thread cannot take the object out of the queue and
    // register it between this call's looks at the registry and at the queue.
    Locks locks(*this, kLockFlagNone, kMainLockHeld | kIntegrationLockHeld);
    TRELM_ERROR_FAIL_COND_V(m_StreamBeingRead != -1, nullptr, "%s", kRecursiveSerializationMessage);
    if (Object* alive = Object::IDToPointer(instanceID))
        return alive;
    Object* object = LoadObjectLocked(instanceID, locks.Flags());
    // Objects this one refers to are read too, but they all stay in the queue: registering and
    // awaking them is left to a later integration.
    if (object != nullptr)
        LoadRemainingQueuedObjects(locks.Flags());
    return object;
}

Object* PathNamePersistentManager::LoadObjectLocked(int32_t instanceID, int lockFlags)
{
    {
        // The inner block lets go of the integration lock before the read, unless the caller holds
        // it, so that the queue is not blocked while a file is read.
        Locks locks(*this, lockFlags, kIntegrationLockHeld);
        auto found = m_ActivationQueue.find(instanceID);
        // A preallocated record has readRequested still false and falls through to be read; one
        // already requested is returned as it stands.
        if (found != m_ActivationQueue.end() && found->second.readRequested)
            return found->second.object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier))
        return nullptr;
    return LoadObjectFromFile(instanceID, identifier, true, lockFlags);
}

Object* PathNamePersistentManager::ReadObject(int32_t instanceID, int lockFlags)
{
    if (Object* alive = Object::IDToPointer(instanceID))
        return alive;
    // Off the main thread, as in LoadObject, both locks before looking again: the main thread
    // cannot move the object from the queue to the registry between the looks at each.
    const bool mainThread = IsMainThread();
    Locks locks(*this, lockFlags, mainThread ? kMainLockHeld : kMainLockHeld | kIntegrationLockHeld);
    if (!mainThread)
    {
        if (Object* alive = Object::IDToPointer(instanceID))
            return alive;
    }
    // Asked while an object is being read (a script field's reference): no second read can
    // start, so an object not yet queued is made now and read by the load after this one, as a
    // reference read by the engine's own transfer preallocates it. A referenced script component
    // stored later in the file thus exists, with its script class, when the field takes it.
    if (m_StreamBeingRead != -1)
        return PreallocateObject(instanceID, locks.Flags());
    return LoadObjectLocked(instanceID, locks.Flags());
}

bool PathNamePersistentManager::IsQueuedOrRegistered(int32_t instanceID)
{
    // The queue first: the main thread moves an object from the queue into the registry under
    // the integration lock, so in this order the looks cannot miss an object in passing.
    return FindPendingObject(instanceID) != nullptr || Object::IDToPointer(instanceID) != nullptr;
}

Object* PathNamePersistentManager::FindPendingObject(int32_t instanceID)
{
    ReentrantLock::AutoLock lock(m_IntegrationLock);
    auto found = m_ActivationQueue.find(instanceID);
    // Returns a record's object even if it has not been read yet; GetCompletedQueuedObject is the
    // stricter form.
    return found != m_ActivationQueue.end() ? found->second.object : nullptr;
}

void PathNamePersistentManager::LoadRemainingQueuedObjects(int lockFlags)
{
    Locks locks(*this, lockFlags, kMainLockHeld);
    // Reading an object can queue the ones it refers to, so passes repeat until none is left
    // unread. If a queued A refers to B and B to C, the first pass reads A, the second B, the
    // third C, and the fourth finds nothing.
    for (;;)
    {
        // The work is copied out of the queue first, because reading adds records to it and would
        // upset a walk in progress.
        dynamic_array<QueuedRead> reads(kMemTempAlloc);
        {
            Locks integration(*this, locks.Flags(), kIntegrationLockHeld);
            for (const auto& entry : m_ActivationQueue)
            {
                if (entry.second.readRequested)
                    continue;
                SerializedObjectIdentifier identifier;
                if (m_Remapper.FindFileAndLocalID(entry.first, identifier))
                    reads.push_back(QueuedRead{ identifier.serializedFileIndex, identifier.localIdentifierInFile, entry.first });
            }
        }
        if (reads.empty())
            return;
        std::sort(reads.begin(), reads.end());
        for (const QueuedRead& read : reads)
        {
            // Checked between objects, so an abort does not cut a read short. The unread records
            // stay in the queue.
            if (m_Abort)
                return;
            LoadObjectFromFile(read.instanceID, SerializedObjectIdentifier{ read.stream, read.localIdentifier }, true, locks.Flags());
        }
    }
}

void PathNamePersistentManager::LoadAndIntegrateAllQueuedObjects(int lockFlags)
{
    LoadRemainingQueuedObjects(lockFlags);
    IntegrateAllQueuedObjects();
}

void PathNamePersistentManager::IntegrateAllQueuedObjects()
{
    AwakeFromLoadQueue awake(kMemTempAlloc);
    {
        // Through the main lock first: no record may be taken while its object is being read.
        Locks locks(*this, kLockFlagNone, kMainLockHeld | kIntegrationLockHeld);
        if (m_ActivationQueue.empty())
            return;
        // Sized before adding, so the lists need not grow while both locks are held.
        awake.ExpectEntries(m_ActivationQueue.size());
        // Each record's object is fetched a few records before it is added: a whole file's
        // objects are out of the caches by the time its last one was read. One walk of the
        // table (mostly empty buckets) does both, the fetched objects kept in a ring.
        constexpr size_t kRecordsAhead = 8;
        Object* fetched[kRecordsAhead];
        size_t count = 0;
        for (auto& entry : m_ActivationQueue)
        {
            Object* const object = entry.second.object;
            __builtin_prefetch(object);
            Object*& slot = fetched[count++ % kRecordsAhead];
            // The first eight records just fill the ring; from the ninth on, the slot about to be
            // reused holds the object from eight records back, which is added now. Until then the
            // slots are uninitialised and must not be read.
            if (count > kRecordsAhead)
                awake.Add(*slot);
            slot = object;
        }
        // Adds what is still in the ring, oldest first. With ten records the walk above added 0
        // and 1, and this adds 2 to 9; with three it added none, and this adds 0 to 2.
        for (size_t i = count > kRecordsAhead ? count - kRecordsAhead : 0; i < count; ++i)
            awake.Add(*fetched[i % kRecordsAhead]);
        m_ActivationQueue.clear();
        // Registered before the locks go: a load on another thread that finds an object neither
        // queued nor registered reads it again.
        awake.RegisterObjects();
    }
    // Repair and awake calls run after this function's own locks are gone, since they run object
    // code that may load more. Every object is checked before the first is awoken.
    ManagedProxyScope scope;
    awake.CheckConsistencyOfAll();
    awake.AwakeAllSortedByID();
}

void PathNamePersistentManager::ExtractQueuedObjects(const int32_t* instanceIDs, size_t count, AwakeFromLoadQueue& awake, int lockFlags)
{
    // Hands the listed objects over without registering or awaking them; that passes to the owner
    // of the awake queue. IDs without a record are skipped, and the completed mark is not looked
    // at.
    Locks locks(*this, lockFlags, kIntegrationLockHeld);
    for (size_t i = 0; i < count; ++i)
    {
        auto found = m_ActivationQueue.find(instanceIDs[i]);
        if (found == m_ActivationQueue.end())
            continue;
        if (found->second.object != nullptr)
            awake.Add(*found->second.object);
        m_ActivationQueue.erase(found);
    }
}

void PathNamePersistentManager::ExtractAllQueuedObjects(AwakeFromLoadQueue& awake)
{
    ReentrantLock::AutoLock lock(m_IntegrationLock);
    // Same contract as ExtractQueuedObjects, for the whole queue at once.
    awake.ExpectEntries(m_ActivationQueue.size());
    for (auto& entry : m_ActivationQueue)
    {
        if (entry.second.object != nullptr)
            awake.Add(*entry.second.object);
    }
    m_ActivationQueue.clear();
}

Object* PathNamePersistentManager::GetCompletedQueuedObject(int32_t instanceID)
{
    ReentrantLock::AutoLock lock(m_IntegrationLock);
    auto found = m_ActivationQueue.find(instanceID);
    // Leaves the record in the queue, unlike TakeCompletedQueuedObject, and gives null while the
    // object is still being read.
    return found != m_ActivationQueue.end() && found->second.completed ? found->second.object : nullptr;
}

void PathNamePersistentManager::IntegrateQueuedObject(int32_t instanceID)
{
    Object* object = TakeCompletedQueuedObject(instanceID);
    // Gives back a hold that this function did not take: the caller must enter with the
    // integration lock held and must not unlock it afterwards. It goes before the awake call,
    // which may run for long or load other objects.
    m_IntegrationLock.Unlock();
    if (object != nullptr)
        AwakeLoadedObject(instanceID);
}

void PathNamePersistentManager::GetReadQueuedInstanceIDs(dynamic_array<int32_t>& instanceIDs)
{
    // Used here for its sorting alone: the completed objects are spread over its rows and the IDs
    // come out row by row. The activation queue is not changed, and nothing is awoken.
    AwakeFromLoadQueue rows(kMemTempAlloc);
    {
        ReentrantLock::AutoLock lock(m_IntegrationLock);
        for (auto& entry : m_ActivationQueue)
        {
            if (entry.second.completed && entry.second.object != nullptr)
                rows.Add(*entry.second.object);
        }
    }
    for (int row = 0; row < AwakeFromLoadQueue::kRowCount; ++row)
    {
        for (const AwakeFromLoadQueue::Item& item : rows.GetRow(row))
            instanceIDs.push_back(item.instanceID);
    }
}

bool PathNamePersistentManager::ListCreatableObjects(const char* path, dynamic_array<int64_t>& identifiers, dynamic_array<const TypeRecord*>& types, int lockFlags)
{
    Locks locks(*this, lockFlags, kMainLockHeld);
    const int32_t stream = InsertPathName(path, true);
    SerializedFile* file = GetSerializedFile(stream, locks.Flags());
    if (file == nullptr)
        return false;
    dynamic_array<int64_t> creatable(kMemTempAlloc);
    file->GetAllCreatableObjects(creatable);
    for (int64_t local : creatable)
    {
        // Skips destroyed objects, so the list matches what a load would bring in. The exclusion
        // list is not consulted here, unlike in the GetLocalIDs listings.
        if (IsRemoved(m_Streams[stream], local))
            continue;
        identifiers.push_back(local);
        types.push_back(file->GetTypeOfObjectUnchecked(local));
    }
    return true;
}

size_t PathNamePersistentManager::GetQueuedObjectCount()
{
    ReentrantLock::AutoLock lock(m_IntegrationLock);
    return m_ActivationQueue.size();
}

void PathNamePersistentManager::LoadObjects(const int32_t* instanceIDs, size_t count)
{
    LoadObjects(instanceIDs, count, nullptr, false);
}

void PathNamePersistentManager::LoadObjects(const int32_t* instanceIDs, size_t count, LoadProgress* progress, bool inGivenOrder)
{
    Mutex::AutoLock lock(m_MainLock);
    // Adds nothing to the progress total, unlike a whole-file load, so the caller has to set
    // totalItems itself.
    LoadProgressScope progressScope(m_LoadProgress, progress);
    dynamic_array<QueuedRead> reads(kMemTempAlloc);
    reads.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t id = instanceIDs[i];
        // Objects already known are not read again by this loop. One that was merely preallocated
        // is skipped as well, but the call at the end reads it.
        if (id == 0 || IsQueuedOrRegistered(id))
            continue;
        SerializedObjectIdentifier identifier;
        if (m_Remapper.FindFileAndLocalID(id, identifier))
            reads.push_back(QueuedRead{ identifier.serializedFileIndex, identifier.localIdentifierInFile, id });
    }
    // Without a required order, reads are grouped by file; with one, the caller's order decides
    // which object is read first.
    if (!inGivenOrder)
        std::sort(reads.begin(), reads.end());
    for (const QueuedRead& read : reads)
    {
        if (m_Abort)
            break;
        LoadObjectFromFile(read.instanceID, SerializedObjectIdentifier{ read.stream, read.localIdentifier }, true, kMainLockHeld);
    }
    LoadRemainingQueuedObjects(kMainLockHeld);
}

int PathNamePersistentManager::LoadFileCompletely(const char* path)
{
    // The overload answers true for failure, so 1 means that the file was not loaded.
    return LoadFileCompletely(path, nullptr, nullptr, -1, 0, kLockFlagNone) ? 1 : 0;
}

bool PathNamePersistentManager::LoadFileCompletely(const char* path, const int64_t* identifiers, int32_t* outInstanceIDs, int32_t count, int options, int lockFlags)
{
    return LoadFileCompletely(path, identifiers, outInstanceIDs, count, options, lockFlags, nullptr);
}

bool PathNamePersistentManager::LoadFileCompletely(const char* path, const int64_t* identifiers, int32_t* outInstanceIDs, int32_t count, int options, int lockFlags, LoadProgress* progress)
{
    Locks locks(*this, lockFlags, kMainLockHeld);
    LoadProgressScope progressScope(m_LoadProgress, progress);
    const int32_t stream = InsertPathName(path, true);
    SerializedFile* file = GetSerializedFile(stream, locks.Flags());
    if (file == nullptr)
        return true;
    WholeFileReaderScope wholeFileReader(*file);

    dynamic_array<int64_t> locals(kMemTempAlloc);
    // Either condition selects the whole file. With a list given, a negative count other than -1
    // selects nothing.
    const bool wholeFile = count == -1 || identifiers == nullptr;
    if (wholeFile)
    {
        file->GetAllCreatableObjects(locals);
        // Destroyed objects are dropped here so that they get no instance ID and do not count in
        // the progress total.
        if (!m_Streams[stream].removed.empty())
        {
            auto isRemoved = [&](int64_t local) { return IsRemoved(m_Streams[stream], local); };
            locals.erase(std::remove_if(locals.begin(), locals.end(), isRemoved), locals.end());
        }
    }
    else
    {
        locals.reserve(size_t(std::max(count, 0)));
        for (int32_t i = 0; i < count; ++i)
            locals.push_back(identifiers[i]);
    }
    // Objects pulled in through references are not in this total; ObjectRead stops counting at the
    // total, so the fraction does not pass its end.
    if (progress != nullptr && wholeFile)
        progress->totalItems += int32_t(locals.size());

    const bool reserve = (options & kLoadReserveInstanceIDs) != 0;
    // Runs parallel to locals: ids[i] belongs to locals[i], and 0 means that the read loop skips
    // the entry.
    dynamic_array<int32_t> ids(locals.size(), 0, kMemTempAlloc);
    {
        // Each object read takes a queue record: one growth for the file, not one per doubling.
        Locks integration(*this, locks.Flags(), kIntegrationLockHeld);
        m_ActivationQueue.reserve(m_ActivationQueue.size() + locals.size());
    }
    if (reserve)
    {
        // The range is sized by the stream's highest local identifier. If it cannot be had, the
        // call fails before any object is read; otherwise it must be given back with
        // ClearReservedRange. This branch does not check whether objects are already loaded.
        int32_t first = 0, last = 0;
        TRELM_ERROR_FAIL_COND_V(!m_Remapper.ReserveRange(m_Streams[stream].highestLocalID, stream, first, last), true, "The file '%s' is not loaded: its local identifiers are too large.", path);
        for (size_t i = 0; i < locals.size(); ++i)
            ids[i] = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{ stream, locals[i] });
    }
    else
    {
        // One hold of the integration lock for the whole list (as IsQueuedOrRegistered looks:
        // the queue first, then the registry).
        Locks integration(*this, locks.Flags(), kIntegrationLockHeld);
        // A whole file's dense identifiers take a run of IDs: no table entries to make or probe.
        bool indexed = false;
        if (wholeFile && !locals.empty())
        {
            // The smallest and largest identifiers and their count are what IndexFile gets to
            // decide on. When it declines, room for separate entries is reserved instead.
            const auto range = std::minmax_element(locals.begin(), locals.end());
            indexed = m_Remapper.IndexFile(stream, *range.first, *range.second, locals.size());
        }
        if (!indexed)
            m_Remapper.ReserveEntries(locals.size());
        dynamic_array<uint8_t> created(locals.size(), 0, kMemTempAlloc);
        m_Remapper.GetOrCreateInstanceIDs(stream, locals.data(), locals.size(), ids.data(), created.data());
        for (size_t i = 0; i < locals.size(); ++i)
        {
            // Only the remapper hands out these IDs: one it made just now names no object yet.
            if (created[i] != 0)
                continue;
            const int32_t id = ids[i];
            const auto queued = m_ActivationQueue.find(id);
            const bool known = (queued != m_ActivationQueue.end() && queued->second.object != nullptr) || Object::IDToPointer(id) != nullptr;
            // An object already queued or registered becomes 0, so it is not read over, and the
            // caller finds 0 in that place of outInstanceIDs.
            ids[i] = known ? 0 : id;
        }
    }

    // The old setting is restored after the load, so a nested load without the option does not
    // switch it off for the outer one.
    const bool previousAtOnce = m_LoadReferencedObjectsAtOnce;
    if (options & kLoadReferencedObjectsAtOnce)
        m_LoadReferencedObjectsAtOnce = true;
    // Identifiers taken from the file's own table are there; given ones are looked up.
    SerializedFile* const holdsThem = wholeFile ? file : nullptr;
    for (size_t i = 0; i < locals.size() && !m_Abort; ++i)
    {
        if (ids[i] != 0)
            LoadObjectFromFile(ids[i], SerializedObjectIdentifier{ stream, locals[i] }, !reserve, locks.Flags(), holdsThem);
    }
    {
        Locks integration(*this, locks.Flags(), kIntegrationLockHeld);
        // The last object has no successor whose hold of the lock would settle its mark, so it is
        // settled here; otherwise it would stay incomplete in the queue.
        CompletePendingRead();
    }
    LoadRemainingQueuedObjects(locks.Flags());
    // The range is cleared after the referenced objects have been read as well, since their
    // references also ask for instance IDs.
    if (reserve)
        m_Remapper.ClearReservedRange();
    m_LoadReferencedObjectsAtOnce = previousAtOnce;

    // The caller's buffer needs room for one ID per selected object, which for a whole file is the
    // number of its objects that were not removed.
    if (outInstanceIDs != nullptr)
        std::copy(ids.begin(), ids.end(), outInstanceIDs);
    return false;
}

bool PathNamePersistentManager::LoadFileCompletelyAndIntegrate(const char* path)
{
    const bool failed = LoadFileCompletely(path, nullptr, nullptr, -1, 0, kLockFlagNone);
    // Runs even if the file failed to load, so objects queued before this call are integrated in
    // either case.
    IntegrateAllQueuedObjects();
    return failed;
}

bool PathNamePersistentManager::ReloadFromDisk(Object& object)
{
    const int32_t instanceID = object.GetInstanceID();
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.FindFileAndLocalID(instanceID, identifier))
    {
        TRELM_ERROR_OBJECT(instanceID, "Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile, kMainLockHeld);
    if (file == nullptr)
    {
        TRELM_ERROR_OBJECT(instanceID, "Trying to reload asset but can't find object on disk");
        return false;
    }
    // Lets references without a stream resolve to this file during the read. It is set back to -1
    // and not to an earlier value, so this must be called between reads, not from within one.
    m_StreamBeingRead = identifier.serializedFileIndex;
    // The data is read into the existing object, so its address and instance ID do not change and
    // references to it stay good.
    file->ReadObject(identifier.localIdentifierInFile, 1, true, nullptr, nullptr, object);
    m_StreamBeingRead = -1;
    {
        ManagedProxyScope scope;
        object.AwakeFromLoad(kDidLoadFromDisk);
    }
    // The reloaded object has been awoken by now; objects that its new references queued are read
    // and integrated after it.
    LoadAndIntegrateAllQueuedObjects(kMainLockHeld);
    return true;
}

// --- Start-up and shutdown -----------------------------------------------------------------------

PathNamePersistentManager* GetPathNamePersistentManager()
{
    // Null when the registered persistent manager is of another class, so callers have to check.
    return dynamic_cast<PathNamePersistentManager*>(&GetPersistentManager());
}

void InitPathNamePersistentManager()
{
    // A second call does nothing, and the manager already in place stays.
    if (s_Manager != nullptr)
        return;
    s_Manager = TRELM_NEW(PathNamePersistentManager, kMemManager)();
    SetPersistentManager(s_Manager);
}

void CleanupPersistentManager()
{
    if (s_Manager == nullptr)
        return;
    // Unregistered before it is deleted, so nothing can reach it through the global accessor while
    // its destructor runs. Clearing s_Manager allows a new start-up later.
    SetPersistentManager(nullptr);
    TRELM_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}
