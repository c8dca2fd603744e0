#pragma once
// Game.SceneFader: changes scenes behind a full-screen canvas overlay. A load request fades the
// overlay in through its canvas group, holds it, loads the scene asynchronously with its
// activation held back, and once the load reports 0.9 waits, activates the scene and fades the
// overlay out there; the loader survives the load and then destroys itself. All timing is on
// scaled time. A loader is used once; the last woken one is published in Instance. Main thread.
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class AsyncOperation;
class Canvas;
class CanvasGroup;
} // namespace TrelmEngine

namespace Game
{
class SceneFader : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SceneFader, TrelmEngine::MonoBehaviour)
public:
    // The scene data's default times, in seconds.
    static constexpr float kDefaultSeconds = 0.25f;
    // The progress a held-back scene load stops at.
    static constexpr float kLoadReadyProgress = 0.9f;
    // How long the loader outlives its fade-out.
    static constexpr float kDestroyDelay = 0.01f;
    static constexpr char kOverrideWarning[] = "SceneFader: the scene named by the request replaces the scene set in the scene data";
    static constexpr char kNoSceneWarning[] = "SceneFader: no scene to load: neither the request nor the scene data names one";

    void Ctor();
    static SceneFader* get_Instance() { return Instance; }
    // LoadScene on the published loader; none raises NullReferenceException.
    static void Load(Tarnix::String* name);
    // Starts the sequence, a non-empty name replacing sceneName; a second request while one
    // runs is ignored.
    void LoadScene(Tarnix::String* name);
    bool get_IsLoading() { return isLoading; }
    // The load's progress, -1 while none runs (before the load, and once activated).
    float get_LoadProgress();
    float get_LoadDuration() { return loadReadyTime - loadStartTime; }
    // Lets the loaded scene activate and starts the fade-out; without a load it raises
    // NullReferenceException.
    void ActivateScene();
    void Awake();
    void Start();

    // The overlay's canvas group while it is alive, else null.
    TrelmEngine::CanvasGroup* LiveGroup();

    // Scene data.
    Tarnix::String* sceneName;  // "Name of the scene to load."
    float overlayHoldSeconds;   // "Seconds to display the canvas overlay prior to performing the actual scene load."
    float activationDelay;      // "Seconds to wait before auto-activating the loaded scene."
    float fadeInTime;           // "Time to fade in the overlay, in seconds"
    float fadeOutTime;          // "Time to fade out the overlay, in seconds."
    // Run time.
    TrelmEngine::AsyncOperation* loadOperation;
    bool isLoading;
    float loadStartTime;
    float loadReadyTime;
    TrelmEngine::CanvasGroup* overlayGroup;
    TrelmEngine::Canvas* overlayCanvas;

    static inline SceneFader* Instance = nullptr;
};

// The fade-in, then the hold: the group's alpha from 0 to 1 over fadeInTime, one frame a step,
// then exactly 1 for overlayHoldSeconds; then the load.
class SceneFadeInRoutine : public TaskRoutine
{
    TARNIX_CLASS(SceneFadeInRoutine, TaskRoutine)
public:
    static SceneFadeInRoutine* New(SceneFader* fader);
    bool MoveNext();

    SceneFader* fader;
    float t;
    float rate;
    float hold;

private:
    // The alpha at 1 and the hold, then the load.
    bool Hold();
};

// The load: started, held back until it reports 0.9, then activationDelay, then ActivateScene.
class SceneLoadRoutine : public TaskRoutine
{
    TARNIX_CLASS(SceneLoadRoutine, TaskRoutine)
public:
    static SceneLoadRoutine* New(SceneFader* fader);
    bool MoveNext();

    SceneFader* fader;
};

// The fade-out in the loaded scene: the alpha from 1 to 0 over fadeOutTime, exactly 0 at the
// end; then the loader is destroyed kDestroyDelay later.
class SceneFadeOutRoutine : public TaskRoutine
{
    TARNIX_CLASS(SceneFadeOutRoutine, TaskRoutine)
public:
    static SceneFadeOutRoutine* New(SceneFader* fader);
    bool MoveNext();

    SceneFader* fader;
    float t;
    float rate;

private:
    bool Finished();
};

void RegisterSceneFader(Tarnix::Image* game);
} // namespace Game
