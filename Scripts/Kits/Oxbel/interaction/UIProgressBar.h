#pragma once
// UIProgressBar: a value 0..1 shown by cropping (draw region) or filling a foreground widget,
// optionally moving a thumb along the bar, changes reported to a callback list with `current`
// naming the bar meanwhile ("Oxbel/Interaction/Oxbel Progress Bar"). Until Start a value is only
// stored; the stepped value (stepCount 2..21 positions) is what callers read and what notifies.
// UISlider and UIScrollBar derive from it and override its slots. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"

namespace TrelmEngine
{
class Camera;
class Transform;
} // namespace TrelmEngine

namespace Oxbel
{
class UIWidget;

// () -> nothing: a press on the bar or its thumb ended.
class DragFinishedCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(DragFinishedCallback, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

class UIProgressBar : public UIWidgetContainer
{
    TARNIX_CLASS(UIProgressBar, UIWidgetContainer)
public:
    enum class FillDirection : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    static constexpr int32_t kMaxSteps = 21;
    void Ctor();

    TE::Transform* GetCachedTransform();
    TE::Camera* GetCachedCamera();
    UIWidget* GetForeground() { return foreground; }
    void SetForeground(UIWidget* value);
    UIWidget* GetBackground() { return background; }
    void SetBackground(UIWidget* value);
    int32_t GetFillDirection() { return fillDirection; }
    void SetFillDirection(int32_t value);
    // The stored value stepped to stepCount positions (halves to even).
    float GetValue();
    void SetValue(float value) { Set(value, true); }
    float GetAlpha();
    // On the foreground, background and thumb's widget; each one's collider on while visible.
    void SetAlpha(float value);
    bool GetIsHorizontal() { return fillDirection < int32_t(FillDirection::BottomToTop); }
    bool GetIsInverted();
    void Set(float value, bool notify);
    float ScreenToValue(TE::Vector2 screenPoint);
    void SetThumbPosition(TE::Vector3 worldPoint);

    // The slots, in order.
    virtual void Upgrade() {}
    virtual void OnStart() {}
    virtual float LocalToValue(TE::Vector2 localPoint);
    virtual void ForceUpdate();
    virtual void OnPan(TE::Vector2 delta);

    void Start();
    void Update();
    void OnValidate();

    static inline UIProgressBar* current = nullptr;

    DragFinishedCallback* onDragFinished;
    TE::Transform* thumb;
    UIWidget* background;
    UIWidget* foreground;
    float storedValue;
    int32_t fillDirection;
    bool started;
    TE::Transform* transformCache;
    bool isDirty;
    TE::Camera* cameraCache;
    float dragOffset;
    int32_t stepCount;
    EventDelegate::EntryList* onChange;

protected:
    // onChange once with `current` this bar, unless another bar's list is running.
    void NotifyChange();
    bool GetIsActiveAndEnabled();
};

// A bar's widget: its 3-D collider enabled when visible, else its 2-D one.
void SetColliderByAlpha(TE::GameObject* gameObject, bool visible);
bool HasAnyCollider(TE::GameObject* gameObject);

void RegisterUIProgressBar(Tarnix::Image* game);
} // namespace Oxbel
