#pragma once
// The two settings popups with the music and sound switches: the board's (which pauses the board
// through the play state and leads back to the track scene) and the home scene's (with the
// profile option's check mark). A switch's state is the sound manager's preference, stored at
// once; its knob slides over 0.2 s of game time and takes its new sprite when the slide ends.
// Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
class UISprite;
}

namespace Game
{
class PopupPanel;

// The knob positions and the slide's length.
struct SettingsKnobs
{
    static constexpr float kOnX = 50.0f, kOffX = -46.0f, kSlideSeconds = 0.2f;
};

class GameSettingsPopup : public Singleton<GameSettingsPopup>
{
    TARNIX_CLASS(GameSettingsPopup, Singleton<GameSettingsPopup>)
public:
    // Shown with the cue, the board paused, the knobs placed.
    void Open();
    void ToggleMusic();
    void ToggleSound();
    void Close();
    // The click, then Close (which clicks again).
    void Resume();
    void BackToTrack();
    // The slides' ends: the knob's sprite.
    void MusicKnobOn();
    void MusicKnobOff();
    void SoundKnobOn();
    void SoundKnobOff();

    PopupPanel* popup;
    Oxbel::UISprite* musicKnob;
    Oxbel::UISprite* soundKnob;
};

class MenuSettingsPopup : public Singleton<MenuSettingsPopup>
{
    TARNIX_CLASS(MenuSettingsPopup, Singleton<MenuSettingsPopup>)
public:
    void Open();
    void ToggleMusic();
    void ToggleSound();
    void Close();
    void MusicKnobOn();
    void MusicKnobOff();
    void SoundKnobOn();
    void SoundKnobOff();
    // The message popup asking first; its confirm resets the tracks (points and skins stay) and
    // loads the scene again.
    void ResetProgress();
    void ConfirmReset();
    // Flips and saves the option; signed in, the profile goes to the server.
    void ToggleProfileOption();

    PopupPanel* popup;
    Oxbel::UISprite* musicKnob;
    Oxbel::UISprite* soundKnob;
    TrelmEngine::GameObject* optionCheck;
};

void RegisterSettingsPopups(Tarnix::Image* game);
} // namespace Game
