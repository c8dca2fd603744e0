#pragma once
// What render textures ask of the cameras and the screen, which sit above them: the camera
// area installs these at start-up. A null hook answers "no current camera" and a screen of
// no size.

#include "Runtime/Math/RectInt.h"

struct RenderTextureCameraHooks
{
    // The current camera's pixel rectangle (rounded); false without a current camera.
    bool (*currentCameraPixelRect)(RectInt& rect) = nullptr;
    // The screen's size in pixels.
    void (*screenSize)(int& width, int& height) = nullptr;
};

void SetRenderTextureCameraHooks(const RenderTextureCameraHooks& hooks);
const RenderTextureCameraHooks& GetRenderTextureCameraHooks();
