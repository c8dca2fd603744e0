/*
 * Turns events into lines of text and plays scripted input and hits to the event system. Recorders
 * append to one static log shared by every instance, which is how a test sees the order of events
 * across objects. Input and hits go the other way: a test writes plain fields, and the overrides
 * answer from them when asked. The script classes have to be registered with the image, and their
 * interfaces there decide which events a recorder takes.
 */
#include "Scripts/Engine/UI/EventTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/EventSystem.h"

namespace CanvasUITest
{
namespace
{
std::string NameOf(TE::Object* object)
{
    return Tarnix::Utf8Of(object->GetName());
}
} // namespace

std::vector<std::string>& EventLog()
{
    // Made on the first call and kept for the whole run, so callers get a reference to the same
    // list and have to empty it between tests.
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Logs before acting, so the event is recorded even when the receiver then fails and the name is
// read while the object still exists. With both flags set, destroying wins and nothing is raised.
void EventRecorder::Record(const char* event)
{
    EventLog().push_back(NameOf(this) + " " + event);
    if (destroyOnEvent)
        TE::Object::DestroyImmediate(GetGameObject());
    else if (raise)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "receiver failed");
}

void EventRecorder::OnPointerClick(UIPointerEventData* data)
{
    // The count goes into the text, so a second click in a row with clickCount 2 logs "<name>
    // click 2". If Record raises, destroyOnClick is not reached.
    Record(("click " + std::to_string(data->clickCount)).c_str());
    if (destroyOnClick != nullptr)
        TE::Object::DestroyImmediate(destroyOnClick);
}

void EventRecorder::OnPotentialDrag(UIPointerEventData* data)
{
    // Changed before Record, so the change holds even if recording raises.
    if (dropThreshold)
        data->applyDragThreshold = false;
    Record("potential-drag");
}

void EventRecorder::OnUpdateSelected(UIEventData* data)
{
    if (useData)
        data->Use();
    Record("update-selected");
}

void EventRecorder::OnSelect(UIEventData* data)
{
    Record("select");
    // Asks for the selection while the select event is still being delivered, which exercises a
    // nested selection change.
    if (reselect)
        data->SetSelectedTarget(GetGameObject());
}

void EventRecorder::OnMove(NavigationEventData* data)
{
    if (useData)
        data->Use();
    // Indexed by the number of the direction, so the names must keep the order of the enum: 0
    // gives "left" and 4 gives "none".
    static const char* const kDirections[] = {"left", "up", "right", "down", "none"};
    Record((std::string("move ") + kDirections[static_cast<int32_t>(data->GetNavDirection())]).c_str());
}

void ClickRecorder::OnPointerClick(UIPointerEventData* data)
{
    // Writes the same text as EventRecorder but without its flags, so it neither raises nor
    // destroys.
    EventLog().push_back(NameOf(this) + " click " + std::to_string(data->clickCount));
}

void DragRecorder::OnDrag(UIPointerEventData*)
{
    EventLog().push_back(NameOf(this) + " drag");
}

void ScrollRecorder::OnScroll(UIPointerEventData*)
{
    EventLog().push_back(NameOf(this) + " scroll");
}

Tarnix::String* ScriptedInput::GetCompositionString()
{
    return composition != nullptr ? composition : Tarnix::String::New("");
}

float ScriptedInput::GetAxisRaw(Tarnix::String* axisName)
{
    // Axis names are matched exactly, case included; an unknown name reads as 0.
    const std::string name = Tarnix::Utf8Of(axisName);
    return name == "Horizontal" ? horizontal : (name == "Vertical" ? vertical : 0.0f);
}

bool ScriptedInput::GetButtonDown(Tarnix::String* buttonName)
{
    // Three names are answered. Others, "Vertical" among them, read as not pressed whatever the
    // vertical axis holds.
    const std::string name = Tarnix::Utf8Of(buttonName);
    return (name == "Submit" && submitDown) || (name == "Cancel" && cancelDown) || (name == "Horizontal" && horizontalDown);
}

void ScriptedInput::NextFrame()
{
    // Held button, position, axes and touches are left alone, so they last over frames until the
    // test changes them. A drag therefore needs mouseHeld set and later cleared by the test
    // itself.
    mouseDown = false;
    mouseUp = false;
    scroll = {0.0f, 0.0f};
    submitDown = false;
    cancelDown = false;
    horizontalDown = false;
}

void ListedRaycaster::Raycast(UIPointerEventData* eventData, CanvasUI::RaycastResults* results)
{
    // A null list gives no hits. The distance counts within this raycaster, while the index goes
    // on from results already there: with two earlier results, the first target gets distance 0
    // and index 2.
    for (int32_t i = 0; targets != nullptr && i < targets->Count(); ++i)
    {
        CanvasUI::RaycastResult hit{};
        hit.m_GameObject = (*targets)[i];
        hit.module = this;
        hit.distance = static_cast<float>(i);
        hit.index = static_cast<float>(results->Count());
        hit.screenPosition = eventData->position;
        results->Add(hit);
    }
}

void RegisterEventTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    using namespace CanvasUI;
    namespace RH = TE::RegistrationHelpers;
    using R = EventRecorder;
    // The receiver interfaces are added around the fields, and the methods that answer them are
    // chained on afterwards. A new event kind needs a method here as well as in the class.
    ImplementEveryReceiver(ClassBuilder<R>(game, "CanvasUITests", "EventRecorder")
        .Field("raise", &R::raise)
        .Field("destroyOnEvent", &R::destroyOnEvent)
        .Field("useData", &R::useData)
        .Field("dropThreshold", &R::dropThreshold)
        .Field("reselect", &R::reselect)
        .Field("destroyOnClick", &R::destroyOnClick))
        .Method("OnPointerEnter", &R::OnPointerEnter, RH::kOverride)
        .Method("OnPointerExit", &R::OnPointerExit, RH::kOverride)
        .Method("OnPointerDown", &R::OnPointerDown, RH::kOverride)
        .Method("OnPointerUp", &R::OnPointerUp, RH::kOverride)
        .Method("OnPointerClick", &R::OnPointerClick, RH::kOverride)
        .Method("OnPotentialDrag", &R::OnPotentialDrag, RH::kOverride)
        .Method("OnBeginDrag", &R::OnBeginDrag, RH::kOverride)
        .Method("OnDrag", &R::OnDrag, RH::kOverride)
        .Method("OnEndDrag", &R::OnEndDrag, RH::kOverride)
        .Method("OnDrop", &R::OnDrop, RH::kOverride)
        .Method("OnScroll", &R::OnScroll, RH::kOverride)
        .Method("OnUpdateSelected", &R::OnUpdateSelected, RH::kOverride)
        .Method("OnSelect", &R::OnSelect, RH::kOverride)
        .Method("OnDeselect", &R::OnDeselect, RH::kOverride)
        .Method("OnMove", &R::OnMove, RH::kOverride)
        .Method("OnSubmit", &R::OnSubmit, RH::kOverride)
        .Method("OnCancel", &R::OnCancel, RH::kOverride);
    // One interface is declared, so this class stands as a receiver of clicks alone. The two
    // recorders below follow the same pattern.
    ClassBuilder<ClickRecorder>(game, "CanvasUITests", "ClickRecorder")
        .Interface<IPointerClickReceiver>()
        .Method("OnPointerClick", &ClickRecorder::OnPointerClick, RH::kOverride);
    ClassBuilder<DragRecorder>(game, "CanvasUITests", "DragRecorder")
        .Interface<IDragReceiver>()
        .Method("OnDrag", &DragRecorder::OnDrag, RH::kOverride);
    ClassBuilder<ScrollRecorder>(game, "CanvasUITests", "ScrollRecorder")
        .Interface<IScrollReceiver>()
        .Method("OnScroll", &ScrollRecorder::OnScroll, RH::kOverride);
    using S = ScriptedInput;
    ClassBuilder<S>(game, "CanvasUITests", "ScriptedInput")
        .Field("mousePresent", &S::mousePresent)
        .Field("mouseDown", &S::mouseDown)
        .Field("mouseUp", &S::mouseUp)
        .Field("mouseHeld", &S::mouseHeld)
        .Field("touchSupported", &S::touchSupported)
        .Field("mousePosition", &S::mousePosition)
        .Field("scroll", &S::scroll)
        .Field("horizontal", &S::horizontal)
        .Field("vertical", &S::vertical)
        .Field("submitDown", &S::submitDown)
        .Field("cancelDown", &S::cancelDown)
        .Field("horizontalDown", &S::horizontalDown)
        .Field("touches", &S::touches)
        .Field("composition", &S::composition);
    using L = ListedRaycaster;
    ClassBuilder<L>(game, "CanvasUITests", "ListedRaycaster")
        .Field("targets", &L::targets)
        .Field("sortOrder", &L::sortOrder)
        .Field("renderOrder", &L::renderOrder)
        .Method("Raycast", &L::Raycast, RH::kOverride);
}
} // namespace CanvasUITest
