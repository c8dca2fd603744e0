#pragma once
// The grab passes' view of a camera (Runtime/Shaders/GrabPasses.h): its rounded pixel rectangle,
// the format of its targets and whether it scales dynamically. Main thread.

#include "Runtime/Shaders/GrabPasses.h"

class Camera;

GrabPassCamera GetGrabPassCamera(const Camera& camera);
// Lets grab passes applied outside a render loop find the render manager's current camera.
void InstallGrabPassHooks();
