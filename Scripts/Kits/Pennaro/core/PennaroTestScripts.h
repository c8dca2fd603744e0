#pragma once
// The sprite kit tests' own script classes, registered into the game image beside the kit:
// a text mesh double whose commit counts itself and can queue itself again or destroy an object.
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

void RegisterTestScripts(Tarnix::Image* game);
} // namespace PennaroTest
