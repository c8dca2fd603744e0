/*
 * Scales Euler angles to half angles in turns and combines their sines and cosines into a
 * quaternion. Both public functions differ only in that scale and share one helper, which reads
 * its signs from a table that InitRotationOrderSigns has to fill first.
 */
#include "Modules/Animation/orvane/EulerToQuaternion.h"

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/RotationOrderSigns.h"
#include "Modules/Animation/orvane/XformMath.h"

namespace orvane
{
namespace
{
    // From the half angles in turns.
    float4 QuaternionOfHalfTurns(float tx, float ty, float tz, RotationOrder order)
    {
        const float cx = CosTurns(tx), sx = SinTurns(tx);
        const float cy = CosTurns(ty), sy = SinTurns(ty);
        const float cz = CosTurns(tz), sz = SinTurns(tz);
        const RotationOrderSigns& signs = GetRotationOrderSigns(order);
        return float4{signs.s0[0] * sx * cy * cz + signs.s1[0] * cx * sy * sz, signs.s0[1] * sx * cy * sz + signs.s1[1] * cx * sy * cz,
                      signs.s0[2] * cx * cy * sz + signs.s1[2] * sx * sy * cz, signs.s0[3] * cx * cy * cz + signs.s1[3] * sx * sy * sz};
    }
}

float4 EulerToQuaternion(const float4& degrees, RotationOrder order)
{
    // Degrees to radians, halved, then radians to turns: 90 degrees becomes 0.125 turns, the
    // 45-degree half angle.
    const float kHalfTurnsPerDegree = 0.017453292f * 0.5f * 0.15915494f;
    return QuaternionOfHalfTurns(degrees.x * kHalfTurnsPerDegree, degrees.y * kHalfTurnsPerDegree, degrees.z * kHalfTurnsPerDegree, order);
}

float4 EulerRadiansToQuaternion(const float4& radians, RotationOrder order)
{
    // Pi radians becomes 0.25 turns.
    const float kHalfTurnsPerRadian = 0.5f * 0.15915494f;
    return QuaternionOfHalfTurns(radians.x * kHalfTurnsPerRadian, radians.y * kHalfTurnsPerRadian, radians.z * kHalfTurnsPerRadian, order);
}
} // namespace orvane
