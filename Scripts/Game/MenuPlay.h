#pragma once
// Game.MenuPlay, the behaviour of the widget kit's menu scene: its OnPlay (named by the play
// button's stored click callback) raises the score label to "Score 10" and plays the popup's
// tweens forward, and prints "MenuPlay: OnPlay frame <n>".
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Oxbel
{
class UILabel;
class UITweener;
} // namespace Oxbel

namespace Game
{
class MenuPlay : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(MenuPlay, TrelmEngine::MonoBehaviour)
public:
    void OnPlay();

    Oxbel::UILabel* scoreLabel;
    Oxbel::UITweener* popupScale;
    Oxbel::UITweener* popupAlpha;
};

void RegisterMenuPlay(Tarnix::Image* game);
} // namespace Game
