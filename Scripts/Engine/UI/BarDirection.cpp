/*
 * Holds the input and layout rules for controls whose value runs along one axis. The functions
 * keep no state of their own: the direction passed in is reduced to an axis, 0 horizontal or 1
 * vertical, and a reversed flag, and these decide which keys count, which way a value moves and
 * how a rect is turned or anchored.
 */
#include "Scripts/Engine/UI/BarDirection.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/Selectable.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace BarControl
{
bool MayDrag(Selectable* control, UIPointerEventData* eventData)
{
    return control->IsActive() && control->IsInteractable() && eventData->button == PointerButton::Left;
}

// An empty result means the key does not change the value: it runs across the bar, or a neighbour
// lies that way and takes precedence. A returned value is not clamped, so the caller has to bound
// it.
std::optional<float> MoveValue(Selectable* control, BarDirection direction, NavigationEventData* eventData, float value, float step)
{
    const int32_t axis = BarAxis(direction);
    // Towards the value's growth on a bar that is not reversed.
    bool towardsGrowth;
    switch (eventData->GetNavDirection())
    {
        case NavigationDirection::Left:
            if (axis != 0 || control->NeighbourOnLeft() != nullptr)
                return std::nullopt;
            towardsGrowth = false;
            break;
        case NavigationDirection::Right:
            if (axis != 0 || control->NeighbourOnRight() != nullptr)
                return std::nullopt;
            towardsGrowth = true;
            break;
        case NavigationDirection::Up:
            if (axis != 1 || control->NeighbourOnUp() != nullptr)
                return std::nullopt;
            towardsGrowth = true;
            break;
        case NavigationDirection::Down:
            if (axis != 1 || control->NeighbourOnDown() != nullptr)
                return std::nullopt;
            towardsGrowth = false;
            break;
        default:
            return std::nullopt;
    }
    // Reversal flips the sign: on a RightToLeft bar at 3 with step 1, Left compares false with
    // true and gives 4.
    return towardsGrowth != BarReversed(direction) ? value + step : value - step;
}

bool AxisLeftToValue(Selectable* control, BarDirection direction, int32_t axis)
{
    return control->GetNavigation().GetMode() == NavigationMode::Automatic && BarAxis(direction) == axis;
}

void FollowDirectionInLayout(TE::RectTransform* rect, BarDirection before, BarDirection after)
{
    if (BarAxis(before) != BarAxis(after))
        TE::RectTransformUtility::SwapLayoutAxes(rect, true, true);
    // The mirror follows the swap, so it works on the new axis: LeftToRight to TopToBottom swaps
    // first and then mirrors vertically.
    if (BarReversed(before) != BarReversed(after))
        TE::RectTransformUtility::MirrorLayoutOnAxis(rect, BarAxis(after), true, true);
}

void SetAnchorsOnAxis(TE::RectTransform* rect, int32_t axis, float min, float max)
{
    // The other axis keeps the full stretch: axis 0 with 0 and 0.25 gives anchors (0, 0) and
    // (0.25, 1).
    TE::Vector2 anchorMin{0.0f, 0.0f};
    TE::Vector2 anchorMax{1.0f, 1.0f};
    anchorMin.SetItem(axis, min);
    anchorMax.SetItem(axis, max);
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
}
} // namespace BarControl

void RegisterBarDirection(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<BarDirection>(image, kNamespace, "BarDirection");
}
} // namespace CanvasUI
