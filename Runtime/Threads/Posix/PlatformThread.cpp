/*
 * Starts, joins and prioritises the POSIX thread behind a Thread. Create launches the wrapper,
 * reads back the priority in force and then applies a level other than the default. A zero handle
 * means there is no thread to join or compare with.
 */
#include "Runtime/Threads/Posix/PlatformThread.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>
#include <cstring>
#include <sched.h>

#define TRELM_LOG_SOURCE "Runtime/Threads/Posix/PlatformThread"

int PlatformThread::PriorityForLevel(int level)
{
    static constexpr int kPriorities[] = {15, 20, 25, 25, 35, 45};
    return level >= 0 && level <= 5 ? kPriorities[level] : 25;
}

// Levels 2 and 3 share priority 25, which reads back as 2.
int PlatformThread::LevelForPriority(int priority, int currentLevel)
{
    switch (priority)
    {
        case 15: return 0;
        case 20: return 1;
        case 25: return 2;
        case 35: return 4;
        case 45: return 5;
        default: return currentLevel;
    }
}

bool PlatformThread::Create(Thread* thread, size_t stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = stackSize != 0 ? pthread_attr_setstacksize(&attributes, stackSize) : 0;
    // A refused stack size skips the creation and takes the same failure path.
    if (error == 0)
        error = pthread_create(&m_Thread, &attributes, Thread::RunThreadWrapper, thread);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        // pthread_create leaves the handle undefined when it fails, so it is cleared for Join and
        // IsCurrent.
        m_Thread = 0;
        TRELM_ERROR("Failed to create thread '%s' (stack size %zu): %s", thread->GetName().c_str(), stackSize, strerror(error));
        return false;
    }

    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;

    if (thread->m_Priority != Thread::kDefaultPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(Thread* thread) const
{
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;

    // Linux's normal policy has 0 as both bounds: level 4 gives 35, clamps to 0, equals the
    // priority in force and returns below with the stored level untouched.
    const int wanted = std::clamp(PriorityForLevel(thread->m_Priority), sched_get_priority_min(policy), sched_get_priority_max(policy));
    if (wanted == parameters.sched_priority)
        return;

    parameters.sched_priority = wanted;
    pthread_setschedparam(m_Thread, policy, &parameters);
    // When the host settles on another priority, the stored level follows it if the table knows
    // that value.
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0 && parameters.sched_priority != wanted)
        thread->m_Priority = LevelForPriority(parameters.sched_priority, thread->m_Priority);
}

bool PlatformThread::IsCurrent() const
{
    return m_Thread != 0 && pthread_equal(m_Thread, pthread_self());
}

void PlatformThread::Join(const Thread* thread)
{
    if (IsCurrent())
        TRELM_ERROR_AT_LINE(126, 0, "***Thread '%s' tried to join itself!***", thread->GetName().c_str());
    if (m_Thread == 0)
        return;

    if (const int error = pthread_join(m_Thread, nullptr); error != 0)
        TRELM_ERROR_AT_LINE(133, 0, "Error joining threads: %d", error);
    // A second Join now returns at the check above; joining a pthread twice is undefined.
    m_Thread = 0;
}
