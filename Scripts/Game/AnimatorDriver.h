#pragma once
// Game.AnimatorDriver, the animator-states scene's script: in its Update it ramps its animator's
// float "speed" from 0 in frame rampFirst to 1 in frame rampLast (SetFloat by the name's hash)
// and sets the trigger "jump" by name in frame jumpFrame; in its LateUpdate (after the frame's
// animation) it writes layer 0's state as one line to standard output, flushed:
//     animator <frame> <state name hash> <normalized time> <in transition 0 or 1>
// frame counting its Updates from 1, the time "%.9g".
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Animator;
}

namespace Game
{
class AnimatorDriver : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(AnimatorDriver, TrelmEngine::MonoBehaviour)
public:
    void Update();
    void LateUpdate();

    TrelmEngine::Animator* animator;
    int32_t rampFirst;
    int32_t rampLast;
    int32_t jumpFrame;
    // Run time: the Updates so far.
    int32_t frames;
};

void RegisterAnimatorDriver(Tarnix::Image* game);
} // namespace Game
