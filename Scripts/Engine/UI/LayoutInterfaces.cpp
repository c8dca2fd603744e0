/*
 * Connects the layout contracts to the runtime at both ends: it registers the interfaces with
 * their abstract methods, and it calls those methods by name on components. The constants hold one
 * operation per method and the LayoutCalls functions forward to them, so layout code can drive a
 * component without knowing its concrete type. LayoutComponents selects the components to call, by
 * interface and by enabled state. Callers filter first and call afterwards, as the forwarders make
 * no check of their own.
 */
#include "Scripts/Engine/UI/LayoutInterfaces.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/InterfaceOperation.h"
#include "Scripts/Engine/UI/SharedListPool.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
// The class accessor is handed over as a function pointer and is not called in these initializers.
// Each name must match the one passed to AbstractMethod in RegisterLayoutInterfaces.
const InterfaceOperation kCalculateHorizontal{&ILayoutSizeSource::StaticClass, "CalculateInputHorizontal", 0};
const InterfaceOperation kCalculateVertical{&ILayoutSizeSource::StaticClass, "CalculateInputVertical", 0};
const InterfaceOperation kMinWidth{&ILayoutSizeSource::StaticClass, "get_minWidth", 0};
const InterfaceOperation kPreferredWidth{&ILayoutSizeSource::StaticClass, "get_preferredWidth", 0};
const InterfaceOperation kFlexibleWidth{&ILayoutSizeSource::StaticClass, "get_flexibleWidth", 0};
const InterfaceOperation kMinHeight{&ILayoutSizeSource::StaticClass, "get_minHeight", 0};
const InterfaceOperation kPreferredHeight{&ILayoutSizeSource::StaticClass, "get_preferredHeight", 0};
const InterfaceOperation kFlexibleHeight{&ILayoutSizeSource::StaticClass, "get_flexibleHeight", 0};
const InterfaceOperation kPriority{&ILayoutSizeSource::StaticClass, "get_priority", 0};
const InterfaceOperation kApplyHorizontal{&ILayoutDriver::StaticClass, "ApplyLayoutHorizontal", 0};
const InterfaceOperation kApplyVertical{&ILayoutDriver::StaticClass, "ApplyLayoutVertical", 0};
const InterfaceOperation kExcludeFromLayout{&ILayoutExclusion::StaticClass, "get_excludeFromLayout", 0};
} // namespace

namespace LayoutCalls
{
void CalculateInputHorizontal(TE::Component* source) { kCalculateHorizontal.Call(source); }
void CalculateInputVertical(TE::Component* source) { kCalculateVertical.Call(source); }
void ApplyLayoutHorizontal(TE::Component* driver) { kApplyHorizontal.Call(driver); }
void ApplyLayoutVertical(TE::Component* driver) { kApplyVertical.Call(driver); }
int32_t Priority(TE::Component* source) { return kPriority.CallForValue<int32_t>(source); }
float MinWidth(TE::Component* source) { return kMinWidth.CallForValue<float>(source); }
float PreferredWidth(TE::Component* source) { return kPreferredWidth.CallForValue<float>(source); }
float FlexibleWidth(TE::Component* source) { return kFlexibleWidth.CallForValue<float>(source); }
float MinHeight(TE::Component* source) { return kMinHeight.CallForValue<float>(source); }
float PreferredHeight(TE::Component* source) { return kPreferredHeight.CallForValue<float>(source); }
float FlexibleHeight(TE::Component* source) { return kFlexibleHeight.CallForValue<float>(source); }
bool ExcludeFromLayout(TE::Component* exclusion) { return kExcludeFromLayout.CallForValue<bool>(exclusion); }
} // namespace LayoutCalls

namespace LayoutComponents
{
// Null gives false, so a list entry can be tested without a check beforehand.
bool Implements(TE::Component* component, Tarnix::Class* interfaceClass)
{
    return component != nullptr && component->GetClass()->IsSubclassOf(interfaceClass, true);
}

bool IsBehaviour(TE::Component* component)
{
    return component != nullptr && component->GetClass()->HasParent(TE::Behaviour::StaticClass());
}

// Null is not a behaviour and therefore counts as on; a caller that may hold null has to test for
// it separately.
bool IsOn(TE::Component* component)
{
    return !IsBehaviour(component) || static_cast<TE::Behaviour*>(component)->GetIsActiveAndEnabled();
}

void Implementing(TE::Component* on, Tarnix::Class* interfaceClass, ComponentList* results)
{
    // Cleared ahead of the liveness test, so a dead object yields an empty list and not the
    // results of an earlier query.
    results->Clear();
    if (!IsAlive(on))
        return;
    on->GetComponents(results);
    // Goes from the end because RemoveAt moves later entries down. With [A, B, C] and only B
    // matching, C goes at index 2, B stays at 1 and A goes at 0; a forward walk would step over
    // the entry that slid into a freed slot.
    for (int32_t i = results->Count() - 1; i >= 0; --i)
        if (!Implements((*results)[i], interfaceClass))
            results->RemoveAt(i);
}
bool HasImplementing(TE::Component* on, Tarnix::Class* interfaceClass)
{
    // Borrows its own list, so a caller such as CalculatePass keeps the contents of the one it is
    // holding.
    ComponentList* list = SharedListPool<TE::Component*>::Get();
    Implementing(on, interfaceClass, list);
    // The count is read before Release, because the pool may hand the list out again afterwards.
    const bool found = list->Count() > 0;
    SharedListPool<TE::Component*>::Release(list);
    return found;
}
} // namespace LayoutComponents

void RegisterLayoutInterfaces(Tarnix::Image* image)
{
    using Tarnix::ClassBuilder;
    ClassBuilder<ILayoutSizeSource>(image, kNamespace, "ILayoutSizeSource")
        .AbstractMethod<void()>("CalculateInputHorizontal")
        .AbstractMethod<void()>("CalculateInputVertical")
        .AbstractMethod<float()>("get_minWidth")
        .AbstractMethod<float()>("get_preferredWidth")
        .AbstractMethod<float()>("get_flexibleWidth")
        .AbstractMethod<float()>("get_minHeight")
        .AbstractMethod<float()>("get_preferredHeight")
        .AbstractMethod<float()>("get_flexibleHeight")
        .AbstractMethod<int32_t()>("get_priority");
    ClassBuilder<ILayoutDriver>(image, kNamespace, "ILayoutDriver")
        .AbstractMethod<void()>("ApplyLayoutHorizontal")
        .AbstractMethod<void()>("ApplyLayoutVertical");
    // The child and self drivers declare no methods of their own. They mark the kind of driver,
    // while the apply calls go through ILayoutDriver.
    ClassBuilder<ILayoutChildDriver>(image, kNamespace, "ILayoutChildDriver").Interface<ILayoutDriver>();
    ClassBuilder<ILayoutSelfDriver>(image, kNamespace, "ILayoutSelfDriver").Interface<ILayoutDriver>();
    ClassBuilder<ILayoutExclusion>(image, kNamespace, "ILayoutExclusion").AbstractMethod<bool()>("get_excludeFromLayout");
}
} // namespace CanvasUI
