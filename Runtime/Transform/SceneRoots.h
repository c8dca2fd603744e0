#pragma once
// The part of a scene that root transforms link into: its list of root transforms. The scene
// manager owns scenes and decides which scene a loaded root joins; until it installs its hooks
// there is no target scene, and scene changes of game objects go unreported.
// Main thread only.

#include "Runtime/Utilities/LinkedList.h"

class GameObject;
class Transform;

struct SceneRoots
{
    List<Transform> roots; // in the order they were linked
};

struct SceneRootHooks
{
    // The scene a loaded root joins (the last loaded scene, else the current one); null: none.
    SceneRoots* (*targetSceneForLoadedRoot)() = nullptr;
    // The game object's root moved from one scene to another (either may be null).
    void (*sceneChanged)(GameObject& gameObject, SceneRoots* from, SceneRoots* to) = nullptr;
};

// Installed by the scene manager at start-up; default hooks do nothing.
void SetSceneRootHooks(const SceneRootHooks& hooks);
const SceneRootHooks& GetSceneRootHooks();
