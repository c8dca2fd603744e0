// A camera's culling parameters (frustum planes from the transform or from an explicit matrix,
// per-layer distances in both modes, the scene culling mask, the rendering path fallback) and
// its cull of the renderer scene, with scripts that cull again, disable or destroy the camera
// from "OnPreCull" and destroy renderers from "OnWillRenderObject".
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Culling/CameraCullingJobs.h"
#include "Runtime/Rendering/Culling/CameraCullingProperties.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class CameraCullingTests : public CameraTestFixture
    {
    };

    // Normals are compared to 1e-5 and distances to 1e-3, because a distance can be as large as
    // the far clip value, where a float has coarser steps.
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
    camera.CalculateFrustumPlanes(planes, camera.GetCullingMatrix(), farBase, false, camera.GetFar());
    // A point is inside when dot(normal, p) + distance is not negative. The near plane therefore
    // asks for z of at least 5 + near, and the far plane below for z of at most 5 + far.
    ExpectPlane(planes[4], Vector3f(0.0f, 0.0f, 1.0f), -5.0f - camera.GetNear());
    ExpectPlane(planes[5], Vector3f(0.0f, 0.0f, -1.0f), 5.0f + camera.GetFar());
    // The far base is the far plane's distance without the far clip value: 5 + far less far leaves
    // 5. The layer distances of a planar cull are added to it.
    EXPECT_FLOAT_EQ(5.0f, farBase);
    // The side planes pass through the camera.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(0.0f, planes[i].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 5.0f)), 1e-4f);
}

TEST_F(CameraCullingTests, AnExplicitWorldToCameraMatrixKeepsTheExtractedPlanes)
{
    Camera& camera = MakeCamera("Explicit");
    Matrix4x4f worldToCamera;
    // World z = 2 maps to camera z = 0, which puts the camera there without touching its
    // transform.
    worldToCamera.SetTranslate(Vector3f(0.0f, 0.0f, -2.0f));
    camera.SetWorldToCameraMatrix(worldToCamera);
    Plane planes[6];
    float farBase = 0.0f;
    camera.CalculateFrustumPlanes(planes, camera.GetCullingMatrix(), farBase, false, camera.GetFar());
    // Camera space looks down -z, so the camera sits at world z = 2 looking towards -z.
    ExpectPlane(planes[4], Vector3f(0.0f, 0.0f, -1.0f), 2.0f - camera.GetNear());
    // Here the far base is derived from the extracted plane. The far plane lies at z = 2 - far
    // with its normal along +z, so its distance is far - 2 and the base comes to about -2.
    EXPECT_NEAR(planes[5].distance - camera.GetFar(), farBase, 1e-3f);
}

TEST_F(CameraCullingTests, LayerDistancesFollowTheLayerCullMode)
{
    Camera& camera = MakeCamera("Layers", Vector3f(0.0f, 0.0f, 5.0f));
    // Zero stands for a layer without a distance of its own, so layer 3 is the one layer with a
    // limit and layer 0 serves as the counterexample.
    float distances[32] = {};
    distances[3] = 40.0f;
    camera.SetLayerCullDistances(distances);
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

    // Spherical distances are measured from the camera and need no far base. Layer 3 therefore
    // keeps its plain 40 instead of 45, and layer 0 keeps 0 instead of receiving the far plane.
    camera.SetLayerCullSpherical(true);
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(uint32_t(kLayerCullSpherical), parameters.layerCull);
    EXPECT_FLOAT_EQ(40.0f, parameters.layerCullDistances[3]);
    EXPECT_FLOAT_EQ(0.0f, parameters.layerCullDistances[0]);
}

TEST_F(CameraCullingTests, TheSceneCullingMaskIsTheOverrideOrTheDefaultScene)
{
    Camera& camera = MakeCamera("Mask");
    // Without an override the mask has bit 63 alone set. An override replaces it whole and is not
    // combined with it, so 0x5 comes back as 0x5.
    EXPECT_EQ(0x8000000000000000ull, camera.GetSceneCullingMask());
    camera.SetSceneCullingMaskOverride(0x5);
    EXPECT_EQ(0x5ull, camera.GetSceneCullingMask());
}

TEST_F(CameraCullingTests, DeferredPathsFallBackToForward)
{
    Camera& camera = MakeCamera("Path");
    // The capabilities are global, so they are put back at the end for the tests that follow. The
    // checks in the loop are EXPECT and not ASSERT, so a failing case does not return early and
    // skip the restore.
    const GraphicsCaps saved = GetGraphicsCaps();
    // Deferred shading where four targets draw at once and depth can be sampled; the light
    // pre-pass where depth can be sampled.
    const struct { int stored; bool orthographic; int targets; bool depth; int expected; } cases[] = {
        { 0, false, 4, true, 0 }, { 1, false, 4, true, 1 }, { 2, false, 1, true, 2 }, { 2, false, 4, false, 1 }, { 3, false, 4, true, 3 },
        { 3, false, 3, true, 1 }, { 3, false, 4, false, 1 }, { 3, true, 4, true, 1 }, { 2, true, 4, true, 1 }, { 7, false, 4, true, 7 },
    };
    // Path 3 stays 3 with four targets and depth, and drops to 1 with three targets, without depth
    // or for an orthographic camera. Path 2 is content with one target but needs depth and
    // perspective. Paths 0, 1 and 7 come back as stored.
    for (const auto& c : cases)
    {
        GetGraphicsCaps().maxRenderTargets = c.targets;
        GetGraphicsCaps().hasRenderToDepthTexture = c.depth;
        camera.SetRenderingPath(c.stored);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(c.expected, camera.CalculateRenderingPath()) << c.stored << " with " << c.targets << " targets";
    }
    GetGraphicsCaps() = saved;
}

TEST_F(CameraCullingTests, TheCameraPartOfTheRecord)
{
    Camera& camera = MakeCamera("Properties", Vector3f(0.0f, 0.0f, 5.0f));
    // The viewport is 1136 by 640 pixels, a ratio of 1.775, so an aspect of 2 in the record must
    // come from the camera's own setting and not from the viewport.
    camera.SetAspect(2.0f);
    SceneCullingParameters parameters;
    // An ASSERT, since the checks below would otherwise read a record that was not filled.
    ASSERT_TRUE(ExtractCameraCullingProperties(camera, parameters));
    const CameraCullingProperties& c = parameters.camera;
    // Two flag bits are compared and the others are masked out, so this check does not depend on
    // them.
    EXPECT_EQ(0xCu, c.flags & 0xCu);
    EXPECT_EQ(camera.GetInstanceID(), c.cameraInstanceID);
    EXPECT_EQ(camera.GetFar(), c.farDistance);
    EXPECT_EQ(2.0f, c.aspect);
    EXPECT_EQ(-1.0f, c.constantMinusOne);
    EXPECT_EQ(6, c.constantSix);
    EXPECT_EQ(1136.0f, c.pixelRect[2]);
    EXPECT_EQ(Vector3f(0, 0, 1), c.viewDirection);
    EXPECT_EQ(Vector3f(0, 0, 1), c.forward);
    EXPECT_EQ(Vector3f(0, 1, 0), c.up);
    EXPECT_EQ(Vector3f(1, 0, 0), c.right);
    // A standard projection needs no replacement for culling, so the two matrices below must match
    // exactly, without a tolerance.
    EXPECT_EQ(0, c.obliqueProjection);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c.worldToClip.m_Data[i], c.cullingMatrix.m_Data[i]) << i;
    // Without quality settings the shadow planes end at the far plane.
    EXPECT_NEAR(5.0f + camera.GetFar(), c.shadowCullPlanes[5].distance, 1e-3f);
    EXPECT_EQ(6, parameters.cullingPlaneCount) << "the culling set-up ran first";
}

TEST_F(CameraCullingTests, ACameraThatCannotRenderLeavesTheRecordAlone)
{
    Camera& camera = MakeCamera("Empty");
    // A viewport of zero width leaves nothing to draw into, which makes the camera invalid for
    // rendering.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f));
    SceneCullingParameters parameters;
    EXPECT_FALSE(ExtractCameraCullingProperties(camera, parameters));
    // Both values are those of a fresh record. The plane count of 0 also shows that the culling
    // set-up was not run before the refusal.
    EXPECT_EQ(0u, parameters.camera.flags);
    EXPECT_EQ(0, parameters.cullingPlaneCount);
}

TEST_F(CameraCullingTests, ObliqueProjections)
{
    Camera& camera = MakeCamera("Oblique");
    camera.SetAspect(1.0f);
    // Off centre: oblique word, but the frustum still widens from the camera.
    Matrix4x4f shifted = camera.GetProjectionMatrix();
    // This term moves x in proportion to depth, which slides the frustum sideways while its edges
    // still meet at the camera. Term (2, 0) stays 0, so depth does not depend on x and the near
    // plane is not tilted.
    shifted.Get(0, 2) = 0.3f;
    shifted.Get(2, 0) = 0.0f;
    camera.SetProjectionMatrix(shifted);
    SceneCullingParameters parameters;
    ASSERT_TRUE(ExtractCameraCullingProperties(camera, parameters));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(parameters.camera.worldToClip.m_Data[i], parameters.camera.cullingMatrix.m_Data[i], 1e-6f) << i;

    // A tilted near plane: the corners no longer line up, so culling uses a standard projection.
    Matrix4x4f tilted = camera.GetProjectionMatrix();
    // Clip depth now changes with camera x, which tilts the near plane. This change is made on top
    // of the shifted matrix, because the projection read back is the one set above.
    tilted.Get(2, 0) = 0.5f;
    camera.SetProjectionMatrix(tilted);
    ASSERT_TRUE(ExtractCameraCullingProperties(camera, parameters));
    EXPECT_EQ(1, parameters.camera.obliqueProjection);
    Matrix4x4f standard;
    // The expected matrix is rebuilt from the camera's near, far and field of view with the aspect
    // of 1 set at the start. Neither the shift nor the tilt may survive in the culling matrix.
    camera.CalculateProjectionMatrix(standard, camera.GetNear(), camera.GetFar(), camera.GetFieldOfView(), 1.0f);
    Matrix4x4f expected;
    // Projection times view, in that order: a world point goes through the camera matrix first.
    MultiplyMatrices4x4(standard, camera.GetWorldToCameraMatrix(), expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], parameters.camera.cullingMatrix.m_Data[i], 1e-5f) << i;
}

TEST_F(CameraCullingTests, ATiltedCameraHasUnitViewVectorsInItsViewPlane)
{
    Camera& camera = MakeCamera("Up");
    // 60 degrees up, 30 degrees to the side.
    camera.GetGameObject().GetTransformPtr()->SetRotation(EulerToQuaternion(Vector3f(-1.0471976f, 0.5235988f, 0.0f), kOrderZXY));
    SceneCullingParameters parameters;
    ASSERT_TRUE(ExtractCameraCullingProperties(camera, parameters));
    const CameraCullingProperties& c = parameters.camera;
    EXPECT_NEAR(1.0f, Magnitude(c.up), 1e-5f);
    EXPECT_NEAR(1.0f, Magnitude(c.right), 1e-5f);
    EXPECT_NEAR(0.0f, Dot(c.up, c.forward), 1e-5f);
    EXPECT_NEAR(0.0f, Dot(c.right, c.forward), 1e-5f);
    // The length and right-angle checks would also pass for an up vector that points down, so its
    // sign is tested separately.
    EXPECT_GT(c.up.y, 0.0f);
    // The height of the forward vector is the sine of the pitch, sin 60 degrees = 0.8660254. The
    // 30 degrees to the side turn it about the vertical and leave this value alone.
    EXPECT_NEAR(0.8660254f, c.forward.y, 1e-5f);
}

TEST(CullResultsTests, SetCullingPlanesCopiesAtMostTenPlanesAndTurnsLayerCullingOff)
{
    SceneCullingParameters parameters;
    // Starts from a mode other than none, so that the reset by SetCullingPlanes is visible.
    parameters.layerCull = kLayerCullSpherical;
    // Two planes more than the record holds. Each distance equals its index, so finding 9 in slot
    // 9 proves that the tenth plane was copied in place, while planes 10 and 11 are dropped.
    Plane planes[12];
    for (int i = 0; i < 12; ++i)
        planes[i] = Plane(Vector3f(1.0f, 0.0f, 0.0f), float(i));
    LODParameters lod;
    lod.fieldOfView = 60.0f;
    CullResults::SetCullingPlanes(parameters, lod, 7u, 9u, planes, 12);
    EXPECT_EQ(10, parameters.cullingPlaneCount);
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
    // One sum covers five switches: a failure says that some switch is set, but not which.
    EXPECT_EQ(0, p.useShadowmask + p.cullLights + p.cullReflectionProbes + p.isStereo + p.reservedFlag);
    EXPECT_EQ(0u, p.renderingPath);
    // The renderer list pointer stays null until CullResults::InitSources allocates the lists and
    // links them in.
    EXPECT_EQ(nullptr, p.renderers);
    EXPECT_EQ(nullptr, p.lodData);
    EXPECT_EQ(nullptr, p.userCallback);
}

namespace
{
    // Fixture for whole culls. It keeps a job queue alive during the test and remembers its
    // renderers by game object ID, because a test may destroy one of them and leave a stored
    // pointer dangling.
    class CameraCullTests : public CameraTestFixture
    {
    protected:
        CameraCullTests() : m_Jobs(2) {}
        ~CameraCullTests() override
        {
            // The function captures locals of the test body by reference, and those are gone by
            // now. It is dropped before the objects are destroyed so that no late message can call
            // it.
            CullingTestHook::s_OnMessage = nullptr;
            CullingTestHook::s_Messages.clear();
            for (int id : m_RendererIDs)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
        }

        void AddHook(Camera& camera)
        {
            GameObjectUtility::AddComponent(camera.GetGameObject(), CullingTestHook::GetTypeStatic());
        }

        // A registered renderer with its world box in the scene.
        CullingSceneRenderer& MakeRenderer(const AABB& box, int layer = 0)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Renderer", true, "Transform", "CullingSceneRenderer", nullptr);
            gameObject.SetLayer(layer);
            m_RendererIDs.push_back(gameObject.GetInstanceID());
            CullingSceneRenderer& renderer = *static_cast<CullingSceneRenderer*>(gameObject.FindComponentByExactType(CullingSceneRenderer::GetTypeStatic()));
            EXPECT_TRUE(renderer.IsInScene());
            // The box is written straight into the scene's array at the renderer's handle, so the
            // cull tests against exactly this box. The handle is meaningful while the renderer is
            // in the scene, which is checked first.
            GetRendererScene().GetBoundingBoxes()[renderer.GetSceneHandle()] = box;
            return renderer;
        }

        // Turns the visible indices of the dynamic source back into renderers and keeps their
        // order. Call it after SyncJobs, because the culling jobs write these lists.
        std::vector<BaseRenderer*> Visible(const CullResults& results) const
        {
            std::vector<BaseRenderer*> out;
            const VisibleIndexList& list = results.sceneCullingOutput.visible[kDynamicRenderers];
            for (int32_t i = 0; i < list.count; ++i)
                out.push_back(results.rendererSources[kDynamicRenderers].nodes[list.indices[i]].renderer);
            return out;
        }

        CullingTestJobQueue m_Jobs;
        std::vector<int> m_RendererIDs;
    };
}

TEST_F(CameraCullTests, ACameraCullsTheRenderersInItsFrustumAndLayers)
{
    Camera& camera = MakeCamera("Cull", Vector3f(0, 0, -10));
    // The camera looks along +z from z = -10, so this box lies 20 units ahead. The next lies 20
    // units behind, and the third is 15 units ahead but on layer 4.
    CullingSceneRenderer& front = MakeRenderer(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    MakeRenderer(AABB(Vector3f(0, 0, -30), Vector3f(1, 1, 1)));
    CullingSceneRenderer& layered = MakeRenderer(AABB(Vector3f(1, 0, 5), Vector3f(1, 1, 1)), 4);
    {
        CullResults results;
        camera.Cull(results);
        // Cull may return while its jobs still run, so the results are read after this wait.
        results.SyncJobs();
        EXPECT_TRUE(results.isValid);
        EXPECT_FALSE(camera.IsCulling());
        EXPECT_TRUE(results.activeLights.lights.empty()) << "no lights: the visible-light set is empty";
        EXPECT_FALSE(results.activeLights.hasMainLight);
        // The order counts too: the visible indices follow the order in which the renderers were
        // made.
        EXPECT_EQ((std::vector<BaseRenderer*>{ &front, &layered }), Visible(results));
    }
    // Clears bit 4 alone, which removes the layered renderer although it is still inside the
    // frustum.
    camera.SetCullingMask(~(1u << 4));
    {
        CullResults results;
        camera.Cull(results);
        results.SyncJobs();
        EXPECT_EQ((std::vector<BaseRenderer*>{ &front }), Visible(results));
    }
    // With no layer left, the visible list of every source must be empty, not just that of the
    // dynamic renderers.
    camera.SetCullingMask(0);
    {
        CullResults results;
        camera.Cull(results);
        results.SyncJobs();
        for (int source = 0; source < results.sceneCullingOutput.sourceCount; ++source)
            EXPECT_EQ(0, results.sceneCullingOutput.visible[source].count) << source;
    }
}

TEST_F(CameraCullTests, CullingFromInsideOnPreCullIsRefused)
{
    Camera& camera = MakeCamera("Recursive");
    camera.GetGameObject().SetName("Recursive");
    AddHook(camera);
    int inner = 0;
    CullingTestHook::s_OnMessage = [&](CullingTestHook&, const char* message) {
        // The counter moves on OnPreCull alone, because the name comparison comes first and cuts
        // the expression short. If the nested cull were let through, its own OnPreCull would raise
        // the counter to 2 and return here, so the test would fail instead of recursing without
        // end.
        if (std::string(message) != "OnPreCull" || ++inner > 1)
            return;
        CullResults nested;
        camera.Cull(nested);
        EXPECT_FALSE(nested.isValid);
    };
    TestLogCapture log;
    CullResults results;
    camera.Cull(results);
    results.SyncJobs();
    // The refusal concerns the inner call; the outer cull carries on and delivers its results.
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(1, inner);
    // An ASSERT, because the next check reads the first message.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Recursive culling with the same camera is not possible for camera with name 'Recursive'.", log.Messages()[0]);
    EXPECT_FALSE(camera.IsCulling());
}

TEST_F(CameraCullTests, ACameraDisabledInOnPreCullIsCulledOnlyByAStandaloneCull)
{
    Camera& camera = MakeCamera("Disabled");
    AddHook(camera);
    // Disables the camera in the middle of its own cull, after the cull has already begun, so the
    // state has to be examined again once the message returns.
    CullingTestHook::s_OnMessage = [&](CullingTestHook&, const char*) { camera.SetEnabled(false); };
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_FALSE(results.isValid);
        EXPECT_FALSE(camera.IsCulling());
    }
    {
        CullResults results;
        // The camera is still disabled from the first block. A standalone cull goes ahead
        // regardless and gives valid results.
        camera.StandaloneCull(nullptr, nullptr, results);
        results.SyncJobs();
        EXPECT_TRUE(results.isValid);
    }
}

TEST_F(CameraCullTests, ACameraDestroyedInOnPreCullStopsItsCull)
{
    Camera& camera = MakeCamera("Destroyed");
    AddHook(camera);
    // Taken now, since the camera reference dangles after the cull and the ID can still be looked
    // up.
    const int id = camera.GetInstanceID();
    // Destroys the game object that owns both the hook and the camera while Camera::Cull is on the
    // stack. The cull must notice this on return and stop before it uses the camera again.
    CullingTestHook::s_OnMessage = [&](CullingTestHook& hook, const char*) { GameObjectUtility::DestroyObjectFully(&hook.GetGameObject()); };
    CullResults results;
    camera.Cull(results);
    EXPECT_FALSE(results.isValid);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(CameraCullTests, WillRenderMessagesSkipRenderersAnEarlierMessageDestroyed)
{
    // Empty boxes will do: SendWillRenderObject is called directly on a hand-made list and no
    // culling takes place.
    CullingSceneRenderer& first = MakeRenderer(AABB());
    CullingSceneRenderer& second = MakeRenderer(AABB());
    CullingSceneRenderer& third = MakeRenderer(AABB());
    for (CullingSceneRenderer* renderer : { &first, &second, &third })
        GameObjectUtility::AddComponent(renderer->GetGameObject(), CullingTestHook::GetTypeStatic());
    const int secondID = second.GetGameObject().GetInstanceID();
    int sent = 0;
    CullingTestHook::s_OnMessage = [&](CullingTestHook&, const char*) {
        if (++sent == 1)
        {
            // The scene is locked while messages go out. A renderer destroyed meanwhile is removed
            // later, so the node of the second renderer still exists when the loop reaches it.
            EXPECT_TRUE(GetRendererScene().IsLocked());
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(secondID));
        }
    };
    dynamic_array<BaseRenderer*> list(kMemTempAlloc);
    list.push_back(&first);
    list.push_back(&second);
    list.push_back(&third);
    SendWillRenderObject(list);
    // Three renderers were listed, but the second was destroyed by the first message, which leaves
    // messages for the first and the third.
    EXPECT_EQ(2, sent);
    EXPECT_FALSE(GetRendererScene().IsLocked());
    // Carries out the removal that was put off during the lock, so that it does not linger in the
    // scene after the test.
    GetRendererScene().ApplyPendingAddRemove();
}

namespace
{
    // Does nothing with the renderers: the test registers it to give the renderer type a listener
    // and checks the lists in the results instead.
    void IgnoreVisibleRenderers(BaseRenderer* const*, int, const CullingCameraInfo&)
    {
    }
}

TEST_F(CameraCullTests, ARendererDestroyedByOnWillRenderObjectLeavesItsTypeList)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CullingSceneRenderer& asking = MakeRenderer(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    CullingSceneRenderer& doomed = MakeRenderer(AABB(Vector3f(1, 0, 5), Vector3f(1, 1, 1)));
    GameObjectUtility::AddComponent(asking.GetGameObject(), CullingTestHook::GetTypeStatic());
    // The cull picks the receivers by this bit of the node. It is set by hand with an OR, which
    // leaves the other bits of the word as they are.
    GetRendererScene().GetNode(asking.GetSceneHandle()).lodWord |= SceneNode::kWantsWillRenderObject;
    const int doomedID = doomed.GetGameObject().GetInstanceID();
    CullingTestHook::s_OnMessage = [&](CullingTestHook&, const char* message) {
        if (std::string(message) == "OnWillRenderObject")
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(doomedID));
    };
    GlobalCallbacks::Get().RendererTypeVisible(kRendererVFX).Register(IgnoreVisibleRenderers);
    {
        CullResults results;
        camera.Cull(results);
        results.SyncJobs();
        EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
        // Both renderers were inside the frustum, so the doomed one had to be taken out of the
        // list after it was destroyed; otherwise a dangling pointer would reach the listener.
        EXPECT_EQ((std::vector<BaseRenderer*>{ &asking }), std::vector<BaseRenderer*>(results.renderersByType[kRendererVFX].begin(), results.renderersByType[kRendererVFX].end()));
        // The doomed renderer has no message bit on its node, so the asking one is the single
        // entry.
        EXPECT_EQ(1u, results.willRenderRenderers.size());
        EXPECT_FALSE(GetRendererScene().IsLocked());
    }
    // The callback registry is global and outlives the test.
    GlobalCallbacks::Get().RendererTypeVisible(kRendererVFX).Unregister(IgnoreVisibleRenderers);
    // Applied after the results have left their scope, because their lists hold pointers to scene
    // nodes.
    GetRendererScene().ApplyPendingAddRemove();
}
