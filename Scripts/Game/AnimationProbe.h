#pragma once
// Game.AnimationProbe, the behaviour of the animation scenes: in each LateUpdate (after the
// frame's animation update) it writes its object's local transform and its sprite renderer's
// colour as one line to standard output, flushed:
//     anim <frame> <time> <name> px py pz qx qy qz qw sx sy sz r g b a
// frame counting its LateUpdates from 1, time Time.time, every number "%.9g". When queuedClip
// is set, in frame queueFrame (after its line) it asks its animation to play that clip queued
// (PlayMode 1) and writes "AnimationProbe: frame <n>: queued \"<clip>\": True" (False when
// the component played nothing).
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class Animation;
class SpriteRenderer;
} // namespace TrelmEngine

namespace Game
{
class AnimationProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(AnimationProbe, TrelmEngine::MonoBehaviour)
public:
    void LateUpdate();

    TrelmEngine::SpriteRenderer* target;
    TrelmEngine::Animation* animation;
    Tarnix::String* queuedClip;
    int32_t queueFrame;
    // Run time: the LateUpdates so far.
    int32_t frames;
};

void RegisterAnimationProbe(Tarnix::Image* game);
} // namespace Game
