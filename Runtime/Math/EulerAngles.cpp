#include "Runtime/Math/EulerAngles.h"

#include "Runtime/Math/MathConstants.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

alignas(16) const float kEulerSigns[6][2][4] = {
    {{1.0f, 1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, -1.0f, 1.0f}},
    {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f, -1.0f}},
    {{1.0f, -1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 1.0f, 1.0f}},
    {{1.0f, 1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 1.0f, -1.0f}},
    {{1.0f, -1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f, 1.0f}},
    {{1.0f, -1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, -1.0f}},
};

namespace
{
    // ------------------------------------------------------------------------------------------
    // Euler to quaternion

    struct HalfAngles
    {
        float sx, cx, sy, cy, sz, cz;
    };

    HalfAngles GetHalfAngles(float x, float y, float z)
    {
        HalfAngles h;
        ::sincosf(x * 0.5f, &h.sx, &h.cx);
        ::sincosf(y * 0.5f, &h.sy, &h.cy);
        ::sincosf(z * 0.5f, &h.sz, &h.cz);
        return h;
    }

    // ------------------------------------------------------------------------------------------
    // Quaternion to Euler: the terms every order draws on. N are the doubled products (matrix
    // elements R21, -R12, R02, -R20, R10, -R01 of a unit quaternion), D the diagonal R00, R11, R22.

    enum Numerator { kN0, kN1, kN2, kN3, kN4, kN5 };  // 2(yz+xw) 2(xw-yz) 2(xz+yw) 2(yw-xz) 2(xy+zw) 2(zw-xy)
    enum Denominator { kDxx, kDyy, kDzz, kMiddle };   // ww+xx-yy-zz ww-xx+yy-zz ww-xx-yy+zz

    struct EulerTerms
    {
        float n[6];
        float d[3];
    };

    EulerTerms GetEulerTerms(const float* q)
    {
        const float x = q[0], y = q[1], z = q[2], w = q[3];
        const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
        EulerTerms t;
        t.n[kN0] = 2.0f * (y * z + x * w);
        t.n[kN1] = 2.0f * (x * w - y * z);
        t.n[kN2] = 2.0f * (x * z + y * w);
        t.n[kN3] = 2.0f * (y * w - x * z);
        t.n[kN4] = 2.0f * (x * y + z * w);
        t.n[kN5] = 2.0f * (z * w - x * y);
        t.d[kDxx] = ww + xx - yy - zz;
        t.d[kDyy] = ww - xx + yy - zz;
        t.d[kDzz] = ww - xx - yy + zz;
        return t;
    }

    // Each angle (x, y, z) is atan2(n, d), or for the middle axis asin(n). At gimbal lock the
    // four-wide form zeroes the last-applied axis and gives the first-applied one the whole
    // turn: atan2 of the first rotation's row along the middle axis, untouched by the middle
    // rotation.
    struct EulerLayout
    {
        Numerator numerator[3];
        Denominator denominator[3];
        int first, middle, last;
        Numerator gimbalNumerator;
        Denominator gimbalDenominator;
    };

    constexpr EulerLayout kEulerLayouts[6] = {
        {{kN0, kN3, kN4}, {kDzz, kMiddle, kDxx}, 0, 1, 2, kN1, kDyy},  // XYZ
        {{kN1, kN3, kN4}, {kDyy, kDxx, kMiddle}, 0, 2, 1, kN0, kDzz},  // XZY
        {{kN0, kN2, kN5}, {kDyy, kDxx, kMiddle}, 1, 2, 0, kN3, kDzz},  // YZX
        {{kN0, kN3, kN5}, {kMiddle, kDzz, kDyy}, 1, 0, 2, kN2, kDxx},  // YXZ
        {{kN1, kN2, kN4}, {kMiddle, kDzz, kDyy}, 2, 0, 1, kN5, kDxx},  // ZXY
        {{kN1, kN2, kN5}, {kDzz, kMiddle, kDxx}, 2, 1, 0, kN4, kDyy},  // ZYX
    };

    float ClampedAsin(float v)
    {
        return std::asin(std::clamp(v, -1.0f, 1.0f));
    }

    // The scalar gimbal fallback: with the first-applied angle 0, the last-applied one is
    // atan2(P, Q) of these products (half-values of the arcsine argument and its partners).
    float GimbalLastAngle(const float* q, RotationOrder order)
    {
        const float x = q[0], y = q[1], z = q[2], w = q[3];
        const float xz = x * z, yw = y * w, xw = x * w, yz = y * z, xy = x * y, zw = z * w;
        float p = 0.0f, r = 0.0f;
        switch (order)
        {
            case kOrderXYZ: p = (xz - yw) * (xw - yz) + (yz + xw) * (xz + yw); r = (yz + xw) * (xw - yz) - (xz - yw) * (xz + yw); break;
            case kOrderXZY: p = (xy + zw) * (yz + xw) + (xw - yz) * (xy - zw); r = (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw); break;
            case kOrderYZX: p = (xy - zw) * (yw - xz) + (xz + yw) * (xy + zw); r = (xz + yw) * (yw - xz) - (xy - zw) * (xy + zw); break;
            case kOrderYXZ: p = (yz + xw) * (xz + yw) + (yw - xz) * (yz - xw); r = (yw - xz) * (xz + yw) - (yz + xw) * (yz - xw); break;
            case kOrderZXY: p = (xy + zw) * (yz + xw) + (xw - yz) * (xy - zw); r = (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw); break;
            case kOrderZYX: p = (xz + yw) * (xy + zw) + (zw - xy) * (xz - yw); r = (zw - xy) * (xy + zw) - (xz + yw) * (xz - yw); break;
        }
        return std::atan2(p, r);
    }

    // ------------------------------------------------------------------------------------------
    // Four-wide arctangent without library calls: a degree-13 odd polynomial on [0, 1] (max
    // error 7.6e-7), evaluated from the even powers so the products can run side by side.

    __m128 AtanUnit(__m128 t)
    {
        const __m128 t2 = _mm_mul_ps(t, t);
        const __m128 t4 = _mm_mul_ps(t2, t2);
        const __m128 t6 = _mm_mul_ps(t4, t2);
        const __m128 t8 = _mm_mul_ps(t4, t4);
        const __m128 t10 = _mm_mul_ps(t8, t2);
        const __m128 t12 = _mm_mul_ps(t8, t4);
        __m128 sum = _mm_set1_ps(0.99999946f);
        sum = _mm_add_ps(sum, _mm_mul_ps(t2, _mm_set1_ps(-0.3332646f)));
        sum = _mm_add_ps(sum, _mm_mul_ps(t4, _mm_set1_ps(0.19881524f)));
        sum = _mm_add_ps(sum, _mm_mul_ps(t6, _mm_set1_ps(-0.13487266f)));
        sum = _mm_add_ps(sum, _mm_mul_ps(t8, _mm_set1_ps(0.08387136f)));
        sum = _mm_add_ps(sum, _mm_mul_ps(t10, _mm_set1_ps(-0.037013143f)));
        sum = _mm_add_ps(sum, _mm_mul_ps(t12, _mm_set1_ps(0.007862508f)));
        return _mm_mul_ps(t, sum);
    }

    __m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
    {
        return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
    }

    // The quadrant comes from the sign bits of y and x, so atan2(y, -0) is +-pi/2 as atan2's is.
    __m128 Atan2(__m128 y, __m128 x)
    {
        const __m128 signBit = _mm_set1_ps(-0.0f);
        const __m128 absY = _mm_andnot_ps(signBit, y);
        const __m128 absX = _mm_andnot_ps(signBit, x);
        const __m128 steep = _mm_cmpgt_ps(absY, absX);
        const __m128 ratio = _mm_div_ps(_mm_min_ps(absY, absX), _mm_max_ps(absY, absX));
        __m128 angle = AtanUnit(ratio);
        angle = Select(steep, _mm_sub_ps(_mm_set1_ps(kPI * 0.5f), angle), angle);
        const __m128 negativeX = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(x), 31));
        angle = Select(negativeX, _mm_sub_ps(_mm_set1_ps(kPI), angle), angle);
        return _mm_or_ps(angle, _mm_and_ps(signBit, y));
    }
}

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order)
{
    const HalfAngles h = GetHalfAngles(angles.x, angles.y, angles.z);
    const Quaternionf qx(h.sx, 0.0f, 0.0f, h.cx);
    const Quaternionf qy(0.0f, h.sy, 0.0f, h.cy);
    const Quaternionf qz(0.0f, 0.0f, h.sz, h.cz);
    switch (order)
    {
        case kOrderXYZ: return (qz * qy) * qx;
        case kOrderXZY: return (qy * qz) * qx;
        case kOrderYZX: return (qx * qz) * qy;
        case kOrderYXZ: return (qz * qx) * qy;
        case kOrderZXY: return (qy * qx) * qz;
        case kOrderZYX: return (qx * qy) * qz;
    }
    return Quaternionf::identity;
}

Vector4f EulerToQuaternion4(const Vector4f& angles, RotationOrder order)
{
    const HalfAngles h = GetHalfAngles(angles.x, angles.y, angles.z);
    const __m128 t1 = _mm_mul_ps(_mm_mul_ps(_mm_setr_ps(h.sx, h.cx, h.cx, h.cx), _mm_setr_ps(h.cy, h.sy, h.cy, h.cy)), _mm_setr_ps(h.cz, h.cz, h.sz, h.cz));
    const __m128 t2 = _mm_mul_ps(_mm_mul_ps(_mm_setr_ps(h.cx, h.sx, h.sx, h.sx), _mm_setr_ps(h.sy, h.cy, h.sy, h.sy)), _mm_setr_ps(h.sz, h.sz, h.cz, h.sz));
    const __m128 signs = _mm_mul_ps(_mm_load_ps(kEulerSigns[order][0]), _mm_load_ps(kEulerSigns[order][1]));
    Vector4f q;
    _mm_storeu_ps(q.GetPtr(), _mm_add_ps(t1, _mm_mul_ps(signs, t2)));
    return q;
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    const EulerLayout& layout = kEulerLayouts[order];
    const EulerTerms t = GetEulerTerms(q.GetPtr());
    Vector3f angles;
    float* a = angles.GetPtr();
    for (int axis = 0; axis < 3; ++axis)
    {
        const float n = t.n[layout.numerator[axis]];
        a[axis] = axis == layout.middle ? ClampedAsin(n) : std::atan2(n, t.d[layout.denominator[axis]]);
    }
    // 0.4999989867 on the half argument: |sin| >= 0.999998, within about 0.1 degree of the lock.
    if (std::fabs(t.n[layout.numerator[layout.middle]] * 0.5f) >= 0.499999f)
    {
        a[layout.first] = 0.0f;
        a[layout.last] = GimbalLastAngle(q.GetPtr(), order);
    }
    return angles;
}

namespace
{
    // One instance per order, so the layout's indices are constants and n, d stay in registers.
    template<RotationOrder kOrder>
    Vector4f QuaternionToEuler4ForOrder(const Vector4f& q)
    {
        constexpr EulerLayout layout = kEulerLayouts[kOrder];
        const EulerTerms t = GetEulerTerms(q.GetPtr());
        const float s = t.n[layout.numerator[layout.middle]];
        const bool gimbal = s * s >= 0.99999595f;
        const float clamped = std::clamp(s, -1.0f, 1.0f);

        float n[3], d[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            if (axis == layout.middle)
            {
                // asin(s) = atan2(s, sqrt(1 - s^2))
                n[axis] = clamped;
                d[axis] = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(1.0f - clamped * clamped)));
            }
            else
            {
                n[axis] = t.n[layout.numerator[axis]];
                d[axis] = t.d[layout.denominator[axis]];
            }
        }
        if (gimbal)
        {
            n[layout.first] = t.n[layout.gimbalNumerator];
            d[layout.first] = t.d[layout.gimbalDenominator];
            n[layout.last] = 0.0f;
            d[layout.last] = 1.0f;
        }

        // Built from registers rather than loaded from the arrays just written, which would
        // stall on store forwarding.
        Vector4f angles;
        _mm_storeu_ps(angles.GetPtr(), Atan2(_mm_setr_ps(n[0], n[1], n[2], 0.0f), _mm_setr_ps(d[0], d[1], d[2], 1.0f)));
        angles.w = 0.0f;
        return angles;
    }
}

Vector4f QuaternionToEuler4(const Vector4f& q, RotationOrder order)
{
    switch (order)
    {
        case kOrderXYZ: return QuaternionToEuler4ForOrder<kOrderXYZ>(q);
        case kOrderXZY: return QuaternionToEuler4ForOrder<kOrderXZY>(q);
        case kOrderYZX: return QuaternionToEuler4ForOrder<kOrderYZX>(q);
        case kOrderYXZ: return QuaternionToEuler4ForOrder<kOrderYXZ>(q);
        case kOrderZXY: return QuaternionToEuler4ForOrder<kOrderZXY>(q);
        case kOrderZYX: return QuaternionToEuler4ForOrder<kOrderZYX>(q);
    }
    return Vector4f::zero;
}
