/*
 * Narrows a transform to a rect transform by its runtime class, and publishes the base component's
 * messages to the script runtime so that script classes can override them.
 */
#include "Scripts/Engine/UI/CanvasBehaviour.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

namespace CanvasUI
{
TrelmEngine::RectTransform* AsRectTransform(TrelmEngine::Transform* transform)
{
    // The life test must come first, since GetClass needs an object to read. A plain transform is
    // an ordinary case and gives null, so callers have to test the result.
    if (!IsAlive(transform) || !transform->GetClass()->HasParent(TrelmEngine::RectTransform::StaticClass()))
        return nullptr;
    return static_cast<TrelmEngine::RectTransform*>(transform);
}

void RegisterCanvasBehaviour(Tarnix::Image* image)
{
    using namespace Tarnix;
    using Self = CanvasBehaviour;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // The messages are registered as protected virtual methods. IsActive is public as well as
    // virtual, and IsDestroyed is given no virtual flag, matching its plain declaration in the
    // class.
    ClassBuilder<Self>(image, kNamespace, "CanvasBehaviour", TypeAttributes::Public | TypeAttributes::Abstract)
        .Method("Awake", &Self::Awake, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnDestroy", &Self::OnDestroy, kMessage)
        .Method("IsActive", &Self::IsActive, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("OnRectTransformDimensionsChange", &Self::OnRectTransformDimensionsChange, kMessage)
        .Method("OnBeforeTransformParentChanged", &Self::OnBeforeTransformParentChanged, kMessage)
        .Method("OnTransformParentChanged", &Self::OnTransformParentChanged, kMessage)
        .Method("OnDidApplyAnimationProperties", &Self::OnDidApplyAnimationProperties, kMessage)
        .Method("OnCanvasGroupChanged", &Self::OnCanvasGroupChanged, kMessage)
        .Method("OnCanvasHierarchyChanged", &Self::OnCanvasHierarchyChanged, kMessage)
        .Method("IsDestroyed", &Self::IsDestroyed);
}
} // namespace CanvasUI
