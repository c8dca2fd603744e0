#pragma once
// The pose XR plug-ins exchange with the engine: a position, then a rotation (x, y, z, w).
// Binary interface: the layout stays as it is.

struct XRPose
{
    float position[3];
    float rotation[4];
};
static_assert(sizeof(XRPose) == 28, "28-byte pose");
