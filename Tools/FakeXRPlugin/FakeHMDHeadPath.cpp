/*
 * Computes the pose in closed form from the frame number alone and keeps nothing between calls, so
 * callers in different libraries agree on where the head is at a given frame.
 */
#include "Tools/FakeXRPlugin/FakeHMDHeadPath.h"

#include <cmath>

namespace FakeHMDHeadPath
{
Pose At(uint64_t frame, int eye)
{
    const double pi = 3.14159265358979323846;
    const double f = double(frame);
    // At frame 20, a quarter of 80, the sine is 1 and the yaw peaks at 15 degrees.
    const double yaw = double(kYawDegrees) * pi / 180.0 * std::sin(2.0 * pi * f / double(kYawFrames));
    const double side = eye == 0 ? -double(kHalfEyeDistance) : eye == 1 ? double(kHalfEyeDistance) : 0.0;
    // The turned head's x axis: (cos yaw, 0, -sin yaw).
    Pose pose;
    pose.position[0] = float(double(kSway) * std::sin(2.0 * pi * f / double(kSwayFrames)) + side * std::cos(yaw));
    pose.position[1] = kHeight;
    pose.position[2] = float(-side * std::sin(yaw));
    pose.rotation[0] = 0.0f;
    pose.rotation[1] = float(std::sin(yaw * 0.5));
    pose.rotation[2] = 0.0f;
    pose.rotation[3] = float(std::cos(yaw * 0.5));
    return pose;
}
}
