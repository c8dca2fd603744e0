/*
 * Lets tests compare math values with a tolerance and print them in full when they differ. The
 * typed Near functions have the signature EXPECT_PRED_FORMAT3 calls, and forward to ComponentsNear
 * with the number of floats in their type. ComponentsNear uses the stream operators here to build
 * its failure message. SameRotation stands apart: it compares what two quaternions do, not their
 * components.
 */
#pragma once
// Test-only comparisons for the math value types, reporting every component on failure.

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <ostream>

inline std::ostream& operator<<(std::ostream& s, const Vector3f& v) { return s << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline std::ostream& operator<<(std::ostream& s, const Vector4f& v) { return s << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")"; }
inline std::ostream& operator<<(std::ostream& s, const Quaternionf& q) { return s << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")"; }
// Prints by rows, whatever the storage order of the elements.
inline std::ostream& operator<<(std::ostream& s, const Matrix4x4f& m)
{
    for (int row = 0; row < 4; ++row)
        s << "\n  [" << m.Get(row, 0) << ", " << m.Get(row, 1) << ", " << m.Get(row, 2) << ", " << m.Get(row, 3) << "]";
    return s;
}
// Global like the matrix type itself, so that gtest's message code finds it by argument-dependent
// lookup.
inline std::ostream& operator<<(std::ostream& s, const Matrix3x3f& m)
{
    for (int row = 0; row < 3; ++row)
        s << "\n  [" << m.Get(row, 0) << ", " << m.Get(row, 1) << ", " << m.Get(row, 2) << "]";
    return s;
}

// Reads both values as plain float arrays, so T must be packed floats and count must not exceed
// their number. The element index it reports is in storage order: for a Matrix3x3f, element 5 is
// row 2, column 1.
template<typename T>
::testing::AssertionResult ComponentsNear(const char* expectedText, const char* actualText, const char*, const T& expected, const T& actual, float tolerance, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float e = reinterpret_cast<const float*>(&expected)[i];
        const float a = reinterpret_cast<const float*>(&actual)[i];
        // Written as a negated "within" so that a NaN on either side fails. A tolerance of 0 asks
        // for equal values.
        if (!(std::fabs(e - a) <= tolerance))
            return ::testing::AssertionFailure() << actualText << " = " << actual << "\ndiffers at element " << i << " from " << expectedText << " = " << expected << " by more than " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Vector3Near(const char* e, const char* a, const char* t, const Vector3f& expected, const Vector3f& actual, float tolerance) { return ComponentsNear(e, a, t, expected, actual, tolerance, 3); }
inline ::testing::AssertionResult Vector4Near(const char* e, const char* a, const char* t, const Vector4f& expected, const Vector4f& actual, float tolerance) { return ComponentsNear(e, a, t, expected, actual, tolerance, 4); }
inline ::testing::AssertionResult QuaternionNear(const char* e, const char* a, const char* t, const Quaternionf& expected, const Quaternionf& actual, float tolerance) { return ComponentsNear(e, a, t, expected, actual, tolerance, 4); }
inline ::testing::AssertionResult Matrix3x3Near(const char* e, const char* a, const char* t, const Matrix3x3f& expected, const Matrix3x3f& actual, float tolerance) { return ComponentsNear(e, a, t, expected, actual, tolerance, 9); }
inline ::testing::AssertionResult Matrix4x4Near(const char* e, const char* a, const char* t, const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance) { return ComponentsNear(e, a, t, expected, actual, tolerance, 16); }

// The same rotation: q and -q are equal rotations.
inline ::testing::AssertionResult SameRotation(const char* e, const char* a, const char*, const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // Dividing by both magnitudes makes the result independent of length. A zero quaternion gives
    // NaN, which fails the test below.
    const float d = std::fabs(Dot(expected, actual)) / (Magnitude(expected) * Magnitude(actual));
    // The value is the cosine of half the angle between the rotations, so the tolerance is not an
    // angle: 1e-6 accepts about 0.0028 radians.
    if (d >= 1.0f - tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " = " << actual << " is not the rotation " << e << " = " << expected << " (|cos| = " << d << ")";
}
