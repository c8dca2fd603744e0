#pragma once
// LayoutQuery: the minimum, preferred and flexible sizes of a rect transform over all its size
// sources. The highest priority that reports a non-negative value wins, the largest value among
// equal priorities (the earlier source on a tie); disabled behaviours are passed over. The
// preferred size is never below the minimum. Main thread.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class LayoutQuery
{
public:
    // Axis 0: the width form; any other: the height form.
    static float MinSize(TrelmEngine::RectTransform* rect, int32_t axis);
    static float PreferredSize(TrelmEngine::RectTransform* rect, int32_t axis);
    static float FlexibleSize(TrelmEngine::RectTransform* rect, int32_t axis);
    static float MinWidth(TrelmEngine::RectTransform* rect);
    static float PreferredWidth(TrelmEngine::RectTransform* rect);
    static float FlexibleWidth(TrelmEngine::RectTransform* rect);
    static float MinHeight(TrelmEngine::RectTransform* rect);
    static float PreferredHeight(TrelmEngine::RectTransform* rect);
    static float FlexibleHeight(TrelmEngine::RectTransform* rect);
    // The winning value, or defaultValue when no source reports one; 0 for a null or destroyed
    // rect. source: the winning component, or null.
    static float LayoutProperty(TrelmEngine::RectTransform* rect, LayoutCalls::SizeSelector selector, float defaultValue);
    static float LayoutProperty(TrelmEngine::RectTransform* rect, LayoutCalls::SizeSelector selector, float defaultValue,
                                TrelmEngine::Component*& source);
};
} // namespace CanvasUI
