/*
 * Turns successive gravity samples into an attitude quaternion and rotation rates. Derive computes
 * the attitude from the current sample alone, compares it with the one stored by the previous
 * call, and then stores the new one with its time. One deriver therefore has to serve one
 * controller's samples, in time order.
 */
#include "PlatformDependent/iPhonePlayer/ControllerMotion.h"

#include "Platform/GameController/GameController.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float kShortestVector = 1.1920929e-7f;

    struct Quaternion
    {
        float x, y, z, w;
    };

    // Hamilton product: as a rotation, b is applied first and then a, so the order of the
    // arguments matters.
    Quaternion Multiply(const Quaternion& a, const Quaternion& b)
    {
        return Quaternion{
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
        };
    }

    // The shortest rotation turning gravity onto (0, 0, -1).
    Quaternion AttitudeFromGravity(const GCAcceleration& gravity)
    {
        const float gx = float(gravity.x), gy = float(gravity.y), gz = float(gravity.z);
        const float length = std::sqrt(gx * gx + gy * gy + gz * gz);
        // Too short to have a usable direction, and the divisions below need a length above 0;
        // such a sample gives no rotation.
        if (length < kShortestVector)
            return Quaternion{ 0.0f, 0.0f, 0.0f, 1.0f };
        const float nx = gx / length, ny = gy / length, nz = gz / length;
        const float d = -nz; // dot with the target (0, 0, -1)
        if (d >= 0.999999f)
            return Quaternion{ 0.0f, 0.0f, 0.0f, 1.0f };
        // Opposite vectors: any axis across them will do, but not z, along them.
        if (d < -0.999999f)
            return Quaternion{ 0.0f, 1.0f, 0.0f, 0.0f };
        // With d the cosine of the angle, s is twice the cosine of half of it, and not near 0 once
        // opposite vectors are dealt with. Gravity (1, 0, 0) has d = 0 and s = 1.414, giving (0,
        // 0.707, 0, 0.707), a quarter turn about y.
        const float s = std::sqrt(2.0f * (1.0f + d));
        // cross(n, (0, 0, -1)) = (-ny, nx, 0)
        Quaternion q{ -ny / s, nx / s, 0.0f, s / 2.0f };
        const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return Quaternion{ q.x / norm, q.y / norm, q.z / norm, q.w / norm };
    }
}

void ControllerMotionDeriver::Derive(const GCAcceleration& gravity, double now, float attitude[4], float rate[3])
{
    const Quaternion q = AttitudeFromGravity(gravity);
    rate[0] = rate[1] = rate[2] = 0.0f;
    // The rates divide by the time between samples: none for the first, none when no time passed.
    if (m_HasPrevious && now - m_PreviousTime > 0.0)
    {
        const float* p = m_Previous;
        const float squared = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3];
        // Dividing by the squared length makes the conjugate a true inverse even when rounding has
        // left p slightly off unit length.
        const Quaternion conjugate{ -p[0] / squared, -p[1] / squared, -p[2] / squared, p[3] / squared };
        const Quaternion r = Multiply(conjugate, q);
        const float scale = float(1.0 / (m_PreviousTime - now));
        rate[0] = std::atan2(2.0f * (r.w * r.y + r.x * r.z), 1.0f - 2.0f * (r.x * r.x + r.y * r.y)) * scale;
        // Rounding can push the sine a hair past 1.
        rate[1] = std::asin(std::clamp(2.0f * (r.w * r.x - r.y * r.z), -1.0f, 1.0f)) * scale;
        rate[2] = std::atan2(2.0f * (r.x * r.y + r.w * r.z), 1.0f - 2.0f * (r.x * r.x + r.z * r.z)) * scale;
    }
    attitude[0] = q.x;
    attitude[1] = q.y;
    attitude[2] = q.z;
    attitude[3] = q.w;
    // Stored even when no rates were computed, so the next sample is measured from this one.
    std::copy(attitude, attitude + 4, m_Previous);
    m_PreviousTime = now;
    m_HasPrevious = true;
}
