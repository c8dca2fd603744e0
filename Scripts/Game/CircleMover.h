#pragma once
// Game.CircleMover, the lines scene's behaviour: each Update turns its transform `step` radians
// further round a circle of `radius` about (`centerX`, `centerY`) in the z = 0 plane, starting
// at `angle` (radians from +x, counter-clockwise), so a trail behind it draws the arc.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class CircleMover : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CircleMover, TrelmEngine::MonoBehaviour)
public:
    void Update();

    float centerX;
    float centerY;
    float radius;
    float angle;
    float step;
};

void RegisterCircleMover(Tarnix::Image* game);
} // namespace Game
