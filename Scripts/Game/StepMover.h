#pragma once
// Game.StepMover, the motion scene's behaviour: each Update moves its transform `step` world
// units along x, so the object's motion between two frames is that step.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class StepMover : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(StepMover, TrelmEngine::MonoBehaviour)
public:
    void Update();

    float step;
};

void RegisterStepMover(Tarnix::Image* game);
} // namespace Game
