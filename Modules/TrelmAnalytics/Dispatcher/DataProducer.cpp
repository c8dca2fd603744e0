/*
 * Turns posted events into worker jobs that add them to the open container, and decides when that
 * container closes. PostEvent takes a reference and schedules AppendJob; Append finds a slot,
 * flushes first when the event's group or the session does not fit, then adds the event. Flush
 * ends in FinishContainer, which saves, tells the listener and frees the slot unless it is held.
 * Stop, Shutdown and CheckTimer leave the container to the worker and only schedule a flush check.
 * Initialize has to succeed before Start can.
 */
#include "Modules/TrelmAnalytics/Dispatcher/DataProducer.h"

#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // The cast drops the fraction, so 100.9 counts as 100 and timeouts are measured between
    // whole-second readings.
    uint32_t SecondsSinceStartup()
    {
        return uint32_t(GetAnalyticsTimeSinceStartup());
    }

    core::string GroupHeaderOf(const DispatchEventData& event)
    {
        if (event.format == 3)
            return Format("%u|%s", 3u, event.groupUrl.c_str());
        if (event.format == 2)
            return core::string("2");
        return core::string();
    }
}

DataProducer::DataProducer()
    : m_SessionHeader(kMemCloudService)
{
}

bool DataProducer::Initialize(const char* archiveFolder, CloudJobScheduler* scheduler)
{
    if (GetState() != kUninitialized)
        return false;
    m_Scheduler = scheduler;
    m_Current = 2;
    for (DataContainer& slot : m_Slots)
    {
        slot.Clear();
        slot.SetArchiveFolder(archiveFolder);
        slot.SetOwner(this);
    }
    m_QueuedEvents.store(0, std::memory_order_relaxed);
    m_ArchivedRecentContainers.store(0, std::memory_order_relaxed);
    m_QueuedEventNames.clear();
    // Stored last with release order, so a thread that reads this state with acquire also sees the
    // scheduler and the slots set above.
    m_State.store(kStopped, std::memory_order_release);
    return true;
}

bool DataProducer::Start(const char* sessionHeader, int32_t eventsPerContainer, int32_t containerTimeoutSeconds)
{
    const State state = GetState();
    if (state == kUninitialized)
        return false;
    if (state == kRunning)
        return true;
    {
        std::lock_guard hold(m_Mutex);
        m_EventsPerContainer = eventsPerContainer;
        m_ContainerTimeout = containerTimeoutSeconds;
        m_SessionHeader.assign(sessionHeader);
        // Marks a container filled while stopped or paused as outdated: the next append closes it
        // and opens one under the new header.
        m_SessionChanged = true;
    }
    StopTimer();
    m_State.store(kRunning, std::memory_order_release);
    ScheduleFlushCheck();
    return true;
}

void DataProducer::SetSessionHeader(const char* text)
{
    std::lock_guard hold(m_Mutex);
    m_SessionHeader.assign(text);
    m_SessionChanged = true;
}

bool DataProducer::Pause()
{
    int32_t running = kRunning;
    return m_State.compare_exchange_strong(running, kPaused);
}

bool DataProducer::Stop()
{
    int32_t state = m_State.load(std::memory_order_acquire);
    while (state == kRunning || state == kPaused)
    {
        // A failed exchange reloads the state, so a Pause that gets in between is seen as paused
        // and still stopped on the next round.
        if (m_State.compare_exchange_weak(state, kStopped))
        {
            ScheduleFlushCheck();
            return true;
        }
    }
    return false;
}

void DataProducer::Shutdown()
{
    // The scheduler pointer stays set, so events flagged to be accepted in any state can still be
    // posted afterwards.
    if (m_State.exchange(kUninitialized) != kUninitialized)
        ScheduleFlushCheck();
}

bool DataProducer::PostEvent(DispatchEventData& event)
{
    const State state = GetState();
    if (state != kRunning && state != kPaused && (event.flags & kDispatchEventAlwaysAccept) == 0)
        return false;
    if (m_Scheduler == nullptr)
        return false;
    event.producer = this;
    // Taken before scheduling, because the worker may run AppendJob and release the event before
    // Schedule has returned.
    event.AddRef();
    if (!m_Scheduler->Schedule(&AppendJob, &event))
    {
        event.Release();
        return false;
    }
    return true;
}

void DataProducer::AppendJob(void* data)
{
    DispatchEventData& event = *static_cast<DispatchEventData*>(data);
    event.producer->Append(event);
    event.Release();
}

bool DataProducer::ScheduleFlushCheck()
{
    return m_Scheduler != nullptr && m_Scheduler->Schedule(&FlushCheckJob, this);
}

bool DataProducer::ScheduleFlush()
{
    return m_Scheduler != nullptr && m_Scheduler->Schedule(&FlushJob, this);
}

void DataProducer::FlushCheckJob(void* data)
{
    DataProducer& producer = *static_cast<DataProducer*>(data);
    // The state is read when the job runs, not when it was scheduled: after a quick Stop and Start
    // this check finds kRunning and leaves the container open.
    const State state = producer.GetState();
    if ((state != kRunning && state != kPaused) || producer.m_TimerFired.load(std::memory_order_acquire))
        producer.Flush();
}

void DataProducer::FlushJob(void* data)
{
    static_cast<DataProducer*>(data)->Flush();
}

bool DataProducer::SelectContainer()
{
    int free = 2;
    for (int i = 0; i < 2 && free == 2; ++i)
        if (!m_Slots[i].IsInUse())
            free = i;
    if (free == 2)
    {
        m_Current = 2;
        return false;
    }
    // Passing on the header and clearing the flag under one lock means a concurrent
    // SetSessionHeader either reaches this container or leaves the flag set for the next append.
    std::lock_guard hold(m_Mutex);
    DataContainer& slot = m_Slots[free];
    slot.SetInUse(true);
    slot.SetSessionHeader(m_SessionHeader.c_str());
    m_SessionChanged = false;
    m_Current = free;
    return true;
}

bool DataProducer::Append(DispatchEventData& event)
{
    const core::string group = GroupHeaderOf(event);
    // Goes round again after each flush, since the fresh container has to pass the same checks.
    // With both slots taken the event is dropped before it is counted.
    for (;;)
    {
        if (Current() == nullptr && !SelectContainer())
            return false;
        DataContainer& container = *Current();
        if (!group.empty() || !container.GetGroupHeader().empty())
        {
            if (container.GetItemCount() != 0)
            {
                // A plain event after a format-2 one compares "" with "2" and flushes; a format-3
                // event flushes even when the headers are equal.
                if (event.format == 3 || !(group == container.GetGroupHeader()))
                {
                    Flush();
                    continue;
                }
            }
            else
                container.SetGroupHeader(group.c_str());
        }
        bool sessionChanged;
        {
            std::lock_guard hold(m_Mutex);
            sessionChanged = m_SessionChanged;
        }
        if (sessionChanged)
        {
            Flush();
            continue;
        }
        break;
    }
    DataContainer& container = *Current();
    m_QueuedEvents.fetch_add(1, std::memory_order_relaxed);
    ++m_QueuedEventNames[event.typeName];
    container.AddEvent(event.text.c_str(), event.flags);
    // The event is already in, so a limit of 300 closes on the 300th. A limit of zero or below
    // closes after every event.
    if (container.GetItemCount() >= size_t(std::max(m_EventsPerContainer.load(std::memory_order_relaxed), 0)) || (event.flags & kDispatchEventCloseContainer) != 0)
    {
        Flush();
        return true;
    }
    if ((event.flags & kDispatchEventSaveAtOnce) != 0)
    {
        container.Save();
        if (m_Listener != nullptr && container.GetItemCount() == 1)
            m_Listener->OnContainerStarted(container);
    }
    if (m_Timer.load(std::memory_order_acquire) == 0)
    {
        // The start time is stored before the timer is armed, so CheckTimer cannot pair a newly
        // armed timer with the old start. A timeout of 0 leaves the timer off.
        m_TimerStart.store(SecondsSinceStartup(), std::memory_order_release);
        uint32_t off = 0;
        m_Timer.compare_exchange_strong(off, uint32_t(m_ContainerTimeout.load(std::memory_order_relaxed)));
        m_TimerFired.store(false, std::memory_order_release);
    }
    return true;
}

void DataProducer::StopTimer()
{
    uint32_t timer = m_Timer.load(std::memory_order_acquire);
    while (timer != 0 && !m_Timer.compare_exchange_weak(timer, 0))
    {
    }
    // Clearing this keeps a flush check still queued for the old container from closing the next
    // one.
    m_TimerFired.store(false, std::memory_order_release);
}

void DataProducer::Flush()
{
    StopTimer();
    DataContainer* container = Current();
    if (container == nullptr)
        return;
    m_ArchivedRecentContainers.fetch_add(1, std::memory_order_relaxed);
    FinishContainer(*container);
    m_Current = 2;
}

void DataProducer::FinishContainer(DataContainer& container)
{
    if (container.IsItemsDirty())
        container.Save();
    if (m_Listener != nullptr)
        m_Listener->OnContainerFinished(container);
    // Asked only after the listener has run, as the hold is set inside its callback. A held
    // container keeps its contents and its slot.
    if (!container.IsHeldByDispatcher())
        container.Clear();
}

void DataProducer::CheckTimer()
{
    const uint32_t timer = m_Timer.load(std::memory_order_acquire);
    if (timer == 0 || GetState() != kRunning)
        return;
    const int32_t elapsed = int32_t(SecondsSinceStartup() - m_TimerStart.load(std::memory_order_acquire));
    if (elapsed < int32_t(timer))
        return;
    uint32_t expected = timer;
    // Fails when the worker has switched the timer off in the meantime; that container is already
    // dealt with, so no check is scheduled.
    if (!m_Timer.compare_exchange_strong(expected, 0))
        return;
    m_TimerFired.store(true, std::memory_order_release);
    ScheduleFlushCheck();
}
