// Lens flares: the fade and the in-view rule, the texture layouts' image cells with their
// half-texel rules, the quads of one flare, the slots and cameras of the manager and the flare
// layer, the occlusion rays (a test 3-D and 2-D world that record what they are asked), and the
// draws on the recording device, one per run of a texture.
#include "Runtime/Rendering/Environment/Flares.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Environment/FlareLayer.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace
{
    struct RayCall
    {
        Vector3f origin;
        Vector3f direction;
        int32_t layerMask;
        float length;
    };

    // A 3-D world that hits when told to and records every ray.
    class RecordingRaycast final : public IRaycast
    {
    public:
        bool Raycast(int32_t, const Ray& ray, int32_t layerMask, int32_t, RaycastHit&, float maxDistance) override
        {
            calls.push_back(RayCall{ ray.origin, ray.direction, layerMask, maxDistance });
            return hits;
        }
        void RaycastAll(int32_t, const Ray&, int32_t, int32_t, dynamic_array<RaycastHit>&, float) override {}
        GameObject* GetHitGameObject(const RaycastHit&) const override { return nullptr; }
        void ParticleWorldCollision(int32_t, const float[4], const ParticleSweepGroup*, size_t, int32_t, const ParticleCollisionParameters&,
                                    dynamic_array<ParticleCollisionRecord>&, dynamic_array<ParticleForceRecord>&) override {}
        void ApplyParticleForces(const dynamic_array<ParticleForceRecord>&) override {}
        void TestParticlesAgainstColliders(ParticleTriggerGroup*, size_t, Collider* const*, int32_t) override {}

        bool hits = false;
        std::vector<RayCall> calls;
    };

    // A 2-D world with a collider on every ray when told so; auto-sync as a setting.
    class RecordingPhysics2D final : public IPhysics2D
    {
    public:
        void FixedUpdate() override {}
        void Update() override {}
        Tarnix::Object* CreateCollision2D(const void*) override { return nullptr; }
        bool GetRayIntersection(int32_t, const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2D*, float distance) override
        {
            calls.push_back(RayCall{ origin, direction, layerMask, distance });
            autoSyncDuringRays = autoSync;
            return hits;
        }
        void CollideParticles(int32_t, const float[4], const ParticleSweepGroup*, size_t, int32_t, const ParticleCollisionParameters&,
                              dynamic_array<ParticleCollisionRecord>&, dynamic_array<ParticleForceRecord>&) override {}
        void TestParticleTriggers(ParticleTriggerGroup*, size_t, Collider2D* const*, int32_t) override {}
        GameObject* GetHitGameObject(const RaycastHit2D&) const override { return nullptr; }
        void ApplyParticleForces(const dynamic_array<ParticleForceRecord>&) override {}
        Vector2f GetRigidbodyVelocity(const Rigidbody2D&) const override { return Vector2f(0, 0); }
        bool IsRigidbodyKinematic(const Rigidbody2D&) const override { return false; }
        void AutoSyncTransforms() override { ++syncs; }
        void SetAutoSyncTransforms(bool value) override { autoSync = value; }
        bool GetAutoSyncTransforms() const override { return autoSync; }
        int32_t CreatePhysicsScene() override { return 1; }
        void DestroyPhysicsScene(int32_t) override {}
        bool IsDefaultPhysicsScene(int32_t) const override { return true; }
        int32_t GetDefaultPhysicsScene() const override { return 1; }
        int32_t GetPhysicsSceneHandle(const Object&) const override { return 1; }
        PhysicsManager2D* AsPhysicsManager2D() override { return nullptr; }

        bool hits = false;
        bool autoSync = true;
        bool autoSyncDuringRays = true;
        int syncs = 0;
        std::vector<RayCall> calls;
    };

    // The flare assets the tests keep, by the IDs their slots and lights name.
    std::map<int32_t, const FlareAsset*> s_TestFlareAssets;

    const FlareAsset* LookUpTestFlareAsset(int32_t id)
    {
        auto found = s_TestFlareAssets.find(id);
        return found != s_TestFlareAssets.end() ? found->second : nullptr;
    }

    class FlaresTests : public RenderTestFixture
    {
    protected:
        FlaresTests() : m_Jobs(1)
        {
            SetFlareAssetLookup(&LookUpTestFlareAsset);
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            SetTimeSource(&m_Clock);
            m_Clock.BeginFrame(0.1);
            m_Settings = CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(m_Settings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Settings);
            BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLensFlare);
            setting.m_Mode = 1;
            setting.m_Shader = PPtr<Shader>(&MakeShader({""}));
            m_RenderSettings = CreateObjectFromCode<RenderSettings>();
            m_ObjectIDs.push_back(m_RenderSettings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kRenderSettings, m_RenderSettings);
            m_Camera = &MakeCamera("Camera");
            m_Layer = static_cast<FlareLayer*>(GameObjectUtility::AddComponent(m_Camera->GetGameObject(), FlareLayer::GetTypeStatic()));
            GetRenderManager().SetCurrentCamera(m_Camera);
        }
        ~FlaresTests() override
        {
            for (int index : m_Slots)
                Flares().DeleteFlare(index);
            SetIRaycast(nullptr);
            SetIPhysics2D(nullptr);
            GetRenderManager().SetCurrentCamera(nullptr);
            SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
            SetTimeSource(nullptr);
            SetFlareAssetLookup(nullptr);
            s_TestFlareAssets.clear();
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
        }

        static FlareManager& Flares() { return *GetFlareManagerPtr(); }

        Texture2D& MakeTexture(int size)
        {
            Texture2D& texture = *CreateObjectFromCode<Texture2D>();
            m_ObjectIDs.push_back(texture.GetInstanceID());
            EXPECT_TRUE(texture.InitTexture(size, size, kTexFormatRGBA8, 0, 1, 1, nullptr));
            return texture;
        }

        // The ID the lookup resolves to the asset (0 for none).
        static int32_t AssetID(const FlareAsset* asset)
        {
            if (asset == nullptr)
                return 0;
            for (const auto& known : s_TestFlareAssets)
                if (known.second == asset)
                    return known.first;
            const int32_t id = 9000 + int32_t(s_TestFlareAssets.size());
            s_TestFlareAssets[id] = asset;
            return id;
        }

        // A flare slot at position (the camera at the origin looks down +z) of the asset.
        int AddFlare(const Vector3f& position, const FlareAsset* asset, bool directional = false)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Flare", true, "Transform", nullptr);
            m_MadeIDs.push_back(object.GetInstanceID());
            object.GetTransformPtr()->SetPosition(position);
            const int index = Flares().AddFlare(1);
            m_Slots.push_back(index);
            Flares().UpdateFlare(index, AssetID(asset), object.GetTransformPtr(), directional, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);
            return index;
        }

        float Brightness(int index) const { return (*Flares().GetBrightness(*m_Camera))[size_t(index)]; }

        CullingTestJobQueue m_Jobs;
        ManualClock m_Clock;
        GraphicsSettings* m_Settings = nullptr;
        RenderSettings* m_RenderSettings = nullptr;
        Camera* m_Camera = nullptr;
        FlareLayer* m_Layer = nullptr;
        std::vector<int> m_Slots;
    };

    void ExpectRect(float uLow, float vLow, float uHigh, float vHigh, const Rectf& rect)
    {
        EXPECT_FLOAT_EQ(uLow, rect.x);
        EXPECT_FLOAT_EQ(vLow, rect.y);
        EXPECT_FLOAT_EQ(uHigh, rect.x + rect.width);
        EXPECT_FLOAT_EQ(vHigh, rect.y + rect.height);
    }
}

TEST(FlareFadeTests, SpeedThreeAtATenthFadesOutInSevenFramesAndInInFour)
{
    float occluded = 1.0f, visible = 0.0f;
    int outFrames = 0, inFrames = 0;
    while (occluded > 0.0f && outFrames < 100)
    {
        occluded = FadeFlareBrightness(occluded, false, 3.0f, 0.1f);
        ++outFrames;
    }
    while (visible < 1.0f && inFrames < 100)
    {
        visible = FadeFlareBrightness(visible, true, 3.0f, 0.1f);
        ++inFrames;
    }
    EXPECT_EQ(7, outFrames);
    EXPECT_EQ(4, inFrames);
    EXPECT_EQ(0.0f, occluded);
    EXPECT_EQ(1.0f, visible);
}

TEST(FlareFadeTests, OnlyPointsStrictlyInsideTheViewportAndNearerThanFarAreInView)
{
    struct Case
    {
        Vector3f point;
        bool directional;
        bool inView;
    } cases[] = {
        { Vector3f(0.5f, 0.5f, 10.0f), false, true },
        { Vector3f(0.0f, 0.5f, 10.0f), false, false },
        { Vector3f(1.0f, 0.5f, 10.0f), false, false },
        { Vector3f(0.5f, 0.0f, 10.0f), false, false },
        { Vector3f(0.5f, 1.0f, 10.0f), true, false },
        { Vector3f(0.5f, 0.5f, 100.0f), false, false },
        { Vector3f(0.5f, 0.5f, 100.0f), true, true },
        { Vector3f(NAN, 0.5f, 10.0f), true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.point.x * 100 + c.point.y);
        EXPECT_EQ(c.inView, IsFlareInView(c.point, c.directional, 100.0f));
    }
}

TEST(FlareImageTests, ImageCellsFollowTheLayoutsAndTheirHalfTexelRules)
{
    const Vector2f half(0.01f, 0.02f);
    // Image 0 of layouts 0 and 1: only layout 0 starts half a texel in.
    ExpectRect(0.01f, 0.02f, 0.99f, 0.48f, FlareImageRect(0, 0, half));
    ExpectRect(0.0f, 0.0f, 0.99f, 0.48f, FlareImageRect(1, 0, half));
    // Layout 0's small images on a 2 x 2 grid over the lower half.
    ExpectRect(0.51f, 0.77f, 0.99f, 0.98f, FlareImageRect(0, 4, half));
    // Layout 1: the medium images keep their lower edges, the small ones do not.
    ExpectRect(0.0f, 0.75f, 0.49f, 0.98f, FlareImageRect(1, 2, half));
    ExpectRect(0.76f, 0.52f, 0.99f, 0.605f, FlareImageRect(1, 4, half));
    // Grids of layouts 2 to 5.
    ExpectRect(0.01f, 0.02f, 0.99f, 0.98f, FlareImageRect(2, 0, half));
    ExpectRect(0.26f, 0.27f, 0.49f, 0.48f, FlareImageRect(5, 5, half));
    ExpectRect(1.0f / 3.0f + 0.01f, 0.02f, 2.0f / 3.0f - 0.01f, 1.0f / 3.0f - 0.02f, FlareImageRect(4, 1, half));
    // Beyond a layout's cells the rectangle leaves 0-1.
    EXPECT_GE(FlareImageRect(0, 5, half).y, 1.0f);
    EXPECT_GE(FlareImageRect(1, 11, half).y, 1.0f);
    EXPECT_GE(FlareImageRect(2, 1, half).y, 1.0f);
    EXPECT_GE(FlareImageRect(3, 4, half).y, 1.0f);
}

TEST(FlareImageTests, AQuadSitsAlongTheAxisToTheCentreWithFlippedVAndGammaBrightness)
{
    FlareElement elements[2];
    elements[0].imageIndex = 0;
    elements[0].position = 0.0f;
    elements[0].size = 10.0f;
    elements[0].color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    elements[0].useLightColor = false;
    elements[1] = elements[0];
    elements[1].position = 0.5f;
    elements[1].rotate = true;
    FlareDrawSource flare{};
    flare.worldToCamera = Matrix4x4f::identity;
    flare.cameraToWorld = Matrix4x4f::identity;
    flare.brightness = 0.5f;
    flare.textureLayout = 2;
    flare.position = Vector3f(3.0f, 4.0f, -10.0f);
    flare.elementCount = 2;
    flare.elements = elements;
    FlareVertex vertices[8];
    uint16_t indices[12];
    WriteFlareGeometry(flare, 4, vertices, indices);
    const uint16_t expectedIndices[12] = { 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11 };
    EXPECT_EQ(0, std::memcmp(expectedIndices, indices, sizeof(indices)));
    // Half size 10 x z x 0.01 = -1: the corners centre - a, centre + (a.y, -a.x), ...
    const float h = -1.0f;
    EXPECT_FLOAT_EQ(3.0f - h, vertices[0].position.x);
    EXPECT_FLOAT_EQ(4.0f - h, vertices[0].position.y);
    EXPECT_FLOAT_EQ(-10.0f, vertices[0].position.z);
    EXPECT_FLOAT_EQ(3.0f + h, vertices[1].position.x);
    EXPECT_FLOAT_EQ(4.0f - h, vertices[1].position.y);
    EXPECT_FLOAT_EQ(3.0f + h, vertices[2].position.x);
    EXPECT_FLOAT_EQ(4.0f + h, vertices[2].position.y);
    // uv: (uHigh, 1 - vLow), (uLow, 1 - vLow), (uLow, 1 - vHigh), (uHigh, 1 - vHigh).
    EXPECT_FLOAT_EQ(1.0f, vertices[0].u);
    EXPECT_FLOAT_EQ(1.0f, vertices[0].v);
    EXPECT_FLOAT_EQ(0.0f, vertices[1].u);
    EXPECT_FLOAT_EQ(0.0f, vertices[2].v);
    // The colour scaled by the sRGB curve of 0.5 (0.7354).
    EXPECT_EQ(ColorRGBA32(188, 94, 47, 188), vertices[0].color);
    // Half-way to the centre, turned along the axis (0.6, 0.8) at 1.4 times the size.
    const Vector3f centre(1.5f, 2.0f, -10.0f);
    EXPECT_NEAR(centre.x - 0.6f * h * 1.4f, vertices[4].position.x, 1e-5f);
    EXPECT_NEAR(centre.y - 0.8f * h * 1.4f, vertices[4].position.y, 1e-5f);
    EXPECT_NEAR(centre.x + 0.8f * h * 1.4f, vertices[5].position.x, 1e-5f);
    EXPECT_NEAR(centre.y - 0.6f * h * 1.4f, vertices[5].position.y, 1e-5f);
}

TEST_F(FlaresTests, SlotsAreReusedAndEveryCameraStartsEachAtZero)
{
    ASSERT_TRUE(Flares().HasCamera(*m_Camera));
    const int first = Flares().AddFlare(1);
    const int second = Flares().AddFlare(1);
    m_Slots = { first, second };
    EXPECT_EQ(first + 1, second);
    ASSERT_EQ(Flares().GetEntries().size(), Flares().GetBrightness(*m_Camera)->size());
    Flares().DeleteFlare(first);
    EXPECT_FALSE(Flares().GetEntries()[size_t(first)].used);
    EXPECT_EQ(first, Flares().AddFlare(0));
    EXPECT_TRUE(Flares().GetEntries()[size_t(first)].used);
    EXPECT_EQ(3.0f, Flares().GetEntries()[size_t(first)].fadeSpeed);

    // The layer's camera leaves with the layer and comes back with fresh brightness.
    m_Layer->SetEnabled(false);
    EXPECT_FALSE(Flares().HasCamera(*m_Camera));
    Camera& other = MakeCamera("Other");
    EXPECT_FALSE(Flares().HasCamera(other));
    m_Layer->SetEnabled(true);
    EXPECT_TRUE(Flares().HasCamera(*m_Camera));
}

TEST_F(FlaresTests, AnUnoccludedFlareInViewFadesInAndRaysAreCastThroughItsLayers)
{
    RecordingRaycast raycast;
    RecordingPhysics2D physics2D;
    SetIRaycast(&raycast);
    SetIPhysics2D(&physics2D);
    const int point = AddFlare(Vector3f(0, 0, 10.0f), nullptr);
    Flares().UpdateVisibility(*m_Camera);
    EXPECT_FLOAT_EQ(0.3f, Brightness(point));
    ASSERT_GE(raycast.calls.size(), 1u);
    EXPECT_EQ(Vector3f(0, 0, 1), raycast.calls[0].direction);
    EXPECT_FLOAT_EQ(10.0f, raycast.calls[0].length);
    EXPECT_EQ(~6, raycast.calls[0].layerMask);
    ASSERT_GE(physics2D.calls.size(), 1u);
    EXPECT_EQ(1, physics2D.syncs);
    EXPECT_FALSE(physics2D.autoSyncDuringRays);
    EXPECT_TRUE(physics2D.autoSync);

    // Once a frame: a second pass in the same frame fades nothing.
    Flares().UpdateVisibility(*m_Camera);
    EXPECT_FLOAT_EQ(0.3f, Brightness(point));

    // A 2-D collider on the ray occludes: half a step down per frame.
    physics2D.hits = true;
    m_Clock.BeginFrame(0.1);
    Flares().UpdateVisibility(*m_Camera);
    EXPECT_FLOAT_EQ(0.15f, Brightness(point));
    // So does a 3-D one, before the 2-D world is asked.
    physics2D.hits = false;
    raycast.hits = true;
    const size_t asked2D = physics2D.calls.size();
    m_Clock.BeginFrame(0.1);
    Flares().UpdateVisibility(*m_Camera);
    EXPECT_FLOAT_EQ(0.0f, Brightness(point));
    EXPECT_EQ(asked2D, physics2D.calls.size());
}

TEST_F(FlaresTests, DirectionalFlaresCastTheLongRayAndEdgeFlaresFadeOut)
{
    RecordingRaycast raycast;
    SetIRaycast(&raycast);
    // The light shines towards the camera: its flare lies straight ahead, where the ray goes.
    const int sun = AddFlare(Vector3f(0, 0, 0), nullptr, true);
    GameObject& object = *Flares().GetEntries()[size_t(sun)].transform->GetGameObjectPtr();
    object.GetTransformPtr()->SetRotation(Quaternionf(0, 1, 0, 0));
    Flares().UpdateVisibility(*m_Camera);
    ASSERT_EQ(1u, raycast.calls.size());
    EXPECT_FLOAT_EQ(10000.0f, raycast.calls[0].length);
    EXPECT_NEAR(1.0f, raycast.calls[0].direction.z, 1e-5f);
    EXPECT_FLOAT_EQ(0.3f, Brightness(sun));

    // Left of the view: no ray (the sun's alone), no brightness.
    raycast.calls.clear();
    const Vector3f edge = m_Camera->ViewportToWorldPoint(Vector3f(-0.1f, 0.5f, 10.0f));
    const int side = AddFlare(edge, nullptr);
    m_Clock.BeginFrame(0.1);
    Flares().UpdateVisibility(*m_Camera);
    EXPECT_EQ(0.0f, Brightness(side));
    EXPECT_EQ(1u, raycast.calls.size());
}

TEST_F(FlaresTests, FlaresDrawInOneDrawPerRunOfATextureAndNotForACameraWithoutALayer)
{
    Texture2D& a = MakeTexture(16);
    Texture2D& b = MakeTexture(16);
    FlareAsset first, second, third;
    first.textureID = a.GetInstanceID();
    first.elements.push_back(FlareElement());
    first.elements.push_back(FlareElement());
    second = first;
    third = first;
    third.textureID = b.GetInstanceID();
    AddFlare(Vector3f(0, 0, 10.0f), &first);
    AddFlare(Vector3f(1, 0, 10.0f), &second);
    AddFlare(Vector3f(-1, 0, 10.0f), &third);
    m_Device.ClearCalls();
    Flares().RenderFlares(m_Camera->GetWorldToCameraMatrix());
    ASSERT_EQ(2u, m_Device.GetDraws().size());
    ASSERT_EQ(2u, m_Device.GetDraws()[0].ranges.size());
    EXPECT_EQ(12u, m_Device.GetDraws()[0].ranges[1].indexCount);
    EXPECT_EQ(8u, m_Device.GetDraws()[0].ranges[1].firstVertex);
    ASSERT_EQ(1u, m_Device.GetDraws()[1].ranges.size());
    EXPECT_EQ(24u * 2, m_Device.GetDraws()[1].ranges[0].firstIndexByte);

    // Alternating textures: a draw per flare.
    third.textureID = a.GetInstanceID();
    second.textureID = b.GetInstanceID();
    m_Device.ClearCalls();
    Flares().RenderFlares(m_Camera->GetWorldToCameraMatrix());
    EXPECT_EQ(3u, m_Device.GetDraws().size());

    // Without the layer the camera keeps no brightness and draws nothing.
    m_Layer->SetEnabled(false);
    m_Device.ClearCalls();
    Flares().RenderFlares(m_Camera->GetWorldToCameraMatrix());
    EXPECT_TRUE(m_Device.GetDraws().empty());
    EXPECT_EQ(nullptr, Flares().GetBrightness(*m_Camera));
}

TEST_F(FlaresTests, ALightKeepsAFlareSlotWhileItsFlareResolvesAndItIsOn)
{
    Texture2D& texture = MakeTexture(16);
    FlareAsset asset;
    asset.textureID = texture.GetInstanceID();
    asset.elements.push_back(FlareElement());
    const int32_t assetID = AssetID(&asset);
    GameObject& object = GameObjectUtility::CreateGameObject("Lamp", true, "Transform", "Light", nullptr);
    m_MadeIDs.push_back(object.GetInstanceID());
    object.SetLayer(4);
    object.GetTransformPtr()->SetPosition(Vector3f(0, 0, 10.0f));
    Light& light = *static_cast<Light*>(object.FindComponentByExactType(Light::GetTypeStatic()));
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(-1, light.GetFlareHandle());
    // A reference nothing resolves takes no slot.
    light.SetFlare(PPtr<Flare>(assetID + 1));
    EXPECT_EQ(-1, light.GetFlareHandle());

    light.SetFlare(PPtr<Flare>(assetID));
    const int handle = light.GetFlareHandle();
    ASSERT_NE(-1, handle);
    auto entry = [&]() -> const FlareEntry& { return Flares().GetEntries()[size_t(handle)]; };
    EXPECT_TRUE(entry().used);
    EXPECT_EQ(assetID, entry().assetID);
    EXPECT_EQ(object.GetTransformPtr(), entry().transform);
    EXPECT_FALSE(entry().directional);
    EXPECT_EQ(1u, entry().systemIndex);
    // The per-light colour (gamma space here), the layer's bit, layers 1 and 2 ignored by the
    // rays, the render settings' strength and fade speed.
    const Vector4f& constant = light.GetLightData().m_ShaderConstants.color;
    EXPECT_FLOAT_EQ(constant.x, entry().color.r);
    EXPECT_FLOAT_EQ(constant.y, entry().color.g);
    EXPECT_FLOAT_EQ(constant.z, entry().color.b);
    EXPECT_NE(entry().color.r, entry().color.g);
    EXPECT_EQ(1u << 4, entry().layerMask);
    EXPECT_EQ(6u, entry().ignoredLayers);
    EXPECT_EQ(m_RenderSettings->GetFlareStrength(), entry().brightness);
    EXPECT_EQ(m_RenderSettings->GetFlareFadeSpeed(), entry().fadeSpeed);
    m_Device.ClearCalls();
    Flares().RenderFlares(m_Camera->GetWorldToCameraMatrix());
    EXPECT_EQ(1u, m_Device.GetDraws().size());

    // A directional light's flare is directional.
    light.GetWritableLightData().m_Type = kLightDirectional;
    light.Precompute();
    EXPECT_TRUE(entry().directional);

    // Off: the slot is free; on again: the light takes it back.
    light.SetEnabled(false);
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_FALSE(entry().used);
    light.SetEnabled(true);
    EXPECT_EQ(handle, light.GetFlareHandle());

    // Once the asset no longer resolves, the render settings' refresh frees the slot.
    s_TestFlareAssets.erase(assetID);
    m_RenderSettings->RefreshLightHalosAndFlares(2);
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_FALSE(entry().used);

    // A destroyed light gives its slot back.
    light.SetFlare(PPtr<Flare>(AssetID(&asset)));
    ASSERT_EQ(handle, light.GetFlareHandle());
    GameObjectUtility::DestroyObjectFully(&object);
    EXPECT_FALSE(entry().used);
}

namespace
{
    // Renders both eyes; each eye's view is the camera's (at the origin, looking down +z)
    // moved 0.03 sideways.
    class FlareTestVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return true; }
        float GetEyeAspect(const Rectf&, int, int) const override { return 1.0f; }
        Matrix4x4f GetEyeViewMatrix(const Camera&, int eye) const override
        {
            Matrix4x4f view = Matrix4x4f::identity;
            view.Get(2, 2) = -1.0f;
            view.Get(0, 3) = eye == 0 ? 0.03f : -0.03f;
            return view;
        }
    };

    // Only the camera's own steps draw.
    class FlareStepsOnly final : public CameraPerformRenderFunction
    {
    public:
        void operator()(Camera*, int, CullResults*) const override {}
    };

    // One render for the eyes, as a single-pass device asks for it: under the double-wide flag.
    class DoubleWideEye final : public CameraPerformEyeFunction
    {
    public:
        void operator()(Camera* camera, CullResults* results, uint32_t flags) const override
        {
            static const FlareStepsOnly s_Steps;
            CameraRenderMatrices matrices;
            camera->GetMatricesAndPosition(matrices);
            camera->Render(*results, GetDefaultPassContext(), &matrices, flags | kRenderFlagSinglePassStereo, s_Steps, nullptr, nullptr);
        }
    };
}

TEST_F(FlaresTests, UnderAStereoFlagEachEyeDrawsTheFlaresWithItsViewFacingTheCameraInWorldSpace)
{
    Texture2D& texture = MakeTexture(16);
    FlareAsset asset;
    asset.textureID = texture.GetInstanceID();
    FlareElement halfway;
    halfway.position = 0.5f;
    asset.elements.push_back(halfway);
    const int slot = AddFlare(Vector3f(0, 0, 10.0f), &asset);
    // The centre of each draw's quad, and its first corner from there.
    std::vector<Vector3f> firstCorners;
    auto centres = [&] {
        std::vector<Vector3f> out;
        firstCorners.clear();
        for (const NullGfxDevice::RecordedDraw& draw : m_Device.GetDraws())
        {
            const DrawBuffersRange& range = draw.ranges[0];
            FlareVertex quad[4];
            const size_t first = size_t(range.baseVertex) + range.firstVertex;
            std::memcpy(quad, m_Device.GetBufferData(draw.streams[0].buffer) + draw.streams[0].offset + first * sizeof(FlareVertex), sizeof(quad));
            out.push_back((quad[0].position + quad[1].position + quad[2].position + quad[3].position) * 0.25f);
            firstCorners.push_back(quad[0].position - out.back());
        }
        return out;
    };

    // Mono: once, in camera space.
    m_Device.ClearCalls();
    CullResults results;
    m_Camera->Cull(results);
    m_Camera->Render(results, GetDefaultPassContext(), nullptr, kRenderFlagSetupRenderTarget, FlareStepsOnly(), nullptr, nullptr);
    std::vector<Vector3f> mono = centres();
    ASSERT_EQ(1u, mono.size());
    EXPECT_NEAR(-10.0f, mono[0].z, 1e-4f);
    // Half size 10 x z x 0.01 = -1: the first corner right of and above the centre.
    const Vector3f monoCorner = firstCorners[0];
    EXPECT_NEAR(1.0f, monoCorner.x, 1e-4f);
    EXPECT_NEAR(1.0f, monoCorner.y, 1e-4f);
    EXPECT_TRUE(m_Device.stereoTargets.empty());

    // Stereo, the per-eye loop rendering both eyes at each of its two turns: eye 0, then eye
    // 1, each half-way from the flare to its own view's centre, in world space, and the stereo
    // target back to the eyes the camera targets.
    FlareTestVRDevice vr;
    SetIVRDevice(&vr);
    m_Camera->SetTargetEye(3);
    m_Device.ClearCalls();
    m_Clock.BeginFrame(0.1);
    const DoubleWideEye eye;
    m_Camera->StereoRender(kRenderFlagSetupRenderTarget, 0, &eye);
    SetIVRDevice(nullptr);
    EXPECT_EQ((std::vector<int>{ 1, 2, 3, 1, 2, 3 }), m_Device.stereoTargets);
    const std::vector<Vector3f> stereo = centres();
    ASSERT_EQ(4u, stereo.size());
    for (size_t i = 0; i < stereo.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(i % 2 == 0 ? -0.015f : 0.015f, stereo[i].x, 1e-4f);
        EXPECT_NEAR(10.0f, stereo[i].z, 1e-4f);
        // Facing the camera as the mono quad does.
        EXPECT_NEAR(monoCorner.x, firstCorners[i].x, 1e-3f);
        EXPECT_NEAR(monoCorner.y, firstCorners[i].y, 1e-3f);
    }
    // Four draws of the frame, one fade step.
    EXPECT_FLOAT_EQ(0.6f, Brightness(slot));
}
