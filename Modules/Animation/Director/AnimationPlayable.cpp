/*
 * Carries each animation pass down a playable tree by forwarding it to the nearest animation
 * playable behind every input. FindAnimationSource does the downward search and FindAnimationRoot
 * the upward one, both bounded by the graph's playable count so that cycles end. The state bytes
 * tie the rest together: connecting raises m_InputsChanged until a capture clears it, and
 * MarkForReallocation raises m_NeedsAllocation until Allocate clears it. Evaluation data come from
 * the graph's storage while there is a graph, otherwise from the heap.
 */
#include "Modules/Animation/Director/AnimationPlayable.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <algorithm>

AnimationPlayable* FindAnimationSource(Playable* source, int32_t port)
{
    // Graphs with cycles are still evaluated: a chain longer than its graph has playables loops.
    // The count is read only once a chain is followed: the usual source is an animation playable
    // itself, and its graph's record is a line of its own.
    int32_t stepsLeft = -1;
    // Only kind 0 or null ends the walk normally, and the cast at the end relies on every playable
    // of kind 0 being an AnimationPlayable.
    while (source != nullptr && source->GetKind() != 0)
    {
        // -1 means the count has not been read yet. A playable without a graph gets 0 steps, so a
        // chain starting at one gives null at once.
        if (stepsLeft < 0)
            stepsLeft = source->GetGraph() != nullptr ? source->GetGraph()->GetPlayableCount() : 0;
        // A negative port reads input 0.
        const int32_t index = std::max(port, 0);
        // With 3 playables in the graph, three steps pass as the count falls from 3 to 0, and a
        // fourth returns null.
        if (stepsLeft-- <= 0 || index >= source->GetInputCount())
            return nullptr;
        const PlayableInput& input = source->GetInput(index);
        source = input.source;
        // The port the connection leaves from picks the input read next: a connection from output
        // 1 of a script playable continues at that playable's input 1.
        port = input.sourceOutputPort;
    }
    return static_cast<AnimationPlayable*>(source);
}

AnimationPlayable::AnimationPlayable(int32_t kind) : Playable(kind), m_Allocator(*this)
{
}

void* AnimationPlayable::DataAllocator::Allocate(size_t size, size_t alignment)
{
    // The graph is looked up on each call, not remembered. A block taken from the graph's storage
    // must therefore be given back while the playable still has its graph, or Deallocate would
    // hand it to the heap.
    if (PlayableGraph* graph = m_Owner.GetGraph())
        return graph->AllocateStorage(size, alignment, kMemAnimation);
    return AllocateLabelled(size, alignment, kMemAnimation, kAllocateOptionNone, orvane::memory::kSourceTag, __LINE__);
}

void AnimationPlayable::DataAllocator::Deallocate(void* pointer)
{
    // The graph's storage takes back heap pieces too.
    if (PlayableGraph* graph = m_Owner.GetGraph())
        graph->FreeStorage(pointer, kMemAnimation);
    else
        FreeLabelled(pointer, kMemAnimation);
}

void AnimationPlayable::Destroy()
{
    // The call is virtual, so a derived class frees its own data here, before the base destruction
    // runs.
    Deallocate();
    Playable::Destroy();
}

bool AnimationPlayable::ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort)
{
    // A refused connection leaves m_InputsChanged as it was.
    if (!Playable::ConnectInput(source, inputPort, sourceOutputPort))
        return false;
    m_InputsChanged = 1;
    return true;
}

AnimationPlayable* AnimationPlayable::GetEffectiveInput(int32_t index) const
{
    if (index < 0 || index >= GetInputCount())
        return nullptr;
    const PlayableInput& input = GetInput(index);
    return FindAnimationSource(input.source, input.sourceOutputPort);
}

AnimationPlayable* AnimationPlayable::FindAnimationRoot()
{
    // The walk passes through playables of other kinds, but only those of kind 0 become the root:
    // a clip under a script playable under a mixer gives the mixer. It stops where a playable has
    // no output or several, and without a graph it returns this playable.
    AnimationPlayable* root = this;
    Playable* at = this;
    // Outputs may form a cycle: no chain is longer than the graph has playables.
    for (int32_t steps = GetGraph() != nullptr ? GetGraph()->GetPlayableCount() : 0; steps > 0; --steps)
    {
        if (at->GetOutputCount() != 1 || at->GetOutput(0) == nullptr)
            break;
        at = at->GetOutput(0);
        if (at->GetKind() == 0)
            root = static_cast<AnimationPlayable*>(at);
    }
    return root;
}

void AnimationPlayable::MarkForReallocation()
{
    m_NeedsAllocation = 1;
    if (AnimationPlayable* root = FindAnimationRoot(); root != this)
        root->m_SubtreeChanged = 1;
}

// Every base pass: the same slot on each effective input in input order. The input list is read
// again at every step, as a pass may rewire the tree below.
template<class F>
static void ForEachEffectiveInput(const AnimationPlayable& playable, F&& function)
{
    for (int32_t i = 0; i < playable.GetInputCount(); ++i)
    {
        if (AnimationPlayable* input = playable.GetEffectiveInput(i))
            function(*input, i);
    }
}

void AnimationPlayable::ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream)
{
    // All inputs write into the same stream in turn with no blending, so where two write the same
    // value the later input wins. Weights and delays are not read here.
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t) { child.ProcessRootMotion(context, input, stream); });
}

void AnimationPlayable::ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream)
{
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t) { child.ProcessAnimation(context, input, stream); });
}

void AnimationPlayable::GatherAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t) { child.GatherAnimationClips(clips); });
}

void AnimationPlayable::CaptureOutput(const AnimationPlayableBindingContext& context, orvane::AnimationNodeState* stream)
{
    // Cleared before forwarding, so a connection made to this playable while its inputs capture
    // raises the flag again and is not lost.
    m_InputsChanged = 0;
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t) { child.CaptureOutput(context, stream); });
}

void AnimationPlayable::CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight)
{
    // i is this playable's own input index, even when the child was reached through skipped
    // playables, whose weights do not count. A weight of 0.5 with input weight 0.4 passes on 0.2.
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t i) { child.CollectAnimationEvents(events, weight * GetInputWeight(i)); });
}

void AnimationPlayable::GatherControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables)
{
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t) { child.GatherControllerPlayables(playables); });
}

void AnimationPlayable::GatherClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t) { child.GatherClipPlayables(playables); });
}

void AnimationPlayable::RegisterUsers(DependentsList& users)
{
    ForEachEffectiveInput(*this, [&](AnimationPlayable& child, int32_t) { child.RegisterUsers(users); });
}

void AnimationPlayable::Allocate(const AnimationPlayableBindingContext&)
{
    // Unlike the passes, this is not forwarded to the inputs; each playable is allocated by its
    // own call.
    m_Allocated = 1;
    m_NeedsAllocation = 0;
}

void AnimationPlayable::Deallocate()
{
    // Destroy calls this whether or not anything was allocated, so overrides must accept having no
    // data.
    m_Allocated = 0;
}
