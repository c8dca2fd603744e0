// Cache records: the destructor's order (the worker ends before the mutex is taken, held files
// are unlocked and deleted, null entries skipped) and the manager's clean-up of both lists.
#include "Runtime/Misc/CachingManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::atomic<bool> s_WorkerEnded{false};
std::atomic<bool> s_MutexFreeAtEnd{false};

// Waits for the stop, then checks that nobody holds the record's mutex as it ends.
void Work(CacheRecord& record, void*)
{
    while (!record.ShouldStop())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool free = record.GetMutex().TryLock();
    if (free)
        record.GetMutex().Unlock();
    s_MutexFreeAtEnd = free;
    s_WorkerEnded = true;
}

// The live bytes of the allocators behind the labels a record uses.
std::vector<size_t> LiveBytes()
{
    std::vector<size_t> bytes;
    for (MemLabelId label : {kMemFile, kMemNewDelete, kMemDefault, kMemCachingManager})
        bytes.push_back(GetMemoryManager().GetAllocator(label)->GetAllocatedMemorySize());
    return bytes;
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The global file system with its local files, for the held files.
class CachingManagerTests : public FileSystemTest
{
};
} // namespace

TEST_F(CachingManagerTests, ARecordStopsItsWorkerBeforeItUnlocksAndDeletesItsHeldFiles)
{
    const ScratchFolder& scratch = m_Scratch;
    scratch.Write("a.bin", "A");
    scratch.Write("b.bin", "B");
    s_WorkerEnded = false;
    s_MutexFreeAtEnd = false;
    const std::vector<size_t> before = LiveBytes();

    CacheRecord* record = CacheRecord::Create(kMemDefault, "cache", scratch.Path().c_str(), &Work, nullptr);
    ASSERT_NE(nullptr, record);
    for (const char* name : {"a.bin", "b.bin"})
    {
        FileSystemEntry* entry = TRELM_NEW(FileSystemEntry, kMemFile)((scratch / name).c_str());
        ASSERT_TRUE(entry->Lock(kFileLockExclusive, nullptr)) << name;
        EXPECT_TRUE(entry->IsLocked()) << name;
        record->HoldLock(name, entry);
    }
    record->HoldLock("no file", nullptr);
    record->AddKey("version", 3);

    record->AddReference();
    CacheRecord::Release(record);
    EXPECT_EQ(1, record->GetReferenceCount());
    EXPECT_FALSE(s_WorkerEnded) << "a reference is left";
    EXPECT_TRUE(Exists(scratch / "a.bin"));

    CacheRecord::Release(record);
    EXPECT_TRUE(s_WorkerEnded);
    EXPECT_TRUE(s_MutexFreeAtEnd) << "the worker ended before the destructor took the mutex";
    EXPECT_FALSE(Exists(scratch / "a.bin"));
    EXPECT_FALSE(Exists(scratch / "b.bin"));
    EXPECT_EQ(before, LiveBytes()) << "entries, map nodes (the null entry's too), texts and the record freed";
}

TEST_F(CachingManagerTests, CleanupDropsOneReferenceOfEveryRecordOfBothLists)
{
    s_WorkerEnded = false;
    CacheRecord* kept = CacheRecord::Create(kMemDefault, "kept", "", nullptr, nullptr);
    CacheRecord* dropped = CacheRecord::Create(kMemDefault, "dropped", "", &Work, nullptr);
    ASSERT_NE(nullptr, kept);
    ASSERT_NE(nullptr, dropped);
    kept->AddReference();
    CachingManager::Get().GetRecords().push_back(kept);
    CachingManager::GetProcessRecords().push_back(dropped);

    CachingManager::Cleanup();
    EXPECT_TRUE(s_WorkerEnded) << "the process list's record went with its last reference";
    EXPECT_EQ(1, kept->GetReferenceCount());
    EXPECT_TRUE(CachingManager::Get().GetRecords().empty()) << "made again on first use";
    CacheRecord::Release(kept);
    CachingManager::Cleanup();
}
