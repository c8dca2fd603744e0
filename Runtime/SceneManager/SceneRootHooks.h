#pragma once
// What the areas below the scene manager ask it: which scene a root joins, a root's change of
// scene, the scene of a handle. The scene manager installs it at start-up; the default hooks do
// nothing (no scene, changes unreported). Main thread.

#include <cstdint>

class GameObject;
class TrelmScene;

struct SceneRootHooks
{
    // The scene a loaded or new root joins (the scene being integrated, else the active one).
    TrelmScene* (*targetSceneForLoadedRoot)() = nullptr;
    // The game object's root moved from one scene to another (either may be null).
    void (*sceneChanged)(GameObject& gameObject, TrelmScene* from, TrelmScene* to) = nullptr;
    // The listed scene of that handle (or the DontDestroyOnLoad scene's), else null.
    TrelmScene* (*sceneByHandle)(int32_t handle) = nullptr;
};

void SetSceneRootHooks(const SceneRootHooks& hooks);
const SceneRootHooks& GetSceneRootHooks();
