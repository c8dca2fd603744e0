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

TrelmEngine::Component* ColliderOf(TrelmEngine::GameObject* gameObject)
{
    return GetPhysicsCalls().colliderOf != nullptr ? GetPhysicsCalls().colliderOf(gameObject) : nullptr;
}

bool ColliderEnabled(TrelmEngine::Component* collider)
{
    return collider != nullptr && GetPhysicsCalls().colliderEnabled != nullptr && GetPhysicsCalls().colliderEnabled(collider);
}

bool Raycast(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hit)
{
    *hit = PhysicsHit{};
    return GetPhysicsCalls().raycast != nullptr && GetPhysicsCalls().raycast(ray, length, layerMask, hit) && hit->collider != nullptr;
}

int32_t RaycastAll(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hits, int32_t capacity)
{
    if (GetPhysicsCalls().raycastAll == nullptr || capacity <= 0)
        return 0;
    const int32_t count = GetPhysicsCalls().raycastAll(ray, length, layerMask, hits, capacity);
    // A binding answers within the buffer; anything else is held to it.
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

void SetColliderEnabled(TrelmEngine::Component* collider, bool enabled)
{
    if (collider != nullptr && GetPhysicsCalls().setColliderEnabled != nullptr)
        GetPhysicsCalls().setColliderEnabled(collider, enabled);
}
} // namespace Oxbel
