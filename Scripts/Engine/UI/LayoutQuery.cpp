/*
 * Answers how large a rect transform wants to be by polling the size sources on its object. The
 * width, height and axis forms all narrow down to LayoutProperty, which takes the getter to poll
 * as a function pointer and picks one winner. Nothing is cached: each query collects the
 * components again and reads their current values.
 */
#include "Scripts/Engine/UI/LayoutQuery.h"

#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/SharedListPool.h"

#include <algorithm>
#include <climits>

namespace CanvasUI
{
namespace TE = TrelmEngine;

float LayoutQuery::LayoutProperty(TE::RectTransform* rect, LayoutCalls::SizeSelector selector, float defaultValue, TE::Component*& source)
{
    source = nullptr;
    if (!IsAlive(rect))
        return 0.0f;
    ComponentList* list = SharedListPool<TE::Component*>::Get();
    LayoutComponents::Implementing(rect, ILayoutSizeSource::StaticClass(), list);
    int32_t best = INT_MIN;
    float result = defaultValue;
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        TE::Component* component = (*list)[i];
        if (!LayoutComponents::IsOn(component))
            continue;
        const int32_t priority = LayoutCalls::Priority(component);
        // Equal priority passes on to the value comparison; a lower one is dropped before its
        // getter is called.
        if (priority < best)
            continue;
        const float value = selector(component);
        // A negative value leaves best untouched, so a lower priority can still win: priority 5
        // reporting -1, then priority 0 reporting 30, gives 30.
        if (value < 0.0f)
            continue;
        // A higher priority wins even with a smaller value: (priority 0, 100), (1, 40), (1, 60)
        // gives 100, then 40, then 60. It also replaces a larger defaultValue.
        if (priority > best || value > result)
        {
            best = priority;
            result = value;
            source = component;
        }
    }
    SharedListPool<TE::Component*>::Release(list);
    return result;
}

float LayoutQuery::LayoutProperty(TE::RectTransform* rect, LayoutCalls::SizeSelector selector, float defaultValue)
{
    TE::Component* source = nullptr;
    return LayoutProperty(rect, selector, defaultValue, source);
}

float LayoutQuery::MinWidth(TE::RectTransform* rect)
{
    return LayoutProperty(rect, &LayoutCalls::MinWidth, 0.0f);
}

float LayoutQuery::PreferredWidth(TE::RectTransform* rect)
{
    // The two queries may be won by different components. A minimum of 80 and a preferred width of
    // 50 give 80.
    return std::max(LayoutProperty(rect, &LayoutCalls::MinWidth, 0.0f), LayoutProperty(rect, &LayoutCalls::PreferredWidth, 0.0f));
}

float LayoutQuery::FlexibleWidth(TE::RectTransform* rect)
{
    return LayoutProperty(rect, &LayoutCalls::FlexibleWidth, 0.0f);
}

float LayoutQuery::MinHeight(TE::RectTransform* rect)
{
    return LayoutProperty(rect, &LayoutCalls::MinHeight, 0.0f);
}

float LayoutQuery::PreferredHeight(TE::RectTransform* rect)
{
    return std::max(LayoutProperty(rect, &LayoutCalls::MinHeight, 0.0f), LayoutProperty(rect, &LayoutCalls::PreferredHeight, 0.0f));
}

float LayoutQuery::FlexibleHeight(TE::RectTransform* rect)
{
    return LayoutProperty(rect, &LayoutCalls::FlexibleHeight, 0.0f);
}

float LayoutQuery::MinSize(TE::RectTransform* rect, int32_t axis)
{
    return axis == 0 ? MinWidth(rect) : MinHeight(rect);
}

float LayoutQuery::PreferredSize(TE::RectTransform* rect, int32_t axis)
{
    return axis == 0 ? PreferredWidth(rect) : PreferredHeight(rect);
}

float LayoutQuery::FlexibleSize(TE::RectTransform* rect, int32_t axis)
{
    return axis == 0 ? FlexibleWidth(rect) : FlexibleHeight(rect);
}
} // namespace CanvasUI
