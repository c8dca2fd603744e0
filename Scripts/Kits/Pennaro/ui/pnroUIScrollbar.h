#pragma once
// pnroUIScrollbar: shows and edits a scroll fraction in [0, 1] with a knob sliding along a
// track, two arrows and the wheel. A track press jumps the knob to the touch, a knob drag follows
// the touch keeping the grab offset, a held arrow steps at the press, after 0.55 s and then every
// frame, the wheel steps while the pointer is over the track. A track no longer than the knob
// leaves the fraction as it is. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/ui/pnroScrollAxis.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
class pnroUIHoverItem;
class pnroUIItem;
class pnroUILayout;
class pnroUIProgressBar;
class pnroUIScrollbar;

// (pnroUIScrollbar bar) -> nothing.
class pnroUIScrollbarSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIScrollbarSignal, Tarnix::MulticastDelegate)
};

// The fixed step before the bar's step scale.
inline constexpr float kScrollbarStep = 0.1f;
inline constexpr float kArrowFirstRepeat = 0.55f;
inline constexpr float kArrowLaterRepeat = 0.45f;

class pnroUIScrollbar : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIScrollbar, TE::MonoBehaviour)
public:
    void Ctor();

    pnroUILayout* get_TrackLayout() { return trackLayout; }
    void set_TrackLayout(pnroUILayout* layout);
    TE::GameObject* get_MessageTarget();
    void set_MessageTarget(TE::GameObject* target);
    float get_Fraction() { return fraction; }
    // Clamped; Scrolled fires on every assignment, then the knob moves, then the named message.
    void set_Fraction(float value);
    void SetFractionQuietly(float value);
    float get_StepFraction() { return kScrollbarStep; }
    void StepBy(int32_t direction);
    void StepMinus() { StepBy(-1); }
    void StepPlus() { StepBy(1); }
    void RefreshKnob();
    // Nothing when the track leaves the knob no travel.
    void FractionFromWorldPoint(TE::Vector3 world);

    void Awake();
    void Start() { RefreshKnob(); }
    void OnEnable();
    void OnDisable();

    void OnTrackPressed();
    void OnTrackPointerEntered();
    void OnTrackPointerLeft();
    void OnKnobPressed();
    void OnKnobTouchEnded();
    void OnMinusArrowPressed() { OnArrowPressed(-1); }
    void OnPlusArrowPressed() { OnArrowPressed(1); }
    void OnArrowPressEnded();
    void DragStep();
    void RepeatStep();
    void OnWheel(float delta);
    void OnTrackReshaped(TE::Vector3 deltaMin, TE::Vector3 deltaMax);

    PNRO_UI_EVENT(Scrolled, pnroUIScrollbarSignal, Scrolled)

    pnroUIItem* trackItem;
    float trackExtent;
    pnroUIItem* knobItem;
    TE::Transform* knobTransform;
    float knobExtent;
    pnroUIItem* minusArrow;
    pnroUIHoverItem* minusArrowHover;
    pnroUIItem* plusArrow;
    pnroUIHoverItem* plusArrowHover;
    float stepScale;
    bool wheelEnabled;
    pnroScrollAxis axis;
    pnroUIProgressBar* fillBar;
    pnroUILayout* trackLayout;
    bool knobHeld;
    bool wheelHooked;
    float fraction;
    TE::Vector3 knobGrabOffset;
    int32_t arrowHeld;
    float arrowPressTime;
    float arrowRepeats;
    pnroUIScrollbarSignal* Scrolled;
    Tarnix::String* scrolledMessage;

private:
    void OnArrowPressed(int32_t direction);
    void SetArrowsHovered(bool hovered);
    void SubscribeItems(bool add);
    void SubscribeLayout(pnroUILayout* layout, bool add);
};

void RegisterUIScrollbar(Tarnix::Image* game);
} // namespace Pennaro
