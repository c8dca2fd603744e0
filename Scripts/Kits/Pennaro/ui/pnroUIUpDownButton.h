#pragma once
// pnroUIUpDownButton: swaps an up object for a down object while its UI item is pressed. The
// press ends on the item's PressEnded, or with releaseEndsPress on its TouchEnded (the touch
// ended anywhere); the choice is made as the button enables. Main thread.
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"

namespace Pennaro
{
class pnroUIUpDownButton : public pnroUIBaseItemControl
{
    TARNIX_CLASS(pnroUIUpDownButton, pnroUIBaseItemControl)
public:
    bool get_ReleaseEndsPress() { return releaseEndsPress; }
    void set_ReleaseEndsPress(bool value) { releaseEndsPress = value; }

    void Start() { RefreshVisuals(); }
    void OnEnable() { Subscribe(true); }
    void OnDisable() { Subscribe(false); }
    void OnPressDown();
    void OnPressUp();
    void RefreshVisuals();

    TE::GameObject* upVisual;
    TE::GameObject* downVisual;
    bool releaseEndsPress;
    bool isDown;

private:
    void Subscribe(bool add);
};

void RegisterUIUpDownButton(Tarnix::Image* game);
} // namespace Pennaro
