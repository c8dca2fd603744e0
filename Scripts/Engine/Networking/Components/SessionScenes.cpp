/*
 * Forwards the four scene operations through one table pointer, s_Loads, which starts at the
 * engine's own table and which Use swaps. The object that StartLoad returns is handed back to
 * IsDone and AllowActivation, so a load has to be polled through the same table that started it.
 */
#include "Scripts/Engine/Networking/Components/SessionScenes.h"

#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/SceneManager.h"

namespace TrelmEngine
{
namespace Networking
{
namespace SessionScenes
{
namespace
{
Tarnix::String* EngineLoadedSceneName()
{
    return SceneManagement::SceneManager::GetSceneAt(0).GetName();
}

Tarnix::Object* EngineStartLoad(Tarnix::String* sceneName)
{
    SceneManagement::LoadSceneParameters parameters{SceneManagement::LoadSceneMode::Single, SceneManagement::LocalPhysicsMode::None};
    return SceneManagement::SceneManager::LoadSceneAsyncNameIndexInternal(sceneName, -1, parameters, false);
}

bool EngineIsDone(Tarnix::Object* load)
{
    // The cast is unchecked: load must be the object EngineStartLoad returned, not one from
    // another table.
    return static_cast<AsyncOperation*>(load)->GetIsDone();
}

void EngineAllowActivation(Tarnix::Object* load)
{
    static_cast<AsyncOperation*>(load)->SetAllowSceneActivation(true);
}

const Loads kEngineLoads{&EngineLoadedSceneName, &EngineStartLoad, &EngineIsDone, &EngineAllowActivation};
const Loads* s_Loads = &kEngineLoads;
} // namespace

void Use(const Loads* loads)
{
    // Only the pointer is kept, so a table passed in must live until the next Use.
    s_Loads = loads != nullptr ? loads : &kEngineLoads;
}

Tarnix::String* LoadedSceneName()
{
    return s_Loads->loadedSceneName();
}

Tarnix::Object* StartLoad(Tarnix::String* sceneName)
{
    return s_Loads->startLoad(sceneName);
}

bool IsDone(Tarnix::Object* load)
{
    return s_Loads->isDone(load);
}

void AllowActivation(Tarnix::Object* load)
{
    s_Loads->allowActivation(load);
}
} // namespace SessionScenes
} // namespace Networking
} // namespace TrelmEngine
