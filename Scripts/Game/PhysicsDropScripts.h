#pragma once
// The behaviours of the physics-drop kit scene.
// - Game.TriggerTinter, on a trigger volume: "OnTriggerEnter" tints its indicator sprite
//   enterTint, "OnTriggerExit" exitTint; each prints "trigger: <message> <other's name>".
// - Game.KinematicMover, on a kinematic body: each fixed update moves the body by step through
//   Rigidbody.MovePosition, for `steps` fixed updates.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pennaro
{
class pnroBaseSprite;
}

namespace Game
{
class TriggerTinter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TriggerTinter, TrelmEngine::MonoBehaviour)
public:
    void OnTriggerEnter(TrelmEngine::Component* other);
    void OnTriggerExit(TrelmEngine::Component* other);

    Pennaro::pnroBaseSprite* indicator;
    TrelmEngine::Color enterTint;
    TrelmEngine::Color exitTint;
};

class KinematicMover : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(KinematicMover, TrelmEngine::MonoBehaviour)
public:
    void FixedUpdate();

    TrelmEngine::Vector3 step;
    int32_t steps;
    // Run time: the fixed updates that moved the body.
    int32_t moved;
};

void RegisterPhysicsDropScripts(Tarnix::Image* game);
} // namespace Game
