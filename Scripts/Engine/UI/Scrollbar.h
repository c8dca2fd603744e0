#pragma once
// Scrollbar: a value in [0, 1] shown by a handle that covers the fraction `size` of its track,
// optionally stepped. Dragging the handle sets the value; a press on the track outside the
// handle pages it by one handle length per frame until the release, a drag or the handle
// reaching the pointer. The stored value may pass the ends (a scroll rect reports overstretch
// that way); the handle shows it clamped. Main thread.
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/BarDirection.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/Selectable.h"

namespace TrelmEngine
{
class Coroutine;
}

namespace CanvasUI
{
// The value event of scrollbars and sliders: the new value.
using BarValueEvent = TrelmEngine::Events::TrelmEvent<float>;

class Scrollbar : public Selectable
{
    TARNIX_CLASS(Scrollbar, Selectable)
public:
    void Ctor();

    TrelmEngine::RectTransform* GetHandleRect() { return m_HandleRect; }
    void SetHandleRect(TrelmEngine::RectTransform* value);
    BarDirection GetDirection() { return m_Direction; }
    void SetDirection(BarDirection value);
    // Also swaps or mirrors the bar's own layout to match when includeRectLayouts.
    void SetDirection(BarDirection value, bool includeRectLayouts);
    // The raw value rounded (halves to even) to the nearest step when there are steps.
    float GetValue();
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float GetSize() { return m_Size; }
    void SetSize(float value);
    int32_t GetNumberOfSteps() { return m_NumberOfSteps; }
    void SetNumberOfSteps(int32_t value);
    float GetStepSize() { return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f; }
    BarValueEvent* GetOnValueChanged() { return onValueChanged; }
    void SetOnValueChanged(BarValueEvent* value);

    // Stores the raw value unclamped; notifies unless the old raw value equals the new stepped one.
    void Set(float input, bool notify);

    void OnPointerDown(UIPointerEventData* eventData) override;
    void OnPointerUp(UIPointerEventData* eventData) override;
    void OnMove(NavigationEventData* eventData) override;
    Selectable* NeighbourOnLeft() override;
    Selectable* NeighbourOnRight() override;
    Selectable* NeighbourOnUp() override;
    Selectable* NeighbourOnDown() override;
    void OnPotentialDrag(UIPointerEventData* eventData);
    void OnBeginDrag(UIPointerEventData* eventData);
    void OnDrag(UIPointerEventData* eventData);
    void Rebuild(RebuildPhase) {}
    void OnLayoutComplete() {}
    void OnGraphicUpdateComplete() {}

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

    // One step of the click repeat; false when the press is over.
    bool ClickRepeatStep(UIPointerEventData* eventData);

    TrelmEngine::RectTransform* m_HandleRect;
    BarDirection m_Direction;
    float m_RawValue;
    float m_Size;
    int32_t m_NumberOfSteps;
    BarValueEvent* onValueChanged;
    TrelmEngine::RectTransform* containerRect;
    TrelmEngine::Vector2 dragOffset;
    TrelmEngine::Coroutine* repeatRoutine;
    bool pointerDownNotDragging;

private:
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(UIPointerEventData* eventData);
    void DragToCorner(TrelmEngine::Vector2 corner, float remaining);
};

// The click repeat: a step at once, then one after each frame's end while the press lasts.
class ScrollbarClickRepeat final : public Tarnix::Object
{
    TARNIX_CLASS(ScrollbarClickRepeat, Tarnix::Object)
public:
    static ScrollbarClickRepeat* New(Scrollbar* bar, UIPointerEventData* eventData);
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    bool MoveNext();
    Tarnix::Object* GetCurrent() { return m_Wait; }
    [[noreturn]] void Reset();
    void Dispose() { m_Done = true; }

    Scrollbar* m_Bar;
    UIPointerEventData* m_Event;
    Tarnix::Object* m_Wait;
    bool m_Done;
};

void RegisterScrollbar(Tarnix::Image* image);
} // namespace CanvasUI
