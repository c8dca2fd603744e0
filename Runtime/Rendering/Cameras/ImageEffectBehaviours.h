#pragma once
// Script behaviours with "OnRenderImage" register their image filter with the camera on their
// game object on enable and remove it on disable. Main thread.

class Camera;

// The behaviour hooks (the camera area's start-up).
void InstallImageEffectBehaviourHooks();
// A camera that appears takes the filters of the enabled behaviours beside it.
void RegisterImageEffectsOfGameObject(Camera& camera);
