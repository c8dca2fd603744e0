/*
 * Forwards both casts to an installed table that is held by pointer, not copied, so it must
 * outlive its installation.
 */
#include "Scripts/Kits/Pennaro/ui/UICastCalls.h"

#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

namespace Pennaro
{
namespace UICast
{
const UICastCalls* s_Installed = nullptr;

TrelmEngine::Component* Raycast(const TrelmEngine::Ray& ray, float maxDistance, int32_t layerMask)
{
    return s_Installed != nullptr && s_Installed->raycast != nullptr ? s_Installed->raycast(ray, maxDistance, layerMask) : nullptr;
}

TrelmEngine::Component* OverlapPoint(const TrelmEngine::Vector2& point, int32_t layerMask)
{
    // Each entry may be null on its own: a table with only a ray cast still leaves point tests to
    // the engine.
    if (s_Installed != nullptr && s_Installed->overlapPoint != nullptr)
        return s_Installed->overlapPoint(point, layerMask);
    return TrelmEngine::Physics2D::OverlapPoint(point, layerMask);
}
} // namespace UICast

void SetUICastCalls(const UICastCalls* calls)
{
    UICast::s_Installed = calls;
}
} // namespace Pennaro
