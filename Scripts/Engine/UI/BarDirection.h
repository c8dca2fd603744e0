#pragma once
// BarDirection: the way a scrollbar's or a slider's value grows along its rect, and what both
// controls share: the axis and reversal of a direction, the drag test, the arrow-key step along
// the axis, the neighbours that leave the axis to the value, and the layout swap or mirror that
// follows a direction change. Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/UI/Navigation.h"

#include <optional>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class RectTransform;
}

namespace CanvasUI
{
class NavigationEventData;
class Selectable;
class UIPointerEventData;

enum class BarDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};
TARNIX_ENUM(BarDirection)

// 0 (horizontal) or 1 (vertical).
inline int32_t BarAxis(BarDirection direction)
{
    return direction == BarDirection::LeftToRight || direction == BarDirection::RightToLeft ? 0 : 1;
}
inline bool BarReversed(BarDirection direction)
{
    return direction == BarDirection::RightToLeft || direction == BarDirection::TopToBottom;
}

namespace BarControl
{
// Active, interactable and pressed with the primary button.
bool MayDrag(Selectable* control, UIPointerEventData* eventData);
// The value an arrow key gives when it moves along the bar and no neighbour lies that way;
// nothing when the move is across the bar, leads to a neighbour, or has no direction.
std::optional<float> MoveValue(Selectable* control, BarDirection direction, NavigationEventData* eventData, float value, float step);
// Under automatic navigation the bar's own axis has no neighbours: the keys along it set the value.
bool AxisLeftToValue(Selectable* control, BarDirection direction, int32_t axis);
// After a direction change: the control's layout swapped between the axes when the axis
// changed, then mirrored on the new axis when the reversal changed, children included.
void FollowDirectionInLayout(TrelmEngine::RectTransform* rect, BarDirection before, BarDirection after);
// The anchors (0, 0)-(1, 1) with the axis's pair replaced.
void SetAnchorsOnAxis(TrelmEngine::RectTransform* rect, int32_t axis, float min, float max);
} // namespace BarControl

void RegisterBarDirection(Tarnix::Image* image);
} // namespace CanvasUI
