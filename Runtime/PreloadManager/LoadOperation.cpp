/*
 * Reads the listed objects on the loading thread and hands each one, through the callback in the
 * progress record, to the time-slice queue that the main thread then works off in steps.
 */
#include "Runtime/PreloadManager/LoadOperation.h"

#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

LoadOperation::LoadOperation(MemLabelId label)
    : PreloadManagerOperation(label)
    , m_PreloadInstanceIDs(label)
    , m_LoadInGivenOrder(true)
    , m_TimeSliceQueue(label)
{
}

void LoadOperation::InitializeProgress(LoadProgress& progress, int32_t total)
{
    progress.target = &GetProgressTarget();
    progress.scale = 0.9f;
    progress.totalItems = total;
    progress.processedItems = 0;
    // The callback and userData belong together: the queue passed here is the one the callback
    // fills.
    progress.objectLoaded = &TimeSliceAwakeFromLoadQueue::AddLoadedObjectToTimeSliceQueue;
    progress.userData = &m_TimeSliceQueue;
}

void LoadOperation::Perform()
{
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
    {
        LoadProgress progress;
        InitializeProgress(progress, int32_t(m_PreloadInstanceIDs.size()));
        manager->LoadObjects(m_PreloadInstanceIDs.data(), m_PreloadInstanceIDs.size(), &progress, m_LoadInGivenOrder);
        m_TimeSliceQueue.CopyActivationQueue();
    }
    m_PreloadInstanceIDs.clear_dealloc();
    // Also reached without a persistent manager: the operation then ends at full progress with
    // nothing loaded.
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int budgetMs)
{
    return m_TimeSliceQueue.IntegrateTimeSliced(budgetMs, IntegrationWaitsForUploads());
}
