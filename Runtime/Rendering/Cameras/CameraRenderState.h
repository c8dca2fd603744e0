#pragma once
// What a render outside the render manager's camera loop saves of the device and the render
// manager and puts back after it: viewport, scissor, current camera and stack, active texture,
// sRGB writes and the device matrices. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RectInt.h"

#include <cstdint>

class CameraStackRenderingState;

struct CameraRenderState
{
    RectInt viewport;
    RectInt scissor;
    int32_t currentCamera;
    CameraStackRenderingState* stackState;
    int32_t activeTexture;
    bool sRGBWrite;
    bool scissorEnabled;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

void SaveCameraRenderState(CameraRenderState& state);
// The saved camera (when still there) set up again with its current matrices, then the rest.
void RestoreCameraRenderState(const CameraRenderState& state);
