#pragma once
// Game.CollisionProbe, the physics script tests' behaviour: keeps what each OnCollisionEnter
// argument names, read through the script Collision's members.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <string>
#include <vector>

namespace TrelmEngine
{
class Collision;
}

namespace PhysicsScriptTesting
{
class CollisionProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CollisionProbe, TrelmEngine::MonoBehaviour)
public:
    void OnCollisionEnter(TrelmEngine::Collision* collision);

    // Each message's receiver, then the names of what the argument's body, collider, transform
    // and game object belong to ("-" for a null body).
    struct Received
    {
        std::string receiver;
        std::string body;
        std::string collider;
        std::string transform;
        std::string gameObject;
    };
    static inline std::vector<Received> s_Received;
};

// Into the game image, once.
void RegisterPhysicsTestScripts();
} // namespace PhysicsScriptTesting
