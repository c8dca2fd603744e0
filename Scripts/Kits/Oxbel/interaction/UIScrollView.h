#pragma once
// UIScrollView: drags the content of the clipped panel on its object. The content moves by the
// view's own transform and the panel's clip offset moving by opposite amounts, so the clip area
// stays put on the screen while the widgets under it slide. After release it coasts on its
// momentum (damped on the unscaled clock) and springs or snaps back inside the clip area; the
// wheel and pans scroll it; up to two bars follow its position and move it when dragged. Input
// comes through a forwarder (UIDragScrollView): PointerPress, PointerDrag, WheelScroll, OnPan.
// The per-frame step runs in LateUpdate ("Oxbel/Interaction/Scroll View"). Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UICenterScrollViewOnChild;
class UIPanel;
class UIProgressBar;

// () -> nothing.
class UIScrollViewNotification : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIScrollViewNotification, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

class UIScrollView : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIScrollView, TE::MonoBehaviour)
public:
    enum class ScrollAxes : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Both = 2,
        Weighted = 3,
    };
    enum class ReleaseEffect : int32_t
    {
        Stop = 0,
        Coast = 1,
        CoastAndSpring = 2,
    };
    enum class BarVisibility : int32_t
    {
        Always = 0,
        WhenScrollable = 1,
        WhileMoving = 2,
    };
    static constexpr int32_t kNoTouch = -10;
    void Ctor();
    static void Cctor();

    UIPanel* GetPanel() { return panel; }
    bool GetIsDragging() { return pressed && dragStarted; }
    TE::Vector3 GetMomentum() { return momentumValue; }
    void SetMomentum(TE::Vector3 value);
    bool GetMovesHorizontally();
    bool GetMovesVertically();

    // The slots, in order.
    virtual TE::Bounds GetBounds();
    virtual bool GetOverflowsHorizontally();
    virtual bool GetOverflowsVertically();
    virtual bool GetNeedsScrolling();
    virtual void SyncBars(bool recalculateBounds);
    virtual void SetScrollFraction(float x, float y, bool updateBars);
    virtual void MoveBy(TE::Vector3 offset);

    void SyncBars() { SyncBars(true); }
    void SyncBar(UIProgressBar* bar, float contentMin, float contentMax, float contentSize, float viewSize, bool inverted);
    void InvalidateContentBounds() { boundsValid = false; }
    bool ConstrainToClip(bool instant) { return ConstrainToClip(instant, true, true); }
    // True when it moved the content or started a spring that will.
    bool ConstrainToClip(bool instant, bool horizontal, bool vertical);
    void StopSpring();
    void ResetToPivot();
    void ApplyBarValues();
    void OnBarChanged();
    void HookBars();
    void MoveByWorld(TE::Vector3 offset);

    // Input, from the forwarder.
    void PointerPress(bool isPressed);
    void PointerDrag();
    void WheelScroll(float delta);
    void OnPan(TE::Vector2 delta);

    void Awake();
    void OnEnable();
    void Start();
    void OnDisable();
    void LateUpdate();

    // The enabled scroll views.
    static inline ObjectList* activeViews = nullptr;

    int32_t axes;
    int32_t releaseEffect;
    bool keepInsideClip;
    bool constrainWhileDragging;
    bool dragOnlyIfOverflowing;
    bool softDragStart;
    bool rubberBandDrag;
    float wheelFactor;
    float momentumGain;
    float momentumDamping;
    UIProgressBar* horizontalBar;
    UIProgressBar* verticalBar;
    int32_t barVisibility;
    TE::Vector2 axisWeights;
    int32_t resetPivot;
    UIScrollViewNotification* onDragBegin;
    UIScrollViewNotification* onDragEnd;
    UIScrollViewNotification* onCoast;
    UIScrollViewNotification* onSettled;
    TE::Vector3 legacyAxisScale;
    TE::Vector2 legacyResetOffset;
    UICenterScrollViewOnChild* recenterTarget;

    TE::Transform* cachedTransform;
    UIPanel* panel;
    TE::Plane dragPlane;
    TE::Vector3 lastDragPoint;
    bool pressed;
    TE::Vector3 momentumValue;
    float scrollAccumulator;
    TE::Bounds contentBounds;
    bool boundsValid;
    bool shouldMove;
    bool ignoreBarCallbacks;
    int32_t dragTouchID;
    TE::Vector2 dragStartOffset;
    bool dragStarted;
    bool started;

private:
    void Raise(UIScrollViewNotification* notification);
    // The offset in the view's space limited to its axes, back in world space.
    TE::Vector3 LimitToAxes(TE::Vector3 worldOffset);
    bool RecenterTargetLive();
    // A finite weight: stored NaN or infinite weights do not move the content.
    TE::Vector2 Weights();
};

// The scroll view on the object; none without one.
UIScrollView* ScrollViewOn(TE::GameObject* gameObject);

// The class and its notification, before the centring component that refers to it.
void DeclareUIScrollView(Tarnix::Image* game);
void RegisterUIScrollView(Tarnix::Image* game);
} // namespace Oxbel
