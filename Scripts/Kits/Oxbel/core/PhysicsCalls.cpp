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
} // namespace Oxbel
