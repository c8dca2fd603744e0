/*
 * Implements the small script components and registers their classes, fields and methods by name.
 * The sound player, the back key and the sprite probe each look up a component on their own object
 * in Awake and keep it through the collector. Play and Update later work on what Awake found, so
 * that component must be on the object when it wakes. The probe's Start reads its collection and
 * index, not the sprite.
 */
#include "Scripts/Game/Board/SmallComponents.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Pennaro::pnroSprite;
using Tarnix::Collector;

void SoundPlayer::Awake()
{
    Collector::StoreReference(&audioSource, GetComponent<TE::AudioSource>());
    // A missing source is logged and not raised; Play then stays silent.
    if (!TE::Object::op_Implicit(audioSource))
        TE::Debug::Log(Tarnix::String::New(GameNames::kLogSoundPlayerNoSource), this);
}

// The source is tested before it is asked whether it is enabled. The object test also fails for a
// destroyed clip or source, where a plain null test on the pointer would still pass.
void SoundPlayer::Play(TE::AudioClip* clip)
{
    // A player never woken, or whose source went, has nothing to play on.
    if (!TE::Object::op_Implicit(clip) || !TE::Object::op_Implicit(audioSource) || !audioSource->GetIsActiveAndEnabled())
        return;
    // The clip stays on the source after the call; a call that returns early leaves the former
    // clip there.
    audioSource->SetClip(clip);
    audioSource->Play();
}

void BackKeyButton::Awake()
{
    Collector::StoreReference(&button, GetComponent<CanvasUI::Button>());
}

void BackKeyButton::Update()
{
    // The name is tested first, so a null or empty one never reaches the input. GetButtonDown
    // holds only for the frame of the press, so a held key taps once.
    if (buttonName == nullptr || buttonName->GetLength() == 0 || !TE::Input::GetButtonDown(buttonName))
        return;
    // Tested only after a press, so an object without a button raises then and not on every frame.
    // Raising leaves before the reset below, and the press is not cleared.
    if (button == nullptr)
        Tarnix::Raise(nullptr);
    button->OnPointerClick(CanvasUI::UIPointerEventData::New(CanvasUI::EventSystem::GetCurrent()));
    // Comes after the click and touches no member, so it still works when the click destroyed this
    // object.
    TE::Input::ResetInputAxes();
}

void CollectionSpriteProbe::Awake()
{
    // An existing sprite is kept as it is; only an object without one gets the additions below.
    pnroSprite* found = GetComponent<pnroSprite>();
    if (!TE::Object::op_Implicit(found))
    {
        // The sprite draws through these and cannot wake without them.
        Pennaro::SpriteForms::AddDrawComponents(GetGameObject());
        found = GetGameObject()->AddComponent<pnroSprite>();
    }
    Collector::StoreReference(&sprite, found);
}

void CollectionSpriteProbe::Start()
{
    // The collection is tested before it is asked. The index goes over unchecked, since
    // IsUsableIndex also turns down negative ones and those past the end.
    if (!TE::Object::op_Implicit(collection) || !collection->IsUsableIndex(spriteId))
        return;
    const std::string message = GameNames::kLogCollectionSpriteUsable + std::to_string(spriteId);
    TE::Debug::Log(Tarnix::String::New(message.c_str()), this);
}

void RegisterSmallComponents(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    // For references that Awake fills at run time: they are kept out of serialization, while the
    // clips, the button name, the collection and the index are registered without this mark.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<SoundPlayer>(game, kNamespace, "SoundPlayer")
        .Field("firstClip", &SoundPlayer::firstClip)
        .Field("secondClip", &SoundPlayer::secondClip)
        .Field("thirdClip", &SoundPlayer::thirdClip)
        .Field("audioSource", &SoundPlayer::audioSource, kRunTime)
        .Method("Awake", &SoundPlayer::Awake, kMessage)
        .Method("Play", &SoundPlayer::Play)
        .Method("PlayFirst", &SoundPlayer::PlayFirst)
        .Method("PlaySecond", &SoundPlayer::PlaySecond)
        .Method("PlayThird", &SoundPlayer::PlayThird);
    ClassBuilder<BackKeyButton>(game, kNamespace, "BackKeyButton")
        .Field("buttonName", &BackKeyButton::buttonName)
        .Field("button", &BackKeyButton::button, kRunTime)
        .Method("Awake", &BackKeyButton::Awake, kMessage)
        .Method("Update", &BackKeyButton::Update, kMessage);
    ClassBuilder<CollectionSpriteProbe>(game, kNamespace, "CollectionSpriteProbe")
        .Field("sprite", &CollectionSpriteProbe::sprite, kRunTime)
        .Field("collection", &CollectionSpriteProbe::collection)
        .Field("spriteId", &CollectionSpriteProbe::spriteId)
        .Method("Awake", &CollectionSpriteProbe::Awake, kMessage)
        .Method("Start", &CollectionSpriteProbe::Start, kMessage);
    // Held in a named variable because the singleton statics are added to the same builder.
    ClassBuilder<MarkerSingleton> marker(game, kNamespace, "MarkerSingleton");
    RegisterSingletonStatics<MarkerSingleton>(marker);
    ClassBuilder<PlaceholderSingleton> placeholder(game, kNamespace, "PlaceholderSingleton");
    placeholder.Method("Init", &PlaceholderSingleton::Init);
    RegisterSingletonStatics<PlaceholderSingleton>(placeholder);
}
} // namespace Game
