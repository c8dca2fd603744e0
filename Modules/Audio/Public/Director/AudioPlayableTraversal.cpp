#include "Modules/Audio/Public/Director/AudioPlayableTraversal.h"

#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableConnections.h"
#include "Runtime/Director/Core/PlayableHandle.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
bool IsAudio(const Playable* playable)
{
    return playable != nullptr && playable->GetKind() == AudioPlayable::kKindAudio;
}

void WalkFrom(const AudioPlayableTraversal::Visitor& visitor, const AudioPlayableTraversal& frame, dynamic_array<Playable*>& path);
} // namespace

void AudioPlayableTraversal::Walk(const Visitor& visitor, const AudioPlayableTraversal& frame)
{
    // The playables on the way down: scripts may wire a loop, which is not followed round again.
    dynamic_array<Playable*> path(kMemTempAlloc);
    WalkFrom(visitor, frame, path);
}

namespace
{
void WalkFrom(const AudioPlayableTraversal::Visitor& visitor, const AudioPlayableTraversal& frame, dynamic_array<Playable*>& path)
{
    Playable* playable = frame.playable;
    if (playable == nullptr || std::find(path.begin(), path.end(), playable) != path.end())
        return;
    path.push_back(playable);
    // A visit may destroy playables: this one is used again only while its handle holds it.
    const PlayableHandle handle = playable->GetHandle();
    const bool audio = IsAudio(playable);
    if (audio && visitor.preVisit != nullptr)
    {
        visitor.preVisit(visitor.userData, frame);
        if (handle.Resolve() != playable)
        {
            path.pop_back();
            return;
        }
    }
    const int32_t inputs = playable->GetInputCount();
    // Every input for port -1, the one input of a port within range, else none.
    int32_t first = 0;
    int32_t end = inputs;
    if (frame.port != -1)
    {
        const bool inRange = frame.port >= 0 && frame.port < inputs;
        first = inRange ? frame.port : 0;
        end = inRange ? frame.port + 1 : 0;
    }
    for (int32_t i = first; i < end; ++i)
    {
        const PlayableInput& input = playable->GetInput(i);
        Playable* child = input.source;
        const float w = input.weight;
        AudioPlayableTraversal next = frame;
        next.playable = child;
        next.port = -1;
        // A playable with several outputs is entered only through the one leading here: its
        // input of that index is the one that feeds this parent.
        if (child != nullptr && child->GetOutputCount() > 1)
        {
            for (int32_t o = 0; o < child->GetOutputCount(); ++o)
            {
                if (child->GetOutput(o) == playable)
                {
                    next.port = o;
                    break;
                }
            }
        }
        next.audioAncestor = audio ? static_cast<AudioPlayable*>(playable) : frame.audioAncestor;
        next.weight = audio ? w : frame.weight * w;
        next.chainWeight = inputs <= 1 ? frame.chainWeight * w : next.weight;
        next.mixed = audio ? inputs > 1 : (inputs > 1 || frame.mixed);
        const bool linkPlays = child != nullptr && child->GetPlayState() == kPlayStatePlaying;
        next.playing = frame.playing && linkPlays;
        next.playingTree = frame.playingTree && linkPlays;
        WalkFrom(visitor, next, path);
        if (handle.Resolve() != playable)
        {
            path.pop_back();
            return;
        }
    }
    if (audio && visitor.postVisit != nullptr)
        visitor.postVisit(visitor.userData, frame);
    path.pop_back();
}
} // namespace
