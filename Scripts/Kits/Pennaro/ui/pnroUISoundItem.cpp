/*
 * Links the signals of the bound item to four play methods. OnEnable and OnDisable both go through
 * Subscribe, which picks the signals, and each play method hands its clip field to EmitSound when
 * its signal fires. The field is read at that moment, so exchanging one live clip for another
 * needs no new subscription.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUISoundItem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIAudioManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
void pnroUISoundItem::EmitSound(TE::AudioClip* clip)
{
    pnroUIAudioManager::Shared()->PlayClip(clip);
}

// A signal is hooked only if its clip is live at the enable, so a clip put into an empty slot
// later is first heard after the next enable. Without a live bound item nothing is hooked or
// removed.
void pnroUISoundItem::Subscribe(bool add)
{
    if (!IsLive(boundItem))
        return;
    using Item = pnroUIItem;
    // Removal goes through every signal: a clip set or dropped since the enable must not leave
    // a player behind.
    auto change = [&](TE::AudioClip* clip, void (Item::*adder)(pnroUISignal*), void (Item::*remover)(pnroUISignal*), const char* player) {
        if (!add || IsLive(clip))
            ChangeSubscription(boundItem, adder, remover, add, HandlerOf<pnroUISignal>(this, player, 0));
    };
    // Each row ties a clip to its adder, remover and player name; the player has to be the method
    // that plays that same clip.
    change(pressSound, &Item::add_PressStarted, &Item::remove_PressStarted, "PlayPressSound");
    change(pressEndSound, &Item::add_PressEnded, &Item::remove_PressEnded, "PlayPressEndSound");
    change(tapSound, &Item::add_Tapped, &Item::remove_Tapped, "PlayTapSound");
    change(touchEndSound, &Item::add_TouchEnded, &Item::remove_TouchEnded, "PlayTouchEndSound");
}

void RegisterUISoundItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = pnroUISoundItem;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUISoundItem")
        .Field("pressSound", &Self::pressSound)
        .Field("pressEndSound", &Self::pressEndSound)
        .Field("tapSound", &Self::tapSound)
        .Field("touchEndSound", &Self::touchEndSound)
        .Method("EmitSound", &Self::EmitSound)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("PlayPressSound", &Self::PlayPressSound, kMessage)
        .Method("PlayPressEndSound", &Self::PlayPressEndSound, kMessage)
        .Method("PlayTapSound", &Self::PlayTapSound, kMessage)
        .Method("PlayTouchEndSound", &Self::PlayTouchEndSound, kMessage);
}
} // namespace Pennaro
