#pragma once
// The layout contracts: size sources report minimum, preferred and flexible sizes (negative:
// not set) with a priority; drivers apply layout horizontally then vertically, child drivers
// (the layout groups) to their children, self drivers (the fitters) to their own rect
// transform; an exclusion keeps an element out of its group's layout. Any component may
// implement them; the layout code calls the operations by name (LayoutCalls) and finds the
// implementers among an object's components (LayoutComponents). Main thread.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
// CalculateInputHorizontal, CalculateInputVertical, get_minWidth, get_preferredWidth,
// get_flexibleWidth, get_minHeight, get_preferredHeight, get_flexibleHeight, get_priority.
struct ILayoutSizeSource
{
    TARNIX_INTERFACE(ILayoutSizeSource)
};
// ApplyLayoutHorizontal, ApplyLayoutVertical.
struct ILayoutDriver
{
    TARNIX_INTERFACE(ILayoutDriver)
};
struct ILayoutChildDriver
{
    TARNIX_INTERFACE(ILayoutChildDriver)
};
struct ILayoutSelfDriver
{
    TARNIX_INTERFACE(ILayoutSelfDriver)
};
// get_excludeFromLayout.
struct ILayoutExclusion
{
    TARNIX_INTERFACE(ILayoutExclusion)
};

using ComponentList = Tarnix::List<TrelmEngine::Component*>;

namespace LayoutCalls
{
void CalculateInputHorizontal(TrelmEngine::Component* source);
void CalculateInputVertical(TrelmEngine::Component* source);
void ApplyLayoutHorizontal(TrelmEngine::Component* driver);
void ApplyLayoutVertical(TrelmEngine::Component* driver);
int32_t Priority(TrelmEngine::Component* source);
// One of the six size getters of a size source.
using SizeSelector = float (*)(TrelmEngine::Component* source);
float MinWidth(TrelmEngine::Component* source);
float PreferredWidth(TrelmEngine::Component* source);
float FlexibleWidth(TrelmEngine::Component* source);
float MinHeight(TrelmEngine::Component* source);
float PreferredHeight(TrelmEngine::Component* source);
float FlexibleHeight(TrelmEngine::Component* source);
bool ExcludeFromLayout(TrelmEngine::Component* exclusion);
} // namespace LayoutCalls

namespace LayoutComponents
{
// Fills results (cleared first) with the object's components that implement the interface, in
// component order; nothing for a dead object.
void Implementing(TrelmEngine::Component* on, Tarnix::Class* interfaceClass, ComponentList* results);
bool Implements(TrelmEngine::Component* component, Tarnix::Class* interfaceClass);
// Whether any component of the object implements it, enabled or not.
bool HasImplementing(TrelmEngine::Component* on, Tarnix::Class* interfaceClass);
// A behaviour answers whether it is active and enabled; any other component counts as on.
bool IsOn(TrelmEngine::Component* component);
bool IsBehaviour(TrelmEngine::Component* component);
} // namespace LayoutComponents

void RegisterLayoutInterfaces(Tarnix::Image* image);
} // namespace CanvasUI
