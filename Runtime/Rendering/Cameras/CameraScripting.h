#pragma once
// The main camera, as the script API's Camera.main asks for it. Main thread.

class Camera;

namespace CameraScripting
{
    // The camera of the first game object tagged "MainCamera" (5) whose camera is enabled and
    // active; null when none is.
    Camera* FindMainCamera();
}
