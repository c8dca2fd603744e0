#pragma once
// Game.SaveProbe: the player runs' check of the saved progress through the whole player. Only
// test data carries it (WritePlayerData --save-probe); the data tools/play gives goes without.
// Start writes "SaveProbe: read <stored text>" ("SaveProbe: read nothing" on an empty store),
// loads the saved root and, on a first run, resets the progress and marks it initialised
// ("SaveProbe: first run"); every Update then sets the skin to its update count and writes
// "SaveProbe: update N saved <stored text>". The lines go to standard output, flushed, so that a
// run killed at any point has written every line of the saves it finished but perhaps one.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class SaveProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SaveProbe, TrelmEngine::MonoBehaviour)
public:
    void Start();
    void Update();

    int32_t m_Updates;
};

void RegisterSaveProbe(Tarnix::Image* game);
} // namespace Game
