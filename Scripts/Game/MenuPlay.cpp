/*
 * Answers a click by printing its frame, then setting a label's text and starting two tweens.
 */
#include "Scripts/Game/MenuPlay.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

void MenuPlay::OnPlay()
{
    // Printed before the objects are touched, so the click is on record even if a later call ends
    // this behaviour.
    std::printf("MenuPlay: OnPlay frame %d\n", int(TE::Time::GetFrameCount()));
    std::fflush(stdout);
    // Each call reaches the kit's objects, whose callbacks may end this behaviour.
    if (TE::Object::op_Implicit(scoreLabel))
        scoreLabel->SetText(Tarnix::String::New("Score 10"));
    // The test of this comes first because the fields may be read only while the behaviour lives.
    // A missing label does not keep the tweens from playing.
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(popupScale))
        popupScale->PlayForward();
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(popupAlpha))
        popupAlpha->PlayForward();
}

void RegisterMenuPlay(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<MenuPlay>(game, GameNames::kNamespace, GameNames::kMenuPlayClass)
        .Field("scoreLabel", &MenuPlay::scoreLabel)
        .Field("popupScale", &MenuPlay::popupScale)
        .Field("popupAlpha", &MenuPlay::popupAlpha)
        .Method("OnPlay", &MenuPlay::OnPlay);
}
} // namespace Game
