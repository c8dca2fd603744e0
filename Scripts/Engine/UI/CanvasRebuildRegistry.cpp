/*
 * Collects UI elements that need a new layout or new graphics and rebuilds them just before
 * canvases render. Elements wait in two queues without duplicates; the first use of either queue
 * creates both and hooks RunRebuilds to the canvas event. A run drops dead elements, rebuilds
 * layouts from parents to children, culls clipped content and then rebuilds graphics. Two flags
 * mark the pass in progress, and the register and unregister calls consult them so that a queue is
 * not changed in ways its pass can't handle. Elements are reached through interface calls, so
 * script classes can take part too.
 */
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/ClippingRegistry.h"
#include "Scripts/Engine/UI/InterfaceOperation.h"
#include "Scripts/Engine/UIModule/Canvas.h"

#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Each entry names an interface method and its parameter count; both must match the registration
// of ICanvasRebuildElement at the end.
const InterfaceOperation kRebuild{&ICanvasRebuildElement::StaticClass, "Rebuild", 1};
const InterfaceOperation kTransform{&ICanvasRebuildElement::StaticClass, "get_transform", 0};
const InterfaceOperation kLayoutComplete{&ICanvasRebuildElement::StaticClass, "OnLayoutComplete", 0};
const InterfaceOperation kGraphicUpdateComplete{&ICanvasRebuildElement::StaticClass, "OnGraphicUpdateComplete", 0};
const InterfaceOperation kIsDestroyed{&ICanvasRebuildElement::StaticClass, "IsDestroyed", 0};

// The UI profiler's sample of the rebuild (type 0).
Tarnix::InternalCallSite<void(int32_t)> s_BeginSample("TrelmEngine.UISystemProfilerApi::BeginSample(TrelmEngine.UISystemProfilerApi/SampleType)");
Tarnix::InternalCallSite<void(int32_t)> s_EndSample("TrelmEngine.UISystemProfilerApi::EndSample(TrelmEngine.UISystemProfilerApi/SampleType)");
constexpr int32_t kLayoutSample = 0;

// Counts the ancestors: a root gives 0, its grandchild 2. An element without a transform also
// gives 0 and sorts with the roots.
int32_t DepthOf(Tarnix::Object* element)
{
    int32_t depth = 0;
    for (TE::Transform* at = RebuildElement::TransformOf(element); at != nullptr && (at = at->GetParent()) != nullptr;)
        ++depth;
    return depth;
}

// The refusal, naming the element.
void LogRefusal(const char* before, Tarnix::Object* element, const char* after)
{
    // Calls ToString on the element, so it must not be null.
    const std::string text = std::string(before) + Tarnix::Utf8Of(element->ToString()) + after;
    TE::Debug::LogError(Tarnix::String::New(text.c_str()));
}

} // namespace

namespace RebuildElement
{
void Rebuild(Tarnix::Object* element, RebuildPhase phase)
{
    // The argument array holds pointers to values, so the phase needs a local variable that lives
    // through the call.
    int32_t value = static_cast<int32_t>(phase);
    void* arguments[] = {&value};
    kRebuild.Call(element, arguments);
}

TE::Transform* TransformOf(Tarnix::Object* element)
{
    return static_cast<TE::Transform*>(kTransform.Call(element));
}

void OnLayoutComplete(Tarnix::Object* element)
{
    kLayoutComplete.Call(element);
}

void OnGraphicUpdateComplete(Tarnix::Object* element)
{
    kGraphicUpdateComplete.Call(element);
}

bool IsDestroyed(Tarnix::Object* element)
{
    return kIsDestroyed.CallForValue<bool>(element);
}

bool IsValid(Tarnix::Object* element)
{
    if (element == nullptr)
        return false;
    // An element need not be an engine object. One that isn't has no native side to lose, so being
    // non-null is enough.
    if (!TE::Object::StaticClass()->IsAssignableFrom(element->GetClass()))
        return true;
    return TE::Object::op_Implicit(static_cast<TE::Object*>(element));
}
} // namespace RebuildElement

void CanvasRebuildRegistry::Subscribe()
{
    // Both queues are made together, so whichever getter runs first, the other finds its queue
    // present and the handler is not added twice.
    Collector::StoreReference(&s_LayoutQueue, Queue::New());
    Collector::StoreReference(&s_GraphicQueue, Queue::New());
    // The handler is found by name, so RunRebuilds has to stay registered under that name with no
    // parameters.
    TE::Canvas::AddBeforeCanvasRender(static_cast<TE::Canvas::CanvasRenderHandler*>(
        Tarnix::Delegate::Create(TE::Canvas::CanvasRenderHandler::StaticClass(), nullptr, StaticClass()->FindOwnMethod("RunRebuilds", 0))));
}

CanvasRebuildRegistry::Queue* CanvasRebuildRegistry::LayoutQueue()
{
    if (s_LayoutQueue == nullptr)
        Subscribe();
    return s_LayoutQueue;
}

CanvasRebuildRegistry::Queue* CanvasRebuildRegistry::GraphicQueue()
{
    if (s_GraphicQueue == nullptr)
        Subscribe();
    return s_GraphicQueue;
}

bool CanvasRebuildRegistry::TryRegisterForLayoutRebuild(Tarnix::Object* element)
{
    // Accepted even during the layout pass: the new element lands at the end of the queue and
    // RunPhases still reaches it. False means it was already queued.
    return LayoutQueue()->AddUnique(element);
}

bool CanvasRebuildRegistry::TryRegisterForGraphicRebuild(Tarnix::Object* element)
{
    // Unlike layout, the graphics pass takes no new elements; the request is logged and dropped.
    if (s_PerformingGraphics)
    {
        LogRefusal(kGraphicRebuildRefusedBefore, element, kGraphicRebuildRefusedAfter);
        return false;
    }
    return GraphicQueue()->AddUnique(element);
}

void CanvasRebuildRegistry::UnregisterFromRebuild(Tarnix::Object* element)
{
    // The two halves are independent: during the layout pass the element stays in the layout queue
    // but still leaves the graphic queue.
    if (s_PerformingLayout)
        LogRefusal(kUnregisterRefusedBefore, element, kUnregisterRefusedAfter);
    else
    {
        // The completion call is made whether or not the element was queued.
        RebuildElement::OnLayoutComplete(element);
        LayoutQueue()->Remove(element);
    }
    if (s_PerformingGraphics)
        LogRefusal(kUnregisterRefusedBefore, element, kUnregisterRefusedAfter);
    else
    {
        RebuildElement::OnGraphicUpdateComplete(element);
        GraphicQueue()->Remove(element);
    }
}

void CanvasRebuildRegistry::DropInvalidElements()
{
    Queue* layout = LayoutQueue();
    // Walking backwards means that a removal disturbs only positions already visited.
    for (int32_t i = layout->Count() - 1; i >= 0; --i)
    {
        // A completion call may have emptied the queue meanwhile.
        if (i >= layout->Count())
            continue;
        Tarnix::Object* element = layout->GetItem(i);
        if (element == nullptr)
            layout->RemoveAt(i);
        else if (RebuildElement::IsDestroyed(element))
        {
            // Removed before the completion call, so the queue no longer holds the element if that
            // call changes the queue.
            layout->RemoveAt(i);
            RebuildElement::OnLayoutComplete(element);
        }
    }
    Queue* graphics = GraphicQueue();
    for (int32_t i = graphics->Count() - 1; i >= 0; --i)
    {
        // The same guard as for the layout queue: the completion call below may shorten this one.
        if (i >= graphics->Count())
            continue;
        Tarnix::Object* element = graphics->GetItem(i);
        if (element == nullptr)
            graphics->RemoveAt(i);
        else if (RebuildElement::IsDestroyed(element))
        {
            graphics->RemoveAt(i);
            RebuildElement::OnGraphicUpdateComplete(element);
        }
    }
}

void CanvasRebuildRegistry::RunPhases(Queue* queue, RebuildPhase first, RebuildPhase last)
{
    // The whole queue goes through one phase before the next begins, both ends included. An
    // element queued during a later phase does not get the earlier ones.
    for (int32_t phase = static_cast<int32_t>(first); phase <= static_cast<int32_t>(last); ++phase)
        // The count is read each step: what a rebuild queues is reached in the same phase.
        for (int32_t i = 0; i < queue->Count(); ++i)
        {
            Tarnix::Object* element = queue->GetItem(i);
            // Checked again at each step, because a rebuild earlier in the pass may have destroyed
            // this element.
            if (!RebuildElement::IsValid(element))
                continue;
            try
            {
                RebuildElement::Rebuild(element, static_cast<RebuildPhase>(phase));
            }
            catch (const Tarnix::ManagedException& e)
            {
                // A script exception is logged with the element's transform as context and the
                // loop goes on, so one failing element does not hold up the rest.
                TE::Debug::LogExceptionWithContext(e.GetException(), RebuildElement::TransformOf(element));
            }
        }
}

void CanvasRebuildRegistry::RunRebuilds()
{
    s_BeginSample(kLayoutSample);
    // Runs before either flag is set, so a completion call made here may still unregister elements
    // without being refused.
    DropInvalidElements();

    s_PerformingLayout = true;
    Queue* layout = LayoutQueue();
    // Parents come before children: depths 0 and 3 compare as -3. Null entries have to be gone by
    // now, since the comparison calls into each element. Elements queued during the pass are
    // appended and not sorted in.
    layout->Sort([](Tarnix::Object* a, Tarnix::Object* b) { return DepthOf(a) - DepthOf(b); });
    RunPhases(layout, RebuildPhase::PreLayout, RebuildPhase::PostLayout);
    // The flag is still set, so a completion call that unregisters an element is refused and can't
    // shift the queue under this loop.
    for (int32_t i = 0; i < layout->Count(); ++i)
        RebuildElement::OnLayoutComplete(layout->GetItem(i));
    layout->Clear();
    s_PerformingLayout = false;

    // Placed between the passes: the layouts are done, and a graphic rebuild requested while
    // culling is still accepted and handled in this same run.
    ClippingRegistry::Cull();

    s_PerformingGraphics = true;
    Queue* graphics = GraphicQueue();
    // The graphic queue is not sorted; elements are rebuilt in queue order.
    RunPhases(graphics, RebuildPhase::PreRender, RebuildPhase::PreRenderLate);
    for (int32_t i = 0; i < graphics->Count(); ++i)
        RebuildElement::OnGraphicUpdateComplete(graphics->GetItem(i));
    graphics->Clear();
    s_PerformingGraphics = false;
    s_EndSample(kLayoutSample);
}

void RegisterCanvasRebuildRegistry(Tarnix::Image* image)
{
    using namespace Tarnix;
    ClassBuilder<RebuildPhase>(image, kNamespace, "RebuildPhase");
    ClassBuilder<ICanvasRebuildElement>(image, kNamespace, "ICanvasRebuildElement")
        .AbstractMethod<void(RebuildPhase)>("Rebuild")
        .AbstractMethod<TE::Transform*()>("get_transform")
        .AbstractMethod<void()>("OnLayoutComplete")
        .AbstractMethod<void()>("OnGraphicUpdateComplete")
        .AbstractMethod<bool()>("IsDestroyed");
    using Self = CanvasRebuildRegistry;
    namespace RH = TE::RegistrationHelpers;
    // RunRebuilds is registered as private: scripts don't call it, but Subscribe needs it for the
    // delegate.
    ClassBuilder<Self>(image, kNamespace, "CanvasRebuildRegistry", RH::kStaticClass)
        .Method("RegisterForLayoutRebuild", &Self::RegisterForLayoutRebuild)
        .Method("TryRegisterForLayoutRebuild", &Self::TryRegisterForLayoutRebuild)
        .Method("RegisterForGraphicRebuild", &Self::RegisterForGraphicRebuild)
        .Method("TryRegisterForGraphicRebuild", &Self::TryRegisterForGraphicRebuild)
        .Method("UnregisterFromRebuild", &Self::UnregisterFromRebuild)
        .Method("LayoutPassRunning", &Self::LayoutPassRunning)
        .Method("GraphicPassRunning", &Self::GraphicPassRunning)
        .Method("RunRebuilds", &Self::RunRebuilds, MethodAttributes::Private);
}
} // namespace CanvasUI
