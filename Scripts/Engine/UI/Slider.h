#pragma once
// Slider: a value between a minimum and a maximum, optionally whole numbers only, shown by a
// fill rect (or a filled image's amount) and a handle. A press on the track jumps the value
// there; a press on the handle keeps its grip until the pointer moves. Main thread.
#include "Scripts/Engine/UI/BarDirection.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/Selectable.h"

namespace TrelmEngine
{
class Camera;
}

namespace CanvasUI
{
class Image;

class Slider : public Selectable
{
    TARNIX_CLASS(Slider, Selectable)
public:
    void Ctor();

    TrelmEngine::RectTransform* GetFillRect() { return m_FillRect; }
    void SetFillRect(TrelmEngine::RectTransform* value);
    TrelmEngine::RectTransform* GetHandleRect() { return m_HandleRect; }
    void SetHandleRect(TrelmEngine::RectTransform* value);
    BarDirection GetDirection() { return m_Direction; }
    void SetDirection(BarDirection value);
    // Also swaps or mirrors the slider's own layout to match when includeRectLayouts.
    void SetDirection(BarDirection value, bool includeRectLayouts);
    float GetMinValue() { return m_MinValue; }
    void SetMinValue(float value);
    float GetMaxValue() { return m_MaxValue; }
    void SetMaxValue(float value);
    bool GetWholeNumbers() { return m_WholeNumbers; }
    void SetWholeNumbers(bool value);
    // The raw value, rounded (halves to even) with whole numbers.
    virtual float GetValue();
    virtual void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // 0 for an empty range, else the value's place in the range, clamped to [0, 1].
    float GetNormalizedValue();
    void SetNormalizedValue(float value);
    float GetStepSize() { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
    BarValueEvent* GetOnValueChanged() { return onValueChanged; }
    void SetOnValueChanged(BarValueEvent* value);

    // Clamped to the range (the minimum first), rounded with whole numbers.
    float ClampValue(float input);
    // Stores the clamped value and, when it changed and with notify, raises the event.
    virtual void Set(float input, bool notify);

    void OnPointerDown(UIPointerEventData* eventData) override;
    void OnMove(NavigationEventData* eventData) override;
    Selectable* NeighbourOnLeft() override;
    Selectable* NeighbourOnRight() override;
    Selectable* NeighbourOnUp() override;
    Selectable* NeighbourOnDown() override;
    void OnPotentialDrag(UIPointerEventData* eventData);
    void OnDrag(UIPointerEventData* eventData);
    void Rebuild(RebuildPhase) {}
    void OnLayoutComplete() {}
    void OnGraphicUpdateComplete() {}

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;

    TrelmEngine::RectTransform* m_FillRect;
    TrelmEngine::RectTransform* m_HandleRect;
    BarDirection m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_RawValue;
    BarValueEvent* onValueChanged;
    Image* fillImage;
    TrelmEngine::Transform* fillTransform;
    TrelmEngine::RectTransform* fillContainerRect;
    TrelmEngine::Transform* handleTransform;
    TrelmEngine::RectTransform* handleContainerRect;
    TrelmEngine::Vector2 dragOffset;

private:
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(UIPointerEventData* eventData, TrelmEngine::Camera* camera);
    // Re-applies the raw value under a changed range rule, then redraws.
    void Reclamp();
    // The normalized value the fill or the handle shows now.
    float ShownNormalizedValue();
    void Notify(float value);
};

void RegisterSlider(Tarnix::Image* image);
} // namespace CanvasUI
