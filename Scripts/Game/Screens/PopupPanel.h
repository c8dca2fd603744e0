#pragma once
// PopupPanel: how every popup comes and goes. Open shows the root (the backdrop tweener's object)
// and plays its tweeners forwards; Close plays them back and hides both objects 0.3 s of game time
// later. Of the two content tweeners only one plays: the move when it is set, else the scale.
// Open cancels a hide still pending from an earlier Close, so a popup reopened at once stays
// open. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
class UITweener;
}

namespace Game
{
class DelayedTask;

class PopupPanel : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(PopupPanel, TrelmEngine::MonoBehaviour)
public:
    static constexpr float kHideDelay = 0.3f;

    void Open();
    void Close();
    bool IsOpen();
    void HideAll();

    Oxbel::UITweener* backdropTween;
    Oxbel::UITweener* moveTween;
    Oxbel::UITweener* scaleTween;
    // The hide a Close scheduled, until it runs or an Open cancels it.
    DelayedTask* pendingHide;

private:
    Oxbel::UITweener* Content();
};

void RegisterPopupPanel(Tarnix::Image* game);
} // namespace Game
