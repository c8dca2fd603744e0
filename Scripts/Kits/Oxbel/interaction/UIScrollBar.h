#pragma once
// UIScrollBar: a slider whose foreground is a handle `handleSize` of the track long, placed by
// the value along the travel the handle leaves; scroll views set both and read the value back as
// the handle is dragged ("Oxbel/Interaction/Oxbel Scroll Bar"). Older data (a scroll value and
// a direction) is converted once by Upgrade. Main thread.
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"

namespace Oxbel
{
class UIScrollBar : public UISlider
{
    TARNIX_CLASS(UIScrollBar, UISlider)
public:
    void Ctor();

    float GetHandleSize() { return handleSize; }
    // Held to 0..1; an active bar notifies and redraws at once, an inactive one when next drawn.
    void SetHandleSize(float value);
    float GetBarSize() { return GetHandleSize(); }
    void SetBarSize(float value) { SetHandleSize(value); }
    float GetScrollValue() { return GetValue(); }
    void SetScrollValue(float value) { SetValue(value); }

    void Upgrade() override;
    void OnStart() override;
    float LocalToValue(TE::Vector2 localPoint) override;
    void ForceUpdate() override;

    float handleSize;
    float legacyScroll;
    int32_t legacyScrollDirection;
};

void RegisterUIScrollBar(Tarnix::Image* game);
} // namespace Oxbel
