#pragma once
// Game.VisibilityLogger, the sprite-visibility kit scene's behaviour: counts its updates and
// writes each "OnBecameVisible" and "OnBecameInvisible" its renderer hears to standard output
// ("VisibilityLogger: after update 3: became invisible").
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class VisibilityLogger : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(VisibilityLogger, TrelmEngine::MonoBehaviour)
public:
    void Update();
    void OnBecameVisible();
    void OnBecameInvisible();

    // Run time: the updates so far.
    int32_t updates;
};

void RegisterVisibilityLogger(Tarnix::Image* game);
} // namespace Game
