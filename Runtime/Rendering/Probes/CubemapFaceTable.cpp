/*
 * Constant data for cubemap code: one row of three axes for each cube face, in the order right,
 * up, forward, indexed by CubeFace.
 */
#include "Runtime/Rendering/Probes/CubemapFaceTable.h"

const CubemapFaceAxes kCubemapFaceTable[6] = {
    { Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0) },  { Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0) },
    { Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0) },   { Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0) },
    { Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1) },   { Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1) },
};
