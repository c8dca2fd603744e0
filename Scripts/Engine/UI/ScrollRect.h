#pragma once
// ScrollRect: moves a content rect inside a view. Drags, the wheel, linked scrollbars and
// scripts move it; off the edges it is free, held by a rubber band and pulled back by a spring
// (elastic), or never let out (clamped); after a release it glides under inertia with
// exponential deceleration. Two optional scrollbars follow the content, hide when nothing needs
// scrolling and can shrink the view to make room for themselves; every change of position is
// reported with the normalized position. Bounds are boxes in the view rect's local space.
// Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"

namespace CanvasUI
{
class Scrollbar;
class UIPointerEventData;

enum class ScrollMovement : int32_t
{
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
};
TARNIX_ENUM(ScrollMovement)

enum class BarVisibility : int32_t
{
    Permanent = 0,
    AutoHide = 1,
    AutoHideExpandView = 2,
};
TARNIX_ENUM(BarVisibility)

// The value event: the normalized position.
using ScrollRectEvent = TrelmEngine::Events::TrelmEvent<TrelmEngine::Vector2>;

class ScrollRect : public CanvasBehaviour
{
    TARNIX_CLASS(ScrollRect, CanvasBehaviour)
public:
    using Corners = Tarnix::ArrayOf<TrelmEngine::Vector3>;

    void Ctor();

    TrelmEngine::RectTransform* GetContent() { return m_Content; }
    void SetContent(TrelmEngine::RectTransform* value);
    bool GetHorizontal() { return m_Horizontal; }
    void SetHorizontal(bool value) { m_Horizontal = value; }
    bool GetVertical() { return m_Vertical; }
    void SetVertical(bool value) { m_Vertical = value; }
    ScrollMovement GetMovement() { return m_Movement; }
    void SetMovement(ScrollMovement value) { m_Movement = value; }
    float GetElasticity() { return m_Elasticity; }
    void SetElasticity(float value);
    bool GetInertia() { return m_Inertia; }
    void SetInertia(bool value) { m_Inertia = value; }
    float GetDecelerationRate() { return m_DecelerationRate; }
    void SetDecelerationRate(float value);
    float GetScrollSensitivity() { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float value);
    TrelmEngine::RectTransform* GetViewport() { return m_Viewport; }
    void SetViewport(TrelmEngine::RectTransform* value);
    Scrollbar* GetHorizontalScrollbar() { return m_HorizontalScrollbar; }
    void SetHorizontalScrollbar(Scrollbar* value);
    Scrollbar* GetVerticalScrollbar() { return m_VerticalScrollbar; }
    void SetVerticalScrollbar(Scrollbar* value);
    BarVisibility GetHorizontalBarVisibility() { return m_HorizontalBarVisibility; }
    void SetHorizontalBarVisibility(BarVisibility value);
    BarVisibility GetVerticalBarVisibility() { return m_VerticalBarVisibility; }
    void SetVerticalBarVisibility(BarVisibility value);
    float GetHorizontalBarSpacing() { return m_HorizontalBarSpacing; }
    void SetHorizontalBarSpacing(float value);
    float GetVerticalBarSpacing() { return m_VerticalBarSpacing; }
    void SetVerticalBarSpacing(float value);
    ScrollRectEvent* GetOnValueChanged() { return m_OnValueChanged; }
    void SetOnValueChanged(ScrollRectEvent* value);

    // The viewport, else this component's own rect transform (InvalidCastException when the
    // transform is no rect transform); cached until the cached one is gone.
    TrelmEngine::RectTransform* GetViewRect();
    TrelmEngine::Vector2 GetVelocity() { return velocity; }
    // A non-finite value is refused (the old one kept) with a warning, here and in the other
    // number setters: the content would sit at NaN for good.
    void SetVelocity(TrelmEngine::Vector2 value);
    void StopMovement() { velocity = TrelmEngine::Vector2{0.0f, 0.0f}; }
    // 0 shows the content's left (bottom) end, 1 its right (top) end; a content no larger than
    // the view reads 0 or 1.
    TrelmEngine::Vector2 GetNormalizedPosition();
    void SetNormalizedPosition(TrelmEngine::Vector2 value);
    float GetHorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float GetVerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    bool GetHorizontalScrollNeeded();
    bool GetVerticalScrollNeeded();

    // Every move of the content goes through these two. An axis that does not scroll keeps its
    // coordinate; a move within 0.01 units of the normalized place does nothing.
    virtual void SetContentAnchoredPosition(TrelmEngine::Vector2 position);
    virtual void SetNormalizedPosition(float value, int32_t axis);

    bool IsActive() override;
    void Rebuild(RebuildPhase phase);
    void OnLayoutComplete() {}
    void OnGraphicUpdateComplete() {}
    void CalculateInputHorizontal() {}
    void CalculateInputVertical() {}
    float GetLayoutSize() { return -1.0f; }
    int32_t GetLayoutPriority() { return -1; }
    void ApplyLayoutHorizontal();
    void ApplyLayoutVertical();

    void OnPotentialDrag(UIPointerEventData* eventData);
    void OnBeginDrag(UIPointerEventData* eventData);
    void OnDrag(UIPointerEventData* eventData);
    void OnEndDrag(UIPointerEventData* eventData);
    void OnScroll(UIPointerEventData* eventData);
    // The spring, the glide and the report of a changed position, once a frame.
    void LateUpdate();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

    // The correction that brings the content, moved by delta, back inside the view on the
    // scrolling axes (x closes a gap at the left first, y at the top); zero when unrestricted.
    static TrelmEngine::Vector2 CalculateOffset(const TrelmEngine::Bounds& view, const TrelmEngine::Bounds& content, bool horizontal, bool vertical,
                                                ScrollMovement movement, TrelmEngine::Vector2 delta);
    // How far a rubber band lets the content past the edge: grows with the overstretch, never
    // reaching the view size.
    static float RubberDelta(float overStretching, float viewSize);

    TrelmEngine::RectTransform* m_Content;
    bool m_Horizontal;
    bool m_Vertical;
    ScrollMovement m_Movement;
    float m_Elasticity;
    bool m_Inertia;
    float m_DecelerationRate;
    float m_ScrollSensitivity;
    TrelmEngine::RectTransform* m_Viewport;
    Scrollbar* m_HorizontalScrollbar;
    Scrollbar* m_VerticalScrollbar;
    BarVisibility m_HorizontalBarVisibility;
    BarVisibility m_VerticalBarVisibility;
    float m_HorizontalBarSpacing;
    float m_VerticalBarSpacing;
    ScrollRectEvent* m_OnValueChanged;

    TrelmEngine::Vector2 pointerStartLocalCursor;
    TrelmEngine::Vector2 contentStartPosition;
    TrelmEngine::RectTransform* viewRectCache;
    TrelmEngine::Bounds contentBounds;
    TrelmEngine::Bounds viewBounds;
    TrelmEngine::Vector2 velocity;
    bool dragging;
    bool scrolling;
    TrelmEngine::Vector2 prevPosition;
    TrelmEngine::Bounds prevContentBounds;
    TrelmEngine::Bounds prevViewBounds;
    bool hasRebuiltLayout;
    bool horizontalExpand;
    bool verticalExpand;
    float horizontalBarHeight;
    float verticalBarWidth;
    TrelmEngine::RectTransform* rectTransformCache;
    TrelmEngine::RectTransform* horizontalBarRect;
    TrelmEngine::RectTransform* verticalBarRect;
    Corners* corners;

protected:
    void SetDirty();
    void SetDirtyAndRecache();
    void UpdateBounds();
    TrelmEngine::Vector2 CalculateOffset(TrelmEngine::Vector2 delta);

private:
    TrelmEngine::RectTransform* GetRectTransform();
    void UpdateCachedData();
    void EnsureLayoutRebuilt();
    TrelmEngine::Bounds ViewBoundsNow();
    TrelmEngine::Bounds ContentBoundsInView();
    void UpdateBothBounds();
    void UpdatePrevData();
    // False when a listener of a bar destroyed this scroll rect.
    bool UpdateScrollbars(TrelmEngine::Vector2 offset);
    void UpdateScrollbarVisibility();
    void LayOutBars();
    void Link(Scrollbar* bar, int32_t axis);
    void Unlink(Scrollbar* bar, int32_t axis);
    void SetBar(Scrollbar*& field, Scrollbar* value, int32_t axis);
    static bool Primary(UIPointerEventData* eventData);
};

void RegisterScrollRect(Tarnix::Image* image);
} // namespace CanvasUI
