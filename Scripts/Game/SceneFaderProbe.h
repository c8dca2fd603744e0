#pragma once
// Game.SceneFaderProbe, the behaviour of the fader canvas scenes: as it starts it makes the
// scene's loader from its prefab (the data builder wakes the scene objects it writes, and a
// loader's wake hides its overlay) and marks itself to survive the loads. In Update of each frame
// requestFrames lists it asks SceneFader.Load for the name at the same index, and prints
// "fader <n>: request "<name>", fade in <s> out <s>" (the loader's fade times then). In
// LateUpdate it prints what changed that frame, in this order: "loading <scene>" as the loader's
// flag is set, "progress -1", "progress below 0.9" or "progress 0.9" as the load's progress moves
// between them, "alpha 1" and "alpha 0" as the overlay's alpha reaches 1 and then 0,
// "loader gone" as the published loader compares equal to null, "scene <name>" as the active
// scene changes; at reportFrame it prints "report: loading <0|1>, progress <p>, overlay <shown|
// hidden|none>, alpha <a>, loader <alive|gone>". n is the engine's frame count.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
} // namespace Tarnix

namespace Game
{
class SceneFaderProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SceneFaderProbe, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Update();
    void LateUpdate();

    TrelmEngine::GameObject* loaderPrefab;
    Tarnix::ArrayOf<int32_t>* requestFrames;
    Tarnix::ArrayOf<Tarnix::String*>* requestNames;
    int32_t reportFrame;

    // Run time: what was printed last.
    bool loadingShown;
    // 0: nothing yet, 1: -1, 2: below 0.9, 3: 0.9.
    int32_t progressShown;
    bool alphaOneShown;
    bool alphaZeroShown;
    bool loaderSeen;
    bool goneShown;
    Tarnix::String* sceneShown;
};

void RegisterSceneFaderProbe(Tarnix::Image* game);
} // namespace Game
