#pragma once
// What render textures ask of the cameras and the screen, which sit above them: the camera
// area installs these at start-up. A null hook answers "no current camera" and a screen of
// no size.

#include "Runtime/Math/RectInt.h"

class RenderTexture;

struct RenderTextureCameraHooks
{
    // The current camera's pixel rectangle (rounded); false without a current camera.
    bool (*currentCameraPixelRect)(RectInt& rect) = nullptr;
    // A current stereo camera's part of a texture of width x height it renders into (its
    // normalized stereo viewport for the texture, rounded); false without one.
    bool (*currentStereoCameraViewport)(const RenderTexture* texture, int width, int height, RectInt& viewport) = nullptr;
    // The screen's size in pixels.
    void (*screenSize)(int& width, int& height) = nullptr;
};

void SetRenderTextureCameraHooks(const RenderTextureCameraHooks& hooks);
const RenderTextureCameraHooks& GetRenderTextureCameraHooks();
