/*
 * Forwards the kit's physics questions to a table of function pointers kept in one shared pointer.
 * The wrappers check that a table is set and that the object handed in passes IsLive, or for a
 * collision message is not null, before they call through it. Otherwise they answer null, false or
 * Other, or do nothing, so callers need no check of their own.
 */
#include "Scripts/Kits/Targeting/TargetingPhysics.h"

#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;

namespace PhysicsDetail
{
// Borrowed, not copied: the table has to stay alive for as long as it is installed here.
const PhysicsCalls* s_Physics = nullptr;
}
using PhysicsDetail::s_Physics;

void SetPhysicsCalls(const PhysicsCalls* calls)
{
    s_Physics = calls;
}

const PhysicsCalls* GetPhysicsCalls()
{
    return s_Physics;
}

namespace Physics
{
TE::Component* GetCollider(TE::GameObject* object)
{
    return s_Physics != nullptr && IsLive(object) ? s_Physics->getCollider(object) : nullptr;
}

ColliderShape ShapeOf(TE::Component* collider)
{
    return s_Physics != nullptr && IsLive(collider) ? s_Physics->shapeOf(collider) : ColliderShape::Other;
}

TE::Component* AddCollider(TE::GameObject* object, ColliderShape shape)
{
    return s_Physics != nullptr && IsLive(object) ? s_Physics->addCollider(object, shape) : nullptr;
}

bool IsTrigger(TE::Component* collider)
{
    return s_Physics != nullptr && IsLive(collider) && s_Physics->isTrigger(collider);
}

void SetTrigger(TE::Component* collider, bool trigger)
{
    if (s_Physics != nullptr && IsLive(collider))
        s_Physics->setTrigger(collider, trigger);
}

TE::Component* GetRigidbody(TE::GameObject* object)
{
    return s_Physics != nullptr && IsLive(object) ? s_Physics->getRigidbody(object) : nullptr;
}

TE::Component* RequireRigidbody(TE::GameObject* object)
{
    // Looking first keeps a repeated call from adding a second body. The conditions are tested
    // again below because a null here can also mean that no table is set or the object is not
    // live.
    TE::Component* body = GetRigidbody(object);
    if (body == nullptr && s_Physics != nullptr && IsLive(object))
        body = s_Physics->addRigidbody(object);
    return body;
}

void SetKinematic(TE::Component* body, bool kinematic)
{
    if (s_Physics != nullptr && IsLive(body))
        s_Physics->setKinematic(body, kinematic);
}

bool IsSleeping(TE::Component* body)
{
    return s_Physics != nullptr && IsLive(body) && s_Physics->isSleeping(body);
}

TE::Transform* CollisionOther(Tarnix::Object* collision)
{
    return s_Physics != nullptr && collision != nullptr ? s_Physics->collisionOther(collision) : nullptr;
}

bool Linecast(const TE::Vector3& from, const TE::Vector3& to, int32_t layerMask)
{
    return s_Physics != nullptr && s_Physics->linecast(from, to, layerMask);
}
} // namespace Physics
} // namespace Targeting
