#pragma once
// Reads of byte ranges of files on the reading thread "Loading.AsyncRead", so callers never
// block on storage, and synchronous reads for callers that need the bytes at once. Files stay
// open between requests in small caches.
//
// Lifetime: CreateAsyncReadManager during engine initialisation, DestroyAsyncReadManager at
// shut-down. Any thread may queue or read.

#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1,
    kAsyncReadFailed = 2
};

struct AsyncReadBlock
{
    void* buffer;
    uint64_t offset;
    uint64_t size;
};

// One read. The caller owns it and keeps it alive until it completes.
struct AsyncReadCommand
{
    // Called on the thread that finished the read; without one the status is stored instead.
    typedef void (*CompletionFunction)(AsyncReadCommand& command, AsyncReadStatus status);

    core::string path{kMemFile};
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{kAsyncReadDone};
    // Non-zero: the reading thread completes the request as failed without reading.
    std::atomic<int32_t> cancel{0};
    // With a count, these blocks are read in order instead of the single range.
    AsyncReadBlock* blocks = nullptr;
    uint32_t blockCount = 0;
    void* userData = nullptr;
    CompletionFunction completion = nullptr;
    // Non-zero: read before every normal request the thread has not started.
    int32_t priority = 0;
};

class AsyncReadManager
{
public:
    virtual ~AsyncReadManager() = default;
    // Queues the command (status 1) for the reading thread.
    virtual void Request(AsyncReadCommand& command) = 0;
    // Reads size bytes at offset now on the calling thread (blocks and cancel are not read).
    virtual void SyncRead(AsyncReadCommand& command) = 0;
    // Closes the path in both caches, so the file can be rewritten or deleted.
    virtual void CloseCachedFile(const char* path) = 0;
};

void CreateAsyncReadManager();
// Requests still waiting complete as failed, so nobody waits for them forever.
void DestroyAsyncReadManager();
// Null before CreateAsyncReadManager and after DestroyAsyncReadManager.
AsyncReadManager* GetAsyncReadManager();
