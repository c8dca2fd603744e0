/*
 * Queues a clean-up operation that works in two stages: Perform closes unused streams, then
 * IntegrateMainThread collects unreferenced assets with the two flags given to Create. The
 * time-sliced stage between them has nothing to do.
 */
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PreloadManager/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <new>

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool first, bool second)
{
    void* memory = TRELM_MALLOC(kMemSceneLoad, sizeof(UnloadUnusedAssetsOperation));
    UnloadUnusedAssetsOperation* operation = new (memory) UnloadUnusedAssetsOperation(first, second);
    // Queued last, when the object is fully constructed, since another thread may pick it up from
    // here.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(bool first, bool second)
    : PreloadManagerOperation(kMemSceneLoad), m_First(first), m_Second(second)
{
}

void UnloadUnusedAssetsOperation::Perform()
{
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
        manager->UnloadUnusedStreams();
}

bool UnloadUnusedAssetsOperation::IntegrateTimeSliced(int budgetMs)
{
    (void)budgetMs;
    // Done at once: the collection is not sliced and runs whole in IntegrateMainThread.
    return true;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GarbageCollectSharedAssets(m_First, m_Second);
    SetProgress(1.0f);
}
