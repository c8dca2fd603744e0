#pragma once
// The walk of one output's tree of playables: each playable visited once per frame id (which
// also stops cycles), delays consumed with the parent's speed, local time advanced, play states
// tracked and the prepare callbacks run. Iterative, so deep chains cannot exhaust a worker's
// stack. Runs on the main thread or, for a job-eligible graph, on a job worker.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Director/Core/FrameData.h"

#include <cstdint>
#include <set>
#include <utility>

class Playable;

class PlayableTraversal
{
public:
    struct Visitor
    {
        // Visits one playable; true to descend into its inputs.
        bool (*visit)(TraversalContext& context);
        // Every playable met so far may be evaluated on a job worker.
        bool allEligible;
    };

    static void Traverse(Visitor& visitor, TraversalContext& root);
    static bool VisitPlayable(TraversalContext& context);
    // The effective play state of a playable under its parent's.
    static int32_t EffectivePlayState(int32_t parentState, const Playable& playable);
};

// Finds a cycle along the inputs, tracking the current path as (playable, port) pairs.
class PlayableCycleFinder
{
public:
    explicit PlayableCycleFinder(size_t playableCount) { (void)playableCount; }
    bool FindFrom(Playable* source, int32_t port);

private:
    typedef std::pair<const Playable*, int32_t> Key;
    std::set<Key, std::less<Key>, stl_allocator<Key, kMemDirectorId>> m_Path;
};
