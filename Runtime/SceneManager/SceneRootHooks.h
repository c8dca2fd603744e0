#pragma once
// What the transform hierarchy asks the scene manager above it: which scene a root joins. The
// scene manager installs it at start-up; the default hooks do nothing (no scene, changes
// unreported). Main thread.

class GameObject;
class TrelmScene;

struct SceneRootHooks
{
    // The scene a loaded or new root joins (the scene being integrated, else the active one).
    TrelmScene* (*targetSceneForLoadedRoot)() = nullptr;
    // The game object's root moved from one scene to another (either may be null).
    void (*sceneChanged)(GameObject& gameObject, TrelmScene* from, TrelmScene* to) = nullptr;
};

void SetSceneRootHooks(const SceneRootHooks& hooks);
const SceneRootHooks& GetSceneRootHooks();
