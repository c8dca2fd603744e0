#pragma once
// The read-back requests handed to scripts: pooled AsyncReadbackRequests, referred to by
// AsyncGPUReadbackRequest values (request plus version; a value is current while the versions
// match). Pending requests are polled once per frame; one that stopped being in flight is
// completed in that update, its callback (a script delegate whose "Invoke" takes the value)
// called, and it is released to the pool at the next update, its version then incremented.
// Data of a completed request is readable until that next update. Main thread.

#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadback.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <cstdint>

class GfxBuffer;
class Texture;
struct ManagedReadbackRequest;

// The script value type.
struct AsyncGPUReadbackRequest
{
    ManagedReadbackRequest* request = nullptr;
    uint32_t version = 0;
};

struct ManagedReadbackRequest
{
    ManagedReadbackRequest* prev = nullptr;
    ManagedReadbackRequest* next = nullptr;
    AsyncReadbackRequest request;
    ScriptingGCHandle callback;
    uint32_t version = 0;
};

class ManagedReadbackManager
{
public:
    ManagedReadbackManager();
    ~ManagedReadbackManager();
    ManagedReadbackManager(const ManagedReadbackManager&) = delete;
    ManagedReadbackManager& operator=(const ManagedReadbackManager&) = delete;

    // The null value when validation fails; a request whose device start failed still
    // completes (failed) at the next update.
    AsyncGPUReadbackRequest RequestBuffer(const GfxBuffer* buffer, uint32_t size, uint32_t offset);
    AsyncGPUReadbackRequest RequestTexture(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, int graphicsFormat);
    // Replaces the callback: kept while the request is in flight, else invoked at once.
    void SetCallback(ManagedReadbackRequest* request, ScriptingObjectPtr delegate);

    // Once per frame: release last frame's completed requests, poll the pending ones, call the
    // callbacks of those that completed.
    void Update();
    // Releases every completed and pending request (waiting for copies in flight).
    void ReleaseAll();

    // The request of a current value; null for a stale or null value.
    static ManagedReadbackRequest* Resolve(const AsyncGPUReadbackRequest& value);

    int GetPendingCount() const { return Count(m_Pending); }
    int GetCompletedCount() const { return Count(m_Completed); }
    int GetFreeCount() const { return Count(m_Free); }

private:
    // Circular lists with a sentinel each.
    struct List
    {
        ManagedReadbackRequest head;
    };
    static void InitList(List& list);
    static bool IsEmpty(const List& list) { return list.head.next == &list.head; }
    static void Unlink(ManagedReadbackRequest* node);
    static void PushFront(List& list, ManagedReadbackRequest* node);
    static void PushBack(List& list, ManagedReadbackRequest* node);
    static int Count(const List& list);

    ManagedReadbackRequest* Acquire();
    void Release(ManagedReadbackRequest* node);
    static void Invoke(ManagedReadbackRequest* node);

    List m_Pending;
    List m_Completed;
    List m_Free;
};

// The process's manager (made and destroyed by the runtime initialise and clean-up lists);
// null outside them.
ManagedReadbackManager* GetManagedReadbackManager();
// The player loop's "EarlyUpdate/UpdateAsyncReadbackManager": the manager's update, when one exists.
void UpdateAsyncReadbackManager();
