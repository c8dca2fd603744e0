// Light-probe proxy volumes: grid sizes from the probe density or the custom counts, the boxes
// of the three bounding modes, the texture pairs, and the cells' harmonics and occlusion written
// into the combined texture from the scene's light probes.
#include "Runtime/Rendering/Probes/LightProbeProxyVolume.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Probes/LightProbeProxyVolumeManager.h"
#include "Runtime/Rendering/Probes/LightProbeTestSupport.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Gives each test a fresh volume and tracks the game objects it creates by instance id. The
    // destructor looks the ids up again, so no stored pointer has to stay valid throughout a test.
    class LightProbeProxyVolumeTests : public RenderTestFixture
    {
    protected:
        ~LightProbeProxyVolumeTests() override
        {
            // The volume has no destructor of its own, so its textures would outlive the test
            // without this call.
            m_Volume.DestroyTextures();
            for (int id : m_GameObjects)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
        }
        GameObject& MakeGameObject(const Vector3f& position, Transform* parent = nullptr)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Volume", true, "Transform", nullptr);
            m_GameObjects.push_back(gameObject.GetInstanceID());
            Transform& transform = *gameObject.GetTransformPtr();
            // Parenting comes before the position, so the final placement is the one asked for.
            if (parent != nullptr)
                transform.SetParent(parent);
            transform.SetPosition(position);
            return gameObject;
        }
        // A proxy-volume renderer whose world box is centre +- extents.
        BoundedTestRenderer& AddRenderer(GameObject& gameObject, const Vector3f& centre, const Vector3f& extents)
        {
            BoundedTestRenderer& renderer =
                *static_cast<BoundedTestRenderer*>(GameObjectUtility::AddComponent(gameObject, BoundedTestRenderer::GetTypeStatic()));
            // Usage 2 is what makes a renderer count for proxy volumes; with another value the
            // bounds would ignore it.
            renderer.SetLightProbeUsage(2);
            // The local box, the matrix and the world box are set separately and must agree: a box
            // around the origin, moved by the centre. Extents are half sizes, so 2 makes a box 4
            // units wide.
            renderer.bounds.localAABB = AABB(Vector3f(0, 0, 0), extents);
            renderer.bounds.worldMatrix.SetTranslate(centre);
            renderer.bounds.worldAABB = AABB(centre, extents);
            return renderer;
        }

        // The volume's cells are evaluated on jobs. Being declared first, the queue is built
        // before the volume and destroyed after it.
        CullingTestJobQueue m_Jobs{ 2 };
        LightProbeProxyVolume m_Volume;
        std::vector<int> m_GameObjects;
    };
}

// Covers both sources of a cell count, the density and the custom numbers, and then the split of
// cells into jobs.
TEST(LightProbeProxyVolumeGridTests, CellCountsRoundToTheNearerPowerOfTwoAndStayWithin32)
{
    struct Case
    {
        float density;
        float size;
        uint32_t expected;
    };
    // Density times size gives 5 in the first row, nearer to 4 than to 8, and 6 in the second, a
    // tie that goes up to 8. Tiny products end at 1. The fourth row expects 4 although 5 * 3 is
    // 15; a density of 1 would give 3, a tie between 2 and 4 that goes up.
    const Case automatic[] = { { 0.5f, 10.0f, 4 }, { 0.5f, 12.0f, 8 }, { 1.0f, 0.1f, 1 }, { 5.0f, 3.0f, 4 }, { 0.001f, 100.0f, 1 } };
    for (const Case& c : automatic)
        EXPECT_EQ(c.expected, AutomaticCellCount(c.density, c.size)) << c.density << " " << c.size;

    LightProbeProxyVolume volume;
    // Custom counts need no bounds, so UpdateBounds is not called. They are held within 1 to 32
    // but not rounded to a power of two: 0 becomes 1, 40 becomes 32 and 7 stays.
    volume.resolutionMode = 1;
    volume.customResolution[0] = 0;
    volume.customResolution[1] = 40;
    volume.customResolution[2] = 7;
    volume.UpdateResolution();
    EXPECT_EQ(1u, volume.resolution[0]);
    EXPECT_EQ(32u, volume.resolution[1]);
    EXPECT_EQ(7u, volume.resolution[2]);
    // 100 cells are one full batch of 64 and a second of 36, while exactly 64 cells need no extra
    // batch.
    EXPECT_EQ(2u, ProxyVolumeBatchCount(100));
    EXPECT_EQ(1u, ProxyVolumeBatchCount(64));
}

// Takes one volume through modes 1, 0 and 2 in turn, adding a renderer after the first, so later
// steps build on the state left by earlier ones.
TEST_F(LightProbeProxyVolumeTests, TheBoundsOfEachModeAroundTheRenderers)
{
    GameObject& owner = MakeGameObject(Vector3f(3, 4, 5));
    m_Volume.gameObject = &owner;
    // In world mode the volume's own space is the world, so even the local bounds are centred on
    // the game object's position.
    m_Volume.boundingBoxMode = 1;
    m_Volume.UpdateBounds();
    EXPECT_EQ(Vector3f(3, 4, 5), m_Volume.localBounds.GetCenter()) << "no renderers: a unit box at the game object";
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), m_Volume.localBounds.GetExtent());

    // The first child has no renderer; the second one's box alone makes the volume's, without
    // the unit box around the origin.
    GameObject& empty = MakeGameObject(Vector3f(3, 4, 5), owner.GetTransformPtr());
    (void)empty;
    // This child sits 3 units along x from the owner, and its renderer's box is centred on it.
    GameObject& lit = MakeGameObject(Vector3f(6, 4, 5), owner.GetTransformPtr());
    AddRenderer(lit, Vector3f(6, 4, 5), Vector3f(1, 1, 1));
    m_Volume.boundingBoxMode = 0;
    m_Volume.UpdateBounds();
    // The renderer's world centre (6, 4, 5) less the owner's position (3, 4, 5) leaves (3, 0, 0).
    EXPECT_EQ(Vector3f(3, 0, 0), m_Volume.localBounds.GetCenter()) << "in the game object's space";
    EXPECT_EQ(Vector3f(1, 1, 1), m_Volume.localBounds.GetExtent());
    // An inverted infinite box is the empty start for growing bounds: the first box added replaces
    // both corners.
    MinMaxAABB combined(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    Matrix4x4f identity;
    identity.SetIdentity();
    // With the identity as world-to-volume matrix the result stays in world space: the centre (6,
    // 4, 5) minus and plus 1 on each axis.
    CombinedProxyVolumeBounds(identity, owner, combined);
    EXPECT_EQ(Vector3f(5, 3, 4), combined.m_Min);
    EXPECT_EQ(Vector3f(7, 5, 6), combined.m_Max);

    m_Volume.boundingBoxMode = 2;
    // The custom size is infinite by default, which stands for a box not chosen yet. This update
    // fills it with the full size, twice the extent of 1, and takes the origin from the automatic
    // centre.
    m_Volume.UpdateBounds();
    EXPECT_EQ(Vector3f(2, 2, 2), m_Volume.boxSize) << "the custom box starts as the automatic one";
    EXPECT_EQ(Vector3f(3, 0, 0), m_Volume.boxOrigin);
    // The origin is carried by the box-to-world matrix, so the local box stays centred on zero
    // while the world centre is (3, 4, 5) + (3, 0, 0).
    EXPECT_EQ(Vector3f(0, 0, 0), m_Volume.localBounds.GetCenter());
    EXPECT_EQ(Vector3f(6, 4, 5), m_Volume.worldBounds.GetCenter());
}

// The grid is written by hand and the volume has no game object, so only the resolution and the
// realtime flag decide what is created or destroyed.
TEST_F(LightProbeProxyVolumeTests, TexturePairsFollowTheGridAndTheRealtimeGI)
{
    m_Volume.resolution[0] = 8;
    m_Volume.resolution[1] = 2;
    m_Volume.resolution[2] = 3;
    m_Volume.EnsureTextures(true);
    for (int pair = 0; pair < 2; ++pair)
    {
        Texture3D* texture = m_Volume.GetCurrentTexture(pair);
        ASSERT_NE(nullptr, texture);
        // Each cell takes four texels along the row, so 8 cells make a width of 32. Height and
        // depth hold one texel per cell.
        EXPECT_EQ(32, texture->GetDataWidth());
        EXPECT_EQ(2, texture->GetDataHeight());
        EXPECT_EQ(3, texture->GetDepth());
    }
    EXPECT_STREQ("LPPV_RealtimeSHCoefficients", m_Volume.GetCurrentTexture(1)->GetName());
    ProxyVolumeRenderData data;
    m_Volume.FillRenderData(data);
    // The texel size is one over the texture width, 1 / 32, which a float holds exactly, so the
    // comparison needs no tolerance.
    EXPECT_EQ(0.03125f, data.texelSize);
    EXPECT_EQ(m_Volume.GetCurrentTexture(0)->GetInstanceID(), data.shTexture);

    // The id is kept because the next call resets the slot to 0. Looking it up afterwards shows
    // that the texture itself is gone and not merely forgotten.
    const int32_t realtime = m_Volume.textures[2];
    m_Volume.EnsureTextures(false);
    EXPECT_EQ(0, m_Volume.textures[2]);
    EXPECT_EQ(nullptr, Object::IDToPointer(realtime)) << "destroyed";
    // Without a realtime pair the record must still name a texture, the one from the default
    // record.
    ProxyVolumeRenderData defaults;
    InitDefaultProxyVolumeRenderData(defaults);
    m_Volume.FillRenderData(data);
    EXPECT_EQ(defaults.realtimeSHTexture, data.realtimeSHTexture);

    // Another size makes the pair again.
    const int32_t before = m_Volume.textures[0];
    // Only the x count changes, so a difference in width alone, 32 to 16, has to be enough for a
    // rebuild.
    m_Volume.resolution[0] = 4;
    m_Volume.EnsureTextures(false);
    EXPECT_NE(before, m_Volume.textures[0]);
    EXPECT_EQ(16, m_Volume.GetCurrentTexture(0)->GetDataWidth());
}

namespace
{
    // The barycentric weights of p in the tetrahedron, by Cramer's rule in double precision.
    void Barycentric(const Vector3f corners[4], const Vector3f& p, double out[4])
    {
        // The determinant of three row vectors, expanded along the first.
        auto det3 = [](const double a[3], const double b[3], const double c[3]) {
            return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
        };
        double c[3][3], d[3];
        for (int k = 0; k < 3; ++k)
        {
            // One operand is widened before subtracting, so the edge from the fourth corner is
            // formed in double precision.
            c[k][0] = double(corners[k].x) - corners[3].x;
            c[k][1] = double(corners[k].y) - corners[3].y;
            c[k][2] = double(corners[k].z) - corners[3].z;
        }
        d[0] = double(p.x) - corners[3].x;
        d[1] = double(p.y) - corners[3].y;
        d[2] = double(p.z) - corners[3].z;
        // Six times the signed volume of the tetrahedron. It must not be zero, so the corners may
        // not lie in one plane; its sign cancels in the divisions below.
        const double total = det3(c[0], c[1], c[2]);
        // Each weight puts the offset of p in place of one edge. At corner 0 the offset equals the
        // first edge, so the weights are 1, 0, 0, 0.
        out[0] = det3(d, c[1], c[2]) / total;
        out[1] = det3(c[0], d, c[2]) / total;
        out[2] = det3(c[0], c[1], d) / total;
        out[3] = 1.0 - out[0] - out[1] - out[2];
    }
}

// Works out each texel's expected value separately, from barycentric weights in double precision,
// and compares it with the texture's pixels. This checks sampling positions, interpolation and
// texel layout together.
TEST_F(LightProbeProxyVolumeTests, EveryCellHoldsTheFirstOrderHarmonicsOfItsProbes)
{
    // One large cell of four probes holds the whole volume; each probe its own harmonics and
    // light occlusion on channel 1.
    LightProbeData data;
    // The corners enclose the points with every coordinate at least -10 and x + y + z at most 10.
    // The volume's world box reaches from (0, 1, 2) to (3, 3, 4), whose far corner just touches
    // that limit, so no sample needs an outer cell.
    const Vector3f corners[4] = { Vector3f(-10, -10, -10), Vector3f(30, -10, -10), Vector3f(-10, 30, -10), Vector3f(-10, -10, 30) };
    for (const Vector3f& corner : corners)
    {
        data.m_Positions.push_back(corner);
        data.m_HullRays.push_back(Vector3f(0, 0, 0));
    }
    data.m_Tetrahedra.push_back(MakeInnerCell(data, 0, 1, 2, 3));
    // The only cell names itself as neighbour on each face, so a step across a face still leads to
    // a valid cell index.
    for (int k = 0; k < 4; ++k)
        data.m_Tetrahedra[0].neighbors[k] = 0;
    dynamic_array<SphericalHarmonicsL2> coefficients;
    dynamic_array<LightProbeOcclusion> occlusion;
    for (int i = 0; i < 4; ++i)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        // Probe, channel and coefficient go into different decimals, so a mix-up shows in the
        // value: the second probe's blue coefficient 3 is 0.2 + 0.02 + 0.003 = 0.223.
        for (int channel = 0; channel < 3; ++channel)
            for (int k = 0; k < 9; ++k)
                sh.GetCoefficient(channel, k) = float(i + 1) * 0.1f + float(channel) * 0.01f + float(k) * 0.001f;
        coefficients.push_back(sh);
        // Only the first entry of each group describes a light: light 0, with visibility 0, 0.2,
        // 0.4 and 0.6 over the four probes. The -1 entries name none.
        occlusion.push_back({ { 0, -1, -1, -1 }, { 0.2f * float(i), 1, 1, 1 }, { 1, -1, -1, -1 } });
    }
    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    probes->SetData(data, coefficients, occlusion);
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    settings->SetLightProbes(probes);
    // ComputeSH takes no probes as an argument; it reaches them through the settings in this slot,
    // so they must be installed first.
    SetManagerBySlot(ManagerContext::kLightmapSettings, settings);

    // A custom 3 x 2 x 2 box off the game object's origin.
    GameObject& owner = MakeGameObject(Vector3f(1, 2, 3));
    m_Volume.gameObject = &owner;
    m_Volume.boundingBoxMode = 2;
    m_Volume.boxSize = Vector3f(3, 2, 2);
    m_Volume.boxOrigin = Vector3f(0.5f, 0, 0);
    m_Volume.resolutionMode = 1;
    m_Volume.customResolution[0] = 3;
    m_Volume.customResolution[1] = 2;
    m_Volume.customResolution[2] = 2;
    // The order matters: bounds and grid size, then textures of that size, then the cells. There
    // is no upload, since the test reads the pixels from the texture's memory.
    m_Volume.UpdateBounds();
    m_Volume.UpdateResolution();
    m_Volume.EnsureTextures(false);
    m_Volume.ComputeSH();
    // Fetched after ComputeSH, because the flip makes the other texture of the pair current.
    const Texture3D* texture = m_Volume.GetCurrentTexture(0);
    ASSERT_NE(nullptr, texture);
    const float* pixels = reinterpret_cast<const float*>(texture->GetImageData());

    Vector3f centre, extents;
    // Asking the volume for the grid's box keeps the cell positions below right for either probe
    // position mode.
    m_Volume.GetGridParameters(centre, extents);
    const uint32_t n[3] = { 3, 2, 2 };
    for (uint32_t z = 0; z < 2; ++z)
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x)
            {
                const uint32_t i[3] = { x, y, z };
                float local[3];
                const float c[3] = { centre.x, centre.y, centre.z }, e[3] = { extents.x, extents.y, extents.z };
                // Samples lie at cell centres, from the low face to the high one: with 3 cells, at
                // 1/6, 1/2 and 5/6 of the axis.
                for (int a = 0; a < 3; ++a)
                    local[a] = c[a] - e[a] + (float(i[a]) + 0.5f) / float(n[a]) * 2.0f * e[a];
                // The game object's position plus the box origin.
                const Vector3f world(local[0] + 1.5f, local[1] + 2.0f, local[2] + 3.0f);
                double w[4];
                Barycentric(corners, world, w);
                // Texels before this row: a row is 3 cells times 4 texels, so y = 1, z = 1 starts
                // at 36.
                const uint32_t row = (z * 2 + y) * 3 * 4;
                for (int channel = 0; channel < 3; ++channel)
                {
                    double expected[4] = { 0, 0, 0, 0 };
                    for (int p = 0; p < 4; ++p)
                    {
                        const SphericalHarmonicsL2& sh = coefficients[size_t(p)];
                        // A texel holds the three linear coefficients in the order 3, 1, 2, then
                        // the constant less coefficient 6. The first probe's red alone would give
                        // 0.103, 0.101, 0.102 and -0.006.
                        expected[0] += w[p] * sh.GetCoefficient(channel, 3);
                        expected[1] += w[p] * sh.GetCoefficient(channel, 1);
                        expected[2] += w[p] * sh.GetCoefficient(channel, 2);
                        expected[3] += w[p] * (sh.GetCoefficient(channel, 0) - sh.GetCoefficient(channel, 6));
                    }
                    // A row is grouped by channel, not by cell: red in texels 0 to 2, green in 3
                    // to 5, blue in 6 to 8. Green of the cell at x = 2 is texel 5.
                    const float* texel = pixels + size_t(row + uint32_t(channel) * 3 + x) * 4;
                    for (int k = 0; k < 4; ++k)
                        EXPECT_NEAR(expected[k], texel[k], 1e-5) << x << " " << y << " " << z << " channel " << channel << " " << k;
                }
                // Occlusion follows the three colour groups, hence the offset of 9 texels.
                const float* occlusionTexel = pixels + size_t(row + 9 + x) * 4;
                double visible = 0.0;
                for (int p = 0; p < 4; ++p)
                    visible += w[p] * 0.2 * p;
                // No probe has a light on channels 0 and 2, so these must be exactly 1, fully
                // visible, and not a blend.
                EXPECT_EQ(1.0f, occlusionTexel[0]);
                EXPECT_NEAR(visible, occlusionTexel[1], 1e-5);
                EXPECT_EQ(1.0f, occlusionTexel[2]);
            }

    // The slot is emptied before the settings are destroyed, and the settings go before the probes
    // they refer to.
    SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
    Object::DestroyObject(settings);
    Object::DestroyObject(probes);
}

// Runs the manager without light probes to show that records and indices are kept up even while
// the feature is off.
TEST_F(LightProbeProxyVolumeTests, TheManagerListsEveryVolumesRecordAndMarksThemOnProbeChanges)
{
    LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    ASSERT_NE(nullptr, manager);
    GameObject& owner = MakeGameObject(Vector3f(0, 0, 0));
    m_Volume.gameObject = &owner;
    manager->AddVolume(m_Volume);
    manager->Update();
    EXPECT_FALSE(manager->IsEnabled()) << "no light probes, no support";
    ASSERT_EQ(1u, manager->GetRenderData().size());
    EXPECT_EQ(0, m_Volume.index);
    // The flag starts true and a disabled update leaves it so. Clearing it by hand makes the
    // effect of the callback visible.
    m_Volume.dirty = false;
    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    // Even an empty set of coefficients announces a probe change. The volume has refresh mode 0,
    // so it is marked whether or not the world is playing.
    probes->SetRealtimeCoefficients(nullptr, 0);
    EXPECT_TRUE(m_Volume.dirty);
    // The manager outlives this test's volume, so the pointer has to leave its list here.
    manager->RemoveVolume(m_Volume);
    manager->Update();
    EXPECT_TRUE(manager->GetRenderData().empty());
    Object::DestroyObject(probes);
}

// On a device that renders proxy volumes, with light probes in the scene and the graphics tier
// asking for them, a dirty volume gets its textures at the next update and its record names
// them; without realtime GI it keeps no realtime pair.
TEST_F(LightProbeProxyVolumeTests, OnASupportingDeviceTheUpdateFillsTheVolumesTextures)
{
    GraphicsSettings* graphics = CreateObjectFromCode<GraphicsSettings>();
    Object* previousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerBySlot(ManagerContext::kGraphicsSettings, graphics);
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy, because the lines below change the global capabilities through the reference.
    const GraphicsCaps saved = caps;
    TierGraphicsSettings& tier = graphics->GetTierSettings(caps.activeTier);
    const bool savedTier = tier.enableLPPV;
    // Support needs all three: a renderer that qualifies, the capability and a format that can be
    // sampled. The tier setting is a further condition, for the manager being enabled.
    m_Device.UseRenderer(GfxDeviceRenderer::kOpenGLCore);
    caps.hasLightProbeProxyVolumes = true;
    caps.formatCaps[kFormatRGBA32_SFloat] |= kFormatUsageSample;
    tier.enableLPPV = true;

    LightProbeData data;
    const Vector3f corners[4] = { Vector3f(-10, -10, -10), Vector3f(30, -10, -10), Vector3f(-10, 30, -10), Vector3f(-10, -10, 30) };
    for (const Vector3f& corner : corners)
    {
        data.m_Positions.push_back(corner);
        data.m_HullRays.push_back(Vector3f(0, 0, 0));
    }
    data.m_Tetrahedra.push_back(MakeInnerCell(data, 0, 1, 2, 3));
    for (int k = 0; k < 4; ++k)
        data.m_Tetrahedra[0].neighbors[k] = 0;
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.AddAmbient(1.0f, 1.0f, 1.0f);
    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    probes->SetData(data, dynamic_array<SphericalHarmonicsL2>(4, sh, kMemDefault), dynamic_array<LightProbeOcclusion>());
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    settings->SetLightProbes(probes);
    // With realtime lightmaps off, the update asks for no realtime pair.
    settings->GetGISettingsForWriting().m_EnableRealtimeLightmaps = false;
    SetManagerBySlot(ManagerContext::kLightmapSettings, settings);

    EXPECT_TRUE(IsLightProbeProxyVolumeSupported());
    EXPECT_FALSE(IsRealtimeGIUsedForProxyVolumes());
    GameObject& owner = MakeGameObject(Vector3f(0, 0, 0));
    AddRenderer(owner, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    m_Volume.gameObject = &owner;
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    manager.AddVolume(m_Volume);
    // The volume is dirty by default, so this one update creates, computes and uploads its
    // textures and then clears the flag.
    manager.Update();
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_FALSE(m_Volume.dirty);
    ASSERT_NE(nullptr, m_Volume.GetCurrentTexture(0));
    EXPECT_EQ(nullptr, m_Volume.GetCurrentTexture(1));
    ASSERT_EQ(1u, manager.GetRenderData().size());
    EXPECT_EQ(m_Volume.GetCurrentTexture(0)->GetInstanceID(), manager.GetRenderData()[0].shTexture);
    // Four cells along each axis of the 4-unit box at density 1.
    EXPECT_EQ(4u, m_Volume.resolution[0]);
    manager.RemoveVolume(m_Volume);

    SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
    Object::DestroyObject(settings);
    Object::DestroyObject(probes);
    // The tier is reached through the graphics settings, so it is restored while they still exist.
    // The previous settings return to the slot before these are destroyed.
    tier.enableLPPV = savedTier;
    SetManagerBySlot(ManagerContext::kGraphicsSettings, previousGraphics);
    Object::DestroyObject(graphics);
    caps = saved;
    m_Device.UseRenderer(GfxDeviceRenderer::kNull);
}
