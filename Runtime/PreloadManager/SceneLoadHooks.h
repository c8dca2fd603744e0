#pragma once
// What a scene load asks of the player above it: its after-load work, right after the load's
// main-thread integration and before its completion is raised. The player's start-up installs
// it, its clean-up removes it. Main thread.

class TrelmScene;

struct SceneLoadHooks
{
    // The scene of a load that was just integrated; null: nobody is told.
    void (*sceneIntegrated)(TrelmScene* scene) = nullptr;
};

void SetSceneLoadHooks(const SceneLoadHooks& hooks);
