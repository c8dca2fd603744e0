/*
 * Gives the job tests outside views of the scheduler: thread states read from /proc, and group
 * progress read from the tag in the group's list. The bounded waits poll those views and answer
 * false after about ten seconds. JobWatchdog runs its own thread, which watches a counter and
 * steps in when it stops moving.
 */
#include "Runtime/Jobs/JobsTestSupport.h"

#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
    // name and scheduler state ('R', 'S', ...) of every host thread of the process, by task id.
    std::map<std::string, std::pair<std::string, char>> ReadHostThreads()
    {
        std::map<std::string, std::pair<std::string, char>> threads;
        DIR* tasks = opendir("/proc/self/task");
        if (tasks == nullptr)
            return threads;
        while (dirent* entry = readdir(tasks))
        {
            const std::string id = entry->d_name;
            if (id == "." || id == "..")
                continue;
            // A thread can exit between readdir and these reads; its name then stays empty and its
            // state becomes '?'.
            std::string name;
            std::getline(std::ifstream("/proc/self/task/" + id + "/comm"), name);
            std::string stat;
            std::getline(std::ifstream("/proc/self/task/" + id + "/stat"), stat);
            // The state letter follows the bracketed name, which may itself hold spaces or
            // brackets, hence the search for the last ')'. In "71 (Job.Worker 0) S 1" the S is two
            // places after it.
            const size_t close = stat.rfind(')');
            const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
            threads[id] = {name, state};
        }
        closedir(tasks);
        return threads;
    }

    bool HasPrefix(const std::string& text, const std::string& prefix)
    {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    // The tag's low half is version - 2 while scheduled and version - 1 once started: 10 and 11
    // for version 12. Other values read as complete, which covers a record reused for a later
    // group. The unsigned subtraction stays well defined when the version wraps.
    const char* StateName(uint64_t tag, int32_t version)
    {
        const uint32_t low = static_cast<uint32_t>(tag);
        if (low == static_cast<uint32_t>(version) - 2)
            return "scheduled";
        if (low == static_cast<uint32_t>(version) - 1)
            return "started";
        return "complete";
    }
}

// On return the jobs may not have started. Call gate.WaitForHeld before syncing anything, or a
// helping waiter may pick up a Hold job itself. The gate must outlive the jobs, so open it and
// sync these fences first.
std::vector<JobFence> HoldEveryWorker(JobGate& gate)
{
    std::vector<JobFence> holders(GetJobQueueThreadCount());
    for (JobFence& holder : holders)
        ScheduleJob(holder, &JobGate::Hold, &gate);
    return holders;
}

HostThreads FindHostThreads(const std::string& prefix)
{
    // A thread counts as asleep only when every sample finds it so: a spinning worker is caught
    // running in at least one of them.
    std::map<std::string, int> asleepSamples;
    HostThreads found;
    constexpr int kSamples = 5;
    for (int sample = 0; sample < kSamples; ++sample)
    {
        int count = 0;
        for (const auto& [id, thread] : ReadHostThreads())
        {
            if (!HasPrefix(thread.first, prefix))
                continue;
            ++count;
            if (thread.second == 'S')
                ++asleepSamples[id];
        }
        // Taken from the last sample, not summed. asleep needs all five samples, so a thread found
        // asleep in four is left out.
        found.count = count;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (const auto& [id, samples] : asleepSamples)
        found.asleep += samples == kSamples ? 1 : 0;
    return found;
}

bool WaitForHostThreadsAsleep(const std::string& prefix, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const HostThreads threads = FindHostThreads(prefix);
        if (threads.count == count && threads.asleep == count)
            return true;
    }
    return false;
}

// The fence must not be null. Pass a copy when another thread syncs the original, because
// SyncFence clears it while this is polling.
bool WaitForSleepingWaiter(const JobFence& fence)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        uint64_t tag;
        const JobInfo* head = static_cast<const JobInfo*>(fence.group->list.Load(tag));
        const uint32_t low = static_cast<uint32_t>(tag);
        if (low != static_cast<uint32_t>(fence.version) - 1 && low != static_cast<uint32_t>(fence.version) - 2)
            return true;
        // Waiters go in front of the dependents list and carry no group.
        if (low == static_cast<uint32_t>(fence.version) - 1 && head != nullptr && head->group == nullptr)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

std::string DescribeFence(const JobFence& fence)
{
    if (fence.group == nullptr)
        return "null fence";
    const uint64_t tag = fence.group->list.LoadTag();
    // The job count and the held flag share this word. It is read after the tag, so on a running
    // group the two may come from different moments.
    const uint32_t remaining = fence.group->remaining.load();
    std::ostringstream text;
    text << "version " << fence.version << ", tag " << tag << " (" << StateName(tag, fence.version) << "), "
         << (remaining & ~kJobGroupHeld) << " jobs left" << ((remaining & kJobGroupHeld) ? ", held" : "");
    return text.str();
}

JobWatchdog::JobWatchdog(std::function<std::string()> describe, std::function<bool()> rescue, std::chrono::seconds stall)
    : m_Describe(std::move(describe))
    , m_Rescue(rescue ? std::move(rescue) : std::function<bool()>([] { return ExecuteOneQueuedJob(); }))
    , m_Stall(stall)
{
    m_Thread = std::thread([this] { Watch(); });
}

JobWatchdog::~JobWatchdog()
{
    // Watch checks m_Stop once per pass, so join waits out the current one. Whatever describe and
    // rescue capture must live until then.
    m_Stop.store(true);
    m_Thread.join();
}

void JobWatchdog::Watch()
{
    uint64_t seen = m_Progress.load(std::memory_order_relaxed);
    auto lastProgress = std::chrono::steady_clock::now();
    while (!m_Stop.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const uint64_t now = m_Progress.load(std::memory_order_relaxed);
        if (now != seen)
        {
            seen = now;
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        const auto stalled = std::chrono::steady_clock::now() - lastProgress;
        if (stalled < m_Stall)
            continue;
        // The exchange limits a watchdog to one failure. With the default stall that comes after
        // 20 s, each later pass runs one rescue, and past 40 s without progress it aborts.
        // Progress restarts the clock but leaves Tripped set.
        if (!m_Tripped.exchange(true))
            ADD_FAILURE() << "no progress for " << m_Stall.count() << " s: " << m_Describe();
        if (stalled > 2 * m_Stall)
        {
            fprintf(stderr, "JobWatchdog: still stuck after running queued jobs: %s\n", m_Describe().c_str());
            abort();
        }
        m_Rescue();
    }
}
