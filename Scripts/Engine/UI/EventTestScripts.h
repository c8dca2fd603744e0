#pragma once
// Script classes of the event tests, in "CanvasUITests": receivers that record what reaches them
// ("<object> <event>", clicks with their count) and can raise or destroy on receipt, one kind
// each where a test needs the nearest receiver of one kind; an input source that plays what the
// test sets for the frame; a raycaster that answers the hits the test gives it.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventRaycaster.h"
#include "Scripts/Engine/UI/InputSource.h"

#include <string>
#include <vector>

namespace CanvasUITest
{
namespace TE = TrelmEngine;
using CanvasUI::NavigationEventData;
using CanvasUI::UIEventData;
using CanvasUI::UIPointerEventData;

// Everything the receivers recorded, in order.
std::vector<std::string>& EventLog();

class EventRecorder : public TE::MonoBehaviour
{
    TARNIX_CLASS(EventRecorder, TE::MonoBehaviour)
public:
    void Record(const char* event);
    void OnPointerEnter(UIPointerEventData*) { Record("enter"); }
    void OnPointerExit(UIPointerEventData*) { Record("exit"); }
    void OnPointerDown(UIPointerEventData*) { Record("down"); }
    void OnPointerUp(UIPointerEventData*) { Record("up"); }
    void OnPointerClick(UIPointerEventData* data);
    void OnPotentialDrag(UIPointerEventData* data);
    void OnBeginDrag(UIPointerEventData*) { Record("begin-drag"); }
    void OnDrag(UIPointerEventData*) { Record("drag"); }
    void OnEndDrag(UIPointerEventData*) { Record("end-drag"); }
    void OnDrop(UIPointerEventData*) { Record("drop"); }
    void OnScroll(UIPointerEventData*) { Record("scroll"); }
    void OnUpdateSelected(UIEventData* data);
    void OnSelect(UIEventData* data);
    void OnDeselect(UIEventData*) { Record("deselect"); }
    void OnMove(NavigationEventData* data);
    void OnSubmit(UIEventData*) { Record("submit"); }
    void OnCancel(UIEventData*) { Record("cancel"); }

    // Raise InvalidOperationException after recording.
    bool raise;
    // Destroy this object (immediately) after recording.
    bool destroyOnEvent;
    // Use the data of update-selected and move.
    bool useData;
    // Clear the drag threshold on potential-drag.
    bool dropThreshold;
    // Select this object from inside its select receiver.
    bool reselect;
    // Destroyed (immediately) from inside the click receiver.
    TE::GameObject* destroyOnClick;
};

// Receives pointer-click only.
class ClickRecorder : public TE::MonoBehaviour
{
    TARNIX_CLASS(ClickRecorder, TE::MonoBehaviour)
public:
    void OnPointerClick(UIPointerEventData* data);
};

// Receives drag only (no begin-drag, potential-drag or end-drag).
class DragRecorder : public TE::MonoBehaviour
{
    TARNIX_CLASS(DragRecorder, TE::MonoBehaviour)
public:
    void OnDrag(UIPointerEventData* data);
};

// Receives scroll only.
class ScrollRecorder : public TE::MonoBehaviour
{
    TARNIX_CLASS(ScrollRecorder, TE::MonoBehaviour)
public:
    void OnScroll(UIPointerEventData* data);
};

// The input of one frame, as the test sets it; buttons and axes by name.
class ScriptedInput : public CanvasUI::InputSource
{
    TARNIX_CLASS(ScriptedInput, CanvasUI::InputSource)
public:
    // The text being composed: "" while none is set.
    Tarnix::String* GetCompositionString() override;
    bool GetMousePresent() override { return mousePresent; }
    bool GetMouseButtonDown(int32_t button) override { return button == 0 && mouseDown; }
    bool GetMouseButtonUp(int32_t button) override { return button == 0 && mouseUp; }
    bool GetMouseButton(int32_t button) override { return button == 0 && mouseHeld; }
    TE::Vector2 GetMousePosition() override { return mousePosition; }
    TE::Vector2 GetMouseScrollDelta() override { return scroll; }
    bool GetTouchSupported() override { return touchSupported; }
    int32_t GetTouchCount() override { return touches != nullptr ? touches->Count() : 0; }
    TE::Touch GetTouch(int32_t index) override { return (*touches)[index]; }
    float GetAxisRaw(Tarnix::String* axisName) override;
    bool GetButtonDown(Tarnix::String* buttonName) override;
    // Clears the per-frame changes (button edges, scroll, button-downs by name).
    void NextFrame();

    bool mousePresent;
    bool mouseDown;
    bool mouseUp;
    bool mouseHeld;
    bool touchSupported;
    TE::Vector2 mousePosition;
    TE::Vector2 scroll;
    float horizontal;
    float vertical;
    bool submitDown;
    bool cancelDown;
    bool horizontalDown;
    Tarnix::List<TE::Touch>* touches;
    Tarnix::String* composition;
};

// A raycaster whose hits are the test's: each of its targets as one hit, in list order.
class ListedRaycaster : public CanvasUI::EventRaycaster
{
    TARNIX_CLASS(ListedRaycaster, CanvasUI::EventRaycaster)
public:
    void Raycast(UIPointerEventData* eventData, CanvasUI::RaycastResults* results) override;
    int32_t GetSortOrderPriority() override { return sortOrder; }
    int32_t GetRenderOrderPriority() override { return renderOrder; }

    Tarnix::List<TE::GameObject*>* targets;
    int32_t sortOrder;
    int32_t renderOrder;
};

void RegisterEventTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
