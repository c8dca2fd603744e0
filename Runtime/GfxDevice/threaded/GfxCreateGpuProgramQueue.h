#pragma once
// GfxCreateGpuProgramQueue: GPU programs made or deleted for threads that may not touch the
// client's stream. Any thread enqueues and blocks on its own request; only the render thread
// drains, while it drives the real device. A request wakes a sleeping worker through the
// stream's reader wake-up, never through a command, so the stream keeps its single writer.

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AtomicQueue;
class GfxDevice;
class GpuProgram;
struct GpuProgramCreation;

class GfxCreateGpuProgramQueue
{
public:
    struct Request
    {
        enum Kind { kCreate, kDelete };
        Kind kind = kCreate;
        int32_t programType = 0;
        dynamic_array<uint8_t> source{kMemTempJobAlloc}; // the caller's bytes, copied
        GpuProgramCreation* creation = nullptr; // passed through to CreateGpuProgram
        GpuProgram** result = nullptr;          // where the made program goes
        GpuProgram* program = nullptr;          // kDelete: the program to delete
        Semaphore done;                         // signalled once the request was served
    };

    GfxCreateGpuProgramQueue();
    ~GfxCreateGpuProgramQueue();
    GfxCreateGpuProgramQueue(const GfxCreateGpuProgramQueue&) = delete;
    GfxCreateGpuProgramQueue& operator=(const GfxCreateGpuProgramQueue&) = delete;

    // Any thread: a request to make a program; result receives it once done is signalled.
    Request* Enqueue(int32_t programType, const char* source, size_t sourceSize, GpuProgramCreation& creation, GpuProgram** result);
    Request* EnqueueDelete(GpuProgram* program);
    // The requester, after done was signalled.
    static void Free(Request* request);
    // Render thread: serves every queued request in order; true when there was any.
    bool Drain(GfxDevice& device);
    bool IsEmpty() const;

private:
    void Push(Request* request);
    AtomicQueue* m_Queue;
};
