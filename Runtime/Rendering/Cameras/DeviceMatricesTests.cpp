// The device-matrix helpers on the recording device: rounding of viewport rectangles, the
// orthographic set-ups, the scope guard and its clip planes, and point conversions.
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDeviceBuiltinState.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

// Traces of two cases: x = -0.6 gives floor(-0.1) = -1, and its right edge 0.4 gives floor(0.9) =
// 0, so the width is 1. For -3e9 with width 6e9 the edges saturate at both ends of the 32-bit
// range, and their difference saturates once more to INT32_MAX.
TEST(DeviceMatricesTests, RoundRectToRectIntFloorsEveryEdge)
{
    struct Case
    {
        Rectf rect;
        RectInt expected;
    };
    // The last case is where truncating the far edge would give width 6.
    const Case cases[] = {
        { Rectf(0.5f, 0.5f, 10.0f, 10.0f), RectInt{ 1, 1, 10, 10 } },
        { Rectf(-0.6f, 0.0f, 1.0f, 1.0f), RectInt{ -1, 0, 1, 1 } },
        { Rectf(-10.2f, 0.0f, 5.0f, 5.0f), RectInt{ -10, 0, 5, 5 } },
        { Rectf(10.4f, 0.0f, 20.2f, 1.0f), RectInt{ 10, 0, 21, 1 } },
        // Data beyond 32 bits saturates, NaN is 0.
        { Rectf(-3e9f, 0.0f, 6e9f, std::nanf("")), RectInt{ INT32_MIN, 0, INT32_MAX, 0 } },
    };
    for (const Case& c : cases)
    {
        const RectInt r = RoundRectToRectInt(c.rect);
        EXPECT_EQ(c.expected, r) << c.rect.x << " " << c.rect.width << " -> " << r.x << " " << r.width;
    }
}

TEST(DeviceMatricesTests, PixelAndFullScreenMatricesMapTheirBoxToClipSpace)
{
    RecordingGfxDevice device;
    LoadPixelMatrix(Rectf(0.0f, 0.0f, 200.0f, 100.0f), device, true);
    // Checked before the next load, which replaces the device's projection.
    const Matrix4x4f& pixel = device.GetProjectionMatrix();
    // Clip space is 2 wide, so 200 pixels give 2 / 200 = 0.01 and 100 pixels 2 / 100 = 0.02. The
    // box starts at pixel 0, which has to land on -1, hence the translation.
    EXPECT_FLOAT_EQ(0.01f, pixel.Get(0, 0));
    EXPECT_FLOAT_EQ(0.02f, pixel.Get(1, 1));
    EXPECT_FLOAT_EQ(-1.0f, pixel.Get(0, 3));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, device.GetViewMatrix(), 0.0f));

    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    const Matrix4x4f& full = device.GetProjectionMatrix();
    // The same rule for a box 1 wide: 2 / 1 = 2.
    EXPECT_FLOAT_EQ(2.0f, full.Get(0, 0));
    EXPECT_FLOAT_EQ(-1.0f, full.Get(1, 3));
}

TEST(DeviceMatricesTests, TheScopeGuardRestoresTheMatricesAndTheirClipPlanes)
{
    RecordingGfxDevice device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // The planes have to match these matrices before they are recorded, as they are what the guard
    // must bring back.
    RecalculateDeviceClipPlanes(device);
    Vector4f before[6];
    for (int i = 0; i < 6; ++i)
        before[i] = device.GetBuiltinState().vectors[kBuiltinVectorCameraWorldClipPlanes0 + i];
    {
        // The inner block exists to end the guard's life before the checks.
        ScopedDeviceMatrices guard(device);
        LoadFullScreenOrthoMatrix(device);
        device.SetWorldMatrix(view);
        // Makes the planes follow the full-screen matrices. Without this they might still hold the
        // old values, and the comparison below would pass even if the guard did not recompute
        // them.
        RecalculateDeviceClipPlanes(device);
    }
    // Tolerance 0: the guard writes back the saved copies, so nothing may be rounded.
    EXPECT_TRUE(CompareApproximately(projection, device.GetProjectionMatrix(), 0.0f));
    EXPECT_TRUE(CompareApproximately(view, device.GetViewMatrix(), 0.0f));
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& after = device.GetBuiltinState().vectors[kBuiltinVectorCameraWorldClipPlanes0 + i];
        // Exact equality holds because the same matrices go through the same arithmetic a second
        // time.
        EXPECT_EQ(before[i].x, after.x) << i;
        EXPECT_EQ(before[i].w, after.w) << i;
    }
    // The near plane of a camera at z = 5 looking down -z lies 0.3 in front of it.
    const Vector4f& nearPlane = device.GetBuiltinState().vectors[kBuiltinVectorCameraWorldClipPlanes0 + 4];
    EXPECT_NEAR(-1.0f, nearPlane.z, 1e-5f);
}

TEST(DeviceMatricesTests, ExtractProjectionPlanesOfAnOrthographicBox)
{
    Matrix4x4f box;
    // Half width 2 and half height 1, with depths 1 to 11 along -z: unequal sizes, so that a plane
    // taken from the wrong row shows.
    box.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 11.0f);
    Plane planes[6];
    ExtractProjectionPlanes(box, planes);
    // Left: x >= -2; right: x <= 2; near: -z >= 1; far: -z <= 11.
    EXPECT_NEAR(1.0f, planes[0].normal.x, 1e-6f);
    // A plane holds normal . p + distance >= 0. The left one starts as 0.5 x + 1 >= 0; dividing by
    // the normal's length 0.5 gives x + 2 >= 0, so the distance is 2.
    EXPECT_NEAR(2.0f, planes[0].distance, 1e-6f);
    EXPECT_NEAR(-1.0f, planes[1].normal.x, 1e-6f);
    EXPECT_NEAR(1.0f, planes[3].distance, 1e-6f);
    EXPECT_NEAR(-1.0f, planes[4].normal.z, 1e-6f);
    // -z >= 1 is -z - 1 >= 0: the near distance is negative because the origin lies outside the
    // box.
    EXPECT_NEAR(-1.0f, planes[4].distance, 1e-6f);
    EXPECT_NEAR(1.0f, planes[5].normal.z, 1e-6f);
    EXPECT_NEAR(11.0f, planes[5].distance, 1e-5f);
}

TEST(DeviceMatricesTests, APointOnTheCameraPlaneDoesNotProject)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // Starts as ones, so the zeros checked below must have been written by the failing call.
    Vector3f out(1.0f, 1.0f, 1.0f);
    // The point is off the axis but at z = 0, where perspective's clip w is 0. The whole plane
    // through the camera fails, not only the camera's position.
    EXPECT_FALSE(ProjectWorldToScreen(Vector3f(3.0f, 4.0f, 0.0f), Matrix4x4f::identity, projection, Rectf(0.0f, 0.0f, 100.0f, 100.0f), out));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), out);
}

TEST(DeviceMatricesTests, TheRobustFarPlaneSurvivesTinyAndHugeNormals)
{
    // A spot light's culling frustum: every plane as the plain extraction gives it.
    Matrix4x4f spot, worldToLight, m;
    spot.SetPerspectiveCotan(1.5f, 0.0001f, 25.0f);
    worldToLight.SetTRInverse(Vector3f(3, -2, 7), Normalize(Quaternionf(0.2f, 0.5f, -0.1f, 0.8f)));
    MultiplyMatrices4x4(spot, worldToLight, m);
    Plane plain[6], robust[6];
    ExtractProjectionPlanes(m, plain);
    ExtractProjectionPlanesRobustFar(m, robust);
    // The first five planes must be the same bits, as the robust form leaves them to the plain
    // one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0, std::memcmp(&plain[i], &robust[i], sizeof(Plane))) << i;
    // The far plane takes another path through the arithmetic, so it agrees within rounding only.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(plain[5].normal.GetPtr()[axis], robust[5].normal.GetPtr()[axis], 1e-6f) << axis;
    EXPECT_NEAR(plain[5].distance, robust[5].distance, 1e-4f);

    // Far rows (row 3 - row 2) of a matrix made only to hold them.
    const auto farOf = [](float x, float y, float z, float w) {
        Matrix4x4f matrix = Matrix4x4f::identity;
        const float row[4] = { x, y, z, w };
        for (int column = 0; column < 4; ++column)
        {
            matrix.Get(2, column) = 0.0f;
            matrix.Get(3, column) = row[column];
        }
        Plane planes[6];
        ExtractProjectionPlanesRobustFar(matrix, planes);
        return planes[5];
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Expected values follow from the scaling. Huge: the largest component 4e30 leaves (0.75, 1,
    // 0) of length 1.25, so the normal is (0.6, 0.8, 0) and the distance 5 / 4 / 1.25 = 1. Tiny:
    // 1e-17 is dropped and 4e-3 / 2e-3 = 2. The last case sits exactly on the 1e-16 limit, which
    // still counts as 0.
    struct Case { const char* what; float x, y, z, w; Plane expected; };
    const Case cases[] = {
        // The plain length overflows here (its square is beyond float) and leaves no normal.
        { "huge", 3e30f, 4e30f, 0.0f, 5e30f, Plane(Vector3f(0.6f, 0.8f, 0.0f), 1.0f) },
        { "tiny components count as 0", 1e-17f, 0.0f, 2e-3f, 4e-3f, Plane(Vector3f(0.0f, 0.0f, 1.0f), 2.0f) },
        { "nothing left, positive distance", 1e-17f, -1e-17f, 2e-20f, 0.5f, Plane(Vector3f(0.0f, 1.0f, 0.0f), inf) },
        { "nothing left, zero distance", 0.0f, 0.0f, 0.0f, 0.0f, Plane(Vector3f(0.0f, 1.0f, 0.0f), inf) },
        { "nothing left, negative distance", 0.0f, 1e-16f, 0.0f, -0.5f, Plane(Vector3f(0.0f, 1.0f, 0.0f), -inf) },
    };
    for (const Case& c : cases)
    {
        const Plane far = farOf(c.x, c.y, c.z, c.w);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(c.expected.normal.GetPtr()[axis], far.normal.GetPtr()[axis], 1e-6f) << c.what;
        // Infinities are compared for equality, since infinity minus infinity is NaN and would
        // fail any tolerance.
        if (std::isinf(c.expected.distance))
            EXPECT_EQ(c.expected.distance, far.distance) << c.what;
        else
            EXPECT_NEAR(c.expected.distance, far.distance, 1e-6f) << c.what;
    }
    // The far row of the huge case again, built by hand because farOf runs the robust form.
    Matrix4x4f huge = Matrix4x4f::identity;
    for (int column = 0; column < 4; ++column)
        huge.Get(2, column) = 0.0f;
    huge.Get(3, 0) = 3e30f;
    huge.Get(3, 1) = 4e30f;
    huge.Get(3, 2) = 0.0f;
    huge.Get(3, 3) = 5e30f;
    ExtractProjectionPlanes(huge, plain);
    // 3e30 squared overflows, the length becomes infinite and its inverse 0, so the normal
    // vanishes.
    EXPECT_EQ(0.0f, plain[5].normal.x) << "the plain form loses the huge normal";
}
