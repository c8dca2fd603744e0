// Camera matrices against the values the projection builders give by hand: perspective and
// orthographic projections, the physical camera's gate fit, world-to-camera from the transform,
// explicit matrices and the field-of-view clamps.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/Rendering/Cameras/CameraTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    class CameraMatrixTests : public CameraTestFixture
    {
    };
}

TEST_F(CameraMatrixTests, ThePerspectiveProjectionOfADefaultCamera)
{
    Camera& camera = MakeCamera("Perspective");
    camera.SetAspect(1.0f);
    const Matrix4x4f& m = camera.GetProjectionMatrix();
    // f = cot(30 degrees) = sqrt(3); m22 = (n + f) / (n - f); m23 = 2 n f / (n - f).
    EXPECT_NEAR(1.7320508f, m.Get(0, 0), 1e-6f);
    EXPECT_NEAR(1.7320508f, m.Get(1, 1), 1e-6f);
    EXPECT_NEAR(-1.0006002f, m.Get(2, 2), 1e-6f);
    EXPECT_NEAR(-0.60018003f, m.Get(2, 3), 1e-6f);
    EXPECT_EQ(-1.0f, m.Get(3, 2));
    EXPECT_EQ(0.0f, m.Get(3, 3));
    EXPECT_FALSE(camera.GetProjectionDirty());
}

TEST_F(CameraMatrixTests, TheOrthographicProjection)
{
    Camera& camera = MakeCamera("Orthographic");
    camera.SetOrthographic(true);
    camera.SetAspect(2.0f);
    const Matrix4x4f& m = camera.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(0.1f, m.Get(0, 0));
    EXPECT_FLOAT_EQ(0.2f, m.Get(1, 1));
    EXPECT_FLOAT_EQ(-2.0f / 999.7f, m.Get(2, 2));
    EXPECT_FLOAT_EQ(-1000.3f / 999.7f, m.Get(2, 3));
    EXPECT_EQ(1.0f, m.Get(3, 3));
}

TEST_F(CameraMatrixTests, APhysicalCameraWhoseGateMatchesUsesTheVerticalFieldOfView)
{
    Camera& camera = MakeCamera("Physical");
    camera.SetAspect(1.5f);
    camera.SetUsePhysicalProperties(true);
    camera.CheckConsistency();
    // g = 24 * 1.5 / 36 = 1: no fit; atan(12 / 50) * 360 / pi.
    EXPECT_NEAR(26.9915f, camera.GetFieldOfView(), 1e-3f);
    const Matrix4x4f& m = camera.GetProjectionMatrix();
    const float f = 1.0f / std::tan(std::atan(12.0f / 50.0f));
    EXPECT_NEAR(f, m.Get(1, 1), 1e-4f);
    EXPECT_NEAR(f / 1.5f, m.Get(0, 0), 1e-4f);

    // Lens shift lands in the off-centre terms.
    camera.SetLensShift(Vector2f(0.25f, -0.5f));
    const Matrix4x4f& shifted = camera.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(0.5f, shifted.m_Data[8]);
    EXPECT_FLOAT_EQ(-1.0f, shifted.m_Data[9]);
}

TEST_F(CameraMatrixTests, TheFieldOfViewIsClampedAndDrivesTheFocalLengthInPhysicalMode)
{
    Camera& camera = MakeCamera("Field");
    camera.SetFieldOfView(0.0f);
    EXPECT_EQ(1e-5f, camera.GetFieldOfView());
    camera.SetFieldOfView(500.0f);
    EXPECT_EQ(179.0f, camera.GetFieldOfView());
    camera.SetUsePhysicalProperties(true);
    camera.SetFieldOfView(90.0f);
    EXPECT_NEAR(12.0f, camera.GetFocalLength(), 1e-4f);  // 0.5 * 24 / tan(45 degrees)
}

TEST_F(CameraMatrixTests, WorldToCameraLooksDownTheTransformsForwardAxis)
{
    Camera& camera = MakeCamera("View", Vector3f(1.0f, 2.0f, 3.0f));
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    // A point 5 in front of the camera (transform +z) is at camera-space z = -5.
    const Vector3f ahead = view.MultiplyPoint3x4(Vector3f(1.0f, 2.0f, 8.0f));
    EXPECT_NEAR(0.0f, ahead.x, 1e-6f);
    EXPECT_NEAR(0.0f, ahead.y, 1e-6f);
    EXPECT_NEAR(-5.0f, ahead.z, 1e-6f);
    EXPECT_NEAR(3.0f, camera.GetCameraToWorldMatrix().GetPosition().z, 1e-6f);
    // The culling matrix follows world-to-clip until it is set.
    Matrix4x4f clip = camera.GetWorldToClipMatrix();
    EXPECT_TRUE(CompareApproximately(clip, camera.GetCullingMatrix(), 0.0f));
    camera.SetCullingMatrix(Matrix4x4f::identity);
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, camera.GetCullingMatrix(), 0.0f));

    // Without a device the history starts from the projection as stored, when it was added.
    Camera& history = MakeCamera("History");
    const Matrix4x4f added = history.GetWorldToClipMatrix();
    EXPECT_TRUE(CompareApproximately(added, history.GetCurrentViewProjection(), 1e-6f));
    EXPECT_TRUE(CompareApproximately(added, history.GetPreviousViewProjection(), 1e-6f));
}

TEST_F(CameraMatrixTests, AnExplicitProjectionGivesItsOwnPlanesAndKeepsTheSkyboxWhenOblique)
{
    Camera& camera = MakeCamera("Explicit");
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(45.0f, 1.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(explicitProjection);
    EXPECT_NEAR(2.0f, camera.GetProjectionNear(), 1e-3f);
    EXPECT_NEAR(50.0f, camera.GetProjectionFar(), 1e-2f);
    // An off-centre term: the stored planes.
    Matrix4x4f offCentre = explicitProjection;
    offCentre.m_Data[8] = 0.3f;
    camera.SetProjectionMatrix(offCentre);
    EXPECT_FLOAT_EQ(0.3f, camera.GetProjectionNear());
    EXPECT_EQ(1000.0f, camera.GetProjectionFar());

    Matrix4x4f skybox;
    camera.GetSkyboxProjectionMatrix(2.0f, skybox);
    Matrix4x4f oblique = explicitProjection;
    oblique.m_Data[2] = 0.1f;
    camera.SetProjectionMatrix(oblique);
    Matrix4x4f skyboxAfter;
    camera.GetSkyboxProjectionMatrix(2.0f, skyboxAfter);
    EXPECT_TRUE(CompareApproximately(skybox, skyboxAfter, 0.0f));

    camera.ResetProjectionMatrix();
    EXPECT_EQ(Camera::kProjectionMatrixModeImplicit, camera.GetProjectionMatrixMode());
    EXPECT_TRUE(camera.GetProjectionDirty());
}
