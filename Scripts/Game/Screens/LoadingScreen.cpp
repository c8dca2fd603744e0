/*
 * Runs the start-up screen and the volume slider. LoadingScreen loads the saved data in Awake,
 * writes defaults on a first run, and in Start begins a coroutine; LoadingRoutine waits one step
 * at a time and calls Advance until the bar is full and the home scene is loaded. The bar is
 * driven by these timed steps and not by measured work. VolumeSlider passes each change to the
 * mixer and to ScoreKeeper, and Commit later hands over the value that the mixer holds.
 */
#include "Scripts/Game/Screens/LoadingScreen.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

// --- LoadingScreen ------------------------------------------------------------------------------

void LoadingScreen::Awake()
{
    // Wiping comes before the load, so nothing read afterwards can come from the old preferences.
    if (deleteAllPrefs)
        TE::PlayerPrefs::DeleteAll();
    SaveData::Load();
    // A first run resets the progress and turns music and sound on. The mark is set last, so a run
    // that ends before it goes through the defaults again.
    if (!SaveData::Root()->initialised)
    {
        SaveData::ResetProgress();
        if (SoundManager* sound = SoundManager::GetInstance())
        {
            sound->MusicOn();
            sound->SoundOn();
        }
        else
        {
            // With no sound manager to switch, both settings are written straight to the
            // preferences as 1.
            TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefMusic), 1);
            TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefSound), 1);
        }
        SaveData::MarkInitialised();
    }
    // Follows the first-run block, so music and sound are already switched on when the theme is
    // requested.
    SoundShortcuts::PlayTheme();
    // Only the value 1 replaces the user's id, name and country code; any other value leaves them
    // alone.
    if (testIdentity == 1)
    {
        AppData::SetUserId(Tarnix::String::New(GameNames::kTestUserId));
        AppData::SetUserName(Tarnix::String::New(GameNames::kTestUserName));
        AppData::SetCountryCode(Tarnix::String::New(GameNames::kTestCountryCode));
    }
}

void LoadingScreen::Start()
{
    TE::Application::SetTargetFrameRate(kTargetFrameRate);
    StartCoroutine(LoadRoutine());
}

// Progress is reset here, before the routine is created, so each new routine starts from an empty
// bar.
Tarnix::IEnumerator* LoadingScreen::LoadRoutine()
{
    progress = 0.0f;
    return LoadingRoutine::New(this)->AsEnumerator();
}

// Takes one step and returns true once the home scene has been requested, which tells the routine
// to stop.
bool LoadingScreen::Advance()
{
    // Single precision: 100 steps sum to just below 1 (the label already says 100), the 101st
    // clamps to 1 exactly.
    progress += kStep;
    if (progress > 1.0f)
        progress = 1.0f;
    if (TE::Object::op_Implicit(progressBar))
        progressBar->SetValue(progress);
    ScreenTexts::SetLabel(percentLabel, GameNames::kLoadingPercentPrefix + std::to_string(TE::Mathf::RoundToInt(progress * 100.0f))
                                            + GameNames::kLoadingPercentSuffix);
    // The exact comparison works because the clamp above assigns 1 itself. Without the clamp the
    // sum could step over 1 and loading would not end.
    if (progress != 1.0f)
        return false;
    AdsController::GetInstance()->CountPlacement(Tarnix::String::New(GameNames::kPlacementLoading));
    LoadScene(GameNames::kSceneHome);
    return true;
}

LoadingRoutine* LoadingRoutine::New(LoadingScreen* screen)
{
    auto* routine = static_cast<LoadingRoutine*>(StaticClass()->NewObject());
    Collector::StoreReference(&routine->screen, screen);
    return routine;
}

// The first call only waits; each later call first takes a step and then waits again. The screen
// is tested before use because it may be destroyed during a wait, and that ends the routine too.
bool LoadingRoutine::MoveNext()
{
    if (state == 1)
    {
        if (!TE::Object::op_Implicit(screen) || screen->Advance())
            return Finish();
    }
    state = 1;
    return WaitSeconds(LoadingScreen::kStep);
}

// --- VolumeSlider -------------------------------------------------------------------------------

namespace
{
// Gives null for a missing group, so callers need to test only the mixer.
TE::Audio::AudioMixer* MixerOf(TE::Audio::AudioMixerGroup* group)
{
    return TE::Object::op_Implicit(group) ? group->GetAudioMixer() : nullptr;
}
} // namespace

void VolumeSlider::Start()
{
    // The source and its mixer group are fetched before the slider is set, so a change call raised
    // by that finds them ready.
    Collector::StoreReference(&preview, GetComponent<TE::AudioSource>());
    Collector::StoreReference(&mixerGroup, TE::Object::op_Implicit(preview) ? preview->GetOutputAudioMixerGroup() : nullptr);
    ScoreKeeper* keeper = ScoreKeeper::get_Instance();
    // The volume must be loaded before it is read for the slider below.
    keeper->LoadVolume();
    if (TE::Object::op_Implicit(slider))
        slider->SetValue(keeper->get_Volume());
}

void VolumeSlider::OnSliderChanged()
{
    if (!TE::Object::op_Implicit(slider))
        return;
    const float value = slider->GetValue();
    if (TE::Audio::AudioMixer* mixer = MixerOf(mixerGroup); TE::Object::op_Implicit(mixer))
        mixer->SetFloat(Tarnix::String::New(GameNames::kVolumeParameter), value);
    // A change passes false here, while Commit passes true.
    ScoreKeeper::get_Instance()->SetVolume(false, value);
    // The slider's own change list may have destroyed the preview.
    if (TE::Object::op_Implicit(preview) && !preview->GetIsPlaying())
        preview->Play();
}

// Takes the value from the mixer and not from the slider. If there is no mixer, or it does not
// know the parameter, 1.0 is used.
void VolumeSlider::Commit()
{
    float value = 1.0f;
    TE::Audio::AudioMixer* mixer = MixerOf(mixerGroup);
    // Assigned again because a failed GetFloat may have changed the variable.
    if (!TE::Object::op_Implicit(mixer) || !mixer->GetFloat(Tarnix::String::New(GameNames::kVolumeParameter), value))
        value = 1.0f;
    ScoreKeeper::get_Instance()->SetVolume(true, value);
}

// Awake, Start and MoveNext are registered by name, so these texts must stay as they are even if
// the C++ methods are renamed.
void RegisterLoadingScreen(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    ClassBuilder<LoadingScreen>(game, kNamespace, "LoadingScreen")
        .Field("deleteAllPrefs", &LoadingScreen::deleteAllPrefs)
        .Field("percentLabel", &LoadingScreen::percentLabel)
        .Field("progressBar", &LoadingScreen::progressBar)
        .Field("progress", &LoadingScreen::progress)
        .Field("testIdentity", &LoadingScreen::testIdentity)
        .Method("Awake", &LoadingScreen::Awake, MethodAttributes::Private)
        .Method("Start", &LoadingScreen::Start, MethodAttributes::Private)
        .Method("LoadRoutine", &LoadingScreen::LoadRoutine, MethodAttributes::Private);
    ClassBuilder<LoadingRoutine>(game, kNamespace, "LoadingRoutine", TypeAttributes::NotPublic)
        .Field("screen", &LoadingRoutine::screen, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &LoadingRoutine::MoveNext);
    ClassBuilder<VolumeSlider>(game, kNamespace, "VolumeSlider")
        .Field("slider", &VolumeSlider::slider)
        .Field("preview", &VolumeSlider::preview)
        .Field("mixerGroup", &VolumeSlider::mixerGroup)
        .Method("Start", &VolumeSlider::Start, MethodAttributes::Private)
        .Method("OnSliderChanged", &VolumeSlider::OnSliderChanged)
        .Method("Commit", &VolumeSlider::Commit);
}
} // namespace Game
