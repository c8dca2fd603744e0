#pragma once
// Game.ContactScript, the binding tests' behaviour script that keeps what its 2-D messages bring.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>
#include <vector>

namespace TrelmEngine
{
class Collision2D;
}

namespace Physics2DTest
{
class ContactScript : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ContactScript, TrelmEngine::MonoBehaviour)
public:
    void OnCollisionEnter2D(TrelmEngine::Collision2D* collision);
    void OnTriggerEnter2D(TrelmEngine::Behaviour* other);

    struct Received
    {
        int32_t collider;
        int32_t otherCollider;
        int32_t contactCount;
        float normalY; // of the first contact point
    };
    static inline std::vector<Received> s_Collisions;
    // The other collider's instance ID of each trigger message; 0 for a null argument.
    static inline std::vector<int32_t> s_Triggers;
};

// Into the game image.
void RegisterContactTestScript();
} // namespace Physics2DTest
