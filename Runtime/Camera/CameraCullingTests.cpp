// A camera's culling parameters: frustum planes from the transform or from an explicit matrix,
// per-layer distances in both modes, the scene culling mask and the rendering path fallback.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Geometry/Plane.h"

#include <gtest/gtest.h>

namespace
{
    class CameraCullingTests : public CameraTestFixture
    {
    };

    // The distance gets a looser tolerance than the normal, because it carries positions and clip
    // distances and so larger rounding errors.
    void ExpectPlane(const Plane& plane, const Vector3f& normal, float distance)
    {
        EXPECT_NEAR(normal.x, plane.normal.x, 1e-5f);
        EXPECT_NEAR(normal.y, plane.normal.y, 1e-5f);
        EXPECT_NEAR(normal.z, plane.normal.z, 1e-5f);
        EXPECT_NEAR(distance, plane.distance, 1e-3f);
    }
}

TEST_F(CameraCullingTests, NearAndFarPlanesComeFromTheTransform)
{
    // The default camera looks down +z from (0, 0, 5): column 2 of camera-to-world is -z.
    Camera& camera = MakeCamera("Planes", Vector3f(0.0f, 0.0f, 5.0f));
    Plane planes[6];
    float farBase = 0.0f;
    // Force is off; the transform branch is taken because this camera has no explicit
    // world-to-camera matrix.
    camera.CalculateFrustumPlanes(planes, camera.GetCullingMatrix(), farBase, false, camera.GetFar());
    ExpectPlane(planes[4], Vector3f(0.0f, 0.0f, 1.0f), -5.0f - camera.GetNear());
    ExpectPlane(planes[5], Vector3f(0.0f, 0.0f, -1.0f), 5.0f + camera.GetFar());
    EXPECT_FLOAT_EQ(5.0f, farBase);
    // The side planes pass through the camera.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(0.0f, planes[i].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 5.0f)), 1e-4f);
}

TEST_F(CameraCullingTests, AnExplicitWorldToCameraMatrixKeepsTheExtractedPlanes)
{
    Camera& camera = MakeCamera("Explicit");
    Matrix4x4f worldToCamera;
    worldToCamera.SetTranslate(Vector3f(0.0f, 0.0f, -2.0f));
    // Setting the matrix ends the implicit mode, so near and far stay as extracted although the
    // camera's transform says something else.
    camera.SetWorldToCameraMatrix(worldToCamera);
    Plane planes[6];
    float farBase = 0.0f;
    camera.CalculateFrustumPlanes(planes, camera.GetCullingMatrix(), farBase, false, camera.GetFar());
    // Camera space looks down -z, so the camera sits at world z = 2 looking towards -z.
    ExpectPlane(planes[4], Vector3f(0.0f, 0.0f, -1.0f), 2.0f - camera.GetNear());
    // In this branch farBase is worked back from the extracted far plane, so adding the far clip
    // must give that plane's distance again.
    EXPECT_NEAR(planes[5].distance - camera.GetFar(), farBase, 1e-3f);
}

TEST_F(CameraCullingTests, LayerDistancesFollowTheLayerCullMode)
{
    Camera& camera = MakeCamera("Layers", Vector3f(0.0f, 0.0f, 5.0f));
    // The zeros in the other 31 entries mean that those layers have no distance of their own.
    float distances[32] = {};
    distances[3] = 40.0f;
    camera.SetLayerCullDistances(distances);
    // A mask with gaps shows that the bits reach the parameters unchanged.
    camera.SetCullingMask(0x0000FF0Fu);

    SceneCullingParameters parameters;
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(uint32_t(kLayerCullPlanar), parameters.layerCull);
    // Far base 5 plus the layer's distance, or the far plane for a layer without one.
    EXPECT_FLOAT_EQ(45.0f, parameters.layerCullDistances[3]);
    EXPECT_FLOAT_EQ(5.0f + camera.GetFar(), parameters.layerCullDistances[0]);
    EXPECT_EQ(6, parameters.cullingPlaneCount);
    EXPECT_EQ(0x0000FF0Fu, parameters.cullingMask);
    EXPECT_FLOAT_EQ(5.0f, parameters.lodParameters.cameraPosition.z);
    EXPECT_EQ(640, parameters.lodParameters.cameraPixelHeight);

    camera.SetLayerCullSpherical(true);
    // The same record is filled again, so both the mode and the array must be overwritten: layer 3
    // goes from 45 to 40, and layer 0 from 5 plus the far plane to 0. Spherical mode stores the
    // distances as they were set, without the far base and without replacing zeros.
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(uint32_t(kLayerCullSpherical), parameters.layerCull);
    EXPECT_FLOAT_EQ(40.0f, parameters.layerCullDistances[3]);
    EXPECT_FLOAT_EQ(0.0f, parameters.layerCullDistances[0]);
}

TEST_F(CameraCullingTests, TheSceneCullingMaskIsTheOverrideOrTheDefaultScene)
{
    Camera& camera = MakeCamera("Mask");
    EXPECT_EQ(0x8000000000000000ull, camera.GetSceneCullingMask());
    // The override replaces the default instead of being combined with it: the top bit is absent
    // from the result.
    camera.SetSceneCullingMaskOverride(0x5);
    EXPECT_EQ(0x5ull, camera.GetSceneCullingMask());
}

TEST_F(CameraCullingTests, DeferredPathsFallBackToForward)
{
    Camera& camera = MakeCamera("Path");
    // Paths 2 and 3 end as 1 with either projection, since no device offers them; 0 and 7 show
    // that other values pass through. Those two rows hold as long as the graphics settings, when
    // present, resolve a stored path to itself.
    const struct { int stored; bool orthographic; int expected; } cases[] = {
        { 0, false, 0 }, { 1, false, 1 }, { 2, false, 1 }, { 3, false, 1 }, { 3, true, 1 }, { 7, false, 7 },
    };
    for (const auto& c : cases)
    {
        // One camera serves all the rows, so each row sets both fields and inherits nothing from
        // the row before.
        camera.SetRenderingPath(c.stored);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(c.expected, camera.CalculateRenderingPath()) << c.stored;
    }
}

TEST(CullResultsTests, SetCullingPlanesCopiesAtMostTenPlanesAndTurnsLayerCullingOff)
{
    SceneCullingParameters parameters;
    // Starts from a different mode, so the check for none below proves that the call wrote it.
    parameters.layerCull = kLayerCullSpherical;
    Plane planes[12];
    for (int i = 0; i < 12; ++i)
        planes[i] = Plane(Vector3f(1.0f, 0.0f, 0.0f), float(i));
    LODParameters lod;
    lod.fieldOfView = 60.0f;
    // Twelve planes are offered to a record that takes ten; the surplus is dropped without
    // failing.
    CullResults::SetCullingPlanes(parameters, lod, 7u, 9u, planes, 12);
    EXPECT_EQ(10, parameters.cullingPlaneCount);
    // Plane i was given distance i, so a 9 at index 9 shows that the first ten were kept in order
    // and the last two left out.
    EXPECT_EQ(9.0f, parameters.cullingPlanes[9].distance);
    EXPECT_EQ(uint32_t(kLayerCullNone), parameters.layerCull);
    EXPECT_EQ(7u, parameters.cullingMask);
    EXPECT_EQ(9u, parameters.sceneCullingMask);
    EXPECT_EQ(60.0f, parameters.lodParameters.fieldOfView);
}

TEST(CullResultsTests, AFreshRecordHasOnlyThePerObjectAndShadowRecordSwitchesSet)
{
    CullResults results;
    const SceneCullingParameters& p = results.sceneCullingParameters;
    EXPECT_EQ(1, p.perObjectCulling);
    EXPECT_EQ(1, p.updateShadowRecords);
    // Adding the switches checks them in one go: with values of 0 or 1, the sum is zero only if
    // each of them is off.
    EXPECT_EQ(0, p.useShadowmask + p.cullLights + p.cullReflectionProbes + p.isStereo + p.reservedFlag);
    // CalculateCullingParameters does not write the path or the three pointers below, so these
    // defaults survive it until other code fills them.
    EXPECT_EQ(0u, p.renderingPath);
    EXPECT_EQ(nullptr, p.renderers);
    EXPECT_EQ(nullptr, p.lodData);
    EXPECT_EQ(nullptr, p.userCallback);
}
