#pragma once
// pnroUISpriteAnimator: the sprite animator stepped by the UI clock instead of the game's frame
// time, so UI animations go on while the game's time is scaled or paused. Main thread.
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

namespace Pennaro
{
class pnroUISpriteAnimator : public pnroSpriteAnimator
{
    TARNIX_CLASS(pnroUISpriteAnimator, pnroSpriteAnimator)
public:
    void Ctor() { pnroSpriteAnimator::Ctor(); }
    void Update() override;
};

void RegisterUISpriteAnimator(Tarnix::Image* game);
} // namespace Pennaro
