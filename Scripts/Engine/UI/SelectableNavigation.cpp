// Selectable's navigation: explicit neighbours, the automatic search over the registry, and the
// move handler.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
// The cast is taken only after the class check, so a plain transform and a null one both give
// null, which the callers treat as a point-sized control at its local origin.
TE::RectTransform* AsRect(TE::Transform* transform)
{
    return transform != nullptr && transform->GetClass()->HasParent(TE::RectTransform::StaticClass()) ? static_cast<TE::RectTransform*>(transform)
                                                                                                       : nullptr;
}

// Explicit neighbours come back unfiltered, so a target that is gone or not active is dropped here
// and the selection stays where it was.
void MoveSelectionTo(NavigationEventData* eventData, Selectable* target)
{
    if (IsAlive(target) && target->IsActive())
        eventData->SetSelectedTarget(target->GetGameObject());
}
} // namespace

TE::Vector3 PointOnRectEdge(TE::RectTransform* rect, TE::Vector2 direction)
{
    if (rect == nullptr)
        return {0.0f, 0.0f, 0.0f};
    // Scaling by the larger component puts that axis on the rect's border: {3, 4} becomes {0.75,
    // 1}. A zero direction skips the division and ends up at the centre.
    if (direction != TE::Vector2{0.0f, 0.0f})
        direction = direction / std::max(std::fabs(direction.x), std::fabs(direction.y));
    const TE::Rect r = rect->GetRect();
    const TE::Vector2 centre = r.GetCenter();
    // The centre is added because the rect need not be centred on the local origin. For a 100 x 40
    // rect centred on it, {1, 0} gives (50, 0) and {1, 1} the corner (50, 20).
    return {centre.x + r.width * direction.x * 0.5f, centre.y + r.height * direction.y * 0.5f, 0.0f};
}

// Explicit mode is compared whole and first, so it never falls back to a search, even when its
// neighbour is null. Other modes are tested as bit flags, one for each axis.
Selectable* Selectable::Neighbour(Selectable* explicitNeighbour, NavigationMode searchBit, TE::Vector3 direction)
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return explicitNeighbour;
    // The direction is given in the control's own axes; rotating it makes "right" follow a turned
    // control.
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & static_cast<int32_t>(searchBit)) != 0)
        return FindInDirection(GetTransform()->GetRotation() * direction);
    return nullptr;
}

Selectable* Selectable::NeighbourOnLeft() { return Neighbour(m_Navigation.m_SelectOnLeft, NavigationMode::Horizontal, {-1.0f, 0.0f, 0.0f}); }
Selectable* Selectable::NeighbourOnRight() { return Neighbour(m_Navigation.m_SelectOnRight, NavigationMode::Horizontal, {1.0f, 0.0f, 0.0f}); }
Selectable* Selectable::NeighbourOnUp() { return Neighbour(m_Navigation.m_SelectOnUp, NavigationMode::Vertical, {0.0f, 1.0f, 0.0f}); }
Selectable* Selectable::NeighbourOnDown() { return Neighbour(m_Navigation.m_SelectOnDown, NavigationMode::Vertical, {0.0f, -1.0f, 0.0f}); }

Selectable* Selectable::FindInDirection(TE::Vector3 direction)
{
    direction = direction.GetNormalized();
    TE::Transform* transform = GetTransform();
    // The edge point is computed in local space, so the world direction has the control's rotation
    // undone first.
    const TE::Vector3 local = TE::Quaternion::Inverse(transform->GetRotation()) * direction;
    const TE::Vector3 start = transform->TransformPoint(PointOnRectEdge(AsRect(transform), {local.x, local.y}));
    // Must run before the loop: disabled controls stay in the array, and in the count, until a
    // compaction removes them.
    CompactIfDirty();
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < s_SelectableCount; ++i)
    {
        Selectable* candidate = Registry()->Data()[i];
        if (candidate == this || !candidate->IsInteractable() || candidate->m_Navigation.m_Mode == NavigationMode::None)
            continue;
        TE::Transform* at = candidate->GetTransform();
        TE::RectTransform* rect = AsRect(at);
        const TE::Vector2 centre = rect != nullptr ? rect->GetRect().GetCenter() : TE::Vector2{0.0f, 0.0f};
        const TE::Vector3 v = at->TransformPoint(TE::Vector3{centre.x, centre.y, 0.0f}) - start;
        const float d = TE::Vector3::Dot(direction, v);
        // Drops candidates beside or behind the start. It also catches one exactly at the start,
        // where the squared distance below would be zero.
        if (d <= 0.0f)
            continue;
        // From a start at x = 50, a centre at x = 200 scores 150 / 22500, about 0.0067, and one at
        // x = 400 scores 350 / 122500, about 0.0029, so the nearer wins.
        const float score = d / v.GetSqrMagnitude();
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

void Selectable::OnMove(NavigationEventData* eventData)
{
    switch (eventData->GetNavDirection())
    {
        case NavigationDirection::Left:
            MoveSelectionTo(eventData, NeighbourOnLeft());
            break;
        case NavigationDirection::Up:
            MoveSelectionTo(eventData, NeighbourOnUp());
            break;
        case NavigationDirection::Right:
            MoveSelectionTo(eventData, NeighbourOnRight());
            break;
        case NavigationDirection::Down:
            MoveSelectionTo(eventData, NeighbourOnDown());
            break;
        default:
            break;
    }
}
} // namespace CanvasUI
