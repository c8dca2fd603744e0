#pragma once
// How large a light's shadow map is and in which format: the side from the light's screen
// extent (or its custom resolution), the resolution level and the camera, capped by the
// device's texture limits and video memory; the format from the device's depth-comparison and
// render-target support. Any thread: reads the capability record only.

#include <cstdint>

struct Vector2f;

// The smallest power of two at or above n (0 for n <= 0).
int32_t NextShadowPowerOfTwo(int32_t n);

// Point 512 / 1024, spot 1024 / 2048, directional 2048 / 4096 at shift 0 and 1024 / 2048
// above, below / at or above 480 MB of video memory, within the device's cube-map or
// render-texture limit (at most 16384); a custom resolution above 0 gets the device limit.
// Other light types: 16384. A device that reports no video memory counts as 480 MB or more.
int32_t GetMaxShadowMapSize(int32_t lightType, int32_t customResolution, int32_t resolutionShift);

// The map's side in texels for a camera of cameraWidth x cameraHeight pixels and a light
// covering screenExtent (fractions of the screen): a power of two shifted down by the
// resolution shift (a custom resolution above 0 taken as it is, not shifted), at least 16 (32
// for directional lights), at most GetMaxShadowMapSize. Other light types: 128.
int32_t CalculateShadowMapSize(int32_t cameraWidth, int32_t cameraHeight, int32_t lightType, const Vector2f& screenExtent, int32_t resolutionShift,
                               int32_t customResolution);

// The map's graphics format: a point light's cube is depth-comparison (143) where the device
// renders such cubes, else the first renderable of RGBA8 (8) and the float formats 49, 50, 45;
// other lights take 143 with depth-comparison maps, else 142. 0 when a point light finds none.
uint32_t ChooseShadowMapFormat(int32_t lightType);
