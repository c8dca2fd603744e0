// Light culling through a camera's cull: the layer, scene and bake tests, the main directional
// light, local lights on screen, near the view (faded) and projecting to nothing, area and disc
// kinds, screen rectangles against a projection made here, shadow records, custom providers
// (one that destroys a light from its call), the record references every stage holds, the
// brightest directional light (the render settings' sun), stereo rectangles, and equal results
// with 0, 1 and 8 workers.
#include "Runtime/Rendering/Culling/LightCulling.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Lights and the camera live as real scene objects; each test changes light records, runs one
    // whole camera cull through Cull() and reads the result lists. The camera sits at the origin
    // and sees lights at positive z.
    class LightCullingTests : public CameraTestFixture
    {
    protected:
        LightCullingTests() : m_Camera(MakeCamera("Camera", Vector3f(0.0f, 0.0f, 0.0f))) {}

        // Values go straight into the shared record, past the component's setters, so Precompute
        // and UpdateChangedLights must follow to bring derived data and the light lists up to date
        // before the first cull.
        Light& MakeLight(int type, const Vector3f& position, float range = 10.0f, float intensity = 1.0f)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Light", true, "Transform", "Light", nullptr);
            m_MadeIDs.push_back(gameObject.GetInstanceID());
            Light& light = *static_cast<Light*>(gameObject.FindComponentByExactType(Light::GetTypeStatic()));
            gameObject.GetTransformPtr()->SetPosition(position);
            SharedLightData& data = light.GetWritableLightData();
            data.m_Type = type;
            data.m_Range = range;
            data.m_Intensity = intensity;
            light.Precompute();
            GetLightManager().UpdateChangedLights();
            return light;
        }
        // Hands out the record for direct edits between culls. Such an edit is not followed by an
        // update here; Cull() runs UpdateChangedLights first.
        static SharedLightData& Data(Light& light) { return light.GetWritableLightData(); }

        // Pending light changes are flushed before the cull and the jobs are synced after it, so a
        // returned result is complete. The result owns references to light records, so reference
        // counts stay raised until the caller lets it go.
        std::unique_ptr<CullResults> Cull()
        {
            GetLightManager().UpdateChangedLights();
            std::unique_ptr<CullResults> results(new CullResults());
            m_Camera.Cull(*results);
            results->SyncJobs();
            return results;
        }

        Camera& m_Camera;
        // Two workers unless a test swaps the queue. Members initialise in declaration order, so
        // the camera exists before the queue does.
        std::unique_ptr<CullingTestJobQueue> m_Jobs { new CullingTestJobQueue(2) };
    };

    // Gives the record's address for identity checks and takes no reference, so the pointer is
    // good only while something else holds the record.
    const SharedLightData* RecordOf(Light& light) { return &light.GetLightData(); }

    // Keeps the entries' order, so comparing the returned vector checks the sorting as well as
    // which lights got in.
    std::vector<const SharedLightData*> Records(const ActiveLights& active)
    {
        std::vector<const SharedLightData*> records;
        for (const ActiveLight& entry : active.lights)
            records.push_back(entry.light);
        return records;
    }
}

TEST_F(LightCullingTests, LayersSceneMasksAndBakingKeepLightsAway)
{
    // No shared layer: no entries and no main light.
    Light& sun = MakeLight(kLightDirectional, Vector3f::zero);
    Light& point = MakeLight(kLightPoint, Vector3f(0.0f, 0.0f, 20.0f));
    // Bit 3 gives mask 8 and the camera gets bit 4, mask 16; 8 & 16 is 0, so neither light shares
    // a layer with the camera.
    Data(sun).m_CullingMask = 1 << 3;
    Data(point).m_CullingMask = 1 << 3;
    m_Camera.SetCullingMask(1u << 4);
    {
        const auto results = Cull();
        EXPECT_TRUE(results->activeLights.lights.empty());
        EXPECT_FALSE(results->activeLights.hasMainLight);
    }
    m_Camera.SetCullingMask(~0u);
    // A camera of another scene mask sees none of the default scene's lights.
    m_Camera.SetSceneCullingMaskOverride(1);
    EXPECT_TRUE(Cull()->activeLights.lights.empty());
    // Zero lifts the override. Without this the cases below would find no lights, whatever their
    // records said.
    m_Camera.SetSceneCullingMaskOverride(0);

    // The count includes the sun, which no case changes: 2 means sun and point light, 1 means the
    // sun alone.
    struct Case { const char* what; void (*change)(SharedLightData&); size_t entries; };
    // The limits are probed from just below: 0.0009 against 0.001 and 1e-9 against 1e-8. NaN
    // compares false with every number, so a plain "less than 0.001" test would let it through;
    // the row demands that it is dropped.
    const Case cases[] = {
        { "both seen", [](SharedLightData&) {}, 2 },
        { "intensity below 0.001", [](SharedLightData& d) { d.m_Intensity = 0.0009f; }, 1 },
        { "NaN intensity", [](SharedLightData& d) { d.m_Intensity = std::nanf(""); }, 1 },
        { "point range below 1e-8", [](SharedLightData& d) { d.m_Range = 1e-9f; }, 1 },
        { "baked", [](SharedLightData& d) { d.m_BakingOutput.isBaked = true; d.m_BakingOutput.lightmapBakeType = 2; }, 1 },
        { "mixed in mode 1 stays", [](SharedLightData& d) { d.m_BakingOutput.isBaked = true; d.m_BakingOutput.lightmapBakeType = 1; d.m_BakingOutput.mixedLightingMode = 1; }, 2 },
    };
    for (const Case& c : cases)
    {
        // Every field a case may touch goes back to a passing value first. Otherwise the NaN
        // intensity of one row would still drop the light in the next and hide what that row
        // tests.
        SharedLightData& data = Data(point);
        data.m_CullingMask = -1;
        data.m_Intensity = 1.0f;
        data.m_Range = 10.0f;
        data.m_BakingOutput = LightBakingOutput();
        Data(sun).m_CullingMask = -1;
        c.change(Data(point));
        const auto results = Cull();
        EXPECT_EQ(c.entries, results->activeLights.lights.size()) << c.what;
        // The sun qualifies in every row, so losing the point light must not cost the view its
        // main light.
        EXPECT_TRUE(results->activeLights.hasMainLight) << c.what;
    }
}

TEST_F(LightCullingTests, TheMainLightIsTheBrightestShadowWeightedDirectionalLight)
{
    Light& first = MakeLight(kLightDirectional, Vector3f::zero);
    Light& second = MakeLight(kLightDirectional, Vector3f::zero);
    // Half the intensity of the other two, so it ranks last until shadows are switched on for it.
    Light& third = MakeLight(kLightDirectional, Vector3f::zero, 10.0f, 0.5f);
    {
        // Equal scores: the earlier light in the list; the others follow in list order.
        const auto results = Cull();
        const ActiveLights& active = results->activeLights;
        EXPECT_TRUE(active.hasMainLight);
        EXPECT_EQ(3u, active.directionalCount);
        // Entry 0 is the main light. With scores 1, 1 and 0.5 the tie goes to the first one made,
        // so the list order is unchanged.
        EXPECT_EQ((std::vector<const SharedLightData*>{ RecordOf(first), RecordOf(second), RecordOf(third) }), Records(active));
        // Shadowless, yet its shadows count as visible; its record stays -1.
        for (const ActiveLight& entry : active.lights)
        {
            EXPECT_EQ(1, entry.shadowsVisible);
            EXPECT_EQ(1, entry.onScreen);
            EXPECT_EQ(-1, entry.shadowCasterIndex);
            EXPECT_EQ(0, entry.offScreen);
            EXPECT_TRUE(std::isinf(entry.bounds.m_Extent.x));
            EXPECT_EQ(1.0f, entry.screenRects[0].width);
        }
        EXPECT_EQ(0, active.hasShadowedDirectional);
        EXPECT_TRUE(results->shadowedLights.empty());
    }
    // Shadows multiply the score by 16: 0.5 × 16 beats 1; the shadowed light gets a record.
    Data(third).m_Shadows.m_Type = 1;
    {
        // The new scores are 1, 1 and 8, which moves the third light from the last entry to entry
        // 0.
        const auto results = Cull();
        const ActiveLights& active = results->activeLights;
        EXPECT_EQ(RecordOf(third), active.lights[0].light);
        EXPECT_EQ(1, active.hasShadowedDirectional);
        // Entry and shadow record point at each other: entry 0 names record 0, and record 0 names
        // entry 0 through visibleLightIndex. Reordering the entries without updating both would
        // break the pair.
        EXPECT_EQ(0, active.lights[0].shadowCasterIndex);
        ASSERT_EQ(1u, results->shadowedLights.size());
        EXPECT_EQ(0, results->shadowedLights[0].visibleLightIndex);
        EXPECT_TRUE(std::isinf(results->shadowedLights[0].casterBounds.m_Min.x));
        EXPECT_EQ(-1, active.lights[1].shadowCasterIndex);
        // The factor 16 serves the ranking only; the entry's brightness is still the plain 0.5,
        // not 8.
        EXPECT_NEAR(0.5f, active.lights[0].brightness, 1e-6f);
    }
    // Render mode 2 is never the main light, though still an entry.
    for (Light* light : { &first, &second, &third })
        Data(*light).m_RenderMode = 2;
    {
        // All three lights are now in mode 2, so there is no candidate left, though each keeps its
        // entry.
        const auto results = Cull();
        EXPECT_FALSE(results->activeLights.hasMainLight);
        EXPECT_EQ(3u, results->activeLights.lights.size());
    }
    // The sun of the render settings' choice: the same pick, optionally only relevant lights.
    Data(first).m_RenderMode = 0;
    // The third light stays in mode 2. It still has shadows and would score 8, so leaving it out
    // is what lets the tie at 1 go to the first light.
    Data(second).m_RenderMode = 0;
    EXPECT_EQ(&first, FindBrightestDirectionalLight(false, ~0ull));
    // The render settings' sun when none is set.
    RenderSettings& settings = *CreateObjectFromCode<RenderSettings>();
    m_MadeIDs.push_back(settings.GetInstanceID());
    EXPECT_EQ(&first, settings.GetSun());
    // Brightest, but of no layer: only the relevant-only search leaves it out.
    Data(first).m_Intensity = 5.0f;
    // The first light now scores 5 but has an empty layer mask, so the two searches below must
    // disagree: 5 wins when relevance is ignored, and the second light's 1 wins when it counts.
    Data(first).m_CullingMask = 0;
    EXPECT_EQ(&first, FindBrightestDirectionalLight(false, ~0ull));
    EXPECT_EQ(&second, FindBrightestDirectionalLight(true, ~0ull));
    // With scene mask 1 none of these lights belongs to the searched scene, and the result is null
    // rather than a fallback light.
    EXPECT_EQ(nullptr, FindBrightestDirectionalLight(false, 1));
}

TEST_F(LightCullingTests, LocalLightsAreOnScreenNearTheViewOrDropped)
{
    // From a first cull: the side plane 0, to place a light 1.5 radii outside it alone.
    const Plane side = Cull()->sceneCullingParameters.cullingPlanes[0];
    const float spotRange = 4.0f;
    // The factor is 1 / cos(15°), the slant length of a cone with a 30° opening, so the bounding
    // radius is about 4.14 for range 4.
    const float spotRadius = spotRange * 1.0352762f;
    const Vector3f inside(0.0f, 0.0f, 50.0f);
    // The squared length stays in the formula so that it also holds for a plane whose normal is
    // not of unit length.
    const float lengthSquared = SqrMagnitude(side.normal);
    // Moving a point by -n × t lowers its plane value by t × |n|². Taking t = (d + 1.5 r |n|) /
    // |n|² leaves -1.5 r |n|, which is 1.5 radii outside. With d = 20, |n| = 1 and r = 4.14, t is
    // 26.21 and the new value is -6.21.
    const Vector3f outside = inside - side.normal * ((side.GetDistanceToPoint(inside) + 1.5f * spotRadius * std::sqrt(lengthSquared)) / lengthSquared);

    Light& onScreen = MakeLight(kLightPoint, Vector3f(0.0f, 0.0f, 20.0f), 1.0f);
    Light& spot = MakeLight(kLightSpot, outside, spotRange);
    // Visible to the planes (within its radius of them), but behind the eye.
    Light& behind = MakeLight(kLightPoint, Vector3f(0.0f, 0.0f, -2.0f), 1.5f);
    // 500 units behind the eye with a range of 1, so it is far beyond any fading distance and gets
    // no entry at all.
    Light& dropped = MakeLight(kLightPoint, Vector3f(0.0f, 0.0f, -500.0f), 1.0f);
    Light& onScreenSpot = MakeLight(kLightSpot, Vector3f(0.0f, 0.0f, 10.0f), 5.0f);

    const auto results = Cull();
    const ActiveLights& active = results->activeLights;
    // The gathering's reference went to each entry; the dropped light gave its back.
    for (Light* light : { &onScreen, &spot, &behind, &onScreenSpot })
        EXPECT_EQ(2, light->GetLightData().GetRefCount());
    EXPECT_EQ(1, dropped.GetLightData().GetRefCount());
    EXPECT_EQ(0u, active.directionalCount);
    EXPECT_EQ(1u, active.onScreenCounts[kActiveSpot]);
    EXPECT_EQ(1u, active.onScreenCounts[kActivePoint]);
    EXPECT_EQ(1u, active.offScreenCounts[kActiveSpot]);
    EXPECT_EQ(1u, active.offScreenCounts[kActivePoint]);
    // On-screen entries come before off-screen ones, with spots before points inside each group.
    // The checks below index the list by these places, so a wrong order must stop the test here.
    ASSERT_EQ((std::vector<const SharedLightData*>{ RecordOf(onScreenSpot), RecordOf(onScreen), RecordOf(spot), RecordOf(behind) }), Records(active));

    const ActiveLight& nearSpot = active.lights[2];
    EXPECT_EQ(1, nearSpot.offScreen);
    EXPECT_EQ(0, nearSpot.onScreen);
    // At 1.5 radii outside the plane the light has lost half its strength; the light behind the
    // eye, nearer than that to its planes, keeps a fade of 1.
    EXPECT_NEAR(0.5f, nearSpot.fade, 1e-4f);
    EXPECT_EQ(0.0f, nearSpot.screenRects[0].width);
    const ActiveLight& behindEye = active.lights[3];
    // Centre z -2 and range 1.5 put the sphere between z -3.5 and -0.5, wholly behind the eye at
    // 0. Nothing projects, so the light counts as off screen although it still lights what is
    // near.
    EXPECT_EQ(1, behindEye.offScreen);
    EXPECT_EQ(1.0f, behindEye.fade);
    EXPECT_EQ(1, behindEye.crossesNearPlane);

    // The on-screen point light's rectangle: its cube's corners projected here (all in front).
    const ActiveLight& point = active.lights[1];
    EXPECT_EQ(1, point.onScreen);
    EXPECT_EQ(0, point.offScreen);
    EXPECT_EQ(1.0f, point.fade);
    EXPECT_EQ(0, point.crossesNearPlane);
    EXPECT_EQ(0, point.crossesFarPlane);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 20.0f), point.position);
    EXPECT_EQ(1.0f, point.range);
    EXPECT_EQ(1.0f, point.bounds.m_Extent.x);
    // The matrix comes from the same cull result, so the expected rectangle can't drift from the
    // camera the culling used.
    const Matrix4x4f& worldToClip = results->sceneCullingParameters.camera.worldToClip;
    // The limits start inside out, so the first corner replaces all four of them.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bit 0 picks the side in x, bit 1 in y and bit 2 in z. Corner 5 (binary 101) is (1, -1,
        // 21).
        const Vector3f p(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, 20.0f + (corner & 4 ? 1.0f : -1.0f));
        const float* m = worldToClip.m_Data;
        // The matrix is stored by columns, so elements 0, 4, 8 and 12 form its first row. Dividing
        // by w without clipping is valid only because the cube spans z 19 to 21, in front of the
        // eye.
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        minX = std::min(minX, x / w);
        maxX = std::max(maxX, x / w);
        minY = std::min(minY, y / w);
        maxY = std::max(maxY, y / w);
    }
    // Clip space runs from -1 to 1 and the rectangle from 0 to 1. An extent of -0.1 to 0.1 gives x
    // = 0.45 and width 0.1: positions are shifted and halved, sizes only halved.
    EXPECT_NEAR((minX + 1.0f) / 2.0f, point.screenRects[0].x, 1e-5f);
    EXPECT_NEAR((minY + 1.0f) / 2.0f, point.screenRects[0].y, 1e-5f);
    EXPECT_NEAR((maxX - minX) / 2.0f, point.screenRects[0].width, 1e-5f);
    EXPECT_NEAR((maxY - minY) / 2.0f, point.screenRects[0].height, 1e-5f);

    // The on-screen spot: its pyramid's box, the sphere of range × 1 / cos(15°).
    const ActiveLight& cone = active.lights[0];
    EXPECT_NEAR(5.0f * 1.0352762f, cone.boundingSphere.w, 1e-5f);
    // The unrotated spot looks along +z, so its box runs from the tip at z 10 to the base at 10 +
    // 5 = 15, while the bounding sphere's radius is larger, about 5.18.
    EXPECT_NEAR(10.0f, cone.bounds.GetMin().z, 1e-5f);
    EXPECT_NEAR(15.0f, cone.bounds.GetMax().z, 1e-5f);
    // 3.7320507 is the cotangent of 15°, so the base's half width is 5 / 3.732, about 1.34.
    EXPECT_NEAR(5.0f / 3.7320507f, cone.bounds.m_Extent.x, 1e-4f);
    EXPECT_GT(cone.screenRects[0].width, 0.0f);
    EXPECT_EQ(0, cone.offScreen);
}

TEST_F(LightCullingTests, AreaKindsShadowRecordsAndAnUnsupportedKind)
{
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_MadeIDs.push_back(settings.GetInstanceID());
    // Manager slots are shared by the whole process, so the earlier manager is kept here and goes
    // back into its slot at the end.
    Object* previous = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, &settings);

    // Forward: local shadow records are made only on a rendering path other than 0.
    m_Camera.SetRenderingPath(1);
    Light& rectangle = MakeLight(kLightRectangle, Vector3f(0.0f, 0.0f, 20.0f), 2.0f);
    // No reference is kept because no check below ever expects this light in the entries.
    MakeLight(kLightDisc, Vector3f(0.0f, 0.0f, 20.0f), 2.0f);
    Light& shadowed = MakeLight(kLightPoint, Vector3f(1.0f, 0.0f, 10.0f), 2.0f);
    Data(shadowed).m_Shadows.m_Type = 2;
    {
        // Rectangle lights need the realtime switch; disc lights are never entries and say nothing.
        TestLogCapture log;
        // The log capture opens before the cull, so an error reported for the skipped area kinds
        // would be caught.
        const auto results = Cull();
        EXPECT_EQ((std::vector<const SharedLightData*>{ RecordOf(shadowed) }), Records(results->activeLights));
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(1, results->activeLights.lights[0].shadowsVisible);
        EXPECT_EQ(0, results->activeLights.lights[0].shadowCasterIndex);
        ASSERT_EQ(1u, results->shadowedLights.size());
        EXPECT_EQ(0, results->shadowedLights[0].visibleLightIndex);
        ASSERT_EQ(1u, results->lightShadowBytes.size());
        EXPECT_EQ(1, results->lightShadowBytes[0]);
    }
    settings.SetRealtimeAreaLights(true);
    {
        const auto results = Cull();
        const ActiveLights& active = results->activeLights;
        // The switch adds the rectangle light only: the shadowed point light and the rectangle
        // make 2, and the disc light is still left out.
        ASSERT_EQ(2u, active.lights.size());
        EXPECT_EQ(1u, active.onScreenCounts[kActiveArea]);
        const ActiveLight& area = active.lights[1];
        EXPECT_EQ(RecordOf(rectangle), area.light);
        // The area range: range + half the diagonal of the 1 × 1 default size.
        EXPECT_NEAR(2.0f + std::sqrt(2.0f) / 2.0f, area.range, 1e-5f);
        // The widened range, 2 + 0.7071 = 2.7071, is also the radius of the bounding sphere; the
        // plain range of 2 would cut off light from the rectangle's corners.
        EXPECT_EQ(area.range, area.boundingSphere.w);
        EXPECT_EQ(-1, area.shadowCasterIndex);
    }
    // Vertex-lit (path 0): no local records.
    m_Camera.SetRenderingPath(0);
    {
        const auto results = Cull();
        // Visible shadows and a shadow record are decided separately: the rendering path takes
        // away the record but leaves the flag at 1.
        EXPECT_EQ(1, results->activeLights.lights[0].shadowsVisible);
        EXPECT_EQ(-1, results->activeLights.lights[0].shadowCasterIndex);
    }
    // Back on the path that makes local records, so the missing record in the next check can come
    // only from the distance.
    m_Camera.SetRenderingPath(1);
    // A light beyond the quality level's shadow distance keeps its light but shows no shadow.
    QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
    m_MadeIDs.push_back(quality.GetInstanceID());
    Object* previousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
    SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
    quality.SetShadowDistance(30.0f);
    // At z 40 with range 2 the light's nearest point is 38 units away, past the shadow distance of
    // 30. The light itself stays in view.
    shadowed.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 40.0f));
    {
        const auto results = Cull();
        // The earlier manager returns right after the cull and before the checks, since the
        // outcome is already stored in the result.
        SetManagerBySlot(ManagerContext::kQualitySettings, previousQuality);
        EXPECT_EQ(0, results->activeLights.lights[0].shadowsVisible);
        EXPECT_EQ(-1, results->activeLights.lights[0].shadowCasterIndex);
        EXPECT_TRUE(results->shadowedLights.empty());
    }
    {
        // A kind no culling knows (a record changed behind the component's checks).
        Data(shadowed).m_Type = 7;
        TestLogCapture log;
        const auto results = Cull();
        // Only the rectangle light is left. The unknown kind costs its own light an entry and logs
        // one error, and the rest of the cull goes on.
        EXPECT_EQ(1u, results->activeLights.lights.size());
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_EQ("Unsupported light type", log.Errors()[0]);
        // The record gets a known kind back before anything else reads it.
        Data(shadowed).m_Type = kLightPoint;
    }
    settings.SetRealtimeAreaLights(false);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, previous);
}

namespace
{
    // The provider is registered as a plain function with no data pointer of its own, so the test
    // and the callback share this state through s_Provider. The record pointer holds no reference,
    // and a destroyID of 0 means nothing is to be destroyed.
    struct ProviderState
    {
        const SharedLightData* record = nullptr;
        int32_t destroyID = 0;
        std::vector<int> kinds;
    };
    ProviderState s_Provider;

    // A provider appends its entries to the custom list, gives each a reference to its record, and
    // raises the added count by the number of entries appended.
    void ProvideOneSpot(LightCullingJobHeader&, CullResults&, CustomActiveLights& custom, size_t& added, int kind)
    {
        // Logged ahead of the early return, so calls that add nothing are recorded too.
        s_Provider.kinds.push_back(kind);
        if (s_Provider.destroyID != 0)
        {
            if (Object* object = Object::IDToPointer(s_Provider.destroyID))
                GameObjectUtility::DestroyObjectFully(object);
            // Cleared after the first call, so the object is destroyed once, during the spot call
            // and before the provider is asked about point lights.
            s_Provider.destroyID = 0;
        }
        if (kind != kLightSpot || s_Provider.record == nullptr)
            return;
        ActiveLight& entry = custom.lights.emplace_back();
        // The entry gives up one reference when the cull result goes. Without this AddRef that
        // release would eat the test's own reference.
        s_Provider.record->AddRef();
        entry.light = s_Provider.record;
        entry.type = kLightSpot;
        // The entry arrives already classified, so it is counted among the on-screen spots along
        // with the scene's own spot.
        entry.onScreen = 1;
        ++added;
    }
}

TEST_F(LightCullingTests, ProvidersAddEntriesAndEveryReferenceIsGivenBack)
{
    Light& spot = MakeLight(kLightSpot, Vector3f(0.0f, 0.0f, 10.0f), 5.0f);
    Light& doomed = MakeLight(kLightPoint, Vector3f(0.0f, 0.0f, 20.0f), 1.0f);
    // Created with one reference, owned by the test until the Release at the end.
    SharedLightData* custom = SharedLightData::Create(kMemDefault);
    s_Provider = ProviderState();
    s_Provider.record = custom;
    // Destroyed from inside the provider, after the gathering took its record.
    s_Provider.destroyID = doomed.GetGameObject().GetInstanceID();
    // Taken while the component still exists. The cull destroys the light, so from then on only
    // this pointer may be used, not the reference named doomed.
    const SharedLightData* doomedRecord = RecordOf(doomed);
    // The test's own reference keeps the record alive after its component and its entry are gone,
    // so its count can still be read at the end.
    doomedRecord->AddRef();
    GlobalCallbacks::Get().CustomLights().Register(&ProvideOneSpot);
    {
        const auto results = Cull();
        // Registration is global, so it ends right after the one cull that needs it, before any
        // check.
        GlobalCallbacks::Get().CustomLights().Unregister(&ProvideOneSpot);
        EXPECT_EQ((std::vector<int>{ kLightSpot, kLightPoint }), s_Provider.kinds);
        const ActiveLights& active = results->activeLights;
        // The custom spot joins the end of the spots, ahead of the points. The destroyed light
        // still has its entry, since the gathering's reference outlived the component.
        EXPECT_EQ((std::vector<const SharedLightData*>{ RecordOf(spot), custom, doomedRecord }), Records(active));
        EXPECT_EQ(2u, active.onScreenCounts[kActiveSpot]);
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 2 }), std::vector<int32_t>(results->visibleLightRemap.begin(), results->visibleLightRemap.end()));
        // The provider's, the entry's, and this test's.
        EXPECT_EQ(2, custom->GetRefCount());
        // The component's reference went with its object, which leaves the entry's and this
        // test's.
        EXPECT_EQ(2, doomedRecord->GetRefCount());
        // The snapshot's copy takes one more of each.
        RenderSceneSnapshot* snapshot = results->GetOrCreateRenderSceneSnapshot();
        EXPECT_EQ(3u, snapshot->activeLights.lights.size());
        EXPECT_EQ(3, custom->GetRefCount());
        // The component, the entry and the snapshot's copy hold one reference each.
        EXPECT_EQ(3, spot.GetLightData().GetRefCount());
        results->ReleaseRenderSceneSnapshot();
        EXPECT_EQ(2, custom->GetRefCount());
    }
    // The result was destroyed at the end of the block, so each count falls by the entry's share.
    EXPECT_EQ(1, custom->GetRefCount());
    EXPECT_EQ(1, doomedRecord->GetRefCount());
    EXPECT_EQ(1, spot.GetLightData().GetRefCount());
    doomedRecord->Release();
    custom->Release();
    // Leaves no pointer to the freed record in the shared state.
    s_Provider = ProviderState();
}

TEST_F(LightCullingTests, AThousandRandomLightsGiveTheSameEntriesWithAnyWorkerCount)
{
    Random random;
    // A fixed seed gives the same scene on each run, so a mismatch can be reproduced.
    random.SetSeed(1234);
    const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
    for (int i = 0; i < 1000; ++i)
    {
        const int kinds[] = { kLightSpot, kLightPoint, kLightPoint, kLightDirectional };
        const int type = kinds[random.Get() % 4];
        const Vector3f position(signedFloat() * 80.0f, signedFloat() * 80.0f, signedFloat() * 120.0f);
        // A directional draw is kept only when i is a multiple of 50 and otherwise becomes a point
        // light. That leaves 20 places with a one in four chance each, about 5 directional lights
        // among 1000. Intensities start at 0.1, so none is dropped for being too dim.
        Light& light = MakeLight(type == kLightDirectional && i % 50 != 0 ? kLightPoint : type, position, 0.5f + random.GetFloat() * 20.0f,
                                 0.1f + random.GetFloat());
        Data(light).m_Shadows.m_Type = int32_t(random.Get() % 3);
        Data(light).m_RenderMode = int32_t(random.Get() % 3);
    }
    std::vector<std::vector<float>> runs;
    for (int workers : { 0, 1, 8 })
    {
        // The old queue is destroyed before the next one is built; a single reset with a new queue
        // would have both alive for a moment.
        m_Jobs.reset();
        m_Jobs.reset(new CullingTestJobQueue(workers));
        const auto results = Cull();
        const ActiveLights& active = results->activeLights;
        // Every field, as numbers (the record by its place in the light list).
        std::vector<float> values;
        for (const ActiveLight& entry : active.lights)
        {
            // The record is identified by its address modulo 1000003. The remainder stays below
            // 2^24, so a float holds it exactly, and the addresses match between runs because the
            // lights are made only once.
            const float fields[] = { float(reinterpret_cast<uintptr_t>(entry.light) % 1000003), float(entry.shadowCasterIndex), float(entry.shadowsVisible),
                                     float(entry.onScreen), float(entry.bakeMode), float(entry.cullingMask), float(entry.crossesNearPlane),
                                     float(entry.crossesFarPlane), entry.bounds.m_Center.x, entry.bounds.m_Center.y, entry.bounds.m_Center.z,
                                     entry.bounds.m_Extent.x, entry.bounds.m_Extent.y, entry.bounds.m_Extent.z, entry.screenRects[0].x,
                                     entry.screenRects[0].y, entry.screenRects[0].width, entry.screenRects[0].height, float(entry.twoEyes),
                                     float(entry.renderMode), float(entry.type), entry.boundingSphere.x, entry.boundingSphere.w, entry.position.z,
                                     entry.range, entry.brightness, float(entry.offScreen), entry.fade };
            values.insert(values.end(), std::begin(fields), std::end(fields));
        }
        const size_t counts[] = { active.directionalCount, active.onScreenCounts[0], active.onScreenCounts[1], active.offScreenCounts[0],
                                  active.offScreenCounts[1], results->shadowedLights.size(), size_t(active.hasMainLight) };
        for (size_t count : counts)
            values.push_back(float(count));
        // Guards against a hollow pass: three empty or nearly empty lists would also be equal.
        EXPECT_GT(active.onScreenCounts[1], 20u) << workers;
        EXPECT_GT(active.offScreenCounts[1], 5u) << workers;
        runs.push_back(values);
    }
    // Compares lengths and then each value exactly, with no tolerance, so a result that depends on
    // how the work was split shows up even in the last digit. Infinite bounds compare equal; a NaN
    // would fail.
    EXPECT_TRUE(runs[0] == runs[1]) << "1 worker differs from none";
    EXPECT_TRUE(runs[0] == runs[2]) << "8 workers differ from none";
}

TEST_F(LightCullingTests, EachEyeProjectsTheLightWithItsOwnMatrix)
{
    LightCullingCameraData camera;
    // Selects the two eye matrices in place of the single camera matrix, which this test leaves
    // unset.
    camera.stereo = 1;
    Matrix4x4f projection, flip, eyeView, eyeProjection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    // The projection looks along -z while the lights lie at +z, so z is mirrored before
    // projecting.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(projection, flip, eyeProjection);
    // The left eye at x = -1, the right one at x = +1.
    eyeView.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    // A view matrix moves the world opposite to the eye, so the eye at x = -1 gets a translation
    // of +1.
    MultiplyMatrices4x4(eyeProjection, eyeView, camera.eyeWorldToClip[0]);
    eyeView.SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
    MultiplyMatrices4x4(eyeProjection, eyeView, camera.eyeWorldToClip[1]);
    SharedLightData* record = SharedLightData::Create(kMemDefault);
    Rectf rects[2];
    int32_t mask = 0;
    CalculateLightScreenRects(camera, Vector4f(0.0f, 0.0f, 10.0f, 1.0f), *record, rects, mask);
    // One bit for each eye that sees the light: 1 + 2 = 3.
    EXPECT_EQ(3, mask);
    EXPECT_GT(rects[0].x, rects[1].x) << "the left eye sees the light right of its centre";
    EXPECT_NEAR(rects[0].width, rects[1].width, 1e-5f);
    // The gap from the centre to the left eye's near edge must equal the gap on the other side for
    // the right eye. For a box hull with edges at 0.5 and 0.69 against 0.31 and 0.5, both gaps are
    // 0.
    EXPECT_NEAR(0.5f - rects[1].x - rects[1].width, rects[0].x - 0.5f, 1e-5f) << "mirrored";
    // Behind both eyes: nothing projects.
    mask = 0;
    // The rectangles still hold the first call's values, so the zeros below prove that the
    // function clears them itself when nothing projects.
    CalculateLightScreenRects(camera, Vector4f(0.0f, 0.0f, -10.0f, 1.0f), *record, rects, mask);
    EXPECT_EQ(0, mask);
    EXPECT_EQ(0.0f, rects[0].width);
    EXPECT_EQ(0.0f, rects[1].height);
    record->Release();
}

// Hulls wholly in front of the camera are projected point by point, the others clipped face by
// face: both must give the bits the clipped projection of every face gives.
TEST(LightScreenRectTests, EveryHullGivesTheClippedProjectionsRectangle)
{
    LightCullingCameraData camera;
    Matrix4x4f projection, flip;
    projection.SetPerspective(70.0f, 1.5f, 0.3f, 200.0f);
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(projection, flip, camera.worldToClip);
    // One record serves all 4000 rounds; each round rewrites every field that the round depends
    // on.
    SharedLightData* record = SharedLightData::Create(kMemDefault);
    Random random;
    random.SetSeed(99);
    const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
    int clipped = 0, whole = 0, empty = 0;
    for (int i = 0; i < 4000; ++i)
    {
        SharedLightData& light = *record;
        light.m_Type = i % 2 == 0 ? kLightPoint : kLightSpot;
        // Odd multiples of 7, such as 7 and 21, are spots with the override set, so they take the
        // box hull instead of the pyramid.
        light.m_UseBoundingSphereOverride = i % 7 == 0;
        light.m_Range = 0.2f + random.GetFloat() * 15.0f;
        // Cotangents from 0.2 to 4.2 mean half angles from about 79° down to 13°, so both very
        // flat and slim pyramids occur.
        light.m_SpotCotangent = 0.2f + random.GetFloat() * 4.0f;
        // Depths from -40 to 40 put hulls in front of the eye, behind it and across it.
        const Vector3f position(signedFloat() * 30.0f, signedFloat() * 20.0f, signedFloat() * 40.0f);
        const Quaternionf rotation = Normalize(Quaternionf(signedFloat(), signedFloat(), signedFloat(), signedFloat() + 0.01f));
        Matrix4x4f localToWorld, worldToLocal;
        localToWorld.SetTR(position, rotation);
        worldToLocal.SetTRInverse(position, rotation);
        light.SetTransform(localToWorld, worldToLocal);
        const Vector4f sphere(position.x, position.y, position.z, light.m_Range);

        // The reference: every face clipped, as the hull is described.
        Vector3f vertices[24];
        // Sized for the box: 6 faces of 4 vertices make 24. The pyramid needs 5 faces and 4 + 4 ×
        // 3 = 16 vertices.
        uint8_t counts[6];
        int faceCount = 0;
        if (light.m_UseBoundingSphereOverride || light.m_Type != kLightSpot)
            BuildBoxHull(position, sphere.w, faceCount, counts, vertices);
        else
        {
            Vector3f pyramid[5];
            // Point 0 is the tip shared by the four side triangles; points 1 to 4 go round the
            // base.
            SpotPyramidPoints(light.m_LocalToWorld, light.m_Range, light.m_SpotCotangent, pyramid);
            int at = 0;
            for (int k = 1; k <= 4; ++k)
                vertices[at++] = pyramid[k];
            counts[0] = 4;
            for (int k = 0; k < 4; ++k)
            {
                vertices[at++] = pyramid[0];
                vertices[at++] = pyramid[1 + k];
                // The modulo closes the ring: for k = 3 the triangle joins base points 4 and 1.
                vertices[at++] = pyramid[1 + (k + 1) % 4];
                counts[1 + k] = 3;
            }
            faceCount = 5;
        }
        int vertexCount = 0;
        for (int f = 0; f < faceCount; ++f)
            vertexCount += counts[f];
        // Only sorts the rounds for the tallies at the end. The expected rectangle comes from the
        // clipping path either way.
        bool needsClipping = false;
        for (int v = 0; v < vertexCount; ++v)
        {
            const Vector3f& p = vertices[v];
            const Matrix4x4f& m = camera.worldToClip;
            const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
            const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
            // A vertex lies before the near plane when z + w is negative; one such vertex is
            // enough to need clipping.
            needsClipping = needsClipping || w < 0.0f || z + w < 0.0f;
        }
        MinMaxAABB box;
        ProjectedPolygonsBounds(vertices, counts, faceCount, camera.worldToClip, box);
        Rectf expected(0.0f, 0.0f, 0.0f, 0.0f);
        int32_t expectedMask = 0;
        // If every face is clipped away the box keeps its minimum above its maximum, and the
        // expected result is an empty rectangle with mask 0.
        if (box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y)
        {
            // The factors are applied in this form because the comparison is bitwise; an equal
            // formula that rounds differently would fail.
            expected = Rectf((box.m_Min.x + 1.0f) * 0.5f, (box.m_Min.y + 1.0f) * 0.5f, (box.m_Max.x - box.m_Min.x) * 0.5f, (box.m_Max.y - box.m_Min.y) * 0.5f);
            expectedMask = 1;
        }
        else
            ++empty;
        ++(needsClipping ? clipped : whole);

        Rectf rects[2];
        int32_t mask = 0;
        CalculateLightScreenRects(camera, sphere, light, rects, mask);
        ASSERT_EQ(expectedMask, mask) << i;
        // Compares the raw bits, so even 0.0 against -0.0 counts as a difference. The round's
        // number in the message leads back to the failing light.
        ASSERT_EQ(0, std::memcmp(&expected, &rects[0], sizeof(Rectf))) << i << ": " << rects[0].x << " " << rects[0].y << " " << rects[0].width << " "
                                                                       << rects[0].height << " instead of " << expected.x << " " << expected.y << " "
                                                                       << expected.width << " " << expected.height;
    }
    // Both ways were taken, and hulls off screen too.
    EXPECT_GT(clipped, 300);
    EXPECT_GT(whole, 300);
    // Without these counts a change to the random ranges could leave one path untested while the
    // test still passed.
    EXPECT_GT(empty, 100);
    record->Release();
}

TEST_F(LightCullingTests, ShadowCastingLightsGetTheirCasterListsFromTheCameraCull)
{
    QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
    m_MadeIDs.push_back(quality.GetInstanceID());
    Object* previousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
    SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
    quality.GetLevels()[size_t(quality.GetCurrentIndex())].shadows = 2;
    quality.SetShadowDistance(100.0f);
    // The bounds are written straight into the scene's array through the renderer's handle, so a
    // renderer needs no mesh to have a place and a size. Each box reaches 1 unit from its centre.
    const auto makeRenderer = [&](const Vector3f& center, uint32_t castShadows, int layer) -> BaseRenderer* {
        GameObject& gameObject = GameObjectUtility::CreateGameObject("Renderer", true, "Transform", "CullingSceneRenderer", nullptr);
        gameObject.SetLayer(layer);
        m_MadeIDs.push_back(gameObject.GetInstanceID());
        CullingSceneRenderer& renderer = *static_cast<CullingSceneRenderer*>(gameObject.FindComponentByExactType(CullingSceneRenderer::GetTypeStatic()));
        renderer.SetShadowCastingMode(castShadows);
        GetRendererScene().GetBoundingBoxes()[renderer.GetSceneHandle()] = AABB(center, Vector3f(1, 1, 1));
        return &renderer;
    };
    BaseRenderer* near = makeRenderer(Vector3f(0, 0, 10), 1, 0);
    BaseRenderer* far = makeRenderer(Vector3f(0, 0, 20), 1, 0);
    // Behind the camera, yet between the sun and what the camera sees.
    BaseRenderer* behind = makeRenderer(Vector3f(0, 0, -30), 1, 0);
    // This renderer casts no shadows and the next one sits on layer 3. Both are in view, and both
    // must be missing from the caster lists, so their pointers aren't kept.
    makeRenderer(Vector3f(0, 0, 12), 0, 0);
    makeRenderer(Vector3f(0, 0, 14), 1, 3);
    Light& sun = MakeLight(kLightDirectional, Vector3f::zero);
    Data(sun).m_Shadows.m_Type = 1;
    // Every layer but 3, so the renderer on layer 3 is refused by the light's mask and not by its
    // position.
    Data(sun).m_CullingMask = ~(1 << 3);
    // Range 8 around z 15 reaches from 7 to 23. That takes in the boxes at 10 and 20 but not the
    // one at -30, which only the sun's list may hold.
    Light& point = MakeLight(kLightPoint, Vector3f(0, 0, 15), 8.0f);
    Data(point).m_Shadows.m_Type = 1;
    Data(point).m_CullingMask = ~(1 << 3);

    // The list holds indices into the renderer source's nodes, not renderers, so each is looked up
    // there. It reads shadowed.visible without a null check, so it is for records whose casters
    // were culled.
    const auto casters = [](const CullResults& results, const ShadowedLightCullData& shadowed) {
        std::vector<BaseRenderer*> out;
        const VisibleIndexList& list = shadowed.visible[kDynamicRenderers];
        for (int32_t i = 0; i < list.count; ++i)
            out.push_back(results.rendererSources[kDynamicRenderers].nodes[list.indices[i]].renderer);
        return out;
    };
    {
        const auto results = Cull();
        ASSERT_EQ(2u, results->shadowedLights.size());
        const ShadowedLightCullData& sunCasters = results->shadowedLights[0];
        const ShadowedLightCullData& pointCasters = results->shadowedLights[1];
        // Records are matched to their lights through visibleLightIndex, not by assuming that
        // record and entry numbers agree.
        EXPECT_EQ(RecordOf(sun), results->activeLights.lights[size_t(sunCasters.visibleLightIndex)].light);
        EXPECT_EQ(RecordOf(point), results->activeLights.lights[size_t(pointCasters.visibleLightIndex)].light);
        // The list has room for every renderer in the scene, though count tells how many were
        // kept.
        EXPECT_EQ(results->sceneCullingParameters.rendererCount, sunCasters.listCount);
        EXPECT_TRUE(sunCasters.doneFence.IsNull() && pointCasters.doneFence.IsNull()) << "completed by the cull's sync";
        // Casters come in the order the renderers were made, and the one behind the camera is kept
        // because its shadow falls into the view.
        EXPECT_EQ((std::vector<BaseRenderer*>{ near, far, behind }), casters(*results, sunCasters));
        EXPECT_EQ((std::vector<BaseRenderer*>{ near, far }), casters(*results, pointCasters));
        // The sun's caster planes are the record's entry 0 unless the point light came after.
        EXPECT_GT(results->shadowCullData->splitCullingPlanes[0].planeCount, 0);
    }
    {
        // With the shadow-light switch off no light is appended and nothing is culled.
        std::unique_ptr<CullResults> results(new CullResults());
        // The flag must be set before the cull starts, so this block makes its own result instead
        // of calling Cull(), which creates a fresh one.
        results->sceneCullingParameters.updateShadowRecords = 0;
        m_Camera.Cull(*results);
        results->SyncJobs();
        EXPECT_TRUE(results->shadowedLights.empty());
        // The light still has its entry; only the link to a shadow record is gone.
        EXPECT_EQ(-1, results->activeLights.lights[0].shadowCasterIndex);
    }
    // Shadows off in the quality level: the lights are appended, their casters not culled.
    quality.GetLevels()[size_t(quality.GetCurrentIndex())].shadows = 0;
    {
        const auto results = Cull();
        ASSERT_EQ(2u, results->shadowedLights.size());
        // Null, not an empty list, marks casters that were never culled, so readers must test the
        // pointer before using the count.
        EXPECT_EQ(nullptr, results->shadowedLights[0].visible);
        EXPECT_EQ(nullptr, results->shadowedLights[1].visible);
    }
    SetManagerBySlot(ManagerContext::kQualitySettings, previousQuality);
}
