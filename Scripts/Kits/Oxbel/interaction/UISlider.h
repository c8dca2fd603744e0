#pragma once
// UISlider: a progress bar the user drags. A press or drag on the background jumps the value to
// the touched point, a drag of the thumb keeps the offset it was grabbed at, a pan nudges it;
// presses and drags are ignored under the controller scheme. Older data (a foreground
// transform, a raw value, a direction and an inverted flag) is converted once by Upgrade
// ("Oxbel/Interaction/Oxbel Slider"). Main thread.
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"

namespace Oxbel
{
class UISlider : public UIProgressBar
{
    TARNIX_CLASS(UISlider, UIProgressBar)
public:
    enum class LegacyDirection : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Upgraded = 2,
    };
    void Ctor();

    float GetSliderValue() { return GetValue(); }
    void SetSliderValue(float value) { SetValue(value); }
    bool GetInverted() { return GetIsInverted(); }
    void SetInverted(bool) {}
    bool GetIsColliderEnabled();

    void Upgrade() override;
    void OnStart() override;
    void OnPan(TE::Vector2 delta) override;

    // What the event listeners call, their object first.
    void OnPressBackground(TE::GameObject* go, bool isPressed);
    void OnDragBackground(TE::GameObject* go, TE::Vector2 delta);
    void OnPressForeground(TE::GameObject* go, bool isPressed);
    void OnDragForeground(TE::GameObject* go, TE::Vector2 delta);

    TE::Transform* legacyForeground;
    float legacyRawValue;
    int32_t legacyDirection;
    bool legacyInverted;

protected:
    // The pointer's screen point, with the event camera's camera cached; false under the
    // controller scheme.
    bool TakePointer(TE::Vector2& screenPoint);
    // The listener of go gets the two handlers, found by name on this class.
    void HookListener(TE::GameObject* go, const char* press, const char* drag);
};

void RegisterUISlider(Tarnix::Image* game);
} // namespace Oxbel
