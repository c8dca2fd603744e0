// The animators' two update passes over the outputs of a director stage: the forward pass (root
// motion, animation events, root motion applied) and the write pass (the pose evaluated, a
// human's IK passes with their script messages, the pose written into the hierarchy and the
// animated properties). One job per animator however many outputs feed it. The evaluations run
// on job workers, batched by the square root of the job count, and the writes run grouped by
// transform hierarchy, so no two workers write one hierarchy; script callbacks run on the main
// thread between the steps, and script messages are refused while the workers run.

#include "Modules/Animation/Animator.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/AvatarTransformBindings.h"
#include "Modules/Animation/TransformWriteBack.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarKernels.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/SkeletonPoseValues.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableTreePrefetch.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/PrefetchForRead.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

using namespace orvane;

namespace
{
// What every walk reads (the liveness check, the animator, its first input) comes first.
struct PassJob
{
    int32_t animatorID = 0;
    bool fireEvents = false;
    uint64_t collectedAt = 0; // the registry's unregistration count when the job was made
    AnimatorJob job;
    TransformHierarchy* hierarchy = nullptr; // the animator's, read when its group is formed
    PlayableHandle tree; // the first input's source, whose tree a batch asks for ahead
    dynamic_array<ClipEventWindow> events{ kMemAnimation };
};

// The jobs of one transform hierarchy, in list order: one worker writes them one after another.
struct WriteGroup
{
    PassJob* const* first;
    size_t count;
};

// A job beside its hierarchy, so the grouping's sort compares keys without reading the jobs.
struct HierarchyKey
{
    TransformHierarchy* hierarchy;
    PassJob* job;
};

// A pass's working arrays, kept from frame to frame (cleared, their room kept), so that a steady
// frame allocates nothing for them. The jobs past `used` are spares whose arrays keep their room.
struct PassScratch
{
    dynamic_array<PassJob> jobs{ kMemAnimation };
    size_t used = 0;
    dynamic_array<Playable*> sources{ kMemAnimation }; // the outputs' sources, read once a pass
    dynamic_array<PassJob*> valid{ kMemAnimation };
    dynamic_array<PassJob*> humans{ kMemAnimation };
    dynamic_array<PassJob*> sorted{ kMemAnimation };
    dynamic_array<HierarchyKey> keys{ kMemAnimation };
    dynamic_array<WriteGroup> groups{ kMemAnimation };

    PassJob& AddJob()
    {
        if (used == jobs.size())
            jobs.emplace_back();
        PassJob& job = jobs[used++];
        job.job.animator = nullptr;
        job.job.inputs.clear();
        job.animatorID = 0;
        job.collectedAt = 0;
        job.tree = PlayableHandle::Null();
        job.events.clear();
        job.fireEvents = false;
        return job;
    }
    // The jobs' own arrays are cleared when AddJob hands them out again: a walk over every job
    // here would meet each one's lines cold once more.
    void Clear()
    {
        used = 0;
        sources.clear();
        valid.clear();
        humans.clear();
        sorted.clear();
        keys.clear();
        groups.clear();
    }
};

// One kept set per nesting level of the passes (the main thread's; a manual update from a
// callback inside a pass runs a pass within it). Deeper nesting borrows a set of its own.
constexpr size_t kKeptScratchLevels = 4;
PassScratch* s_KeptScratch[kKeptScratchLevels] = {};
size_t s_ScratchDepth = 0;

class ScratchLease
{
public:
    ScratchLease()
    {
        if (s_ScratchDepth < kKeptScratchLevels)
        {
            PassScratch*& kept = s_KeptScratch[s_ScratchDepth];
            if (kept == nullptr)
                kept = TRELM_NEW(PassScratch, kMemAnimation)();
            m_Scratch = kept;
            m_Kept = true;
        }
        else
            m_Scratch = TRELM_NEW(PassScratch, kMemAnimation)();
        ++s_ScratchDepth;
    }
    ~ScratchLease()
    {
        --s_ScratchDepth;
        if (m_Kept)
            m_Scratch->Clear();
        else
            TRELM_DELETE(m_Scratch, kMemAnimation);
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    PassScratch& operator*() const { return *m_Scratch; }

private:
    PassScratch* m_Scratch = nullptr;
    bool m_Kept = false;
};

// The passes run over outputs that registered them, which only animation outputs do.
Animator* TargetAnimator(PlayableOutput* output)
{
    AnimationOutputTarget* target = output != nullptr ? static_cast<AnimationPlayableOutput*>(output)->GetTarget() : nullptr;
    return target != nullptr ? target->GetTargetAnimator() : nullptr;
}

// Whether object still lives under id. Nothing unregistered since `since` answers it without
// the registry's table: a lookup there per check, scattered through a table as large as the
// scene, grew each animator's cost with the animator count.
bool StillRegistered(int32_t id, const Object* object, uint64_t since)
{
    return Object::GetUnregistrationCount() == since || Object::IDToPointer(id) == object;
}

// A job stays valid while its animator lives bound: a script callback may have rebound or
// destroyed it.
bool IsValidJob(const PassJob& job)
{
    if (!StillRegistered(job.animatorID, job.job.animator, job.collectedAt))
        return false;
    const Animator& animator = *job.job.animator;
    return animator.GetAvatarDataSet().valid && animator.GetBindingConstant() != nullptr;
}

bool StillLives(const PassJob& job)
{
    return StillRegistered(job.animatorID, job.job.animator, job.collectedAt);
}

xform WorldXform(Transform& transform)
{
    const Vector3f p = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    const Vector3f s = transform.GetWorldScaleLossy();
    return xform{ float3{ p.x, p.y, p.z, 0 }, float4{ q.x, q.y, q.z, q.w }, float3{ s.x, s.y, s.z, 1 } };
}

struct JobSpan
{
    PassJob* first;
    PassJob* last;
    PassJob* begin() const { return first; }
    PassJob* end() const { return last; }
};

// Ahead of a walk's job i: the animator and inputs two jobs on are asked for, and the blocks and
// source playable of the next one, whose animator and inputs have arrived by then. On the main
// thread a callback may have destroyed the next animator: its blocks are read only while it
// lives. A batch's jobs were checked just before it, and nothing calls out while it runs.
template<bool kChecked = false, class At>
void PrefetchAhead(size_t i, size_t end, const At& at)
{
    if (i + 2 < end)
    {
        const AnimatorJob& job = at(i + 2).job;
        PrefetchLines<128>(job.animator);
    }
    if (i + 1 < end)
    {
        const PassJob& next = at(i + 1);
        if (kChecked || StillLives(next))
            next.job.animator->PrefetchPassData();
        if (!next.job.inputs.empty())
            PrefetchLines<128>(next.job.inputs[0].resolved);
    }
}

// The jobs of a pass, one per animator; culled, disabled (unless manual) and unbindable animators
// are left out. sources (or null) holds the outputs' sources as read before the walk: they stand
// until a binding calls out, which may destroy playables.
void CollectJobs(PassScratch& scratch, PlayableOutput* const* outputs, size_t count, bool forward, bool manual, Playable* const* sources)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 2 < count)
            PrefetchLines<128>(outputs[i + 2]);
        Animator* animator = TargetAnimator(outputs[i]);
        Playable* source = sources != nullptr ? sources[i] : outputs[i] != nullptr ? outputs[i]->GetSourcePlayable() : nullptr;
        if (animator == nullptr || source == nullptr || (!animator->GetEnabled() && !manual))
            continue;
        const int32_t id = animator->GetInstanceID();
        const uint64_t unregistrations = Object::GetUnregistrationCount();
        if (!animator->IsPrepared())
            sources = nullptr;
        if (!animator->Prepare() || !StillRegistered(id, animator, unregistrations))
            continue;
        // Forced, a culled animator still runs its forward pass (it just became visible).
        if (!animator->IsVisible() && (!forward || (animator->GetCullingMode() == Animator::kCullCompletely && !animator->IsForcedEvaluation())))
            continue;
        // The usual source, the animator's own controller playable, needs no cast.
        AnimatorControllerPlayable* const own = animator->GetControllerPlayable();
        AnimationPlayable* const animation = own != nullptr && source == own ? own : dynamic_cast<AnimationPlayable*>(source);
        const AnimatorJobInput input{ outputs[i]->GetWeight(), source->GetHandle(), std::max(outputs[i]->GetSourceOutputPort(), 0), source, animation };
        // Only an animator of several outputs can have a job already: the search stays off the
        // common path, which would otherwise cost the square of the animator count.
        PassJob* const begin = scratch.jobs.data();
        PassJob* const end = begin + scratch.used;
        PassJob* found = animator->GetBoundOutputs().size() > 1
            ? std::find_if(begin, end, [&](const PassJob& job) { return job.job.animator == animator; })
            : end;
        if (found != end)
        {
            // The own controller playable goes first, on port 0.
            if (own != nullptr && source == own)
                found->job.inputs.push_front(AnimatorJobInput{ input.weight, input.source, 0, input.resolved, input.animation });
            else
                found->job.inputs.push_back(input);
            continue;
        }
        animator->GetStreamHandles().RefreshTransforms();
        PassJob& job = scratch.AddJob();
        job.job.animator = animator;
        job.animatorID = id;
        job.collectedAt = unregistrations;
        job.job.inputs.push_back(AnimatorJobInput{ input.weight, input.source, 0, input.resolved, input.animation });
        job.tree = input.source;
        job.fireEvents = animator->HasEvents() && animator->GetFireEvents();
    }
}

// The disallow-send-message word's bit that refuses script messages.
constexpr uint32_t kRefuseSendMessage = 4;

// work(item) for every item on the job workers: at least ceil(sqrt(n)) items a batch, cut into
// min(2 x workers + 2, batches, 16) jobs, all done on return. Script messages are refused
// meanwhile.
template<class Item, class Work>
void RunBatched(Item* items, size_t count, const Work& work)
{
    if (count == 0)
        return;
    // Below this many jobs the animators' trees stay in the caches from frame to frame, where the
    // trees' hops ahead would only add work.
    constexpr size_t kTreesAheadFrom = 1024;
    struct Batches
    {
        Item* items;
        const Work* work;
        bool treesAhead;
        BatchRange ranges[kMaxBatchJobCount];
    } batches{ items, &work, count >= kTreesAheadFrom, {} };
    const int minimum = int(std::sqrt(float(count)) + 0.99999994f);
    const int jobs = ConfigureBatchRanges(batches.ranges, int(count), minimum);
    JobForEachFunc* const batch = [](void* userData, unsigned index) {
        Batches& b = *static_cast<Batches*>(userData);
        const BatchRange& range = b.ranges[index];
        const uint64_t end = range.start + range.count;
        if constexpr (std::is_same_v<Item, PassJob*>)
        {
            if (!b.treesAhead)
            {
                for (uint64_t i = range.start; i < end; ++i)
                {
                    PrefetchAhead<true>(size_t(i), size_t(end), [&b](size_t k) -> const PassJob& { return *b.items[k]; });
                    (*b.work)(b.items[i]);
                }
                return;
            }
            // Each job's playable tree is asked for kDepth jobs ahead, a hop a job.
            constexpr uint64_t kAhead = PlayableTreePrefetch::kDepth;
            PlayableTreePrefetch trees;
            for (uint64_t k = range.start; k < std::min(range.start + kAhead, end); ++k)
                trees.Start(b.items[k]->tree);
            for (uint64_t i = range.start; i < end; ++i)
            {
                trees.Step();
                if (i + kAhead < end)
                    trees.Start(b.items[i + kAhead]->tree);
                PrefetchAhead<true>(size_t(i), size_t(end), [&b](size_t k) -> const PassJob& { return *b.items[k]; });
                (*b.work)(b.items[i]);
            }
        }
        else
        {
            for (uint64_t i = range.start; i < end; ++i)
                (*b.work)(b.items[i]);
        }
    };
    const uint32_t refused = SetDisallowSendMessageFlags(GetDisallowSendMessageFlags() | kRefuseSendMessage);
    if (GetJobQueue() != nullptr)
    {
        JobFence fence;
        ScheduleJobForEach(fence, batch, &batches, jobs, nullptr);
        SyncFence(fence);
    }
    else
    {
        // Without a job system (tools, some tests) the batches run here.
        for (int j = 0; j < jobs; ++j)
            batch(&batches, unsigned(j));
    }
    SetDisallowSendMessageFlags(refused);
}

TransformHierarchy* HierarchyOf(const PassJob& job)
{
    return job.job.animator->GetGameObject().GetTransformPtr()->GetTransformAccessUnsynced().hierarchy;
}

// The IK job: the solve when a layer asked for the pass (hints on the frame's first), then the
// human skeleton retargeted into the avatar's pose for the write.
void SolveAndRetargetHumanIK(AnimatorAvatarDataSet& set)
{
    if (set.output->m_IKPass != 0)
        EvaluateHumanIK(*set.constant, *set.input, *set.workspace, *set.memory, *set.output, set.output->m_IKHints != 0);
    WriteHumanIKPose(*set.constant, *set.input, *set.workspace, *set.memory, *set.output);
}

// The step of the pass: the first output's graph's last delta; unscaled time in update mode 2.
float PassDeltaTime(PlayableOutput* const* outputs, size_t count, const Animator& animator)
{
    if (animator.GetUpdateMode() == Animator::kUpdateUnscaledTime && Object::IsWorldPlaying())
        return GetTimeSource().GetUnscaledDeltaTime();
    PlayableGraph* graph = count != 0 && outputs[0] != nullptr ? outputs[0]->GetGraph() : nullptr;
    return graph != nullptr ? float(graph->GetLastDeltaTime()) : 0.0f;
}
} // namespace

void Animator::UpdateAvatars(PlayableOutput* const* outputs, size_t count, bool forward, bool write, bool manual)
{
    ScratchLease lease;
    PassScratch& scratch = *lease;
    bool bindingCalledOut = false;
    if (forward)
    {
        scratch.sources.resize_uninitialized(count);
        for (size_t i = 0; i < count; ++i)
        {
            if (i + 2 < count)
                PrefetchLines<128>(outputs[i + 2]);
            Animator* animator = TargetAnimator(outputs[i]);
            Playable* source = animator != nullptr ? outputs[i]->GetSourcePlayable() : nullptr;
            scratch.sources[i] = source;
            if (animator != nullptr && source == nullptr)
            {
                bindingCalledOut = bindingCalledOut || !animator->IsPrepared();
                animator->Prepare();
            }
        }
    }
    CollectJobs(scratch, outputs, count, forward, manual, forward && !bindingCalledOut ? scratch.sources.data() : nullptr);
    const JobSpan jobs{ scratch.jobs.data(), scratch.jobs.data() + scratch.used };
    if (forward)
    {
        // The root transform is read, and playables allocate, on the main thread: allocation
        // links shared clips' listener lists. Nothing here calls out, so one walk does each
        // animator's part while its objects are in cache.
        dynamic_array<PassJob*>& valid = scratch.valid;
        bool anyBehaviours = false;
        for (PassJob& job : jobs)
        {
            PrefetchAhead(size_t(&job - jobs.first), scratch.used, [&jobs](size_t k) -> const PassJob& { return jobs.first[k]; });
            Animator& animator = *job.job.animator;
            animator.SetPassDeltaTime(PassDeltaTime(outputs, count, animator));
            animator.m_StreamHandles.ReadPropertyValues();
            SyncFence(animator.m_JobFence);
            animator.m_AvatarDataSet.memory->m_PoseWritten = false;
            if (!IsValidJob(job))
                continue;
            animator.m_AvatarDataSet.memory->m_AvatarX = WorldXform(*animator.GetGameObject().GetTransformPtr());
            animator.PrepareJobAllocations(job.job);
            valid.push_back(&job);
            anyBehaviours = anyBehaviours || animator.HasBehaviours();
        }
        RunBatched(valid.data(), valid.size(), [](PassJob* job) {
            Animator& animator = *job->job.animator;
            animator.ProcessRootMotionPass(job->job);
            if ((animator.m_BusyFlags & kBusyEvents) == 0)
                for (const AnimatorJobInput& input : job->job.inputs)
                    if (AnimationPlayable* playable = input.ResolveAnimation())
                        playable->CollectAnimationEvents(job->events, 1.0f);
        });
        // Events on the main thread: a receiver may destroy or rebind its animator.
        bool calledOut = false;
        for (PassJob& job : jobs)
        {
            if (!job.fireEvents || !IsValidJob(job) || (job.job.animator->m_BusyFlags & kBusyEvents) != 0)
                continue;
            Animator& animator = *job.job.animator;
            calledOut = calledOut || !job.events.empty();
            animator.m_BusyFlags |= kBusyEvents;
            for (const ClipEventWindow& window : job.events)
            {
                if (!IsValidJob(job))
                    break;
                AnimationClip::FireAnimationEvents(window, animator);
            }
            if (IsValidJob(job))
                animator.m_BusyFlags &= ~uint32_t(kBusyEvents);
            job.events.clear();
        }
        // Without a call out since the walk above, it found every animator that has behaviours.
        if (anyBehaviours || calledOut)
            for (PassJob& job : jobs)
                if (IsValidJob(job) && job.job.animator->HasBehaviours())
                    job.job.animator->FireStateMachineBehaviours(kStateMachineBehaviourStateEnter | kStateMachineBehaviourStateExit | kStateMachineBehaviourStateUpdate, -1);
        for (PassJob& job : jobs)
        {
            PrefetchAhead(size_t(&job - jobs.first), scratch.used, [&jobs](size_t k) -> const PassJob& { return jobs.first[k]; });
            if (!StillLives(job))
                continue;
            Animator& animator = *job.job.animator;
            animator.RefreshControllerPlayables();
            for (AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
                playable->MarkUpdated();
            if (IsValidJob(job))
                animator.ApplyRootMotion();
            if (StillLives(job) && !animator.IsVisible() && PassDeltaTime(outputs, count, animator) != 0.0f)
                animator.m_ForcedEvaluation = false;
        }
    }
    if (!write)
        return;
    dynamic_array<PassJob*>& valid = scratch.valid;
    dynamic_array<PassJob*>& humans = scratch.humans;
    valid.clear();
    // The animation pass changes no animator's layer count: the IK passes are counted here.
    int32_t ikPasses = 0;
    for (PassJob& job : jobs)
    {
        PrefetchAhead(size_t(&job - jobs.first), scratch.used, [&jobs](size_t k) -> const PassJob& { return jobs.first[k]; });
        if (!IsValidJob(job))
            continue;
        Animator& animator = *job.job.animator;
        if (!forward)
            animator.SetPassDeltaTime(PassDeltaTime(outputs, count, animator));
        // Synced here, the hierarchy takes the workers' writes without waiting on anything.
        Transform& root = *animator.GetGameObject().GetTransformPtr();
        job.hierarchy = root.GetTransformAccess().hierarchy;
        AnimatorAvatarDataSet& set = animator.m_AvatarDataSet;
        set.memory->m_AvatarX = WorldXform(root);
        animator.PrepareJobAllocations(job.job);
        valid.push_back(&job);
        ikPasses = std::max(ikPasses, animator.GetIKPassCount());
        if (set.human)
        {
            // The frame's first IK recomputes the goals' hints.
            set.output->m_IKHints = 1;
            set.output->m_IKPass = 1;
            humans.push_back(&job);
        }
    }

    // Runs of one hierarchy, each in list order, so the writes repeat whatever the workers. Only
    // poses still marked are written. Script callbacks may have moved transforms between
    // hierarchies: after them the hierarchies are read again.
    auto groupHierarchies = [&scratch](const dynamic_array<PassJob*>& written, bool reread) {
        dynamic_array<HierarchyKey>& keys = scratch.keys;
        keys.resize_uninitialized(written.size());
        for (size_t i = 0; i < written.size(); ++i)
        {
            PassJob* job = written[i];
            if (reread)
                job->hierarchy = HierarchyOf(*job);
            keys[i] = HierarchyKey{ job->hierarchy, job };
        }
        // Equal hierarchies keep their list order by the jobs' places in the pass's array (a
        // stable sort would take a buffer from the heap every pass).
        std::sort(keys.begin(), keys.end(), [](const HierarchyKey& a, const HierarchyKey& b) {
            return a.hierarchy != b.hierarchy ? std::less<TransformHierarchy*>()(a.hierarchy, b.hierarchy) : std::less<PassJob*>()(a.job, b.job);
        });
        dynamic_array<PassJob*>& sorted = scratch.sorted;
        sorted.resize_uninitialized(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            sorted[i] = keys[i].job;
        dynamic_array<WriteGroup>& groups = scratch.groups;
        groups.clear();
        for (size_t i = 0; i < sorted.size(); ++i)
            if (i == 0 || keys[i].hierarchy != keys[i - 1].hierarchy)
                groups.push_back(WriteGroup{ sorted.data() + i, 1 });
            else
                ++groups.back().count;
    };
    auto writeGroups = [&scratch]() {
        RunBatched(scratch.groups.data(), scratch.groups.size(), [](const WriteGroup& group) {
            for (size_t i = 0; i < group.count; ++i)
                group.first[i]->job.animator->WriteTransforms();
        });
    };
    auto writeHierarchies = [&](const dynamic_array<PassJob*>& written) {
        groupHierarchies(written, true);
        writeGroups();
    };
    // With no human (so no IK callback between) and no two animators in one hierarchy, each
    // animator's pose is written by the worker that evaluated it, while its values are in cache.
    groupHierarchies(valid, false);
    const bool anyHuman = !humans.empty();
    const bool writtenByPass = !anyHuman && scratch.groups.size() == valid.size();
    if (writtenByPass)
    {
        RunBatched(valid.data(), valid.size(), [](PassJob* job) {
            Animator& animator = *job->job.animator;
            animator.ProcessAnimationPass(job->job);
            animator.m_AvatarDataSet.output->m_NeedsWrite = 1;
            animator.WriteTransforms();
        });
    }
    else
    {
        RunBatched(valid.data(), valid.size(), [](PassJob* job) {
            job->job.animator->ProcessAnimationPass(job->job);
            job->job.animator->m_AvatarDataSet.output->m_NeedsWrite = 1;
        });
    }
    // Script callbacks may have moved transforms: synced again before the workers write them.
    auto syncRoots = [](const dynamic_array<PassJob*>& written) {
        for (PassJob* job : written)
            (void)job->job.animator->GetGameObject().GetTransformPtr()->GetTransformAccess();
    };
    auto dropInvalid = [](dynamic_array<PassJob*>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const PassJob* job) { return !IsValidJob(*job); }), list.end());
    };

    if (anyHuman)
    {
        RunBatched(humans.data(), humans.size(), [](PassJob* job) {
            Animator& animator = *job->job.animator;
            AnimatorAvatarDataSet& set = animator.m_AvatarDataSet;
            // A single layer (or none) evaluates the IK pose itself: no layered limb pose.
            const bool direct = set.input->m_DirectIK != 0 || animator.m_MaxLayerCount <= 1;
            PrepareHumanIK(*set.constant, *set.input, *set.workspace, *set.memory, *set.output, direct);
            SolveAndRetargetHumanIK(set);
        });
        writeHierarchies(humans);
    }
    // The IK messages may destroy or rebind animators: every later step checks the jobs again.
    bool called = false;
    for (int32_t pass = 0; pass < ikPasses && !humans.empty(); ++pass)
    {
        bool anyActive = false;
        for (PassJob* job : humans)
        {
            if (!IsValidJob(*job))
                continue;
            Animator& animator = *job->job.animator;
            const bool active = animator.IsIKPassActive(pass);
            if (active)
                animator.SendIKMessage(pass);
            if (!IsValidJob(*job))
                continue;
            AvatarOutput& output = *animator.m_AvatarDataSet.output;
            output.m_IKHints = 0;
            output.m_IKPass = active ? 1 : 0;
            output.m_NeedsWrite = active ? 1 : 0;
            anyActive = anyActive || active;
        }
        dropInvalid(humans);
        // A pass nobody asked for would only repeat the pose the last one left.
        if (!anyActive)
            continue;
        called = true;
        syncRoots(humans);
        RunBatched(humans.data(), humans.size(), [](PassJob* job) { SolveAndRetargetHumanIK(job->job.animator->m_AvatarDataSet); });
        writeHierarchies(humans);
    }
    dropInvalid(valid);
    if (called)
        syncRoots(valid);
    // Without a human no callback ran since the hierarchies were grouped.
    if (anyHuman)
        writeHierarchies(valid);
    else if (!writtenByPass)
        writeGroups();
    // The dispatch's queue is shared: filled here, in list order, so it repeats too.
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    for (PassJob* job : valid)
        dispatch.QueueHierarchy(*job->hierarchy);

    // The property writes tell their components, which may send messages on: not refused here.
    for (PassJob& job : jobs)
    {
        PrefetchAhead(size_t(&job - jobs.first), scratch.used, [&jobs](size_t k) -> const PassJob& { return jobs.first[k]; });
        if (IsValidJob(job))
            job.job.animator->FinishWrite();
    }
}

void Animator::PrefetchPassData() const
{
    PrefetchLines<64>(this);
    const char* const first = reinterpret_cast<const char*>(&m_BoundOutputs);
    PrefetchForRead(first, size_t(reinterpret_cast<const char*>(&m_JobFence + 1) - first));
    PrefetchLines<128>(GetGameObjectPtr());
    PrefetchLines<64>(m_AvatarDataSet.memory);
    PrefetchLines<64>(m_AvatarDataSet.input);
    PrefetchLines<64>(m_AvatarDataSet.output);
    PrefetchLines<64>(m_AvatarDataSet.workspace);
    PrefetchLines<64>(m_BindingConstant);
    PrefetchLines<64>(m_ControllerPlayables.data());
}

void Animator::ReleasePassScratch()
{
    for (PassScratch*& kept : s_KeptScratch)
    {
        if (kept != nullptr)
            TRELM_DELETE(kept, kMemAnimation);
        kept = nullptr;
    }
}

void Animator::ApplyRootMotion()
{
    GameObject& gameObject = GetGameObject();
    const int32_t id = GetInstanceID();
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    m_BusyFlags |= kBusyRootMotion;
    const bool scripted = gameObject.WillHandleMessage(EngineMessages::kOnAnimatorMoveMessage);
    if (scripted)
        gameObject.SendMessageAny(EngineMessages::kOnAnimatorMoveMessage, nullptr);
    if (!StillRegistered(id, this, unregistrations))
        return;
    const bool moved = FireStateMachineBehaviours(kStateMachineBehaviourStateMove, -1);
    if (!StillRegistered(id, this, unregistrations))
        return;
    if (m_AvatarDataSet.valid && !scripted && !moved && m_ApplyRootMotion)
        ApplyBuiltinRootMotion();
    if (StillRegistered(id, this, unregistrations))
        m_BusyFlags &= ~uint32_t(kBusyRootMotion);
}

bool Animator::FireStateMachineBehaviours(uint32_t mask, int32_t layer)
{
    if (m_HasBehaviours == 0)
        return false;
    const int32_t id = GetInstanceID();
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    bool any = false;
    // Gathered again through the outputs' handles: a playable may have gone since.
    RebuildControllerPlayables();
    const dynamic_array<AnimatorControllerPlayable*> playables = m_ControllerPlayables;
    for (AnimatorControllerPlayable* playable : playables)
    {
        // A behaviour may destroy this animator, or rebind it and so drop the playables.
        if (!StillRegistered(id, this, unregistrations))
            break;
        RebuildControllerPlayables();
        if (std::find(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), playable) == m_ControllerPlayables.end())
            continue;
        any = playable->SendStateMachineBehaviours(mask, layer) || any;
    }
    return any;
}

void Animator::ApplyBuiltinRootMotion()
{
    const int32_t id = GetInstanceID();
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    GameObject& gameObject = GetGameObject();
    const xform& root = m_AvatarDataSet.memory->m_AvatarX;
    float4 q = root.q;
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    const float k = length > 1e-30f ? 1.0f / std::sqrt(length) : 0.0f;
    const Quaternionf rotation = length > 1e-30f ? Quaternionf(q.x * k, q.y * k, q.z * k, q.w * k) : Quaternionf(0, 0, 0, 1);
    // The receivers (bodies) read the frame's delta; the handled flag keeps the transform to them.
    RootMotionData data{ Vector3f(m_RootMotion.deltaPosition.x, m_RootMotion.deltaPosition.y, m_RootMotion.deltaPosition.z), rotation, 0.0f, false };
    gameObject.SendMessageAny(EngineMessages::kOnAnimatorMoveBuiltinMessage, &data);
    if (!StillRegistered(id, this, unregistrations) || data.didApply || !m_AvatarDataSet.valid)
        return;
    gameObject.GetTransformPtr()->SetPositionAndRotation(Vector3f(root.t.x, root.t.y, root.t.z), rotation);
}

int32_t Animator::GetIKPassCount() const
{
    if (m_MaxLayerCount > 0)
        return m_MaxLayerCount;
    return m_AvatarDataSet.input != nullptr && m_AvatarDataSet.input->m_IKFlag != 0 ? 1 : 0;
}

bool Animator::IsIKPassActive(int32_t pass) const
{
    if (pass == 0 && m_AvatarDataSet.input != nullptr && m_AvatarDataSet.input->m_IKFlag != 0)
        return true;
    for (const AnimatorControllerPlayable* playable : m_ControllerPlayables)
        if (playable->HasIKPass(pass))
            return true;
    return false;
}

void Animator::SendIKMessage(int32_t layer)
{
    const int32_t id = GetInstanceID();
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    GameObject& gameObject = GetGameObject();
    m_BusyFlags |= kBusyIK;
    if (gameObject.WillHandleMessage(EngineMessages::kOnAnimatorIKMessage))
    {
        // A script's receiver reads the argument's record, not a bare integer.
        MessageData argument = MessageData::OfInt(layer);
        gameObject.SendMessageAny(EngineMessages::kOnAnimatorIKMessage, &argument);
    }
    if (!StillRegistered(id, this, unregistrations))
        return;
    FireStateMachineBehaviours(kStateMachineBehaviourStateIK, layer);
    if (StillRegistered(id, this, unregistrations))
        m_BusyFlags &= ~uint32_t(kBusyIK);
}

void Animator::WriteTransforms()
{
    AvatarOutput& output = *m_AvatarDataSet.output;
    if (m_BindingConstant == nullptr || m_AvatarDataSet.workspace->m_Values == nullptr || output.m_NeedsWrite == 0)
        return;
    output.m_NeedsWrite = 0;
    m_BusyFlags |= kBusyWriting;
    if (m_HasTransformHierarchy)
    {
        // The human bones from the retargeted pose; the root (node 0) is the animator's own.
        const SkeletonPose* pose = m_AvatarDataSet.workspace->m_SkeletonPose;
        if (m_AvatarDataSet.human && pose != nullptr && m_AvatarDataSet.transforms != nullptr)
            WriteSkeletonPoseToTransforms(*m_AvatarDataSet.transforms, *pose, 1, 0);
        const Transform* rootMotion = m_ApplyRootMotion ? GetGameObject().GetTransformPtr() : nullptr;
        StoreTransformBindings(*m_BindingConstant, *m_AvatarDataSet.workspace->m_Values, rootMotion, 0);
    }
    else
        WriteFlattenedTransforms();
    m_AvatarDataSet.memory->m_PoseWritten = true;
    m_BusyFlags &= ~uint32_t(kBusyWriting);
}

void Animator::WriteFlattenedTransforms()
{
    const AvatarConstant& avatar = *m_AvatarDataSet.constant;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const SkeletonPose* defaults = avatar.m_AvatarDefaultPose.Get();
    SkeletonPose* local = m_AvatarDataSet.workspace->m_SkeletonPose;
    const TQSIndex* nodes = m_BindingConstant->valueArrays.nodeIndices;
    if (skeleton == nullptr || defaults == nullptr || local == nullptr || nodes == nullptr || skeleton->m_Count == 0 || local->m_Count != skeleton->m_Count ||
        defaults->m_Count < skeleton->m_Count || m_BindingConstant->valueArrays.nodeCount < skeleton->m_Count)
        return;
    const uint32_t count = skeleton->m_Count;
    const ValueArray& values = *m_AvatarDataSet.workspace->m_Values;
    memory::HeapAllocator temporary(kMemTempJobAlloc);
    dynamic_array<int32_t> identity(kMemTempJobAlloc);
    identity.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        identity[i] = int32_t(i);
    for (uint32_t i = 0; i < count; ++i)
        SkeletonPoseFromValues(*skeleton, *defaults, values, nodes, identity.data(), *local, int32_t(i), skeleton->m_Node[i].m_ParentId);
    const xform& root = m_AvatarDataSet.memory->m_AvatarX;
    local->m_X[0] = root;
    SkeletonPose* global = CreateSkeletonPose(*skeleton, temporary);
    const AvatarTransformBindings* exposed = m_AvatarDataSet.transforms;
    if (global == nullptr || exposed == nullptr)
    {
        DestroySkeletonPose(global, temporary);
        return;
    }
    SkeletonPoseLocalToGlobal(*skeleton, *local, *global);
    // Relative to the animator's position and rotation, not its scale.
    const xform frame = XformOf(ToFloat4(root.t), root.q, float4{ 1, 1, 1, 0 });
    for (uint32_t e = 0; e < exposed->exposedCount; ++e)
    {
        const ExposedTransform& entry = exposed->exposed[e];
        if (entry.transform == nullptr || entry.skeletonNode < 0 || uint32_t(entry.skeletonNode) >= count)
            continue;
        const xform relative = XformInvMul(frame, global->m_X[uint32_t(entry.skeletonNode)]);
        const float4& q = relative.q;
        const float length = Dot4(q, q);
        const float k = length > 1e-30f ? 1.0f / std::sqrt(length) : 0.0f;
        const Quaternionf rotation = length > 1e-30f ? Quaternionf(q.x * k, q.y * k, q.z * k, q.w * k) : Quaternionf(0, 0, 0, 1);
        const Vector3f position(relative.t.x, relative.t.y, relative.t.z);
        const Vector3f scale(relative.s.x, relative.s.y, relative.s.z);
        const bool withScale = e < m_BindingConstant->exposedCount && m_BindingConstant->exposedScale != nullptr && m_BindingConstant->exposedScale[e] != 0;
        StoreLocalTransform(entry.transform->GetTransformAccess(), &position, &rotation, withScale ? &scale : nullptr, 0);
    }
    DestroySkeletonPose(global, temporary);
}

void Animator::FinishWrite()
{
    // Without property bindings nothing is written, and with no forced evaluation to end there is
    // nothing left to do: the game object, workspace and binding constant stay unread.
    if (!m_HasPropertyBindings && !m_ForcedEvaluation)
        return;
    if (!GetGameObject().IsActive() || m_Initialized == 0 || m_AvatarDataSet.workspace->m_Values == nullptr)
        return;
    const int32_t id = GetInstanceID();
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    m_BusyFlags |= kBusyWriting;
    const ValueArray& values = *m_AvatarDataSet.workspace->m_Values;
    // Components told of their new values may destroy this animator.
    WriteFloatBindings(*m_BindingConstant, values);
    if (StillRegistered(id, this, unregistrations) && m_BindingConstant != nullptr)
        WriteDiscreteBindings(*m_BindingConstant, values);
    if (StillRegistered(id, this, unregistrations) && m_BindingConstant != nullptr)
        WriteObjectBindings(*m_BindingConstant, values);
    if (!StillRegistered(id, this, unregistrations))
        return;
    m_BusyFlags &= ~uint32_t(kBusyWriting);
    const float step = m_UpdateMode == kUpdateUnscaledTime && Object::IsWorldPlaying() ? GetTimeSource().GetUnscaledDeltaTime() : GetTimeSource().GetDeltaTime();
    if (step != 0.0f)
        m_ForcedEvaluation = false;
}

void Animator::Update(float deltaTime)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    const int32_t id = GetInstanceID();
    // Binding copies the controller's behaviours, whose Awake may destroy this animator.
    Prepare();
    if (Object::IDToPointer(id) != this)
        return;
    PlayableGraph* graph = GetGraph();
    AnimatorControllerPlayable* playable = GetControllerPlayable();
    if (graph == nullptr || playable == nullptr)
        return;
    graph->AdvanceFrameId();
    graph->Evaluate(PlayableGraph::kTimeManual, 0, 0, false, deltaTime);
    graph->AdvanceFrameId();
    if (Object::IDToPointer(id) != this || GetControllerPlayable() != playable)
        return;
    playable->MarkUpdated();
    PlayableOutput* output = GetOutput();
    if (output != nullptr)
        UpdateAvatars(&output, 1, true, true, true);
}

void Animator::ForwardPass(PlayableOutput* const* outputs, size_t count)
{
    UpdateAvatars(outputs, count, true, false, false);
}

void Animator::WritePass(PlayableOutput* const* outputs, size_t count)
{
    UpdateAvatars(outputs, count, false, true, false);
}
