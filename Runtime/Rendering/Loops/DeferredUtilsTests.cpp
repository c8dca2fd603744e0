// The deferred loops' shared utilities on the recording device: which lights the list takes
// and which get shadow-map jobs, the per-draw light probes and probe occlusion by light-probe
// mode and what they leave unsent, the default proxy-volume record, and no depth-normals
// texture without its combine shader.
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Loops/DeferredTestFixture.h"
#include "Runtime/Rendering/Loops/DeferredUtils.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // Has to equal the tag in DeferredUtils.cpp; with another one the custom sheets' vectors would
    // not be found and the mode 5 cases would fail.
    constexpr uint32_t kBuiltinVectorName = 0x40000000u;

    class DeferredUtilsTests : public DeferredTestFixture
    {
    protected:
        // The batcher writes to the fixture's recording device, where Builtin reads the vectors
        // back. Base members are constructed before m_Batcher, so the device and queue are ready
        // for it.
        DeferredUtilsTests() : m_Batcher(m_Device, m_Queue, false, false, false) {}

        Vector4f Builtin(const char* name) { return m_Device.GetBuiltinState().vectors[BuiltinVectorParamIndex(name)]; }
        bool ProbeKeyword() { return GetDefaultPassContext().m_Keywords.IsEnabled(kKeywordLightProbeSH); }

        RenderNode MakeNode(uint32_t lightProbeUsage)
        {
            RenderNode node;
            // Zeroes every field, so a node differs from an empty one just by its probe usage. The
            // cast to void* keeps compilers from warning about memset on a class type.
            std::memset(static_cast<void*>(&node), 0, sizeof(node));
            node.rendererFlags = lightProbeUsage << BaseRenderer::kLightProbeShift;
            return node;
        }

        RenderNodeBatcher m_Batcher;
        // Bounds handed to every build; the shadow test checks that they reach the provider
        // unchanged.
        MinMaxAABB m_Receivers { Vector3f(-1, -1, -1), Vector3f(1, 1, 1) };
    };

    void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
        EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
        EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
        EXPECT_FLOAT_EQ(expected.w, actual.w) << what;
    }
}

TEST_F(DeferredUtilsTests, TheListKeepsTheMainLightApartAndLeavesOutLightsOffTheView)
{
    // Directional and first, so AddLight makes it the main light. The build then drops entry 2 for
    // being off screen, which leaves entries 1 and 3 in the list in that order.
    AddLight(kLightDirectional, Vector3f(0, 5, 0));
    AddLight(kLightPoint, Vector3f(1, 0, 0));
    AddLight(kLightSpot, Vector3f(2, 0, 0)).offScreen = 1;
    AddLight(kLightPoint, Vector3f(3, 0, 0));
    DeferredActiveLights list;
    // No persistent table is given, so the lookup is skipped altogether.
    BuildDeferredActiveLights(list, m_Results.activeLights, m_Results, nullptr, m_Receivers);
    ASSERT_TRUE(list.hasMain);
    // Compares addresses: the list refers to the cull's own entries instead of copying them.
    EXPECT_EQ(&m_Results.activeLights.lights[0], list.main.light);
    ASSERT_EQ(2u, list.lights.size());
    EXPECT_EQ(&m_Results.activeLights.lights[1], list.lights[0].light);
    EXPECT_EQ(&m_Results.activeLights.lights[3], list.lights[1].light);
    EXPECT_EQ(0, m_Provider.createdJobs) << "no light casts shadows";
    ReleaseDeferredActiveLights(list);
    EXPECT_FALSE(list.hasMain);
    EXPECT_TRUE(list.lights.empty());

    // Without a directional main light every light is in the list.
    m_Results.activeLights.Release();
    // AddLight sets this flag but has no path that clears it. Left true, it would make the build
    // take the point light at index 0 for the main light.
    m_Results.activeLights.hasMainLight = false;
    AddLight(kLightPoint, Vector3f(1, 0, 0));
    BuildDeferredActiveLights(list, m_Results.activeLights, m_Results, nullptr, m_Receivers);
    EXPECT_FALSE(list.hasMain);
    EXPECT_EQ(1u, list.lights.size());
    ReleaseDeferredActiveLights(list);
}

TEST_F(DeferredUtilsTests, ShadowedLightsGetJobsUnlessTheTableHasTheirMapOrTheQualityHasNoShadows)
{
    // This reference and the one to the third light outlast the later AddLight calls because the
    // fixture reserved room for 32 entries.
    ActiveLight& sun = AddLight(kLightDirectional, Vector3f(0, 5, 0), true);
    AddLight(kLightPoint, Vector3f(1, 0, 0), true);
    ActiveLight& stored = AddLight(kLightSpot, Vector3f(2, 0, 0), true);
    PersistentShadowMaps* table = CreatePersistentShadowMaps();
    CachedShadowMap cached;
    // Filed under the light's owner ID, 5002 for the third light of a fresh fixture, which is the
    // key the build searches by.
    AddPersistentShadowMap(*table, cached, stored.light->m_OwnerInstanceID);

    DeferredActiveLights list;
    BuildDeferredActiveLights(list, m_Results.activeLights, m_Results, table, m_Receivers);
    // Three casters but two jobs: the spot light's map comes from the table. Jobs are scheduled in
    // the cull's order, so the sun's is the first.
    ASSERT_EQ(2, m_Provider.createdJobs);
    EXPECT_EQ(sun.light, m_Provider.scheduled[0].light);
    EXPECT_EQ(m_Receivers.m_Max, m_Provider.scheduled[0].bounds.m_Max) << "the receivers as given";
    EXPECT_NE(nullptr, list.main.job);
    EXPECT_NE(nullptr, list.lights[0].job);
    // A light with a stored map still gets its list entry, with cached set in place of job.
    EXPECT_EQ(nullptr, list.lights[1].job);
    EXPECT_NE(nullptr, list.lights[1].cached);
    ReleaseDeferredActiveLights(list);
    EXPECT_EQ(2, m_Provider.destroyedJobs) << "the list held the jobs' only references";

    // The build reads the quality level on each call, so the change takes effect without remaking
    // the fixture.
    Quality().shadows = 0;
    BuildDeferredActiveLights(list, m_Results.activeLights, m_Results, table, m_Receivers);
    EXPECT_EQ(2, m_Provider.createdJobs) << "the quality level has no shadows";
    ReleaseDeferredActiveLights(list);
    // Comes after the release, since the list's cached pointers were looked up in this table.
    DestroyPersistentShadowMaps(table);
}

TEST_F(DeferredUtilsTests, PerDrawProbesByModeAreSentOnlyWhenTheyChange)
{
    ShaderPassContext& context = GetDefaultPassContext();
    SHProbeState cache(m_Batcher, context);
    ProbeSamplingContext probes;
    probes.ambientProbe.SetZero();
    probes.ambientProbe.AddAmbient(0.25f, 0.5f, 0.75f);
    // Mode 1 sends these constants as they stand and does not derive them from ambientProbe, so
    // they have to be filled in here.
    probes.ambientConstants = probes.ambientProbe.GetShaderConstants();
    // One baked probe, which the nodes name directly.
    SphericalHarmonicsL2 baked;
    baked.SetZero();
    baked.AddAmbient(2.0f, 1.0f, 0.5f);
    // Borrows the local probe, which must live as long as probes is sampled.
    probes.coefficients = &baked;
    probes.coefficientCount = 1;
    probes.flags = 1;
    const SHShaderConstants bakedConstants = baked.GetShaderConstants();
    ShaderPropertySheet custom(kMemTempAlloc);
    // Sets one vector of the seven, so the mode 5 case shows both an override and the defaults
    // around it.
    custom.SetVector(int32_t(kBuiltinVectorName | uint32_t(BuiltinVectorParamIndex("trelm_SHBg"))), Vector4f(0.5f, 0.25f, 0.125f, 2.0f), 0);
    ProxyVolumeRenderData volume;
    InitDefaultProxyVolumeRenderData(volume);
    ProxyVolumeRenderData lowQuality = volume;
    lowQuality.qualityMode1 = false;

    struct Case
    {
        const char* what;
        uint32_t usage;
        const ProxyVolumeRenderData* volume;
        int mode;
        bool keyword;
        const SHShaderConstants* expected;
        // Kept apart from expected because in mode 5 this vector differs from the block the others
        // come from.
        Vector4f shBg;
    };
    // Index 4 is trelm_SHBg in the order the constants are sent.
    const Vector4f defaultBg = kDefaultSHShaderConstants.vectors[4];
    // Neighbouring cases differ in block or keyword, so the cache has to send something each time
    // and a case cannot pass on what the one before it left.
    const Case cases[] = {
        { "mode 0: the zero block, keyword off", 0, &volume, 0, false, &kDefaultSHShaderConstants, defaultBg },
        { "mode 1: the ambient probe", 1, &volume, 1, true, &probes.ambientConstants, probes.ambientConstants.vectors[4] },
        { "mode 4: interpolated at the node's probes", 1, &volume, 4, true, &bakedConstants, bakedConstants.vectors[4] },
        { "mode 3: the additional probes alone, here none", 1, &volume, 3, true, &kDefaultSHShaderConstants, defaultBg },
        { "mode 5: the custom vectors over the zero block", 4, &volume, 5, true, &kDefaultSHShaderConstants, Vector4f(0.5f, 0.25f, 0.125f, 2.0f) },
        { "a quality-1 proxy volume goes by mode", 2, &volume, 1, true, &probes.ambientConstants, probes.ambientConstants.vectors[4] },
        { "another proxy volume: the zero block, keyword on", 2, &lowQuality, 1, true, &kDefaultSHShaderConstants, defaultBg },
    };
    for (const Case& c : cases)
    {
        RenderNode node = MakeNode(c.usage);
        // Names probe 0 directly, so mode 4 should give back the baked constants exactly, without
        // blending.
        SetDirectProbeLocation(0, node.lightProbeCoordinates);
        SetupPerDrawSH(cache, probes, *c.volume, c.mode, node, &custom);
        EXPECT_EQ(c.keyword, ProbeKeyword()) << c.what;
        // Samples vectors 0, 4 and 6, one from each group of names: SHA, SHB and SHC.
        ExpectVector(c.expected->vectors[0], Builtin("trelm_SHAr"), c.what);
        ExpectVector(c.shBg, Builtin("trelm_SHBg"), c.what);
        ExpectVector(c.expected->vectors[6], Builtin("trelm_SHC"), c.what);
    }

    // The same block and keyword again is not sent: a value written behind the cache's back stays.
    const RenderNode node = MakeNode(1);
    // The last case left the zero block, so this call really sends the ambient one. After the
    // device is overwritten, the repeat matches the cache and the nines survive.
    SetupPerDrawSH(cache, probes, volume, 1, node, nullptr);
    m_Device.SetBuiltinVector(BuiltinVectorParamIndex("trelm_SHAr"), Vector4f(9, 9, 9, 9));
    SetupPerDrawSH(cache, probes, volume, 1, node, nullptr);
    ExpectVector(Vector4f(9, 9, 9, 9), Builtin("trelm_SHAr"), "unchanged block");
}

TEST_F(DeferredUtilsTests, ProbesOcclusionIsOneUnlessModeFiveCarriesItsOwn)
{
    ProbesOcclusionState state(m_Batcher);
    ExpectVector(Vector4f(0, 0, 0, 0), Builtin("trelm_ProbesOcclusion"), "initial");
    ProbeSamplingContext probes;
    // No probe data at all, so the cases that fall through to the probes expect full visibility.
    probes.Init(nullptr, nullptr);
    ShaderPropertySheet custom(kMemTempAlloc);
    custom.SetVector(int32_t(kBuiltinVectorName | uint32_t(BuiltinVectorParamIndex("trelm_ProbesOcclusion"))), Vector4f(0.25f, 0.5f, 0, 1), 0);
    const RenderNode node = MakeNode(4);
    struct Case
    {
        const char* what;
        bool enabled;
        int mode;
        const ShaderPropertySheet* sheet;
        Vector4f expected;
    };
    // The case that is not enabled follows one that wrote (0.25, 0.5, 0, 1), so it passes only if
    // ones are written back. It also shows that the enabled flag outranks a custom value.
    const Case cases[] = {
        { "mode 1", true, 1, &custom, Vector4f(1, 1, 1, 1) },
        { "mode 5 with its own value", true, 5, &custom, Vector4f(0.25f, 0.5f, 0, 1) },
        { "not enabled", false, 5, &custom, Vector4f(1, 1, 1, 1) },
        { "mode 5 without a value", true, 5, nullptr, Vector4f(1, 1, 1, 1) },
        { "mode 4: the probes', none occluding", true, 4, &custom, Vector4f(1, 1, 1, 1) },
    };
    for (const Case& c : cases)
    {
        SetupPerDrawProbesOcclusion(state, probes, c.enabled, c.mode, node, c.sheet);
        ExpectVector(c.expected, Builtin("trelm_ProbesOcclusion"), c.what);
    }
    // A move below the threshold is not written.
    m_Device.SetBuiltinVector(BuiltinVectorParamIndex("trelm_ProbesOcclusion"), Vector4f(7, 7, 7, 7));
    // The state last wrote ones, so the distance is about 0.000005 and its square about 2.5e-11,
    // under the limit of about 1e-10. The sevens placed on the device show that no write happened.
    state.Set(Vector4f(1.0f, 1.0f, 1.0f, 1.000005f));
    ExpectVector(Vector4f(7, 7, 7, 7), Builtin("trelm_ProbesOcclusion"), "below the threshold");
    // 0.0001 away squares to about 1e-8, which is over the limit. The skipped value before it did
    // not become the new reference.
    state.Set(Vector4f(1.0f, 1.0f, 1.0f, 1.0001f));
    ExpectVector(Vector4f(1.0f, 1.0f, 1.0f, 1.0001f), Builtin("trelm_ProbesOcclusion"), "above the threshold");

    // A node at a probe that sees its light on channel 1 half occluded.
    const LightProbeOcclusion record = { { 3, -1, -1, -1 }, { 0.5f, 1, 1, 1 }, { 1, -1, -1, -1 } };
    // Copies the empty context and adds just the occlusion record, so the result can come from
    // nowhere else. The record is a local that must outlive the call.
    ProbeSamplingContext occluding = probes;
    occluding.occlusion = &record;
    occluding.occlusionCount = 1;
    RenderNode located = MakeNode(1);
    SetDirectProbeLocation(0, located.lightProbeCoordinates);
    // Mode 4 with a null sheet goes straight to the probes, and probe 0 leads to the record above.
    SetupPerDrawProbesOcclusion(state, occluding, true, 4, located, nullptr);
    ExpectVector(Vector4f(1, 0.5f, 1, 1), Builtin("trelm_ProbesOcclusion"), "mode 4: the node's probes");
}

TEST_F(DeferredUtilsTests, ProxyVolumeRecordsAndTheDefault)
{
    dynamic_array<ProxyVolumeRenderData> volumes(kMemTempAlloc);
    ProxyVolumeRenderData own;
    InitDefaultProxyVolumeRenderData(own);
    EXPECT_TRUE(std::isinf(own.gridExtents.x));
    EXPECT_TRUE(own.qualityMode1);
    EXPECT_TRUE(own.localSpace);
    EXPECT_EQ(1.0f, own.texelSize);
    // Both values are moved off the defaults so that a copied record can be told from a default
    // one. 0.03125 is 1/32, exact in a float, so comparing with EXPECT_EQ is sound.
    own.texelSize = 0.03125f;
    own.qualityMode1 = false;
    volumes.push_back(own);
    ProxyVolumeRenderData out;
    GetProxyVolumeRenderData(volumes, 0, out);
    EXPECT_EQ(0.03125f, out.texelSize);
    // One step outside the single-element array on either side. At -1, out still holds the record
    // read before, so the check also proves that it is overwritten.
    for (int32_t index : { -1, 1 })
    {
        GetProxyVolumeRenderData(volumes, index, out);
        EXPECT_EQ(1.0f, out.texelSize) << index;
        EXPECT_TRUE(out.qualityMode1) << index;
    }
}

TEST_F(DeferredUtilsTests, NoDepthNormalsTextureWithoutTheCombineShader)
{
    Camera& camera = MakeCamera("Deferred", Vector3f(0, 0, -10));
    // Counted after the camera is made, so device calls from the setup do not blur the comparison.
    const size_t calls = m_Device.Calls().size();
    // The shader lookup fails first, before the camera stack is asked for or the device is
    // touched.
    EXPECT_EQ(nullptr, CombineDepthNormalsTexture(camera, GetDefaultPassContext()));
    EXPECT_EQ(calls, m_Device.Calls().size()) << "nothing drawn or cleared";
}
