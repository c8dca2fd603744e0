#pragma once
// Game.AnimatorStateLogger, the behaviour of the canvas-animator canvas scene: in its LateUpdate
// (after the frame's animation) it looks up its animator's layer 0 state among the five trigger
// names of its selectable's animation transition, each as a state of the state machine named
// `machine`, and when the state differs from the last one printed it prints
//     frame <n>: animator state <name>
// n the engine's frame count; a state of none of those names prints as "unknown".
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Animator;
}
namespace CanvasUI
{
class Selectable;
}

namespace Game
{
class AnimatorStateLogger : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(AnimatorStateLogger, TrelmEngine::MonoBehaviour)
public:
    void LateUpdate();

    TrelmEngine::Animator* animator;
    CanvasUI::Selectable* selectable;
    Tarnix::String* machine;
    // Run time: the hash of the state printed last, and whether one was.
    int32_t shown;
    bool printed;
};

void RegisterAnimatorStateLogger(Tarnix::Image* game);
} // namespace Game
