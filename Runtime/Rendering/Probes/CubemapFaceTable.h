#pragma once
// The axes of the six cube faces, in face order +X, -X, +Y, -Y, +Z, -Z: the direction of a
// face's pixel columns (right), of its rows (up) and the face's outward axis (forward).

#include "Runtime/Math/Vector3.h"

enum CubeFace { kCubeFacePX = 0, kCubeFaceNX, kCubeFacePY, kCubeFaceNY, kCubeFacePZ, kCubeFaceNZ };

struct CubemapFaceAxes
{
    Vector3f right, up, forward;
};

extern const CubemapFaceAxes kCubemapFaceTable[6];
