/*
 * Forwards the button's physics questions to an installed table of functions, or answers that
 * nothing is there when no table is set.
 */
#include "Scripts/Kits/Pennaro/sprites/ButtonPhysicsCalls.h"

#include "Scripts/Engine/Core/VectorTypes.h"

namespace Pennaro
{
namespace ButtonPhysics
{
// Borrowed, not owned. Only the table itself is tested for null, so an installed table must fill
// in each function it will be asked for.
const ButtonPhysicsCalls* s_Installed = nullptr;

bool Installed()
{
    return s_Installed != nullptr;
}

TrelmEngine::Component* GetCollider(TrelmEngine::GameObject* object)
{
    return s_Installed != nullptr ? s_Installed->getCollider(object) : nullptr;
}

TrelmEngine::Component* AddBox(TrelmEngine::GameObject* object)
{
    return s_Installed != nullptr ? s_Installed->addBox(object) : nullptr;
}

TrelmEngine::Vector3 GetBoxSize(TrelmEngine::Component* box)
{
    return s_Installed != nullptr ? s_Installed->getBoxSize(box) : TrelmEngine::Vector3{0.0f, 0.0f, 0.0f};
}

void SetBoxSize(TrelmEngine::Component* box, const TrelmEngine::Vector3& size)
{
    if (s_Installed != nullptr)
        s_Installed->setBoxSize(box, size);
}

bool ColliderRaycast(TrelmEngine::Component* collider, const TrelmEngine::Ray& ray, float maxDistance, float* distance)
{
    // Without a table the distance is left unwritten, so a caller should read it only after a true
    // result.
    return s_Installed != nullptr && s_Installed->colliderRaycast(collider, ray, maxDistance, distance);
}

bool Raycast(const TrelmEngine::Ray& ray, float maxDistance, int32_t layerMask)
{
    return s_Installed != nullptr && s_Installed->raycast(ray, maxDistance, layerMask);
}
} // namespace ButtonPhysics

void SetButtonPhysicsCalls(const ButtonPhysicsCalls* calls)
{
    // Replaces the earlier table at once; tables do not stack.
    ButtonPhysics::s_Installed = calls;
}
} // namespace Pennaro
