#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"

namespace Oxbel
{
PhysicsCalls& GetPhysicsCalls()
{
    static PhysicsCalls s_Calls;
    return s_Calls;
}

TrelmEngine::Component* BoxColliderOf(TrelmEngine::GameObject* gameObject)
{
    const PhysicsCalls& calls = GetPhysicsCalls();
    if (calls.colliderOf == nullptr || calls.isBox == nullptr)
        return nullptr;
    TrelmEngine::Component* collider = calls.colliderOf(gameObject);
    return collider != nullptr && calls.isBox(collider) ? collider : nullptr;
}

TrelmEngine::Component* AddTriggerBox(TrelmEngine::GameObject* gameObject)
{
    const PhysicsCalls& calls = GetPhysicsCalls();
    if (calls.addBox == nullptr || calls.setTrigger == nullptr)
        return nullptr;
    TrelmEngine::Component* box = calls.addBox(gameObject);
    if (box != nullptr)
        calls.setTrigger(box, true);
    return box;
}

TrelmEngine::Component* RigidbodyOf(TrelmEngine::GameObject* gameObject)
{
    return GetPhysicsCalls().rigidbodyOf != nullptr ? GetPhysicsCalls().rigidbodyOf(gameObject) : nullptr;
}

TrelmEngine::Component* AddKinematicBody(TrelmEngine::GameObject* gameObject)
{
    const PhysicsCalls& calls = GetPhysicsCalls();
    if (calls.addRigidbody == nullptr || calls.setKinematic == nullptr || calls.setUseGravity == nullptr)
        return nullptr;
    TrelmEngine::Component* body = calls.addRigidbody(gameObject);
    if (body != nullptr)
    {
        calls.setKinematic(body, true);
        calls.setUseGravity(body, false);
    }
    return body;
}
} // namespace Oxbel
