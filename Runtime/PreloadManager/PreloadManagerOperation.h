#pragma once
// PreloadManagerOperation: one background load run by the preload manager: its heavy part
// (Perform) on the loading thread, its integration on the main thread, spread over frames
// (IntegrateTimeSliced, within a budget) and finished in one go (IntegrateMainThread).
//
// State: kQueued until Perform has returned, kPerformed until the main thread has integrated it,
// then kDone. The loading thread writes kPerformed and the main thread kDone, each after a full
// barrier; any thread may read the state and the progress.

#include "Runtime/GameCode/AsyncOperation.h"

#include <atomic>
#include <cstdint>

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum LoadState
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2
    };

    explicit PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

    bool IsDone() const override { return GetLoadState() == kDone; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Milliseconds: loading-thread work, main-thread integration, time-sliced integration in
    // all, and from the start of Perform to the end of the integration.
    virtual void ReportTimings(float perform, float integrateMainThread, float integrateTimeSliced, float total);
    // Loading thread.
    virtual void Perform() = 0;
    // Main thread; budget in milliseconds. True when the time-sliced part is finished.
    virtual bool IntegrateTimeSliced(int budgetMs) = 0;
    // Main thread, after an IntegrateTimeSliced that returned false: true when it stopped for
    // what the loading thread held, false when the next step can go on at once.
    virtual bool IntegrationWaitsForLoadingThread() const { return false; }
    // Main thread, once, after the time-sliced part.
    virtual void IntegrateMainThread() = 0;
    // True: the next frame's update waits for every queued operation.
    virtual bool MustCompleteNextFrame() const { return false; }
    // False: the loading thread runs nothing else until this one is integrated.
    virtual bool CanPerformWhileIntegrating() const { return true; }
    virtual const char* GetDebugName() const { return ""; }

    LoadState GetLoadState() const { return LoadState(m_LoadState.load(std::memory_order_acquire)); }
    // With a full barrier before the store.
    void SetLoadState(LoadState state);
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }
    std::atomic<float>& GetProgressTarget() { return m_Progress; }

    // Clock ticks, kept by the preload manager.
    uint64_t m_PerformStart = 0;
    uint64_t m_TimeSlicedIntegration = 0;
    uint64_t m_PerformDuration = 0;

protected:
    ~PreloadManagerOperation() override = default;

private:
    std::atomic<int32_t> m_LoadState{ kQueued };
    std::atomic<int32_t> m_Priority{ 0 };
    std::atomic<float> m_Progress{ 0.0f };
};
