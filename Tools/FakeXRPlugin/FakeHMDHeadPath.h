#pragma once
// The moving fake headset's scripted head path, a function of the device's frame (as its frame
// events count it: 0 from the start of rendering, then one more after each present): the centre
// eye sways sideways, x = kSway sin(2 pi f / kSwayFrames), 1.6 m up, and turns about the
// vertical axis, yaw = kYawDegrees sin(2 pi f / kYawFrames) (positive to the right, the
// rotation (0, sin(yaw / 2), 0, cos(yaw / 2))). The eyes stand kHalfEyeDistance either side of it
// along the turned head's x axis, turned with it. In the fake plug-in's library (which reports
// these poses) and in the player tests' (which compute from them where a scene shows).

#include <cstdint>

namespace FakeHMDHeadPath
{
constexpr float kHeight = 1.6f;
constexpr float kHalfEyeDistance = 0.032f;
constexpr float kSway = 0.25f;
constexpr int kSwayFrames = 120;
constexpr float kYawDegrees = 15.0f;
constexpr int kYawFrames = 80;

struct Pose
{
    float position[3];
    float rotation[4]; // x, y, z, w
};

// eye: 0 left, 1 right, anything else the centre eye (the head).
Pose At(uint64_t frame, int eye);
}
