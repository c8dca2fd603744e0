/*
 * Plays one sound when the component's object gets the event chosen by playOn. The pointer
 * handlers first ask GetMayPlay and then call Play, while enabling and disabling play directly.
 * The single flag isOver filters repeated hover-in or press events, and selection is passed on as
 * a hover. Registration also hands the kit a function that plays an object's click sounds.
 */
#include "Scripts/Kits/Oxbel/interaction/UIPlaySound.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
namespace
{
// A popup list's chosen item: its object's click sounds at their volume, pitch 1.
void PlayObjectClickSounds(TE::GameObject* gameObject)
{
    // The object must not be null. Each live click sound on it plays, without asking GetMayPlay;
    // sounds for other events are skipped.
    Tarnix::ArrayOf<UIPlaySound*>* sounds = gameObject->GetComponents<UIPlaySound>();
    for (int32_t i = 0; sounds != nullptr && i < sounds->GetLength(); ++i)
        if (UIPlaySound* sound = (*sounds)[i]; IsLive(sound) && sound->playOn == UIPlaySound::kClick)
            OxbelTools::PlayUISound(sound->sound, sound->volume, 1.0f);
}
} // namespace

void UIPlaySound::Ctor()
{
    volume = 1.0f;
    pitch = 1.0f;
}

bool UIPlaySound::GetMayPlay()
{
    if (!GetEnabled())
        return false;
    // The button is looked up at each call, so one that is added, removed or disabled later counts
    // at once. An object without a button is not held back.
    auto* button = GetGameObject()->GetComponent<UIButton>();
    return !IsLive(button) || button->GetIsEnabled();
}

void UIPlaySound::OnEnable()
{
    if (playOn == kEnable)
        Play();
}

void UIPlaySound::OnDisable()
{
    // GetMayPlay is not asked, as it requires an enabled component and this one is just being
    // disabled.
    if (playOn == kDisable)
        Play();
}

void UIPlaySound::OnHover(bool over)
{
    // The state is stored before GetMayPlay is asked, so a hover that begins while the button is
    // disabled is used up: enabling the button does not make a repeated hover in sound. Calls of
    // true, true, false, true play twice.
    if (playOn == kHoverIn)
    {
        if (isOver == over)
            return;
        isOver = over;
    }
    if (GetMayPlay() && ((over && playOn == kHoverIn) || (!over && playOn == kHoverOut)))
        Play();
}

void UIPlaySound::OnPress(bool pressed)
{
    // Shares isOver with OnHover without a clash, since playOn holds one value and only kHoverIn
    // and kPress use the flag. Releases are not filtered.
    if (playOn == kPress)
    {
        if (isOver == pressed)
            return;
        isOver = pressed;
    }
    if (GetMayPlay() && ((pressed && playOn == kPress) || (!pressed && playOn == kRelease)))
        Play();
}

void UIPlaySound::OnClick()
{
    if (playOn == kClick && GetMayPlay())
        Play();
}

void UIPlaySound::OnSelect(bool selected)
{
    // Gaining selection counts as a hover only under the controller scheme. Losing it passes under
    // any scheme, which also resets isOver so that the next hover in can sound.
    if (GetMayPlay() && (!selected || UICamera::GetCurrentScheme() == InputScheme::Controller))
        OnHover(selected);
}

void UIPlaySound::Play()
{
    // Tests neither playOn nor GetMayPlay, so a direct call plays even while the component is
    // disabled.
    OxbelTools::PlayUISound(sound, volume, pitch);
}

void RegisterUIPlaySound(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIPlaySound;
    ClassBuilder<Self>(game, "", "UIPlaySound")
        .Field("sound", &Self::sound)
        .Field("playOn", &Self::playOn)
        .Field("volume", &Self::volume)
        .Field("pitch", &Self::pitch)
        .Field("isOver", &Self::isOver, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&Self::Ctor>()
        .Method("get_mayPlay", &Self::GetMayPlay, RH::kAccessor)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("OnHover", &Self::OnHover, MethodAttributes::Private)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Private)
        .Method("OnClick", &Self::OnClick, MethodAttributes::Private)
        .Method("OnSelect", &Self::OnSelect, MethodAttributes::Private)
        .Method("Play", &Self::Play);
    // The function is local to this file, so this link is how other kit code reaches it; it is set
    // only once registration has run.
    GetKitLinks().playClickSounds = &PlayObjectClickSounds;
}
} // namespace Oxbel
