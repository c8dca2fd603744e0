#include "Scripts/Game/Screens/SettingsPopups.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Game/Shell/Tween/Tween.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
void SetSprite(Oxbel::UISprite* knob, bool on)
{
    if (TE::Object::op_Implicit(knob))
        knob->SetSpriteName(Tarnix::String::New(on ? GameNames::kKnobOnSprite : GameNames::kKnobOffSprite));
}

void Place(Oxbel::UISprite* knob, bool on)
{
    if (!TE::Object::op_Implicit(knob))
        return;
    knob->GetTransform()->SetLocalPosition(TE::Vector3{on ? SettingsKnobs::kOnX : SettingsKnobs::kOffX, 0.0f, 0.0f});
    SetSprite(knob, on);
}

// The knob's slide to x, calling the popup's named method at its end.
template<class Popup>
void Slide(Popup* popup, Oxbel::UISprite* knob, float x, const char* completion)
{
    if (!TE::Object::op_Implicit(knob))
        return;
    auto* done = static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), popup, Popup::StaticClass()->FindOwnMethod(completion, 0)));
    TweenKit::MoveLocalX(knob->GetTransform(), x, SettingsKnobs::kSlideSeconds, false)->OnComplete(done);
}

// The switches' preferences through the scene's sound manager (which also stops the music), or
// directly without one.
void SetMusic(bool on)
{
    if (SoundManager* manager = SoundManager::GetInstance())
        on ? manager->MusicOn() : manager->MusicOff();
    else
        TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefMusic), on ? 1 : 0);
}

void SetSound(bool on)
{
    if (SoundManager* manager = SoundManager::GetInstance())
        on ? manager->SoundOn() : manager->SoundOff();
    else
        TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefSound), on ? 1 : 0);
}

template<class Popup>
void PlaceKnobs(Popup* popup)
{
    Place(popup->musicKnob, SoundManager::IsMusicOn());
    Place(popup->soundKnob, SoundManager::IsSoundOn());
}

template<class Popup>
void ToggleMusicOf(Popup* popup)
{
    SoundShortcuts::PlayClick();
    const bool on = SoundManager::IsMusicOn();
    Slide(popup, popup->musicKnob, on ? SettingsKnobs::kOffX : SettingsKnobs::kOnX, on ? "MusicKnobOff" : "MusicKnobOn");
    SetMusic(!on);
    SoundShortcuts::PlayTheme();
}

template<class Popup>
void ToggleSoundOf(Popup* popup)
{
    SoundShortcuts::PlayClick();
    const bool on = SoundManager::IsSoundOn();
    Slide(popup, popup->soundKnob, on ? SettingsKnobs::kOffX : SettingsKnobs::kOnX, on ? "SoundKnobOff" : "SoundKnobOn");
    SetSound(!on);
}
} // namespace

// --- GameSettingsPopup --------------------------------------------------------------------------

void GameSettingsPopup::Open()
{
    popup->Open();
    SoundShortcuts::PlayCueC();
    PlayState::state = PlayState::kPaused;
    PlaceKnobs(this);
}

void GameSettingsPopup::ToggleMusic() { ToggleMusicOf(this); }
void GameSettingsPopup::ToggleSound() { ToggleSoundOf(this); }

void GameSettingsPopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
    PlayState::state = PlayState::kPlaying;
}

void GameSettingsPopup::Resume()
{
    SoundShortcuts::PlayClick();
    Close();
}

void GameSettingsPopup::BackToTrack()
{
    SoundShortcuts::PlayClick();
    AdsController::GetInstance()->CountPlacement(Tarnix::String::New(GameNames::kPlacementSettings));
    LoadScene(ScreenUtil::IsNotchedScreen() ? GameNames::kSceneTrackNotch : GameNames::kSceneTrack);
}

void GameSettingsPopup::MusicKnobOn() { SetSprite(musicKnob, true); }
void GameSettingsPopup::MusicKnobOff() { SetSprite(musicKnob, false); }
void GameSettingsPopup::SoundKnobOn() { SetSprite(soundKnob, true); }
void GameSettingsPopup::SoundKnobOff() { SetSprite(soundKnob, false); }

// --- MenuSettingsPopup --------------------------------------------------------------------------

void MenuSettingsPopup::Open()
{
    popup->Open();
    SoundShortcuts::PlayCueC();
    PlaceKnobs(this);
    if (TE::Object::op_Implicit(optionCheck))
        optionCheck->SetActive(AppData::get_Current()->profileOption);
}

void MenuSettingsPopup::ToggleMusic() { ToggleMusicOf(this); }
void MenuSettingsPopup::ToggleSound() { ToggleSoundOf(this); }

void MenuSettingsPopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
}

void MenuSettingsPopup::ResetProgress()
{
    SoundShortcuts::PlayClick();
    auto* confirm = static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), this, StaticClass()->FindOwnMethod("ConfirmReset", 0)));
    MessagePopup::GetInstance()->Show(Tarnix::String::New(GameNames::kResetTitle), Tarnix::String::New(GameNames::kResetQuestion), confirm, nullptr);
}

void MenuSettingsPopup::ConfirmReset()
{
    AppData::ResetTracks();
    LoadScene(GameNames::kSceneAfterReset);
}

void MenuSettingsPopup::ToggleProfileOption()
{
    SoundShortcuts::PlayClick();
    AppData::SetProfileOption(!AppData::get_Current()->profileOption);
    const bool on = AppData::get_Current()->profileOption;
    if (TE::Object::op_Implicit(optionCheck))
        optionCheck->SetActive(on);
    Tarnix::String* id = AppData::get_Current()->userId;
    if (id != nullptr && id->GetLength() > 0)
        AppData::SendProfile();
}

void MenuSettingsPopup::MusicKnobOn() { SetSprite(musicKnob, true); }
void MenuSettingsPopup::MusicKnobOff() { SetSprite(musicKnob, false); }
void MenuSettingsPopup::SoundKnobOn() { SetSprite(soundKnob, true); }
void MenuSettingsPopup::SoundKnobOff() { SetSprite(soundKnob, false); }

void RegisterSettingsPopups(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    ClassBuilder<GameSettingsPopup> inGame(game, kNamespace, "GameSettingsPopup");
    inGame.Field("popup", &GameSettingsPopup::popup)
        .Field("musicKnob", &GameSettingsPopup::musicKnob)
        .Field("soundKnob", &GameSettingsPopup::soundKnob)
        .Method("Open", &GameSettingsPopup::Open)
        .Method("ToggleMusic", &GameSettingsPopup::ToggleMusic)
        .Method("ToggleSound", &GameSettingsPopup::ToggleSound)
        .Method("Close", &GameSettingsPopup::Close)
        .Method("Resume", &GameSettingsPopup::Resume)
        .Method("BackToTrack", &GameSettingsPopup::BackToTrack)
        .Method("MusicKnobOn", &GameSettingsPopup::MusicKnobOn, MethodAttributes::Private)
        .Method("MusicKnobOff", &GameSettingsPopup::MusicKnobOff, MethodAttributes::Private)
        .Method("SoundKnobOn", &GameSettingsPopup::SoundKnobOn, MethodAttributes::Private)
        .Method("SoundKnobOff", &GameSettingsPopup::SoundKnobOff, MethodAttributes::Private);
    RegisterSingletonStatics<GameSettingsPopup>(inGame);
    ClassBuilder<MenuSettingsPopup> menu(game, kNamespace, "MenuSettingsPopup");
    menu.Field("popup", &MenuSettingsPopup::popup)
        .Field("musicKnob", &MenuSettingsPopup::musicKnob)
        .Field("soundKnob", &MenuSettingsPopup::soundKnob)
        .Field("optionCheck", &MenuSettingsPopup::optionCheck)
        .Method("Open", &MenuSettingsPopup::Open)
        .Method("ToggleMusic", &MenuSettingsPopup::ToggleMusic)
        .Method("ToggleSound", &MenuSettingsPopup::ToggleSound)
        .Method("Close", &MenuSettingsPopup::Close)
        .Method("ResetProgress", &MenuSettingsPopup::ResetProgress)
        .Method("ConfirmReset", &MenuSettingsPopup::ConfirmReset, MethodAttributes::Private)
        .Method("ToggleProfileOption", &MenuSettingsPopup::ToggleProfileOption)
        .Method("MusicKnobOn", &MenuSettingsPopup::MusicKnobOn, MethodAttributes::Private)
        .Method("MusicKnobOff", &MenuSettingsPopup::MusicKnobOff, MethodAttributes::Private)
        .Method("SoundKnobOn", &MenuSettingsPopup::SoundKnobOn, MethodAttributes::Private)
        .Method("SoundKnobOff", &MenuSettingsPopup::SoundKnobOff, MethodAttributes::Private);
    RegisterSingletonStatics<MenuSettingsPopup>(menu);
}
} // namespace Game
