#pragma once
// pnroUIScrollableArea: scrolls a content object inside a fixed window along one axis. Dragging
// the pad moves the content (past either end with a rubber band), a released drag coasts with
// decaying speed, content pulled past an end springs back, the wheel scrolls while the pointer
// is over the pad, and a linked scrollbar mirrors and drives the position. The content is placed
// through its local position with x negated, so a growing offset moves it left or up. It only
// moves the content; hiding what lies outside the window is a mask's job. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/ui/pnroScrollAxis.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
struct IEnumerator;
} // namespace Tarnix

namespace Pennaro
{
class pnroUIItem;
class pnroUILayout;
class pnroUILayoutGroup;
class pnroUIScrollableArea;
class pnroUIScrollbar;

// (pnroUIScrollableArea area) -> nothing.
class pnroUIScrollableAreaSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIScrollableAreaSignal, Tarnix::MulticastDelegate)
};

// Along the axis, in local units: a press moving less than this is a tap.
inline constexpr float kSwipeThreshold = 0.02f;
inline constexpr float kWheelStep = 0.1f;
inline constexpr float kSpringSmoothTime = 0.05f;

class pnroUIScrollableArea : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIScrollableArea, TE::MonoBehaviour)
public:
    void Ctor();

    float get_ContentExtent() { return contentExtent; }
    void set_ContentExtent(float value) { ApplyExtents(contentExtent, value, windowExtent, windowExtent); }
    float get_WindowExtent() { return windowExtent; }
    void set_WindowExtent(float value) { ApplyExtents(contentExtent, contentExtent, windowExtent, value); }
    pnroUILayout* get_WindowLayout() { return windowLayout; }
    void set_WindowLayout(pnroUILayout* layout);
    pnroUILayoutGroup* get_ContentGroup() { return contentGroup; }
    void set_ContentGroup(pnroUILayoutGroup* group);
    TE::GameObject* get_MessageTarget();
    void set_MessageTarget(TE::GameObject* target);
    float get_Fraction();
    // A change fires Scrolled, ends any drag or coasting and sends the message; the bar and the
    // content follow always.
    void set_Fraction(float value);
    void SetFractionQuietly(float value);
    // The content's extent along the axis from the meshes under the content root, its origin
    // included; 0.9 of the window (with an error logged) when there is no mesh.
    float MeasureContentExtent();
    void PlaceContent();
    void RefreshBarVisibility();
    // Keeps the scrolled distance when a length changes.
    void ApplyExtents(float oldContent, float newContent, float oldWindow, float newWindow);

    void Start() { RefreshBarVisibility(); }
    void OnEnable();
    void OnDisable();

    void OnPadPressed();
    void OnPadTouchEnded();
    void OnPadPointerEntered();
    void OnPadPointerLeft();
    void OnWheel(float delta);
    void OnBarScrolled(pnroUIScrollbar* bar);
    void OnWindowReshaped(TE::Vector3 deltaMin, TE::Vector3 deltaMax);
    void OnContentGroupChanged();
    void FrameStep();
    // Run by the coroutine after its wait.
    void CancelPadPresses();

    PNRO_UI_EVENT(Scrolled, pnroUIScrollableAreaSignal, Scrolled)

    float contentExtent;
    float windowExtent;
    TE::GameObject* contentRoot;
    pnroUIScrollbar* linkedBar;
    pnroUIItem* dragPad;
    pnroScrollAxis axis;
    bool dragEnabled;
    bool wheelEnabled;
    pnroUILayout* windowLayout;
    pnroUILayoutGroup* contentGroup;
    bool pressHeld;
    bool wheelHooked;
    TE::Vector3 pressLocal;
    TE::Vector3 pressContentPos;
    TE::Vector3 contentGoal;
    bool swiping;
    TE::Vector3 lastTouchLocal;
    float flingSpeed;
    float springSpeed;
    pnroUIScrollableAreaSignal* Scrolled;
    Tarnix::String* scrolledMessage;
    float fraction;

private:
    TE::Vector3 ContentScrollPos();
    void SetContentScrollPos(TE::Vector3 position);
    TE::Vector3 PadTouchLocal();
    void TrackDrag();
    void EndTracking();
    void SendScrolledMessage();
    void SubscribeSources(bool add);
    void SubscribeLayouts(bool add);
    void SubscribeWindowLayout(pnroUILayout* layout, bool add);
    void SubscribeContentGroup(pnroUILayoutGroup* group, bool add);
};

// The press-cancel coroutine: one end-of-frame wait, then the area cancels its pad's inner presses.
class pnroScrollCancelStep : public Tarnix::Object
{
    TARNIX_CLASS(pnroScrollCancelStep, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return current; }
    void Reset() {}

    pnroUIScrollableArea* area;
    Tarnix::Object* current;
    int32_t stage;
};

void RegisterUIScrollableArea(Tarnix::Image* game);
} // namespace Pennaro
