/*
 * Walks a tree of playables depth first, keeping its own stack of levels instead of recursing.
 * Traverse fills the frame data for a playable, Enter calls the visitor and decides whether that
 * playable becomes a level, and NextInput picks the input to follow from the top level. All levels
 * share one FrameData, so the inherited values are written again before each visit and saved in
 * the level after it. A finished level hands its changed flag to its parent, up to the caller's
 * root context. PlayableCycleFinder walks separately but chooses inputs by the same rules.
 */
#include "Runtime/Director/Core/PlayableTraversal.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
// One playable being traversed, with what its children inherit.
struct Level
{
    // A copy for each level: a deltaTime altered by the visit reaches this playable's descendants
    // but not its siblings. The frame behind it is shared.
    TraversalContext context;
    int32_t playState;
    float speed;
    float weight;
    double delay;
    int32_t nextInput;
    bool passThrough;
};

enum class Entered
{
    kLeaf,
    kDescend,
    // The playable was not visited, and the whole walk unwinds.
    kAbandoned
};

// The input a level traverses next, or -1 when it is done.
int32_t NextInput(Level& level)
{
    const Playable& playable = *level.context.playable;
    const int32_t count = playable.GetInputCount();
    if (level.passThrough)
    {
        // For a pass-through playable nextInput is only a done mark, as a single input is
        // followed. A port outside the range falls back to input 0: with two inputs, port 1 takes
        // input 1, while port 2 or -1 takes input 0.
        if (level.nextInput != 0 || count == 0)
            return -1;
        level.nextInput = 1;
        const int32_t port = level.context.port;
        const int32_t k = port >= 0 && port < count ? port : 0;
        return playable.GetInput(k).source != nullptr ? k : -1;
    }
    while (level.nextInput < count)
    {
        const int32_t i = level.nextInput++;
        if (playable.GetInput(i).source != nullptr)
            return i;
    }
    return -1;
}

template<class Stack>
bool IsOnPath(const Stack& stack, const Playable* playable)
{
    // The stack holds just the levels from the root to the current parent, since finished ones are
    // popped. A playable shared by two branches is therefore not mistaken for a loop.
    return std::any_of(stack.begin(), stack.end(), [playable](const Level& level) { return level.context.playable == playable; });
}

template<class Stack>
Entered Enter(PlayableTraversal::Visitor& visitor, Level& level, const Stack& stack)
{
    TraversalContext& context = level.context;
    Playable& playable = *context.playable;
    FrameData& frame = *context.frame;
    // Once false, this stays false for the rest of the walk. It is settled before the visit, so a
    // threaded walk stops without running the visitor on an ineligible playable; an unthreaded
    // walk carries on and only records the result.
    visitor.allEligible = visitor.allEligible && playable.IsJobEligible();
    if (!visitor.allEligible && frame.threaded != 0)
        return Entered::kAbandoned;
    const uint32_t flags = playable.GetFlags();
    const bool descend = visitor.visit(context);
    const bool passThrough = (flags & Playable::kFlagPassThrough) != 0;
    // A pass-through playable seen before still routes its port, but never around a loop.
    if (!descend && (!passThrough || IsOnPath(stack, &playable)))
        return Entered::kLeaf;
    // Saved after the visit, because VisitPlayable may end a delay and change the effective play
    // state, and before the children overwrite the shared frame.
    level.playState = frame.effectivePlayState;
    level.speed = frame.effectiveSpeed;
    level.weight = frame.effectiveWeight;
    // Uses the delay left after the visit, scaled by the speed just stored. With 1 inherited, an
    // own delay of 2 and a speed of 0.5, the children get 2.
    level.delay = frame.effectiveParentDelay + playable.GetDelay() * level.speed;
    level.nextInput = 0;
    level.passThrough = passThrough;
    return Entered::kDescend;
}
} // namespace

int32_t PlayableTraversal::EffectivePlayState(int32_t parentState, const Playable& playable)
{
    // Delayed wins over paused, and paused over playing: a delayed playable under a paused parent
    // counts as delayed. The playable's own state matters only when neither it nor its parent is
    // delayed and the parent is not paused.
    if (parentState == kPlayStateDelayed || playable.GetDelay() > 0)
        return kPlayStateDelayed;
    if (parentState == kPlayStatePaused)
        return kPlayStatePaused;
    return playable.GetPlayState() != kPlayStatePaused ? kPlayStatePlaying : kPlayStatePaused;
}

void PlayableTraversal::Traverse(Visitor& visitor, TraversalContext& root)
{
    Playable* rootPlayable = root.playable;
    if (rootPlayable == nullptr)
        return;
    FrameData& frame = *root.frame;
    visitor.allEligible = true;
    frame.effectiveWeight = frame.weight = root.inputWeight;
    frame.effectiveParentDelay = 0;
    frame.effectiveParentSpeed = 1;
    // On entry effectivePlayState holds the state the root inherits, and it is replaced here by
    // the root's own. The frame's parentPlayState is not set for the root, so the visitor sees the
    // caller's value.
    frame.effectivePlayState = EffectivePlayState(frame.effectivePlayState, *rootPlayable);
    frame.effectiveSpeed = static_cast<float>(rootPlayable->GetSpeed());

    // Most trees are shallow: their levels stay on this stack.
    Level inlineLevels[16];
    dynamic_array<Level> stack(kMemDirector);
    stack.assign_external(inlineLevels, inlineLevels + 16);
    stack.resize_uninitialized(0);

    Level first;
    first.context = root;
    const Entered entered = Enter(visitor, first, stack);
    if (entered != Entered::kDescend)
    {
        // The visitor works on a copy, so its changes have to be handed back even when nothing is
        // descended into.
        root = first.context;
        return;
    }
    stack.push_back(first);
    bool abandoned = false;
    while (!stack.empty())
    {
        // After an abandoned visit each level reports no more inputs, so the stack empties without
        // further visits while the changed flags still travel up.
        const int32_t index = abandoned ? -1 : NextInput(stack.back());
        if (index < 0)
        {
            const bool changed = stack.back().context.changed;
            const TraversalContext done = stack.back().context;
            stack.pop_back();
            if (stack.empty())
            {
                root = done;
                root.changed = changed;
            }
            else
                stack.back().context.changed |= changed;
            continue;
        }
        // This reference is good only until push_back, which may move the levels, so everything
        // the child needs is taken from it first.
        const Level& parent = stack.back();
        const PlayableInput input = parent.context.playable->GetInput(index);
        Level child;
        child.context = parent.context;
        child.context.playable = input.source;
        child.context.parent = parent.context.playable;
        child.context.port = input.sourceOutputPort;
        child.context.inputWeight = input.weight;
        // The frame still holds values from the last playable visited, perhaps deep in a sibling's
        // subtree. An input weight of 0.5 under a parent weight of 0.5 gives an effective 0.25,
        // while the plain weight stays 0.5.
        frame.effectiveWeight = input.weight * parent.weight;
        frame.weight = input.weight;
        frame.effectiveParentDelay = parent.delay;
        frame.parentPlayState = parent.playState;
        frame.effectiveParentSpeed = parent.speed;
        frame.effectivePlayState = EffectivePlayState(parent.playState, *input.source);
        frame.effectiveSpeed = static_cast<float>(input.source->GetSpeed() * parent.speed);
        switch (Enter(visitor, child, stack))
        {
        case Entered::kAbandoned:
            abandoned = true;
            break;
        case Entered::kLeaf:
            // A leaf is never pushed, so its flag is merged here and not on a pop.
            stack.back().context.changed |= child.context.changed;
            break;
        case Entered::kDescend:
            stack.push_back(child);
            break;
        }
    }
}

bool PlayableTraversal::VisitPlayable(TraversalContext& context)
{
    Playable& playable = *context.playable;
    FrameData& frame = *context.frame;
    // A playable reached through a second parent in the same frame is refused, so its time
    // advances once. The id is stored before any callback or descent, which is what makes a loop
    // end here.
    if (frame.frameId == playable.m_LastVisitedFrameId)
        return false;
    playable.m_LastVisitedFrameId = frame.frameId;
    const int32_t type = frame.evaluationType;
    // Graph start, stop and destroy only refresh play states; delays and local time stay as they
    // are.
    if (type == kEvaluationGraphStart || type == kEvaluationGraphStop || type == kEvaluationGraphDestroy)
    {
        playable.UpdatePlayState(context);
        return true;
    }
    if (frame.parentPlayState == kPlayStatePlaying && playable.m_Delay > 0)
    {
        // With a delay of 0.5, a delta of 0.2 and a parent speed of 1, 0.3 remains and the subtree
        // gets no time this frame. With a delay of 0.1, a delta of 0.3 and a speed of 2, the
        // overshoot is 0.5, and dividing by the speed gives back a delta of 0.25.
        const double remaining = playable.m_Delay - context.deltaTime * frame.effectiveParentSpeed;
        if (remaining > 0)
        {
            playable.m_Delay = remaining;
            context.deltaTime = 0;
        }
        else
        {
            playable.m_PlayState = kPlayStatePlaying;
            playable.m_Delay = 0;
            context.deltaTime = -remaining / frame.effectiveParentSpeed;
        }
        // The state was worked out as delayed while the delay was still positive. Replacing it
        // lets the time left over be played in this same visit.
        if (playable.m_Delay <= 0)
            frame.effectivePlayState = frame.parentPlayState;
    }
    if (frame.parentPlayState == kPlayStateDelayed || playable.m_Delay > 0)
    {
        playable.UpdatePlayState(context);
        // Data is prepared once the remaining delay is within the lead time: with a lead time of
        // 0.5, not at 0.6 but at 0.4.
        if (playable.m_Delay <= playable.m_LeadTime)
            playable.CallPrepareData(context);
    }
    else if (frame.effectivePlayState == kPlayStatePlaying)
    {
        // Time moves first, so PrepareFrame runs with the new local time.
        playable.UpdateTime(context.deltaTime * frame.effectiveSpeed);
        playable.UpdatePlayState(context);
        playable.PrepareFrame(context);
    }
    else
        playable.UpdatePlayState(context);
    if ((playable.m_Flags & Playable::kFlagConnectionsChanged) != 0)
    {
        // Clearing the flag reports a connection change once; Traverse carries it to the root.
        context.changed = true;
        playable.m_Flags &= ~Playable::kFlagConnectionsChanged;
    }
    return true;
}

// The port is part of the key because a pass-through playable follows a different input for each
// port, so meeting it again on another port need not be a loop. The source must not be null. A
// false result leaves no key of this search behind, while a true one leaves the path in m_Path.
bool PlayableCycleFinder::FindFrom(Playable* source, int32_t port)
{
    struct Step
    {
        Playable* playable;
        int32_t port;
        int32_t nextInput;
    };
    dynamic_array<Step> stack(kMemDirector);
    if (!m_Path.insert(Key(source, port)).second)
        return true;
    stack.push_back(Step{ source, port, 0 });
    while (!stack.empty())
    {
        Step& top = stack.back();
        const Playable& playable = *top.playable;
        const int32_t count = playable.GetInputCount();
        int32_t index = -1;
        if (playable.HasFlag(Playable::kFlagPassThrough))
        {
            if (top.nextInput == 0 && count > 0)
            {
                // The same fallback as in NextInput; the two must agree, or the search would
                // follow other edges than the traversal.
                const int32_t k = top.port >= 0 && top.port < count ? top.port : 0;
                if (playable.GetInput(k).source != nullptr)
                    index = k;
            }
            top.nextInput = count;
        }
        else
        {
            while (top.nextInput < count && index < 0)
            {
                const int32_t i = top.nextInput++;
                if (playable.GetInput(i).source != nullptr)
                    index = i;
            }
        }
        if (index < 0)
        {
            // Keys leave with their step, so two branches that share an input are not reported as
            // a cycle.
            m_Path.erase(Key(top.playable, top.port));
            stack.pop_back();
            continue;
        }
        const PlayableInput& input = playable.GetInput(index);
        if (!m_Path.insert(Key(input.source, input.sourceOutputPort)).second)
            return true;
        stack.push_back(Step{ input.source, input.sourceOutputPort, 0 });
    }
    return false;
}
