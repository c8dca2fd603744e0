#include "Runtime/Misc/CachingManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>
#include <new>

namespace
{
    const char* const kCachingManagerFile = "Runtime/Misc/CachingManager";

    CachingManager* s_Manager = nullptr;
    CachingManager::RecordList* s_ProcessRecords = nullptr;

    void CleanupCachingManager(void*)
    {
        CachingManager::Cleanup();
    }

    RegisterRuntimeInitializeAndCleanup s_CachingManagerCleanup(nullptr, &CleanupCachingManager);

    void ReleaseAll(CachingManager::RecordList& records)
    {
        for (CacheRecord* record : records)
            CacheRecord::Release(record);
        records.clear_dealloc();
    }
}

bool CacheRecord::KeyLess::operator()(const core::string& a, const core::string& b) const
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

CacheRecord* CacheRecord::Create(MemLabelId label, const char* name, const char* path, Worker worker, void* userData)
{
    void* memory = AllocateLabelled(sizeof(CacheRecord), alignof(CacheRecord), label, kAllocateOptionNone, kCachingManagerFile, __LINE__);
    if (memory == nullptr)
        return nullptr;
    CacheRecord* record = new (memory) CacheRecord(label, name, path, worker, userData);
    if (!record->m_Worker.Run(&CacheRecord::Run, record))
    {
        Release(record);
        return nullptr;
    }
    return record;
}

CacheRecord::CacheRecord(MemLabelId label, const char* name, const char* path, Worker worker, void* userData)
    : m_Label(label)
    , m_Name(name != nullptr ? name : "", kMemNewDelete)
    , m_Path(path != nullptr ? path : "", kMemNewDelete)
    , m_Work(worker)
    , m_WorkData(userData)
{
    m_Worker.SetName("CacheRecord");
}

void* CacheRecord::Run(void* record)
{
    CacheRecord& self = *static_cast<CacheRecord*>(record);
    if (self.m_Work != nullptr)
        self.m_Work(self, self.m_WorkData);
    return nullptr;
}

void CacheRecord::Release(CacheRecord* record)
{
    if (record == nullptr || record->m_ReferenceCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_acquire);
    const MemLabelId label = record->m_Label;
    record->~CacheRecord();
    FreeLabelled(record, label);
}

CacheRecord::~CacheRecord()
{
    m_Stop.store(true, std::memory_order_release);
    // The worker has ended before the mutex is taken: it may have been waiting for it.
    m_Worker.WaitForExit(true);
    {
        Mutex::AutoLock lock(m_Mutex);
        for (std::pair<const core::string, FileSystemEntry*>& held : m_HeldLocks)
        {
            FileSystemEntry* entry = held.second;
            if (entry == nullptr)
                continue;
            entry->Lock(kFileLockRelease, nullptr);
            entry->Delete(false);
            TRELM_DELETE(entry, kMemFile);
            held.second = nullptr;
        }
    }
    // The maps (nodes under "NewDelete"), the mutex, the thread and the texts go with the members.
}

void CacheRecord::HoldLock(const char* key, FileSystemEntry* entry)
{
    Mutex::AutoLock lock(m_Mutex);
    FileSystemEntry*& slot = m_HeldLocks[core::string(key != nullptr ? key : "", kMemNewDelete)];
    if (slot != nullptr && slot != entry)
    {
        slot->Lock(kFileLockRelease, nullptr);
        TRELM_DELETE(slot, kMemFile);
    }
    slot = entry;
}

void CacheRecord::AddKey(const char* key, int32_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Keys[core::string(key != nullptr ? key : "", kMemNewDelete)] = value;
}

CachingManager::CachingManager()
    : m_Records(TRELM_NEW(RecordList, kMemCachingManager)(kMemCachingManager))
{
}

CachingManager& CachingManager::Get()
{
    if (s_Manager == nullptr)
        s_Manager = TRELM_NEW(CachingManager, kMemCachingManager)();
    return *s_Manager;
}

CachingManager::RecordList& CachingManager::GetProcessRecords()
{
    if (s_ProcessRecords == nullptr)
        s_ProcessRecords = TRELM_NEW(RecordList, kMemCachingManager)(kMemCachingManager);
    return *s_ProcessRecords;
}

void CachingManager::Cleanup()
{
    if (s_Manager != nullptr)
    {
        ReleaseAll(*s_Manager->m_Records);
        TRELM_DELETE(s_Manager->m_Records, kMemCachingManager);
        s_Manager->m_Records = nullptr;
    }
    if (s_ProcessRecords != nullptr)
    {
        ReleaseAll(*s_ProcessRecords);
        TRELM_DELETE(s_ProcessRecords, kMemCachingManager);
        s_ProcessRecords = nullptr;
    }
    TRELM_DELETE(s_Manager, kMemCachingManager);
    s_Manager = nullptr;
}
