#pragma once
// The sky as the realtime GI sees it: six n × n faces of linear RGBA floats (face f at texel
// f × n × n, rows of n; the camera module's cube-face order +X, -X, +Y, -Y, +Z, -Z), filled from
// the active scene's ambient settings: the skybox material drawn into each face (a six-sided one
// face by face, any other as its whole sphere) and read back, the three trilight colours, or one
// flat colour. Main thread (the device's owner).

#include <cstdint>

class RenderSettings;

// False for a null destination or a face size below 1, and when the skybox cannot be drawn (no
// rendering device, no temporary texture, the sun's transform not yet in a hierarchy, logged).
bool ProcessSkybox(int32_t faceSize, float* destination);
bool ProcessSkybox(const RenderSettings& settings, int32_t faceSize, float* destination);

// Why a sky was not drawn, for a caller that asks again: kNotYet when asking again with the same
// settings may succeed (no active settings, no device that can render now, the sun's transform
// not yet in a hierarchy); kFailed when it cannot while the settings stay (bad arguments, no
// temporary texture of the format, a read-back the device refuses).
enum class SkyboxOutcome
{
    kRendered,
    kNotYet,
    kFailed,
};
SkyboxOutcome ProcessSkyboxOutcome(int32_t faceSize, float* destination);
SkyboxOutcome ProcessSkyboxOutcome(const RenderSettings& settings, int32_t faceSize, float* destination);
