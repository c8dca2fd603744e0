/*
 * Turns unit axes by a plane's rotation to get its alignment class and the corners of its
 * rectangle.
 */
#include "Modules/XR/Subsystems/Planes/XRBoundedPlane.h"

#include "Runtime/Math/Quaternion.h"

#include <cmath>

namespace
{
    Vector3f Rotated(const float (&rotation)[4], const Vector3f& axis)
    {
        return RotateVectorByQuat(Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]), axis);
    }
}

int32_t XRPlaneAlignmentOf(const float (&rotation)[4])
{
    // The absolute value puts floors and ceilings in one class. A 45-degree tilt gives about
    // 0.707, which is neither near 1 nor near 0, so 4.
    const float a = std::fabs(Rotated(rotation, Vector3f(0, 1, 0)).y);
    if (std::fabs(a - 1) < 0.001f)
        return kXRPlaneAlignmentHorizontal;
    if (a < 0.001f)
        return kXRPlaneAlignmentVertical;
    return kXRPlaneAlignmentNonAxis;
}

void XRPlaneCorners(const XRPlaneRecord& record, float (&corners)[12])
{
    const Vector3f center(record.center[0], record.center[1], record.center[2]);
    const Vector3f r = Rotated(record.pose.rotation, Vector3f(1, 0, 0)) * (record.size[0] / 2);
    const Vector3f f = Rotated(record.pose.rotation, Vector3f(0, 0, 1)) * (record.size[1] / 2);
    // Goes round the edge, so neighbours in the array share a side.
    const Vector3f points[4] = {center - r - f, center - r + f, center + r + f, center + r - f};
    for (int i = 0; i < 4; ++i)
    {
        corners[3 * i] = points[i].x;
        corners[3 * i + 1] = points[i].y;
        corners[3 * i + 2] = points[i].z;
    }
}
