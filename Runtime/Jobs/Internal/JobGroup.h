#pragma once
// The records behind the job queue: job nodes and job groups. Both are pooled, never returned
// to the allocator while the job system runs.
//
// A group's list word carries the group's state in its tag. With T the (even) tag at scheduling:
//   T     scheduled   head = the group's own job chain
//   T + 1 started     head = the dependents list (job chains of groups waiting for this one,
//                     and waiter nodes)
//   T + 2 complete    the next cycle of the record starts from here
// A fence of the cycle holds version T + 2.

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/AtomicNode.h"

#include <atomic>
#include <cstdint>

namespace JobFlags
{
    constexpr uint32_t kIndexMask = 0x1FFFFFFF;
    // Call function(userData, index) instead of function(userData).
    constexpr uint32_t kForEach = 1u << 29;
    // Job kind, not interpreted by the queue: bit 30 multi-job groups, 30 and 31 combined
    // dependencies.
    constexpr uint32_t kMultiJob = 1u << 30;
    constexpr uint32_t kCombineDependencies = 1u << 31;
}

// Set in a group's remaining count while a pending queue or a batch dispatcher still refers to
// the group: then its last job must not recycle it; the holder does.
constexpr uint32_t kJobGroupHeld = 0x80000000u;

struct alignas(16) JobInfo : AtomicLink
{
    union
    {
        JobFunc* single;
        JobForEachFunc* forEach;
    } function = {nullptr};
    void* userData = nullptr;
    uint32_t flags = 0;
    JobGroup* group = nullptr; // null for waiter nodes

    JobInfo* NextJob() const { return static_cast<JobInfo*>(Next()); }
};

// Two whole lines: a record that straddled a third would cost a third transfer between cores.
struct alignas(64) JobGroup
{
    AtomicList list;
    // Unfinished jobs, plus 1 while a completion function is pending; kJobGroupHeld on top.
    std::atomic<uint32_t> remaining{0};
    JobInfo* lastJob = nullptr;
    JobFunc* completion = nullptr;
    void* completionUserData = nullptr;
    // The pending-queue node that carries this group (data word 0 points back here).
    AtomicNode* node = nullptr;
    // Read by whoever starts the group, and by nobody after: a combined wait that started the
    // group itself notes its combining group here instead of hanging a job on the dependents
    // (countsDownCombined), and the completion counts that group down.
    JobFence dependency;
    uint8_t countsDownCombined = 0;
    // Read by CompleteManualJobFenceGroup before it knows the record is still this cycle's.
    std::atomic<uint8_t> manual{0};
    // The first job of every cycle: one record fewer to take, and the scheduling thread writes
    // lines it already holds. Never given back on its own; it goes with the group. While the
    // record is free, its link holds the record in the pool.
    JobInfo ownJob;

    bool IsOwnJob(const JobInfo* job) const { return job == &ownJob; }
};
