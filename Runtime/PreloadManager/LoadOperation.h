#pragma once
// LoadOperation: a background load of a list of objects by instance ID. The loading thread reads
// them (without integrating); the main thread then integrates them a few per step.

#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

struct LoadProgress;

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label);

    // Set before queueing. inGivenOrder false: read sorted by file and local identifier.
    dynamic_array<int32_t>& GetPreloadInstanceIDs() { return m_PreloadInstanceIDs; }
    void SetLoadInGivenOrder(bool inGivenOrder) { m_LoadInGivenOrder = inGivenOrder; }

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    bool IntegrationWaitsForLoadingThread() const override { return m_TimeSliceQueue.StoppedAtTheIntegrationLock(); }
    void IntegrateMainThread() override { m_TimeSliceQueue.DestroyRings(); }

protected:
    ~LoadOperation() override = default;
    // The record a load of total objects follows: this operation's progress, scaled by 0.9,
    // every object read handed to the time-slice queue.
    void InitializeProgress(LoadProgress& progress, int32_t total);
    TimeSliceAwakeFromLoadQueue& GetTimeSliceQueue() { return m_TimeSliceQueue; }

    dynamic_array<int32_t> m_PreloadInstanceIDs;
    bool m_LoadInGivenOrder;

private:
    TimeSliceAwakeFromLoadQueue m_TimeSliceQueue;
};
