// Variant collections on a GLES-renderer recording device: each listed variant's matching
// passes applied and one triangle drawn each (the programs made before any frame), once unless
// forced; light modes past 14, sub-shaders above the maximum LOD, grab passes and shaders that
// do not resolve draw nothing; on a stand-in context the programs are made without a draw; an instanced variant draws each instance count in steps of 32; the null device draws nothing; the stored form read back with its
// keywords resolved; the graphics settings warming their preloaded collections; a warm-up callback that destroys the collection or a shader.
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/Rendering/Quality/ShaderVariantWarmUp.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GfxDevicePlatformHooks.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // MakeLodShader turns each spec into one serialized sub-shader, with one pass per string in
    // the order given.
    struct SubShaderSpec
    {
        int32_t lod;
        std::vector<const char*> passes; // light modes; "GRAB" for a grab pass
    };

    // Each test starts with m_GLES as the current device and ends with the base fixture's m_Device
    // current again. Shaders and collections made through the helpers are recorded in m_Owned, so
    // a test may leave them behind or destroy them itself.
    class ShaderVariantWarmUpTests : public RenderTestFixture
    {
    protected:
        ShaderVariantWarmUpTests()
        {
            InstallDynamicVBO();
            SetGfxDevice(&m_GLES);
        }
        ~ShaderVariantWarmUpTests() override
        {
            // The maximum LOD is global, and a test that lowers it would otherwise hide
            // sub-shaders from the tests that run after it.
            SetGlobalMaximumShaderLOD(std::numeric_limits<int32_t>::max());
            // Instance IDs are kept rather than pointers because some tests destroy their objects.
            // Such an ID no longer resolves and is skipped here, where a stored pointer would
            // dangle.
            for (int id : m_Owned)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            // m_GLES is a member and is destroyed right after this body, so it must stop being the
            // current device first. Its dynamic buffers are released while it still exists.
            SetGfxDevice(&m_Device);
            ReleaseAllDynamicBuffers(m_GLES);
        }

        // Builds a shader from code by filling its parsed form and then building the runtime form
        // from it. For example { 100, { "ALWAYS", "GRAB" } } gives one sub-shader of LOD 100 with
        // a normal pass followed by a grab pass.
        Shader& MakeLodShader(const char* name, const std::vector<SubShaderSpec>& subShaders)
        {
            Shader& shader = *CreateObjectFromCode<Shader>();
            m_Owned.push_back(shader.GetInstanceID());
            SerializedShader& parsed = *shader.GetParsedForm();
            parsed.m_Name = name;
            for (const SubShaderSpec& spec : subShaders)
            {
                SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
                subShader.m_LOD = spec.lod;
                for (const char* kind : spec.passes)
                {
                    SerializedPass& pass = subShader.m_Passes.emplace_back();
                    if (std::string(kind) == "GRAB")
                    {
                        // A grab pass gets no light mode tag and no programs, so it is there only
                        // to be passed over.
                        pass.m_Type = kPassGrab;
                        continue;
                    }
                    pass.m_State.m_Name = kind;
                    // The tag is what ties the pass to a light mode. The name set above it is only
                    // a label that happens to use the same string.
                    pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(kind);
                    // 0x6 is binary 110, so bits 1 and 2 are set. They match the two program
                    // entries, 1 and 2, that receive a sub-program below, and the two must be
                    // changed together.
                    pass.m_ProgramMask = 0x6;
                    pass.m_Programs[1].m_SubPrograms.emplace_back();
                    pass.m_Programs[2].m_SubPrograms.emplace_back();
                }
            }
            // LightModeOf and the tests read the runtime sub-shaders and passes, which have to be
            // built from the parsed form before the shader is returned.
            shader.EnsureBuilt();
            return shader;
        }

        ShaderVariantCollection& MakeCollection()
        {
            ShaderVariantCollection& collection = *CreateObjectFromCode<ShaderVariantCollection>();
            m_Owned.push_back(collection.GetInstanceID());
            return collection;
        }

        // Reads the index the build gave the pass, so the tests list variants by the shader's own
        // value and not by a number written into the test. The shader must be built, and both
        // indices must exist.
        static int32_t LightModeOf(Shader& shader, int subShader, int pass)
        {
            return shader.GetShaderImpl()->subShaders[subShader]->passes[pass]->lightModeIndex;
        }

        // Counts the draws recorded since the last ClearCalls, so each check that follows another
        // warm-up clears first.
        size_t Draws() const { return m_GLES.GetDraws().size(); }

        // Records the instance count each constant-buffer resize sets.
        class WarmUpDevice : public ProgramTestDevice
        {
        public:
            WarmUpDevice() : ProgramTestDevice(GfxDeviceRenderer::kOpenGLES3x) {}
            // Notes the count and then forwards the call, so the base device still does its own
            // part of the resize.
            void ResizeConstantBuffers(const uint64_t* oldKeys, const uint64_t* newKeys, int count, int instanceCount) override
            {
                instanceCounts.push_back(instanceCount);
                ProgramTestDevice::ResizeConstantBuffers(oldKeys, newKeys, count, instanceCount);
            }
            std::vector<int> instanceCounts;
        };
        WarmUpDevice m_GLES;
        std::vector<int> m_Owned;
    };
}

// Follows one collection through a first, a repeated and a forced warm-up, then a forced one under
// a higher LOD limit.
TEST_F(ShaderVariantWarmUpTests, EachMatchingPassDrawsOneTriangleOnceUnlessForced)
{
    Shader& first = MakeLodShader("Test/First", { { 100, { "ALWAYS", "FORWARDBASE", "GRAB", "FORWARDBASE" } } });
    Shader& second = MakeLodShader("Test/Second", { { 100, { "ALWAYS" } }, { 300, { "ALWAYS" } } });
    ASSERT_EQ(2u, second.GetShaderImpl()->subShaders.size());
    // 200 lies between the two LODs of the second shader, so its sub-shader of LOD 100 takes part
    // and the one of LOD 300 does not.
    SetGlobalMaximumShaderLOD(200);
    const int32_t always = LightModeOf(first, 0, 0);
    const int32_t forwardBase = LightModeOf(first, 0, 1);
    ASSERT_NE(always, forwardBase);
    ShaderVariantCollection& collection = MakeCollection();
    collection.AddVariant(first, "", always);
    // This variant matches two passes of the first shader. With one match for each of the other
    // two variants the expected total is 1 + 2 + 1 = 4 draws.
    collection.AddVariant(first, "INSTANCING_ON", forwardBase);
    collection.AddVariant(second, "", always);
    EXPECT_EQ(2u, collection.GetShaders().size()) << "one record per shader";
    ASSERT_FALSE(m_GLES.IsInsideFrame());
    Matrix4x4f projection = Matrix4x4f::identity;
    // A value that neither the identity nor a usual orthographic projection holds here, so the
    // check after the warm-up can tell that this very matrix came back.
    projection.Get(0, 0) = 3.0f;
    m_GLES.SetProjectionMatrix(projection);
    // Programs may have been made before this point, so the check below compares against this
    // count and not against zero.
    const int programsBefore = m_GLES.created;

    collection.WarmUp();
    // first: its always pass and both forward-base passes (the grab skipped); second: only its
    // sub-shader within LOD 200.
    EXPECT_EQ(4u, Draws());
    for (const auto& draw : m_GLES.GetDraws())
    {
        ASSERT_EQ(1u, draw.ranges.size());
        EXPECT_EQ(3u, draw.ranges[0].vertexCount);
    }
    EXPECT_GT(m_GLES.created, programsBefore) << "the programs exist before any frame draws";
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_FALSE(m_GLES.IsInsideFrame()) << "the frame it began is ended";
    EXPECT_EQ(3.0f, m_GLES.GetProjectionMatrix().Get(0, 0)) << "the matrices are put back";

    // Cleared once for two checks: the unforced call must add nothing, and the forced call then
    // accounts for all 4 draws.
    m_GLES.ClearCalls();
    collection.WarmUp();
    EXPECT_EQ(0u, Draws()) << "already warm";
    collection.WarmUp(true);
    EXPECT_EQ(4u, Draws()) << "forced";

    m_GLES.ClearCalls();
    // Lifting the limit adds the second shader's LOD 300 sub-shader, with its one matching pass,
    // to the 4 draws from before. The call is forced because the collection is already warm.
    SetGlobalMaximumShaderLOD(std::numeric_limits<int32_t>::max());
    collection.WarmUp(true);
    EXPECT_EQ(5u, Draws()) << "the sub-shader of LOD 300 is within the maximum now";
}

// Runs the ways a listed variant can find no pass: a light mode that is out of range or merely
// different, a shader that was destroyed, and a device that does not render. The collection still
// counts as warmed in the cases that check the flag.
TEST_F(ShaderVariantWarmUpTests, VariantsWithoutMatchingPassesDrawNothing)
{
    Shader& shader = MakeLodShader("Test/Modes", { { 0, { "ALWAYS" } } });
    Shader& gone = MakeLodShader("Test/Gone", { { 0, { "ALWAYS" } } });
    const int32_t always = LightModeOf(shader, 0, 0);
    struct Case
    {
        const char* name;
        int32_t passType;
        bool draws;
    };
    // Only the first row matches the shader's single pass. The last row picks an index that is
    // within range but different from the pass's own: 1 when that is 0, otherwise 0.
    const Case cases[] = {
        { "the pass's light mode", always, true },
        { "light mode 15", 15, false },
        { "a light mode far past the table", 200, false },
        { "a negative light mode", -1, false },
        { "another light mode", always == 0 ? 1 : 0, false },
    };
    for (const Case& c : cases)
    {
        // A new collection for each row, because a warmed one would draw nothing on an unforced
        // call whatever its light mode.
        ShaderVariantCollection& collection = MakeCollection();
        collection.AddVariant(shader, "", c.passType);
        m_GLES.ClearCalls();
        collection.WarmUp();
        EXPECT_EQ(c.draws ? 1u : 0u, Draws()) << c.name;
        // The flag records that the warm-up ran, not that it drew, so a collection without a match
        // is not walked again.
        EXPECT_TRUE(collection.IsWarmedUp()) << c.name;
    }

    ShaderVariantCollection& dangling = MakeCollection();
    dangling.AddVariant(gone, "", always);
    // Destroyed only after it was listed, which leaves the collection with an entry that refers to
    // a shader that no longer exists.
    Object::DestroyObject(&gone);
    m_GLES.ClearCalls();
    dangling.WarmUp();
    EXPECT_EQ(0u, Draws()) << "a shader that no longer resolves is skipped";

    ShaderVariantCollection& onNull = MakeCollection();
    onNull.AddVariant(shader, "", always);
    // The draws are then checked on m_Device, since it is the device current during this warm-up.
    SetGfxDevice(&m_Device);
    onNull.WarmUp();
    EXPECT_TRUE(m_Device.GetDraws().empty()) << "the null device draws no triangle";
    EXPECT_TRUE(onNull.IsWarmedUp());
    SetGfxDevice(&m_GLES);
}

// Writes one collection and reads it into another, then compares what is listed: the shader, the
// keyword strings, the light modes and their order.
TEST_F(ShaderVariantWarmUpTests, TheStoredFormReadsBackWithItsKeywordsResolved)
{
    Shader& shader = MakeLodShader("Test/Stored", { { 0, { "ALWAYS" } } });
    ShaderVariantCollection& written = MakeCollection();
    // 3 and 14 are stored as plain light mode values here. The shader needs no pass for them,
    // because nothing is warmed in this test.
    written.AddVariant(shader, "INSTANCING_ON", 3);
    written.AddVariant(shader, "", 14);
    Stored stored = StoreObject(written);

    ShaderVariantCollection& read = MakeCollection();
    CheckedReadInto(read, stored);
    // The keyword sets are checked only after this call, which completes the read as a load from
    // disk would.
    read.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, read.GetShaders().size());
    // Both variants name the same shader, so they share one record and keep the order in which
    // they were added.
    const ShaderVariantsOfShader& entry = read.GetShaders()[0];
    EXPECT_EQ(shader.GetInstanceID(), entry.shader.GetInstanceID());
    ASSERT_EQ(2u, entry.variants.size());
    EXPECT_EQ("INSTANCING_ON", std::string(entry.variants[0].keywords.c_str()));
    EXPECT_EQ(3, entry.variants[0].passType);
    EXPECT_TRUE(entry.variants[0].keywordSet.IsEnabled(25)) << "a built-in keyword's index";
    EXPECT_TRUE(entry.variants[1].keywordSet.IsEmpty());
    EXPECT_EQ(14, entry.variants[1].passType);
    EXPECT_FALSE(read.IsWarmedUp()) << "the flag is not stored";
}

// ForEachCollectionVariant hands control to code that may destroy what it is walking. The two
// blocks count the calls that still happen after the first call destroys the collection, and after
// it destroys a shader.
TEST_F(ShaderVariantWarmUpTests, ACallbackMayDestroyTheCollectionOrItsShader)
{
    Shader& shader = MakeLodShader("Test/Destroyed", { { 0, { "ALWAYS", "ALWAYS" } } });
    Shader& other = MakeLodShader("Test/Other", { { 0, { "ALWAYS" } } });
    const int32_t always = LightModeOf(shader, 0, 0);
    // The callback's state: how often it ran, and the object its first call is to destroy.
    struct Probe
    {
        int calls = 0;
        Object* destroy = nullptr;
    };
    // The lambda captures nothing, so it converts to the plain function pointer that
    // ForEachCollectionVariant takes. Its state has to travel through the user data pointer.
    auto callback = [](Shader&, int32_t, ShaderPass&, DynamicVBO*, ShaderPassContext&, void* data) {
        Probe& probe = *static_cast<Probe*>(data);
        ++probe.calls;
        // The pointer is cleared before the object is destroyed, so later calls find null and do
        // not destroy it a second time.
        if (probe.destroy != nullptr)
            Object::DestroyObject(std::exchange(probe.destroy, nullptr));
    };
    {
        ShaderVariantCollection& collection = MakeCollection();
        collection.AddVariant(shader, "", always);
        collection.AddVariant(other, "", always);
        Probe probe;
        probe.destroy = &collection;
        // The callback never uses the vertex buffer, so null is passed. The shader has two
        // matching passes and the other shader one: undisturbed there would be 3 calls, and with
        // the collection gone after the first there are 2.
        ForEachCollectionVariant(collection, callback, nullptr, &probe);
        EXPECT_EQ(2, probe.calls) << "the passes collected already run; nothing after";
    }
    {
        // The block above destroyed only its collection, so both shaders still exist here. The
        // first call destroys the shader, and the other shader's single pass makes the second
        // call: 1 + 1 = 2.
        ShaderVariantCollection& collection = MakeCollection();
        collection.AddVariant(shader, "", always);
        collection.AddVariant(shader, "", always);
        collection.AddVariant(other, "", always);
        Probe probe;
        probe.destroy = &shader;
        ForEachCollectionVariant(collection, callback, nullptr, &probe);
        EXPECT_EQ(2, probe.calls) << "the destroyed shader's other pass and variant are skipped, the next shader runs";
    }
}

// Checks the sequence of instance counts set on the device, and that an instanced warm-up happens
// only with both the keyword and device support.
TEST_F(ShaderVariantWarmUpTests, AnInstancedVariantDrawsEveryInstanceCountInStepsOf32)
{
    Shader& shader = MakeLodShader("Test/Instanced", { { 0, { "ALWAYS" } } });
    ShaderPass& pass = *shader.GetShaderImpl()->subShaders[0]->passes[0];
    // The test shader is built without instancing data, so the flag and the parameters below are
    // put into its runtime form by hand.
    pass.hasInstancingVariant = true;
    // The vertex variant declares an instancing buffer of 100 matrices.
    ShaderPassContext context;
    context.CopyFrom(GetDefaultPassContext());
    context.m_Keywords.Enable(kKeywordInstancingOn);
    ShaderSubProgram* variants[kShaderStageCount] = {};
    // Selects with the instancing keyword on, so the parameters edited below belong to the
    // sub-program an INSTANCING_ON variant uses.
    SelectVariants(pass.state, &shader, variants, context);
    ASSERT_NE(nullptr, variants[1]);
    GpuProgramParameters& params = variants[1]->GetParameters();
    // 100 elements of 64 bytes, 6400 in all. One element is a 4x4 matrix of floats, 16 values of 4
    // bytes.
    const int cb = params.AddConstantBuffer("TrelmInstancing_PerDraw0", 100 * 64, 0);
    params.GetConstantBuffers()[cb].isInstancingBuffer = true;
    // The array length of 100 and the element size of 64 repeat the buffer's layout and must agree
    // with it.
    const int structure = params.AddStructParam(cb, "TrelmInstancing", 0, 100, 64, nullptr);
    params.AddValueParam("trelm_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, kGpuValueMatrix, structure, nullptr);
    InstancingSettings supported;
    supported.bits = kInstancingSupported;

    struct Case
    {
        const char* name;
        const char* keywords;
        bool deviceSupport;
        std::vector<int> instanceCounts;
    };
    // For 100 instances the steps are 32, 64 and 96. The next would be 128, so the full count of
    // 100 ends the series, and a last resize to 0 follows it.
    const Case cases[] = {
        { "instanced", "INSTANCING_ON", true, { 32, 64, 96, 100, 0 } },
        { "without the keyword", "", true, {} },
        { "on a device without instancing", "INSTANCING_ON", false, {} },
    };
    for (const Case& c : cases)
    {
        SetInstancingSettings(c.deviceSupport ? supported : InstancingSettings());
        ShaderVariantCollection& collection = MakeCollection();
        // The light mode comes from the pass itself, so each row matches it and only the keyword
        // and the device support decide the outcome.
        collection.AddVariant(shader, c.keywords, pass.lightModeIndex);
        m_GLES.ClearCalls();
        m_GLES.instanceCounts.clear();
        collection.WarmUp();
        EXPECT_EQ(c.instanceCounts, m_GLES.instanceCounts) << c.name;
        // The closing resize to 0 has no draw of its own, so five recorded counts mean 4 draws. A
        // row without any resize still draws its one plain triangle.
        EXPECT_EQ(c.instanceCounts.empty() ? 1u : c.instanceCounts.size() - 1, Draws()) << c.name;
    }
    // The instancing settings are global, so the default is put back for the tests that follow.
    SetInstancingSettings(InstancingSettings());
}

// Lists four entries, of which two resolve: a destroyed collection and an empty reference sit
// among the valid ones and must not stop the walk.
TEST_F(ShaderVariantWarmUpTests, TheGraphicsSettingsWarmEveryPreloadedCollectionThatResolves)
{
    Shader& shader = MakeLodShader("Test/Preloaded", { { 0, { "ALWAYS" } } });
    const int32_t always = LightModeOf(shader, 0, 0);
    ShaderVariantCollection& first = MakeCollection();
    first.AddVariant(shader, "", always);
    ShaderVariantCollection& gone = MakeCollection();
    gone.AddVariant(shader, "", always);
    ShaderVariantCollection& second = MakeCollection();
    second.AddVariant(shader, "", always);
    second.AddVariant(shader, "INSTANCING_ON", always);
    GraphicsSettings& settings = *CreateObjectFromCode<GraphicsSettings>();
    m_Owned.push_back(settings.GetInstanceID());
    for (ShaderVariantCollection* collection : { &first, &gone, &second })
        settings.m_PreloadedShaders.push_back(PPtr<ShaderVariantCollection>(collection));
    settings.m_PreloadedShaders.push_back(PPtr<ShaderVariantCollection>());
    // Destroyed after it was listed, and placed between the other two, so the second collection is
    // reached only if the walk goes on past it.
    Object::DestroyObject(&gone);

    settings.WarmUpPreloadedShaders();
    EXPECT_EQ(3u, Draws()) << "one draw for the first collection's variant, two for the second's";
    EXPECT_TRUE(first.IsWarmedUp());
    EXPECT_TRUE(second.IsWarmedUp());
    m_GLES.ClearCalls();
    settings.WarmUpPreloadedShaders();
    EXPECT_EQ(0u, Draws()) << "each collection once";
}

// On a stand-in context (the display's own still busy on another thread) a draw would compile
// variants only that context uses: the passes are applied, so the same programs are made as by
// the drawing warm-up, and nothing is drawn.
TEST_F(ShaderVariantWarmUpTests, OnAStandInContextTheProgramsAreMadeWithoutDrawing)
{
    // The hook lambda captures nothing and reads this flag directly, which a static allows. The
    // loop sets it before each warm-up.
    static bool s_StandIn = false;
    // The hooks are global. Starting from a copy changes only onStandInContext, and the saved set
    // is put back at the end.
    const GfxDevicePlatformHooks previous = GetGfxDevicePlatformHooks();
    GfxDevicePlatformHooks hooks = previous;
    hooks.onStandInContext = [] { return s_StandIn; };
    SetGfxDevicePlatformHooks(hooks);
    struct Case
    {
        const char* name;
        bool standIn;
        size_t draws;
    };
    const Case cases[] = { { "on the display's context", false, 2 }, { "on a stand-in context", true, 0 } };
    int made[2] = {};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        s_StandIn = c.standIn;
        // A new shader for each row, so the second row cannot find its programs already made by
        // the first and the two counts can be compared.
        Shader& shader = MakeLodShader(c.name, { { 0, { "ALWAYS", "ALWAYS" } } });
        ShaderVariantCollection& collection = MakeCollection();
        collection.AddVariant(shader, "", LightModeOf(shader, 0, 0));
        m_GLES.ClearCalls();
        // The number of programs a row makes is the difference across its warm-up.
        const int before = m_GLES.created;
        collection.WarmUp();
        made[i] = m_GLES.created - before;
        EXPECT_EQ(c.draws, Draws()) << c.name;
        EXPECT_TRUE(collection.IsWarmedUp()) << c.name;
        EXPECT_FALSE(m_GLES.IsInsideFrame()) << c.name;
    }
    EXPECT_GT(made[0], 0);
    EXPECT_EQ(made[0], made[1]) << "the stand-in's warm-up makes every program the drawing one makes";
    SetGfxDevicePlatformHooks(previous);
}

// Before graphics start-up (or after its end) a warm-up does nothing and leaves the collection
// cold, so the first warm-up with a device still draws.
TEST_F(ShaderVariantWarmUpTests, WithoutADeviceNothingIsWarmedUntilOneExists)
{
    Shader& shader = MakeLodShader("Test/NoDevice", { { 100, { "ALWAYS" } } });
    ShaderVariantCollection& collection = MakeCollection();
    collection.AddVariant(shader, "", LightModeOf(shader, 0, 0));
    SetGfxDevice(nullptr);
    // Even a forced warm-up is refused without a device, and it must not set the flag.
    collection.WarmUp(true);
    EXPECT_FALSE(collection.IsWarmedUp());
    SetGfxDevice(&m_GLES);
    // Not forced, so the draw below also shows that the earlier call left the collection cold.
    collection.WarmUp();
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_EQ(1u, Draws());
}
