/*
 * Turns a change to one rect transform into a rebuild of the layout tree around it. MarkForLayout
 * climbs to the layout root and queues a pooled rebuilder for it with the registry; RebuildNow
 * runs the same passes immediately. Rebuild alternates a sizing pass and a placement pass, one
 * pair per axis, each recursing through the children. A queued rebuilder stays out of the pool
 * until OnLayoutComplete returns it, while one that was refused or used directly is released by
 * the function that took it.
 */
#include "Scripts/Engine/UI/LayoutRebuild.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/SharedListPool.h"

#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
using ListPool = SharedListPool<TE::Component*>;
using ComponentAction = void (*)(TE::Component*);

// The transform as a live rect transform, else null.
TE::RectTransform* AsRect(TE::Transform* transform)
{
    // The class test guards the static_cast below, which performs no check itself. Callers pass
    // parents and children straight in and rely on null for a plain transform.
    if (!IsAlive(transform) || !transform->GetClass()->HasParent(TE::RectTransform::StaticClass()))
        return nullptr;
    return static_cast<TE::RectTransform*>(transform);
}

bool HasLiveObject(TE::RectTransform* rect)
{
    return IsAlive(rect) && IsAlive(rect->GetGameObject());
}

// Components that are not behaviours stay in the list, as IsOn accepts them. AnyActiveBehaviour is
// stricter and does not count them.
void DropDisabledBehaviours(ComponentList* list)
{
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if (!LayoutComponents::IsOn((*list)[i]))
            list->RemoveAt(i);
}

// Whether any listed component is a behaviour that is active and enabled.
bool AnyActiveBehaviour(ComponentList* list)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        TE::Component* component = (*list)[i];
        if (LayoutComponents::IsBehaviour(component) && LayoutComponents::IsOn(component))
            return true;
    }
    return false;
}

// The list is scratch space supplied by the caller, and its previous contents are overwritten.
bool HasActiveDriver(TE::RectTransform* root, ComponentList* list)
{
    if (!HasLiveObject(root))
        return false;
    LayoutComponents::Implementing(root, ILayoutDriver::StaticClass(), list);
    return AnyActiveBehaviour(list);
}

void QueueRootRebuild(TE::RectTransform* root)
{
    if (!IsAlive(root))
        return;
    LayoutRootRebuilder* rebuilder = LayoutRootRebuilder::Pool()->Get();
    rebuilder->Initialize(root);
    // When registration is refused, no completion call will return this rebuilder, so it goes back
    // to the pool here. When accepted, it must stay untouched until OnLayoutComplete.
    if (!CanvasRebuildRegistry::TryRegisterForLayoutRebuild(rebuilder))
        LayoutRootRebuilder::Pool()->Release(rebuilder);
}

// Sizes bottom up: a rect transform with size sources or a child driver (enabled or not) is
// visited after its children; any other ends the descent.
void CalculatePass(TE::RectTransform* rect, ComponentAction action)
{
    if (!IsAlive(rect))
        return;
    ComponentList* list = ListPool::Get();
    LayoutComponents::Implementing(rect, ILayoutSizeSource::StaticClass(), list);
    DropDisabledBehaviours(list);
    // The list has already lost its disabled sources, but HasImplementing looks at the object
    // afresh and counts a disabled child driver, so the descent continues through it.
    if (list->Count() > 0 || LayoutComponents::HasImplementing(rect, ILayoutChildDriver::StaticClass()))
    {
        // Children come first so that this object's sources can work from sizes their children
        // have already calculated. Each level holds its own pooled list, which keeps the recursion
        // from overwriting this one.
        for (int32_t i = 0; i < rect->GetChildCount(); ++i)
            CalculatePass(AsRect(rect->GetChild(i)), action);
        for (int32_t i = 0; i < list->Count(); ++i)
            action((*list)[i]);
    }
    ListPool::Release(list);
}

// Placement top down: self drivers first, then the others, then the children; a rect transform
// without drivers ends the descent.
void ApplyPass(TE::RectTransform* rect, ComponentAction action)
{
    if (!IsAlive(rect))
        return;
    ComponentList* list = ListPool::Get();
    LayoutComponents::Implementing(rect, ILayoutDriver::StaticClass(), list);
    DropDisabledBehaviours(list);
    if (list->Count() > 0)
    {
        // Self drivers set this object's own rect, so they run before the other drivers lay out
        // children inside it. Two walks over one list give that order whatever the component order
        // is.
        for (int32_t i = 0; i < list->Count(); ++i)
            if (LayoutComponents::Implements((*list)[i], ILayoutSelfDriver::StaticClass()))
                action((*list)[i]);
        for (int32_t i = 0; i < list->Count(); ++i)
            if (!LayoutComponents::Implements((*list)[i], ILayoutSelfDriver::StaticClass()))
                action((*list)[i]);
        // The children are visited after this object's drivers, so their own drivers start from
        // the rects just assigned.
        for (int32_t i = 0; i < rect->GetChildCount(); ++i)
            ApplyPass(AsRect(rect->GetChild(i)), action);
    }
    ListPool::Release(list);
}

void ClearRebuilder(LayoutRootRebuilder* rebuilder)
{
    rebuilder->Clear();
}
} // namespace

InstancePool<LayoutRootRebuilder*>* LayoutRootRebuilder::Pool()
{
    // The subscription shares this branch with the pool's creation, so it is made once, on first
    // use. Until something calls Pool, this handler is not attached.
    if (s_Pool == nullptr)
    {
        Collector::StoreReference(&s_Pool, InstancePool<LayoutRootRebuilder*>::New(nullptr, &ClearRebuilder));
        // The method is looked up by name and parameter count, so both must agree with its entry
        // in RegisterLayoutRebuild.
        TE::RectTransform::AddDrivenPropertiesHandler(static_cast<TE::RectTransform::ReapplyDrivenProperties*>(Tarnix::Delegate::Create(
            TE::RectTransform::ReapplyDrivenProperties::StaticClass(), nullptr, StaticClass()->FindOwnMethod("OnDrivenPropertiesReapplied", 1))));
    }
    return s_Pool;
}

void LayoutRootRebuilder::MarkForLayout(TE::RectTransform* rect)
{
    if (!HasLiveObject(rect))
        return;
    ComponentList* list = ListPool::Get();
    TE::RectTransform* layoutRoot = rect;
    // Climbs while each parent has an active child driver and stops at the first that has none. If
    // Button sits in Row, Row in Column and both have one, but Column's parent does not, the root
    // is Column. A driver above such a gap is not considered.
    for (TE::RectTransform* parent = AsRect(rect->GetParent()); HasLiveObject(parent); parent = AsRect(parent->GetParent()))
    {
        LayoutComponents::Implementing(parent, ILayoutChildDriver::StaticClass(), list);
        if (!AnyActiveBehaviour(list))
            break;
        layoutRoot = parent;
    }
    // A root above rect already proved to have an active driver during the climb. Only when the
    // climb found nothing must rect supply one itself.
    if (layoutRoot != rect || HasActiveDriver(rect, list))
        QueueRootRebuild(layoutRoot);
    ListPool::Release(list);
}

void LayoutRootRebuilder::RebuildNow(TE::RectTransform* root)
{
    if (root == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "root");
    LayoutRootRebuilder* rebuilder = Pool()->Get();
    rebuilder->Initialize(root);
    // Rebuild is called directly and does not trigger OnLayoutComplete, hence the explicit release
    // that follows.
    rebuilder->Rebuild(RebuildPhase::Layout);
    Pool()->Release(rebuilder);
}

void LayoutRootRebuilder::OnDrivenPropertiesReapplied(TE::RectTransform* driven)
{
    MarkForLayout(driven);
}

// The hash is copied so that Equals and GetHashCode work without reading root. It has to stay
// constant while the registry holds the rebuilder, so neither this nor Clear may run on a queued
// one.
void LayoutRootRebuilder::Initialize(TE::RectTransform* rect)
{
    Collector::StoreReference(&root, rect);
    rootHash = rect->GetHashCode();
}

void LayoutRootRebuilder::Clear()
{
    Collector::StoreReference(&root, static_cast<TE::RectTransform*>(nullptr));
    rootHash = 0;
}

void LayoutRootRebuilder::Rebuild(RebuildPhase phase)
{
    if (phase != RebuildPhase::Layout)
        return;
    // The order matters: widths are placed before vertical sizes are calculated, so a source whose
    // height depends on its width, such as wrapped text, sees the new width.
    CalculatePass(root, &LayoutCalls::CalculateInputHorizontal);
    ApplyPass(root, &LayoutCalls::ApplyLayoutHorizontal);
    CalculatePass(root, &LayoutCalls::CalculateInputVertical);
    ApplyPass(root, &LayoutCalls::ApplyLayoutVertical);
}

// Releasing clears root and rootHash, so the rebuilder no longer identifies its root after this
// call.
void LayoutRootRebuilder::OnLayoutComplete()
{
    Pool()->Release(this);
}

bool LayoutRootRebuilder::IsDestroyed()
{
    return !IsAlive(root);
}

bool LayoutRootRebuilder::Equals(Tarnix::Object* other)
{
    return other != nullptr && other->GetHashCode() == rootHash;
}

Tarnix::String* LayoutRootRebuilder::ToString()
{
    // A cleared rebuilder has a null root and is still printable.
    const std::string text = std::string(kLayoutRebuilderPrefix) + (root != nullptr ? Tarnix::Utf8Of(root->ToString()) : "null");
    return Tarnix::String::New(text.c_str());
}

void RegisterLayoutRebuild(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using L = LayoutRootRebuilder;
    ClassBuilder<L>(image, kNamespace, "LayoutRootRebuilder", TypeAttributes::Public | TypeAttributes::Sealed)
        .Interface<ICanvasRebuildElement>()
        .Field("root", &L::root, FieldAttributes::Private)
        .Field("rootHash", &L::rootHash, FieldAttributes::Private)
        .Method("MarkForLayout", &L::MarkForLayout)
        .Method("RebuildNow", &L::RebuildNow)
        .Method("OnDrivenPropertiesReapplied", &L::OnDrivenPropertiesReapplied, MethodAttributes::Private)
        .Method("Initialize", &L::Initialize, MethodAttributes::Private)
        .Method("Clear", &L::Clear, MethodAttributes::Private)
        .Method("Rebuild", &L::Rebuild, RH::kOverride)
        .Method("get_transform", &L::GetTransform, RH::kOverride)
        .Method("OnLayoutComplete", &L::OnLayoutComplete, RH::kOverride)
        .Method("OnGraphicUpdateComplete", &L::OnGraphicUpdateComplete, RH::kOverride)
        .Method("IsDestroyed", &L::IsDestroyed, RH::kOverride)
        .Method("Equals", &L::Equals, RH::kOverride)
        .Method("GetHashCode", &L::GetHashCode, RH::kOverride)
        .Method("ToString", &L::ToString, RH::kOverride);
}
} // namespace CanvasUI
