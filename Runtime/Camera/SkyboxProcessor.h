#pragma once
// The sky as the realtime GI sees it: six n × n faces of linear RGBA floats (face f at texel
// f × n × n, rows of n; the camera module's cube-face order +X, -X, +Y, -Y, +Z, -Z), filled from
// the active scene's ambient settings: the three trilight colours, or one flat colour. Main
// thread.

#include <cstdint>

class RenderSettings;

// False for a null destination or a face size below 1, and for an ambient sky drawn from the
// skybox material, which this build does not render into the cube (nothing is written then).
bool ProcessSkybox(int32_t faceSize, float* destination);
bool ProcessSkybox(const RenderSettings& settings, int32_t faceSize, float* destination);
