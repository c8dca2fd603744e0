#pragma once
// The caching manager's records: a reference-counted cache record with a worker thread and the
// files it keeps locked, and the process-wide manager (label "CachingManager") with its list of
// records beside a second process-wide list. Both lists drop their references at clean-up.
//
// A record is made with one reference; the owner that drops the last runs its destructor, which
// stops and joins the worker before it takes the record's mutex, then unlocks and deletes the
// held files. Records, lists and the manager: main thread; the worker on its own thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <map>

class FileSystemEntry;

class CacheRecord
{
public:
    // Runs on the record's thread until it sees ShouldStop (or the thread's quit request).
    typedef void (*Worker)(CacheRecord& record, void* userData);

    // One reference; the worker is started at once (null: no work, the thread still runs and
    // ends). Null when memory or the thread cannot be had.
    static CacheRecord* Create(MemLabelId label, const char* name, const char* path, Worker worker, void* userData);
    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last destroys the record and frees it under its label.
    static void Release(CacheRecord* record);

    // Keeps the entry (allocated under "File" with TRELM_NEW; null allowed) until destruction,
    // which unlocks and deletes its file. Under the record's mutex.
    void HoldLock(const char* key, FileSystemEntry* entry);
    // A key of the record's plain list.
    void AddKey(const char* key, int32_t value);

    Mutex& GetMutex() { return m_Mutex; }
    bool ShouldStop() const { return m_Stop.load(std::memory_order_acquire) || m_Worker.IsQuitSignaled(); }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetPath() const { return m_Path; }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

private:
    // Byte order of the keys.
    struct KeyLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    typedef std::map<core::string, int32_t, KeyLess, stl_allocator<std::pair<const core::string, int32_t>, kMemNewDeleteId>> KeyMap;
    typedef std::map<core::string, FileSystemEntry*, KeyLess, stl_allocator<std::pair<const core::string, FileSystemEntry*>, kMemNewDeleteId>> HeldLockMap;

    CacheRecord(MemLabelId label, const char* name, const char* path, Worker worker, void* userData);
    ~CacheRecord();
    CacheRecord(const CacheRecord&) = delete;
    CacheRecord& operator=(const CacheRecord&) = delete;
    static void* Run(void* record);

    // Fields in the order their destruction needs: the maps go first, then the mutex, the
    // thread and the texts.
    MemLabelId m_Label;
    std::atomic<int32_t> m_ReferenceCount{1};
    core::string m_Name;
    core::string m_Path;
    Thread m_Worker;
    Mutex m_Mutex;
    std::atomic<bool> m_Stop{false};
    KeyMap m_Keys;
    HeldLockMap m_HeldLocks;
    Worker m_Work;
    void* m_WorkData;
};

class CachingManager
{
public:
    typedef dynamic_array<CacheRecord*> RecordList;

    CachingManager();

    // The manager's records; it holds one reference of each.
    RecordList& GetRecords() { return *m_Records; }

    // The manager, made on first use (label "CachingManager"); freed by the clean-up.
    static CachingManager& Get();
    // The process-wide list beside the manager's (one reference per record).
    static RecordList& GetProcessRecords();
    // The clean-up registered at start: the manager's records, then the process list's, each
    // record dropping one reference in order, then the lists and the manager.
    static void Cleanup();

private:
    RecordList* m_Records;
};
