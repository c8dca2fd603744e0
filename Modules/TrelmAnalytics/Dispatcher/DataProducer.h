#pragma once
// Groups posted events into containers and archives them: two container slots, one current; a
// container closes after "max_num_in_queue" events, "max_timeout_in_sec" whole seconds after its
// first event, at an event with flag bit 0, when the session header changes, and when an event's
// group header differs from its own (a format-3 event always sits alone). Closed containers are
// saved and handed to the listener (the dispatcher), which may hold one.
// States: 0 uninitialised, 3 stopped, 1 running, 2 paused. Posting comes from the core's threads;
// appends, flushes and flush checks run as jobs on the cloud job worker; CheckTimer on the core's
// update.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsNameLess.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataContainer.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

class CloudJobScheduler;
struct DispatchEventData;

class IDataProducerListener
{
public:
    // A container saved at once with its first event.
    virtual void OnContainerStarted(DataContainer& container) = 0;
    // A closed container, saved when it had unsaved events; the listener may hold it.
    virtual void OnContainerFinished(DataContainer& container) = 0;

protected:
    virtual ~IDataProducerListener() = default;
};

class DataProducer
{
public:
    enum State : int32_t
    {
        kUninitialized = 0,
        kRunning = 1,
        kPaused = 2,
        kStopped = 3,
    };

    DataProducer();
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    // From state 0: the slots aimed at the archive, counters zeroed, state 3. False otherwise.
    bool Initialize(const char* archiveFolder, CloudJobScheduler* scheduler);
    // From 2 or 3: the limits and the session header taken, the timer off, state 1, a flush check
    // scheduled. True in state 1 (nothing changes); false in state 0.
    bool Start(const char* sessionHeader, int32_t eventsPerContainer, int32_t containerTimeoutSeconds);
    // The next appended event opens a new container under this header.
    void SetSessionHeader(const char* text);
    // 1 -> 2; false otherwise.
    bool Pause();
    // 1 or 2 -> 3 with a flush check; false otherwise.
    bool Stop();
    // To state 0 with a flush check (the service's shut-down).
    void Shutdown();

    // Accepted in states 1 and 2, or with flag bit 2 once initialised: a reference taken and an
    // append job scheduled. False when refused or when the worker no longer takes jobs (the
    // reference is given back then).
    bool PostEvent(DispatchEventData& event);
    // Closes the timed-out container: the timer is read against the analytics clock.
    void CheckTimer();
    // Schedules a job that flushes when the state is neither 1 nor 2 or the timer fired.
    bool ScheduleFlushCheck();
    // A job that flushes whatever the state.
    bool ScheduleFlush();

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    State GetState() const { return State(m_State.load(std::memory_order_acquire)); }
    // The open container's timeout is counting (armed by its first event, on the worker).
    bool IsContainerTimerArmed() const { return m_Timer.load(std::memory_order_acquire) != 0; }
    // Worker-side counters ("queued_events", "archived_recent_containers", "queued_event_names").
    uint64_t GetQueuedEvents() const { return m_QueuedEvents.load(std::memory_order_relaxed); }
    uint64_t GetArchivedRecentContainers() const { return m_ArchivedRecentContainers.load(std::memory_order_relaxed); }
    const std::map<core::string, uint64_t, AnalyticsNameLess>& GetQueuedEventNames() const { return m_QueuedEventNames; }

    // Worker thread only (the jobs call them; tests may on a stopped worker).
    bool Append(DispatchEventData& event);
    void Flush();

private:
    static void AppendJob(void* event);
    static void FlushCheckJob(void* producer);
    static void FlushJob(void* producer);
    bool SelectContainer();
    void FinishContainer(DataContainer& container);
    DataContainer* Current() { return m_Current < 2 ? &m_Slots[m_Current] : nullptr; }
    void StopTimer();

    std::atomic<int32_t> m_State{kUninitialized};
    // Set by Start on the core's thread, read by the appends.
    std::atomic<int32_t> m_EventsPerContainer{0};
    std::atomic<int32_t> m_ContainerTimeout{0};
    bool m_SessionChanged = false;
    core::string m_SessionHeader;
    std::mutex m_Mutex; // the session header, session changed and slot selection
    CloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    DataContainer m_Slots[2];
    int m_Current = 2; // 2: none
    std::atomic<uint32_t> m_Timer{0}; // seconds; 0 off; changed by compare-and-swap
    std::atomic<bool> m_TimerFired{false};
    std::atomic<uint32_t> m_TimerStart{0};
    // Written by the worker, read by the statistics and tests on other threads.
    std::atomic<uint64_t> m_QueuedEvents{0};
    std::atomic<uint64_t> m_ArchivedRecentContainers{0};
    std::map<core::string, uint64_t, AnalyticsNameLess> m_QueuedEventNames;
};
