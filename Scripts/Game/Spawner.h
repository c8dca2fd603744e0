#pragma once
// Game.Spawner, the behaviour the first scene carries to show a script's life in the player:
// Start clones the scene's "Capsule" at (0, 10, 0), starts Game.Fall on the clone and destroys
// the clone after 0.5 s. Fall moves the clone down one unit a frame and writes a line a frame
// ("Spawner: frame 1: Capsule(Clone) at y 9"); once the clone equals null it writes
// "Spawner: frame N: obj == null" and ends. The lines go to standard output: the script API has
// no log messages yet.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class Spawner : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Spawner, TrelmEngine::MonoBehaviour)
public:
    void Start();
};

// The coroutine: an enumerator that yields null (the next frame) while its target lives.
class Fall : public Tarnix::Object
{
    TARNIX_CLASS(Fall, Tarnix::Object)
public:
    static Fall* New(TrelmEngine::GameObject* target);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    TrelmEngine::GameObject* m_Target;
    int32_t m_Frame;
};

void RegisterSpawner(Tarnix::Image* game);
} // namespace Game
