#pragma once
// Game.PhysicsTapper, the behaviour of the physics-taps kit scene, on the camera's object: its
// Start gives the camera eventMask; each touch that begins casts the camera's screen ray through
// the 3-D physics queries (up to 50 hits, the camera's event mask, triggers hit), tints the
// nearest hit object's sprite and prints "tap: <name> at (x, y, z)", the hit point; a touch that
// hits nothing prints nothing.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class PhysicsTapper : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(PhysicsTapper, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Update();

    int32_t eventMask;
    TrelmEngine::Color tint;
};

void RegisterPhysicsTapper(Tarnix::Image* game);
} // namespace Game
