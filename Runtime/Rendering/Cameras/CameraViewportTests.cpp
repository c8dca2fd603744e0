// Camera viewports over the test screen and a render texture: the pixel rectangle and its
// rounding, the validity test and the conversions between world, viewport and screen points.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Each test gets a fresh fixture. The numbers below rest on its default screen of 1136 x 640:
    // half the width is 568 and half the height 320.
    class CameraViewportTests : public CameraTestFixture
    {
    };

    // Compares component by component, so that a failure names the one that differs. The tolerance
    // is a few float steps, not an absolute distance.
    void ExpectRect(const Rectf& expected, const Rectf& actual)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x);
        EXPECT_FLOAT_EQ(expected.y, actual.y);
        EXPECT_FLOAT_EQ(expected.width, actual.width);
        EXPECT_FLOAT_EQ(expected.height, actual.height);
    }
}

TEST_F(CameraViewportTests, ThePixelRectangleIsCutToTheScreenAndSetsTheAspect)
{
    // 0.5 x 1136 puts the left edge at 568. A width of 0.75 x 1136 = 852 would reach 1420, so it
    // is cut at the screen's right edge to 568. The aspect follows the cut rectangle: 568 / 640 =
    // 0.8875.
    Camera& camera = MakeCamera("Right");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.75f, 1.0f));
    ExpectRect(Rectf(568.0f, 0.0f, 568.0f, 640.0f), camera.GetPixelRect());
    EXPECT_FLOAT_EQ(0.8875f, camera.GetAspect());

    // At 100 pixels the rectangle runs from -50 to 50. Cutting at the left edge has to shorten the
    // width to 50 as well as move x to 0; moving x alone would leave 100.
    m_Platform.screenWidth = 100;
    camera.SetNormalizedViewportRect(Rectf(-0.5f, 0.0f, 1.0f, 1.0f));
    ExpectRect(Rectf(0.0f, 0.0f, 50.0f, 640.0f), camera.GetPixelRect());
}

TEST_F(CameraViewportTests, ARenderTextureIsTheTargetAndASizeOfZeroLeavesNothingToRender)
{
    Camera& camera = MakeCamera("Target");
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    // With no pixels to divide by, a pixel rectangle has no normalised form. The expected answer
    // is a rectangle of zeros rather than infinities or NaN, and that rectangle in turn makes the
    // camera invalid.
    texture->SetWidth(0);
    texture->SetHeight(0);
    camera.SetTargetTexture(texture);
    camera.SetPixelRect(Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    ExpectRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f), camera.GetNormalizedViewportRect());
    EXPECT_FALSE(camera.IsValidToRender());

    // The same texture, now with a size, makes the camera valid again: 50 / 200 = 0.25, 100 / 200
    // = 0.5 and 100 / 100 = 1. The divisor is the texture's size, not the screen's.
    texture->SetWidth(200);
    texture->SetHeight(100);
    camera.SetPixelRect(Rectf(50.0f, 0.0f, 100.0f, 100.0f));
    ExpectRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f), camera.GetNormalizedViewportRect());
    EXPECT_TRUE(camera.IsValidToRender());
    // The camera lets go of the texture before it is destroyed, so it is not left targeting a dead
    // object.
    camera.SetTargetTexture(nullptr);
    Object::DestroyObject(texture);
}

TEST_F(CameraViewportTests, InvalidCamerasAreNotRendered)
{
    // The changes build on one another: each step repairs the previous fault before it adds its
    // own, so the order of the lines matters.
    Camera& camera = MakeCamera("Valid");
    EXPECT_TRUE(camera.IsValidToRender());
    // An empty depth range: far has to differ from near.
    camera.SetFar(camera.GetNear());
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetFar(1000.0f);
    // A near distance of 0 is refused in perspective only; the same value passes once the camera
    // is orthographic.
    camera.SetNear(0.0f);
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetOrthographic(true);
    EXPECT_TRUE(camera.IsValidToRender());
    // A NaN from stored data fails every test it takes part in.
    const float nan = std::nanf("");
    camera.SetNear(nan);
    EXPECT_FALSE(camera.IsValidToRender());
    // A good near distance again, so that the rectangles below are what makes the camera invalid.
    camera.SetNear(0.3f);
    // In order: starts at the right edge, ends at the left edge, has no width, has a NaN position,
    // has a NaN width. The first two have full size but cover none of the target.
    for (const Rectf& rect : { Rectf(1.0f, 0.0f, 1.0f, 1.0f), Rectf(-1.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 0.0f, 1.0f),
                               Rectf(nan, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, nan, 1.0f) })
    {
        camera.SetNormalizedViewportRect(rect);
        EXPECT_FALSE(camera.IsValidToRender()) << rect.x << " " << rect.width;
    }
}

TEST_F(CameraViewportTests, WorldAndScreenPointsConvertBothWays)
{
    Camera& camera = MakeCamera("Convert", Vector3f(0.0f, 0.0f, -10.0f));
    // The camera's own position has clip w 0 in perspective, so it cannot be divided through. The
    // answer is exactly zero, hence the comparison without a tolerance.
    const Vector3f own = camera.WorldToScreenPoint(camera.GetPosition());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), own);

    // The point straight ahead is at the screen's centre, its z the distance.
    const Vector3f centre = camera.WorldToScreenPoint(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(568.0f, centre.x, 1e-3f);
    EXPECT_NEAR(320.0f, centre.y, 1e-3f);
    EXPECT_NEAR(10.0f, centre.z, 1e-4f);
    const Vector3f viewport = camera.WorldToViewportPoint(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(0.5f, viewport.x, 1e-5f);

    // An off-centre pixel at depth 25 goes out to the world and back. Off centre, a swapped axis
    // or a depth measured along the ray instead of the forward axis would show.
    const Vector3f world = camera.ScreenToWorldPoint(Vector3f(100.0f, 500.0f, 25.0f));
    const Vector3f back = camera.WorldToScreenPoint(world);
    EXPECT_NEAR(100.0f, back.x, 1e-2f);
    EXPECT_NEAR(500.0f, back.y, 1e-2f);
    EXPECT_NEAR(25.0f, back.z, 1e-3f);

    // The ray through the centre pixel runs along the camera's forward axis, which is +z here.
    const Ray ray = camera.ScreenPointToRay(Vector2f(568.0f, 320.0f));
    EXPECT_NEAR(1.0f, ray.direction.z, 1e-5f);
}

TEST_F(CameraViewportTests, OrthographicRaysAreParallel)
{
    Camera& camera = MakeCamera("Ortho", Vector3f(0.0f, 0.0f, -10.0f));
    camera.SetOrthographic(true);
    // Two pixels far apart share one direction and differ in origin, the reverse of perspective.
    // The view is 10 units high over 640 pixels, so these origins lie about 18 units apart.
    const Ray a = camera.ScreenPointToRay(Vector2f(10.0f, 10.0f));
    const Ray b = camera.ScreenPointToRay(Vector2f(1000.0f, 600.0f));
    EXPECT_NEAR(0.0f, Magnitude(a.direction - b.direction), 1e-6f);
    EXPECT_NEAR(1.0f, a.direction.z, 1e-6f);
    EXPECT_GT(Magnitude(a.origin - b.origin), 1.0f);
    // Depth 5 is 5 units in front of the camera on the ray through the pixel.
    const Vector3f point = camera.ScreenToWorldPoint(Vector3f(10.0f, 10.0f, 5.0f));
    // The camera is at z = -10 and looks along +z, so depth 5 gives -10 + 5 = -5.
    EXPECT_NEAR(-5.0f, point.z, 1e-4f);
}

TEST_F(CameraViewportTests, WithoutAScreenNothingUnprojects)
{
    Camera& camera = MakeCamera("NoScreen", Vector3f(1.0f, 2.0f, 3.0f));
    m_Platform.screenWidth = 0;
    m_Platform.screenHeight = 0;
    // The capture has to exist before the conversion that logs.
    TestLogCapture log;
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), camera.ScreenToWorldPoint(Vector3f(10.0f, 10.0f, 5.0f)));
    // An assertion that ends the test, because the next lines index the first message.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Screen position out of view frustum (screen pos 10.000000, 10.000000, 5.000000) (Camera rect 0 0 0 0)", log.Messages()[0]);
    EXPECT_EQ(camera.GetInstanceID(), log.InstanceIDs()[0]);
    // A ray: from the camera along +z, and no error for a rectangle of nothing.
    const Ray ray = camera.ScreenPointToRay(Vector2f(1.0f, 1.0f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), ray.direction);
    EXPECT_EQ(camera.GetPosition(), ray.origin);
    EXPECT_EQ(1u, log.Count());
}

TEST_F(CameraViewportTests, ViewportToCameraPointDividesDepthByFar)
{
    Camera& camera = MakeCamera("Depth");
    // Aspect 1 makes the horizontal and vertical scales equal, so one expected value serves both x
    // and y.
    camera.SetAspect(1.0f);
    const Vector3f centre = camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 10.0f));
    EXPECT_NEAR(0.0f, centre.x, 1e-5f);
    EXPECT_NEAR(0.0f, centre.y, 1e-5f);
    EXPECT_EQ(10.0f, centre.z);
    // ndc z = 2 (z - near) / far - 1 = -0.0003; through the inverse perspective (m00 = sqrt(3),
    // m22 = -1.0006002, m23 = -0.60018003) x = m23 / ((ndc z + m22) m00).
    const Vector3f corner = camera.ViewportToCameraPoint(Vector3f(1.0f, 1.0f, 500.15f));
    // Comes to about 0.346. The z handed back is the depth passed in, not an unprojected one, and
    // is therefore compared exactly.
    const float expected = -0.60018003f / ((-0.0003f - 1.0006002f) * 1.7320508f);
    EXPECT_NEAR(expected, corner.x, 1e-4f);
    EXPECT_NEAR(expected, corner.y, 1e-4f);
    EXPECT_EQ(500.15f, corner.z);
}

TEST_F(CameraViewportTests, FrustumSizesAndCorners)
{
    Camera& camera = MakeCamera("Frustum");
    camera.SetAspect(2.0f);
    // Half of 90 degrees has tangent 1, so at distance 10 the half height is 10 and the height 20.
    // Aspect 2 doubles that to a width of 40.
    camera.SetFieldOfView(90.0f);
    const Vector2f size = camera.CalculateFrustumSizeAtDistance(10.0f);
    EXPECT_NEAR(20.0f, size.y, 1e-4f);
    EXPECT_NEAR(40.0f, size.x, 1e-4f);
    Vector3f corners[4];
    camera.CalculateFrustumCorners(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 10.0f, Camera::kMono, corners);
    // The corners are in camera space and their order is part of the contract: 0 is at the lower
    // left, 2 is at the top and 3 is on the right.
    EXPECT_NEAR(-20.0f, corners[0].x, 1e-3f);
    EXPECT_NEAR(-10.0f, corners[0].y, 1e-3f);
    EXPECT_NEAR(10.0f, corners[0].z, 1e-4f);
    EXPECT_NEAR(10.0f, corners[2].y, 1e-3f);
    EXPECT_NEAR(20.0f, corners[3].x, 1e-3f);
    // An orthographic view has one size at every distance, so 123 is arbitrary and the far plane
    // is as wide as any other.
    camera.SetOrthographic(true);
    const Vector2f ortho = camera.CalculateFrustumSizeAtDistance(123.0f);
    EXPECT_EQ(10.0f, ortho.y);
    EXPECT_EQ(20.0f, ortho.x);
    EXPECT_EQ(20.0f, camera.CalculateFarPlaneWidth());
}

TEST_F(CameraViewportTests, AScreenSizeChangeResetsTheAspectOfAutoCameras)
{
    Camera& automatic = MakeCamera("Automatic");
    Camera& fixed = MakeCamera("Fixed");
    // Setting an aspect explicitly takes the camera out of the automatic ones, so the size change
    // must leave its 3 alone.
    fixed.SetAspect(3.0f);
    m_Platform.screenWidth = 640;
    m_Platform.screenHeight = 640;
    // Changing the platform's numbers tells the cameras nothing by itself; this call resets the
    // automatic aspect, to 640 / 640 = 1.
    GetScreenManager().ScreenSizeChanged();
    EXPECT_EQ(1.0f, automatic.GetAspect());
    EXPECT_EQ(3.0f, fixed.GetAspect());
    EXPECT_EQ(640, GetScreenManager().GetWidth());
}
