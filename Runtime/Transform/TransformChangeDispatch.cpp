/*
 * Hands each change system one bit, queues the hierarchies that have bits raised, and lets a
 * system collect and clear its bits over that queue in parallel. The gather functions size their
 * output with CountChangedUpperBound, then call DispatchChanges, which cuts the queue into ranges
 * and runs GatherRangeJob on each; the job reports raised slots in batches to a callback such as
 * CopyBatch. A hierarchy's m_QueueSlot ties it to the queue: its index there, -1 when out, and
 * briefly -2 while a dispatch is compacting. A system has to be registered, and a slot interested,
 * before a gather can serve it.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <atomic>
#include <cassert>

#define TRELM_LOG_SOURCE "Runtime/Transform/TransformChangeDispatch"

namespace
{
    TransformChangeDispatch* gTransformChangeDispatch = nullptr;

    // Everything one gathering job needs; lives in temporary job memory for the dispatch.
    struct DispatchJobData
    {
        uint64_t systems;
        uint64_t hasChangedMask;
        TransformHierarchy** list;
        // The ranges of all jobs; each job reads and shrinks only the one at its jobIndex.
        BatchRange* ranges;
        TransformChangeDispatch::DispatchCallback* callback;
        // One pointer shared by all jobs of the dispatch, so a callback that writes through it has
        // to cope with concurrent calls.
        void* userData;
        int jobIndex;
    };

    // Walks one range of the queue, hands out the raised slots and compacts the hierarchies that
    // must stay queued to the front of the same range.
    void GatherRangeJob(void* data)
    {
        DispatchJobData& job = *static_cast<DispatchJobData*>(data);
        BatchRange& range = job.ranges[job.jobIndex];
        TransformAccess pairs[TransformChangeDispatch::kBatchSize];
        uint64_t masks[TransformChangeDispatch::kBatchSize];
        int batched = 0;
        uint64_t kept = 0;
        for (uint64_t entry = range.start; entry < range.start + range.count; ++entry)
        {
            TransformHierarchy* h = job.list[entry];
            // With m_ChangedAny 1011, has-changed mask 1000 and systems 0001 (binary), pending is
            // 0011 and the slots are walked; pending then drops to 0010, m_ChangedAny becomes 1010
            // and the hierarchy stays queued for the other system.
            uint64_t pending = h->m_ChangedAny & ~job.hasChangedMask;
            if (pending & job.systems)
            {
                for (int32_t slot = 0; slot != -1; slot = h->m_Next[slot])
                {
                    uint64_t raised = h->m_Changed[slot] & job.systems;
                    if (raised == 0)
                        continue;
                    // Only the requested bits go; those of other systems wait for their own
                    // gather.
                    h->m_Changed[slot] &= ~job.systems;
                    pairs[batched] = TransformAccess{ h, uint32_t(slot) };
                    masks[batched] = raised;
                    // A batch may span several hierarchies. A range with 70 raised slots makes
                    // calls of 32, 32 and, after the loop, 6.
                    if (++batched == TransformChangeDispatch::kBatchSize)
                    {
                        job.callback(job.userData, job.jobIndex, pairs, masks, batched);
                        batched = 0;
                    }
                }
                pending &= ~job.systems;
            }
            // The has-changed bit stays in the bound; it never keeps a hierarchy queued.
            h->m_ChangedAny = pending | (h->m_ChangedAny & job.hasChangedMask);
            if (pending != 0)
            {
                // Kept, but its final index is unknown until the ranges are joined. Being neither
                // -1 nor a valid index, -2 marks it as queued until DispatchChanges renumbers the
                // list.
                h->m_QueueSlot = -2;
                // Compacting in place works because kept never passes the entry being read, so no
                // unread hierarchy is overwritten.
                job.list[range.start + kept++] = h;
            }
            else
            {
                h->m_QueueSlot = -1;
            }
        }
        if (batched > 0)
            job.callback(job.userData, job.jobIndex, pairs, masks, batched);
        range.count = kept;
    }

    struct GatherOutput
    {
        TransformAccess* pairs;
        uint64_t* masks;
        std::atomic<size_t> used;
    };

    void CopyBatch(void* userData, int, const TransformAccess* pairs, const uint64_t* masks, int count)
    {
        GatherOutput& out = *static_cast<GatherOutput*>(userData);
        // Reserves a stretch of the output that no other job gets: counts of 32 and 6 yield
        // positions 0-31 and 32-37, in whichever order the jobs arrive. Relaxed order is enough,
        // as the counter only hands out positions and the results are read after the jobs are
        // synced.
        size_t at = out.used.fetch_add(size_t(count), std::memory_order_relaxed);
        for (int i = 0; i < count; ++i)
        {
            out.pairs[at + i] = pairs[i];
            if (out.masks != nullptr)
                out.masks[at + i] = masks[i];
        }
    }

    // Counts batches, not pairs. GatherRangeJob never sends an empty batch, so any count above
    // zero means a bit was raised.
    void CountBatch(void* userData, int, const TransformAccess*, const uint64_t*, int)
    {
        static_cast<std::atomic<int>*>(userData)->fetch_add(1, std::memory_order_relaxed);
    }
}

TransformChangeDispatch& GetTransformChangeDispatch()
{
    assert(gTransformChangeDispatch != nullptr && "the transform change dispatch is created at start-up");
    return *gTransformChangeDispatch;
}

namespace
{
    // Ahead of every type initialiser and subsystem that registers a system.
    RegisterRuntimeInitializeAndCleanup s_TransformChangeDispatchNode([](void*) { CreateTransformChangeDispatch(); }, [](void*) { DestroyTransformChangeDispatch(); }, -2);
}

void CreateTransformChangeDispatch()
{
    if (gTransformChangeDispatch == nullptr)
        gTransformChangeDispatch = TRELM_NEW(TransformChangeDispatch, kMemDefault)();
}

void DestroyTransformChangeDispatch()
{
    TRELM_DELETE(gTransformChangeDispatch, kMemDefault);
    gTransformChangeDispatch = nullptr;
}

TransformChangeDispatch::TransformChangeDispatch()
    : m_PendingSystems(0)
    , m_KindSystems{}
    , m_AllocatedSystems(0)
    , m_TypeSystems(0)
    , m_HasChangedMask(0)
    , m_KindRecords(nullptr)
    , m_CurrentKinds(nullptr)
{
    // Makes the record with all masks zero, so that hierarchies have one to point at before the
    // first system registers.
    UpdateCurrentKinds();
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    // Records are freed only here because hierarchies hold plain pointers to them.
    while (m_KindRecords != nullptr)
    {
        KindMasksRecord* older = m_KindRecords->older;
        TRELM_DELETE(m_KindRecords, kMemDefault);
        m_KindRecords = older;
    }
}

// Records are never edited once made; a change of systems selects an equal older record or adds a
// new one. Reuse keeps repeated registering and unregistering from growing the list.
bool TransformChangeDispatch::UpdateCurrentKinds()
{
    // The index is the bit number of the ChangeKind: 7 is kChangeLocal (0x80), 0 to 2 are
    // translation, rotation and scale. A system registered only for kChangeParent alters none of
    // these, so the current record is found again.
    const TransformKindMasks now{ m_KindSystems[7], m_KindSystems[0], m_KindSystems[1], m_KindSystems[2] };
    for (KindMasksRecord* record = m_KindRecords; record != nullptr; record = record->older)
    {
        if (record->masks.local == now.local && record->masks.translation == now.translation && record->masks.rotation == now.rotation && record->masks.scale == now.scale)
        {
            m_CurrentKinds = &record->masks;
            return true;
        }
    }
    KindMasksRecord* record = TRELM_NEW(KindMasksRecord, kMemDefault)(KindMasksRecord{ now, m_KindRecords });
    if (record == nullptr)
        return false;
    m_KindRecords = record;
    m_CurrentKinds = &record->masks;
    return true;
}

// Takes the lowest free bit, so a released one is reused: with 0, 1 and 2 taken and 1
// unregistered, the next system gets 1.
int32_t TransformChangeDispatch::RegisterSystem(const char* name, uint32_t kinds)
{
    int32_t bit = 0;
    while (bit < kMaxSystems && (m_AllocatedSystems & (uint64_t(1) << bit)))
        ++bit;
    TRELM_ERROR_FAIL_COND_V(bit == kMaxSystems, -1, "Only up to %d systems are supported in TransformChangeDispatch", kMaxSystems);
    const uint64_t mask = uint64_t(1) << bit;
    // Kept to undo the masks if no record can be made. The name and the allocated bit are set only
    // after that step, so they need no undoing.
    uint64_t before[kKindCount];
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        before[kind] = m_KindSystems[kind];
        if (kinds & (1u << kind))
            m_KindSystems[kind] |= mask;
    }
    if (!UpdateCurrentKinds())
    {
        for (int kind = 0; kind < kKindCount; ++kind)
            m_KindSystems[kind] = before[kind];
        TRELM_ERROR("TransformChangeDispatch: out of memory registering the system '%s'", name);
        return -1;
    }
    m_SystemNames[bit] = name;
    m_AllocatedSystems |= mask;
    return bit;
}

int32_t TransformChangeDispatch::RegisterSystemForTypes(const char* name, uint32_t typeIndex, uint32_t typeCount, uint32_t kinds)
{
    int32_t bit = RegisterSystem(name, kinds);
    if (bit < 0)
        return bit;
    const uint64_t mask = uint64_t(1) << bit;
    m_TypeSystems |= mask;
    // For typeIndex 40 and typeCount 3 the entries 40, 41 and 42 gain the bit, and are created if
    // absent.
    for (uint32_t type = typeIndex; type < typeIndex + typeCount; ++type)
        m_TypeInterest[type] |= mask;
    return bit;
}

int32_t TransformChangeDispatch::RegisterSystemForTypes(const char* name, const TypeRecord& type, uint32_t kinds)
{
    return RegisterSystemForTypes(name, type.runtimeTypeIndex, type.descendantCount, kinds);
}

void TransformChangeDispatch::UnregisterSystem(int32_t* bit)
{
    if (*bit == -1)
        return;
    const uint64_t keep = ~(uint64_t(1) << *bit);
    m_SystemNames[*bit].clear();
    m_AllocatedSystems &= keep;
    m_PendingSystems &= keep;
    for (uint64_t& systems : m_KindSystems)
        systems &= keep;
    // Out of memory, new hierarchies keep the bit in their copies, as hierarchies not
    // refreshed since do: raised for nobody, and the slots' bits stay anyway.
    UpdateCurrentKinds();
    if (m_TypeSystems & ~keep)
    {
        // An entry that falls to 0 stays in the map, so HasTypeInterestEntry still answers true
        // for it.
        for (auto& entry : m_TypeInterest)
            entry.second &= keep;
        m_TypeSystems &= keep;
    }
    *bit = -1;
}

uint64_t TransformChangeDispatch::GetSystemsForKinds(uint32_t kinds) const
{
    uint64_t systems = 0;
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        if (kinds & (1u << kind))
            systems |= m_KindSystems[kind];
    }
    return systems;
}

void TransformChangeDispatch::RefreshKindCopies(TransformHierarchy& h) const
{
    if (m_CurrentKinds != nullptr)
        h.m_Kinds = m_CurrentKinds;
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t slot, int32_t bit, bool interested)
{
    // The hierarchy may have taken its record before this system registered; the current one
    // includes the system's bit.
    RefreshKindCopies(h);
    const uint64_t mask = uint64_t(1) << bit;
    if (interested)
    {
        h.m_Interest[slot] |= mask;
        // m_InterestAny only gains bits here. Clearing one slot leaves it alone, since other slots
        // may still be interested, so it is an upper bound.
        h.m_InterestAny |= mask;
    }
    else
    {
        h.m_Interest[slot] &= ~mask;
        // Drops a change already raised, so the system is not told about a slot it has given up.
        h.m_Changed[slot] &= ~mask;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t slot, int32_t bit) const
{
    return (h.m_Interest[slot] >> bit) & 1;
}

uint64_t TransformChangeDispatch::GetTypeInterest(uint32_t typeIndex) const
{
    // A find, not operator[], so that a query doesn't create an entry.
    auto found = m_TypeInterest.find(typeIndex);
    return found == m_TypeInterest.end() ? 0 : found->second;
}

bool TransformChangeDispatch::HasTypeInterestEntry(uint32_t typeIndex) const
{
    return m_TypeInterest.find(typeIndex) != m_TypeInterest.end();
}

void TransformChangeDispatch::RecomputeTypeInterest(TransformHierarchy& h, uint32_t slot, const uint32_t* typeIndices, int count)
{
    // Interest set by hand for systems outside m_TypeSystems survives; type-driven bits are
    // rebuilt from nothing. With interest 0111, type systems 0110 and types that now give 0100,
    // the result is 0101.
    uint64_t interest = h.m_Interest[slot] & ~m_TypeSystems;
    for (int i = 0; i < count; ++i)
        interest |= GetTypeInterest(typeIndices[i]);
    h.m_Interest[slot] = interest;
    // Raised bits of systems that just lost interest go too.
    h.m_Changed[slot] &= interest;
    h.m_InterestAny |= interest;
}

void TransformChangeDispatch::AddComponentTypeInterest(TransformHierarchy& h, uint32_t slot, uint32_t typeIndex)
{
    uint64_t interest = GetTypeInterest(typeIndex);
    h.m_Interest[slot] |= interest;
    h.m_InterestAny |= interest;
}

void TransformChangeDispatch::QueueHierarchy(TransformHierarchy& h)
{
    // Done even when the hierarchy is already queued: a newly raised system must show up here, or
    // DispatchChanges would return early for it.
    m_PendingSystems |= h.m_ChangedAny;
    if (h.m_QueueSlot == -1 && (h.m_ChangedAny & ~m_HasChangedMask) != 0)
    {
        h.m_QueueSlot = int32_t(m_ChangedHierarchies.size());
        m_ChangedHierarchies.push_back(&h);
    }
}

void TransformChangeDispatch::DequeueHierarchy(TransformHierarchy& h)
{
    if (h.m_QueueSlot >= 0)
    {
        // Fills the hole with the last entry, so the queue's order is not kept: removing B from A,
        // B, C, D leaves A, D, C.
        TransformHierarchy* last = m_ChangedHierarchies.back();
        m_ChangedHierarchies[h.m_QueueSlot] = last;
        last->m_QueueSlot = h.m_QueueSlot;
        m_ChangedHierarchies.pop_back();
    }
    // Has to follow the swap: when h is itself the last entry, the swap writes its old index back.
    h.m_QueueSlot = -1;
}

// Blocks until the gathering is done, then rebuilds the queue from the hierarchies that still have
// other systems' bits raised.
void TransformChangeDispatch::DispatchChanges(uint64_t systems, DispatchCallback* callback, void* userData)
{
    if ((systems & m_PendingSystems) == 0 || m_ChangedHierarchies.empty())
        return;
    const int itemCount = int(m_ChangedHierarchies.size());
    BatchRange ranges[kMaxBatchJobCount];
    const bool haveQueue = GetJobQueue() != nullptr;
    const int rangeCount = ConfigureBatchRanges(ranges, itemCount, 1); // one range without workers

    DispatchJobData* jobs = static_cast<DispatchJobData*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(DispatchJobData) * rangeCount));
    JobFence fences[kMaxBatchJobCount];
    TransformHierarchy** list = m_ChangedHierarchies.data();
    for (int j = 0; j < rangeCount; ++j)
    {
        jobs[j] = DispatchJobData{ systems, m_HasChangedMask, list, ranges, callback, userData, j };
        if (!haveQueue)
        {
            for (uint64_t e = ranges[j].start; e < ranges[j].start + ranges[j].count; ++e)
                SyncTransformHierarchy(*list[e]);
            GatherRangeJob(&jobs[j]);
            continue;
        }
        // The job may only touch a hierarchy after the jobs writing it are done.
        JobFence dependencies[64];
        int dependencyCount = 0;
        JobFence combined;
        for (uint64_t e = ranges[j].start; e < ranges[j].start + ranges[j].count; ++e)
        {
            JobFence& fence = list[e]->m_Fence;
            if (fence.IsNull())
                continue;
            // Neighbouring hierarchies often share a fence, so a repeat of the last one is
            // skipped; a repeat further back is merely added again.
            if (dependencyCount == 0 || !(dependencies[dependencyCount - 1] == fence))
            {
                // A full array is folded into one fence that takes the first place. With 100
                // distinct fences, the first 64 become one and the array ends with 37.
                if (dependencyCount == 64)
                {
                    combined = ScheduleDependencies(nullptr, nullptr, dependencies, dependencyCount);
                    dependencies[0] = combined;
                    dependencyCount = 1;
                }
                dependencies[dependencyCount++] = fence;
            }
            // The gathering job now carries this dependency, and it is synced before this function
            // returns.
            fence.Clear();
        }
        if (dependencyCount == 1)
            combined = dependencies[0];
        else if (dependencyCount > 1)
            combined = ScheduleDependencies(nullptr, nullptr, dependencies, dependencyCount);
        ScheduleJobDepends(fences[j], GatherRangeJob, &jobs[j], combined, kJobFlagNoDependency);
    }
    m_PendingSystems &= ~systems;
    // The code below reads the ranges and the list that the jobs write, and frees their data, so
    // they must be finished.
    if (haveQueue)
        SyncFences(fences, rangeCount);

    // Close the gaps the jobs left behind the hierarchies they kept.
    for (int j = 0; j + 1 < rangeCount; ++j)
    {
        // If ranges starting at 0 and 4 kept 2 and 3 hierarchies, places 2 and 3 are holes, to be
        // filled with entries taken from elsewhere in the list.
        while (ranges[j].start + ranges[j].count < ranges[j + 1].start)
        {
            const int taken = CombineJobResultsTakeLast(ranges, rangeCount, j);
            if (taken < 0)
                break;
            list[ranges[j].start + ranges[j].count] = list[taken];
            ++ranges[j].count;
        }
    }
    const int length = CombineJobResultsEnd(ranges, rangeCount);
    m_ChangedHierarchies.resize(size_t(length));
    // Replaces the -2 marks and the indexes of moved entries; DequeueHierarchy relies on them
    // being exact.
    for (int i = 0; i < length; ++i)
        m_ChangedHierarchies[i]->m_QueueSlot = i;
    TRELM_FREE(kMemTempJobAlloc, jobs);
}

size_t TransformChangeDispatch::CountChangedUpperBound(uint64_t systems)
{
    if ((m_PendingSystems & systems) == 0)
        return 0;
    size_t bound = 0;
    for (TransformHierarchy* h : m_ChangedHierarchies)
    {
        if ((h->m_InterestAny & systems) && (h->m_ChangedAny & systems))
        {
            SyncTransformHierarchy(*h);
            // A slot yields at most one pair per dispatch, however many systems raised it, so the
            // root's subtree size bounds the hierarchy's share.
            bound += h->m_SubtreeSize[0];
        }
    }
    return bound;
}

size_t TransformChangeDispatch::GatherChanged(int32_t bit, AccessArray& pairs)
{
    pairs.clear();
    if (bit < 0)
        return 0;
    const uint64_t systems = uint64_t(1) << bit;
    size_t bound = CountChangedUpperBound(systems);
    if (bound == 0)
        return 0;
    // Sized before the dispatch because the jobs write straight into the storage, which must not
    // move; afterwards it is cut to the number used.
    pairs.resize(bound);
    GatherOutput out{ pairs.data(), nullptr, { 0 } };
    DispatchChanges(systems, CopyBatch, &out);
    pairs.resize(out.used.load());
    return pairs.size();
}

size_t TransformChangeDispatch::GatherChangedWithMasks(uint64_t systems, AccessArray& pairs, MaskArray& masks)
{
    pairs.clear();
    masks.clear();
    size_t bound = CountChangedUpperBound(systems);
    if (bound == 0)
        return 0;
    pairs.resize(bound);
    masks.resize(bound);
    // CopyBatch writes both arrays at the same reserved position, so masks[i] belongs to pairs[i].
    GatherOutput out{ pairs.data(), masks.data(), { 0 } };
    DispatchChanges(systems, CopyBatch, &out);
    pairs.resize(out.used.load());
    masks.resize(pairs.size());
    return pairs.size();
}

bool TransformChangeDispatch::AnyChanged(uint64_t systems)
{
    std::atomic<int> batches{ 0 };
    DispatchChanges(systems, CountBatch, &batches);
    return batches.load() > 0;
}
