/*
 * Holds one copy of the hooks, whose members are null until set.
 */
#include "Runtime/SceneManager/SceneRootHooks.h"

namespace
{
    SceneRootHooks s_Hooks;
}

void SetSceneRootHooks(const SceneRootHooks& hooks)
{
    s_Hooks = hooks;
}

const SceneRootHooks& GetSceneRootHooks()
{
    return s_Hooks;
}
