#pragma once
// The first scene's script: it may wipe every preference (a development switch of the scene
// data), loads the save, sets up a first run, starts the theme, fills its bar in 101 steps of
// 0.01 (each at least a frame: about 2.5 s at the 40 frames a second it asks for) and opens the
// home scene. And the settings popup's volume slider over the game mixer's exposed gain. Main
// thread.
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class AudioSource;
namespace Audio
{
class AudioMixerGroup;
}
} // namespace TrelmEngine

namespace Oxbel
{
class UILabel;
class UIProgressBar;
class UISlider;
} // namespace Oxbel

namespace Game
{
class LoadingScreen : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(LoadingScreen, TrelmEngine::MonoBehaviour)
public:
    static constexpr int32_t kTargetFrameRate = 40;
    static constexpr float kStep = 0.01f;

    void Awake();
    void Start();
    Tarnix::IEnumerator* LoadRoutine();
    // One step of the routine: true when the bar is full and the home scene's load started.
    bool Advance();

    bool deleteAllPrefs;
    Oxbel::UILabel* percentLabel;
    Oxbel::UIProgressBar* progressBar;
    float progress;
    int32_t testIdentity;
};

// LoadRoutine's enumerator: a wait of one step's seconds before each step.
class LoadingRoutine : public TaskRoutine
{
    TARNIX_CLASS(LoadingRoutine, TaskRoutine)
public:
    static LoadingRoutine* New(LoadingScreen* screen);
    bool MoveNext();

    LoadingScreen* screen;
};

class VolumeSlider : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(VolumeSlider, TrelmEngine::MonoBehaviour)
public:
    void Start();
    // The slider's value as the mixer's gain and the unsaved volume; the preview sounds it.
    void OnSliderChanged();
    // The mixer's gain stored as the volume (1 when it cannot be read).
    void Commit();

    Oxbel::UISlider* slider;
    TrelmEngine::AudioSource* preview;
    TrelmEngine::Audio::AudioMixerGroup* mixerGroup;
};

void RegisterLoadingScreen(Tarnix::Image* game);
} // namespace Game
