#pragma once
// What grab passes ask of the cameras, which sit above them: the camera area installs these at
// start-up. A null hook answers "no camera is being rendered".

struct GrabPassCamera;

struct GrabPassHooks
{
    // The camera being rendered now, as a grab sees it; false without one.
    bool (*currentCamera)(GrabPassCamera& camera) = nullptr;
};

void SetGrabPassHooks(const GrabPassHooks& hooks);
