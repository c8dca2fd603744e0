#pragma once
// The sprite kit tests' own script classes, registered into the game image beside the kit:
// a text mesh double whose commit counts itself and can queue itself again or destroy an object,
// a behaviour that destroys another object when it is destroyed itself, one that does so when
// it wakes once armed (its clones wake armed), and one that does so when it is disabled.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace PennaroTest
{
class TextMeshDouble : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TextMeshDouble, TrelmEngine::MonoBehaviour)
public:
    void ApplyPendingChanges();

    int32_t commits;
    bool queueAgain;
    // Destroyed at once by the next commit.
    TrelmEngine::GameObject* destroyOnCommit;
};

class DestroyTargetOnDestroy : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(DestroyTargetOnDestroy, TrelmEngine::MonoBehaviour)
public:
    void OnDestroy();

    // Destroyed at once, then forgotten.
    TrelmEngine::GameObject* target;
};

class DestroyTargetOnAwake : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(DestroyTargetOnAwake, TrelmEngine::MonoBehaviour)
public:
    void Awake();

    bool armed;
    // Destroyed at once, then forgotten.
    TrelmEngine::GameObject* target;
};

class DestroyTargetOnDisable : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(DestroyTargetOnDisable, TrelmEngine::MonoBehaviour)
public:
    void OnDisable();

    // Destroyed at once, then forgotten.
    TrelmEngine::Object* target;
};

void RegisterTestScripts(Tarnix::Image* game);
} // namespace PennaroTest
