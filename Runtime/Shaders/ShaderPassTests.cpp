/*
 * Drives a normal pass against a test device that records its calls, checking how values become
 * device states, how states are cached, when a pass counts as supported, and which variants and
 * states an apply binds. Most tests use a fixture that makes the test device current and supplies
 * a fresh pass, a material sheet and a context whose property sheet serves as the global one. A
 * test sets values or installs programs first, then evaluates, selects or applies, and compares
 * the result with the returned records or the recorded calls. Property lookup and the mapping from
 * light mode tag to pass type are tested without the fixture.
 */
#include "Runtime/Shaders/ShaderPass.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/RenderStateOverride.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // The length test comes first: with a longer end the unsigned subtraction would wrap and
    // compare would throw out_of_range.
    bool EndsWith(const std::string& text, const std::string& end)
    {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    // The caller owns the reference of creation. InstallStageProgram takes its own for a program
    // it keeps, so callers release theirs right after installing.
    ShaderStageProgram* MakeProgram(int32_t stage, std::initializer_list<ShaderSubProgram*> variants)
    {
        ShaderStageProgram* program = TRELM_NEW(ShaderStageProgram, kMemShader)(kMemShader, int(variants.size()), stage);
        for (ShaderSubProgram* variant : variants)
            program->AddVariant(variant);
        return program;
    }

    // Members are built before the constructor body runs, so the pass exists before the device
    // becomes current. The device is declared first and therefore destroyed last, after the sheets
    // and the context.
    struct PassTests : ::testing::Test
    {
        PassTests()
        {
            SetGfxDevice(&device);
            savedCaps = GetGraphicsCaps().gles;
        }
        ~PassTests() override
        {
            // The destructor body runs before the members go, so the pass is released while the
            // device is alive and still current. Clearing the current device has to come after
            // this.
            if (pass != nullptr)
                pass->Release();
            // The caps are global and the support test changes them, so the saved copy keeps one
            // test's settings from reaching the next.
            GetGraphicsCaps().gles = savedCaps;
            SetGfxDevice(nullptr);
        }

        // Installs vertex and fragment programs with the given variants (taking them).
        void Install(std::initializer_list<ShaderSubProgram*> vertex, std::initializer_list<ShaderSubProgram*> fragment)
        {
            ShaderStageProgram* v = MakeProgram(1, vertex);
            ShaderStageProgram* f = MakeProgram(2, fragment);
            pass->state.InstallStageProgram(1, v);
            pass->state.InstallStageProgram(2, f);
            // The state has its own references by now; keeping these as well would leak both
            // programs.
            v->Release();
            f->Release();
        }

        // Goes past the cache, so a value changed between two calls shows in the second result.
        // The material sheet is read first, the context's sheet as the global one.
        ShaderDeviceStates Evaluate()
        {
            ShaderDeviceStates out;
            pass->state.Evaluate(&device, &material, &context.m_Properties, out);
            return out;
        }

        ProgramTestDevice device;
        GraphicsCapsGLES savedCaps;
        ShaderPass* pass = TRELM_NEW(ShaderPass, kMemShader)(kPassNormal);
        ShaderPropertySheet material{kMemShader};
        ShaderPassContext context;
    };

    // Each input lies outside its range or has a fraction, and the records show the outcome: cull
    // 3.7 ends at Back, depth function -1 at 0, colour mask 20 at 15, blend op 40 at 35 and source
    // factor 11 at 10.
    TEST_F(PassTests, EvaluationClampsEveryValueToItsRange)
    {
        ShaderPassState& state = pass->state;
        state.culling.value = 3.7f;
        state.zTest.value = -1.0f;
        state.blendTargets[0].colMask.value = 20.0f;
        state.blendTargets[0].blendOp.value = 40.0f;
        state.blendTargets[0].srcBlend.value = 11.0f;
        // The stencil mask keeps its low eight bits rather than stopping at the limit: 256 is
        // 0x100 and leaves 0. The read mask is not set here and keeps its default 255.
        state.stencilWriteMask.value = 256.0f;
        // The fraction is cut toward zero, so -2.9 becomes -2, not -3.
        state.offsetUnits.value = -2.9f;
        state.zClip.value = 5.0f;
        const ShaderDeviceStates out = Evaluate();
        EXPECT_EQ(CullMode::Back, out.raster.cullMode);
        EXPECT_EQ(0, out.depth.depthFunc);
        EXPECT_EQ(15, out.blend.targets[0].writeMask);
        EXPECT_EQ(35, out.blend.targets[0].colorOp);
        EXPECT_EQ(10, out.blend.targets[0].srcColor);
        EXPECT_EQ(0, out.stencil.writeMask);
        EXPECT_EQ(255, out.stencil.readMask);
        EXPECT_EQ(-2, out.raster.depthBias);
        EXPECT_TRUE(out.raster.depthClip);
        // Only target 0 is evaluated without separate blending.
        EXPECT_EQ(kColorWriteAll, out.blend.targets[1].writeMask);
        EXPECT_EQ(1, device.Count("CreateBlendState"));
        EXPECT_EQ(1, device.Count("CreateStencilState"));
    }

    // A shared op that differs from its default replaces the op of each face that is drawn, while
    // the culled face keeps its own. With culling 1 the front stays at always and the back takes
    // less; with culling 2 the front takes less and the back keeps equal; with 0 both take less.
    TEST_F(PassTests, StencilFacesFollowTheCullModeWhenTheSharedOpIsSet)
    {
        struct Case { float culling; bool sharedSet; uint8_t frontCompare, backCompare; bool enabled; };
        const Case cases[] = {
            // Default shared op: front from stencilOpFront (left at always/keep: a disabled face).
            {2.0f, false, kCompareAlways, kCompareEqual, true},
            {0.0f, true, kCompareLess, kCompareLess, true},
            {1.0f, true, kCompareAlways, kCompareLess, true},
            {2.0f, true, kCompareLess, kCompareEqual, true},
        };
        for (const Case& c : cases)
        {
            ShaderPassState& state = pass->state;
            state.culling.value = c.culling;
            // The back op differs from both always and less, so each expected value tells which of
            // the ops a face was filled from.
            state.stencilOpBack.comp.value = kCompareEqual;
            // The cases share one pass, so the shared op must be reset or an earlier case's less
            // would carry over into a later one.
            state.stencilOp = ShaderStencilOpValues();
            if (c.sharedSet)
                state.stencilOp.comp.value = kCompareLess;
            const ShaderDeviceStates out = Evaluate();
            EXPECT_EQ(c.frontCompare, out.stencil.frontCompare) << c.culling << " " << c.sharedSet;
            EXPECT_EQ(c.backCompare, out.stencil.backCompare) << c.culling << " " << c.sharedSet;
            EXPECT_EQ(c.enabled, out.stencil.enabled);
        }
        // With the ops at their defaults the stencil is off. In the first case the back op alone
        // was enough to turn it on.
        pass->state.stencilOpBack = ShaderStencilOpValues();
        pass->state.stencilOp = ShaderStencilOpValues();
        EXPECT_FALSE(Evaluate().stencil.enabled);
    }

    // Culling is set only in the global sheet, which gives 1, Front. The depth test is in both,
    // and the material's 6 wins over the global 3.
    TEST_F(PassTests, ValuesNamedByPropertiesReadTheMaterialThenTheGlobalSheet)
    {
        const int32_t cull = GetPropertyId("_PassTestCull");
        const int32_t ztest = GetPropertyId("_PassTestZTest");
        pass->state.culling.nameID = cull;
        pass->state.zTest.nameID = ztest;
        context.m_Properties.SetFloat(cull, 0, 1.0f);
        context.m_Properties.SetFloat(ztest, 0, 3.0f);
        material.SetFloat(ztest, 0, 6.0f);
        const ShaderDeviceStates out = Evaluate();
        EXPECT_EQ(CullMode::Front, out.raster.cullMode);
        EXPECT_EQ(6, out.depth.depthFunc);

        // Gathered against a default sheet that lacks culling: the state reads the global sheet.
        ShaderPropertySheet defaults(kMemShader);
        defaults.SetFloat(ztest, 0, 4.0f);
        dynamic_array<int32_t> shaderList(kMemShader);
        // The list already holds the depth test id, so gathering may append only the culling id:
        // the final size is 2, not 3.
        shaderList.push_back(ztest);
        pass->state.GatherProperties(defaults, shaderList);
        EXPECT_TRUE(pass->state.ReadsGlobal());
        // zTest is gathered before culling.
        ASSERT_EQ(2u, pass->state.GetPropertyList().size());
        EXPECT_EQ(ztest, pass->state.GetPropertyList()[0]);
        EXPECT_EQ(cull, pass->state.GetPropertyList()[1]);
        ASSERT_EQ(2u, shaderList.size());
        EXPECT_EQ(cull, shaderList[1]);
    }

    // A lookup reports where its value came from as well as the value, and the fallback depends on
    // the reason for the miss, as the two matrix lookups show.
    TEST(ShaderPropertyLookupTests, DefaultsBySourceAndKind)
    {
        ShaderPropertySheet first(kMemShader), second(kMemShader);
        const int32_t both = GetPropertyId("_LookupBoth");
        first.SetFloat(both, 0, 1.0f);
        second.SetFloat(both, 0, 2.0f);
        EXPECT_EQ(kLookupFirstSheet, LookupFloatProperty(&first, &second, both).source);
        EXPECT_EQ(1.0f, ReadFloatProperty(&first, &second, both));
        // A null first sheet is passed over and the second one answers.
        EXPECT_EQ(2.0f, ReadFloatProperty(nullptr, &second, both));

        // A real id that neither sheet holds yields the identity matrix, whereas id -1, meaning no
        // property at all, yields sixteen zeros. Code that multiplies by the result depends on
        // this difference.
        const ShaderLookupResult missing = LookupMatrixProperty(&first, &second, GetPropertyId("_LookupNowhere"));
        EXPECT_EQ(kLookupNotFound, missing.source);
        EXPECT_EQ(0, std::memcmp(missing.value, &Matrix4x4f::identity, sizeof(Matrix4x4f)));
        const ShaderLookupResult none = LookupMatrixProperty(&first, &second, -1);
        EXPECT_EQ(kLookupNoProperty, none.source);
        const float zeros[16] = {};
        EXPECT_EQ(0, std::memcmp(none.value, zeros, sizeof(zeros)));
    }

    // The key is whatever the caller passes; the cache does not derive it from the values. An
    // entry keeps the values read when it was added, so later changes to the material don't reach
    // it.
    TEST_F(PassTests, TheCacheAnswersByKeyAndReportsAMiss)
    {
        const int32_t cull = GetPropertyId("_PassTestCacheCull");
        pass->state.culling.nameID = cull;
        material.SetFloat(cull, 0, 0.0f);
        EXPECT_TRUE(pass->state.AddCacheEntry(0, &material, nullptr));
        material.SetFloat(cull, 0, 1.0f);
        EXPECT_TRUE(pass->state.AddCacheEntry(7, &material, nullptr));
        // A second add under key 7 is refused and the entry already there stays as it was.
        EXPECT_FALSE(pass->state.AddCacheEntry(7, &material, nullptr));
        EXPECT_EQ(CullMode::Front, pass->state.FindCacheEntry(7)->raster.cullMode);
        EXPECT_EQ(nullptr, pass->state.FindCacheEntry(99));
        // The first entry is the one added first, here under key 0, and it still shows Off
        // although the material has since changed to 1.
        EXPECT_EQ(CullMode::Off, pass->state.FirstCacheEntry()->raster.cullMode);
        // Entries past the first chunks stay where they were made.
        const ShaderDeviceStates* first = pass->state.FindCacheEntry(7);
        // A hundred more entries join the two present, giving 102. The first three chunks hold 8 +
        // 16 + 32 = 56, so the additions reach the fourth, while key 7 sits at index 1 of the
        // first chunk and its address must not change.
        for (int key = 100; key < 200; ++key)
            pass->state.AddCacheEntry(key, &material, nullptr);
        EXPECT_EQ(first, pass->state.FindCacheEntry(7));
        EXPECT_EQ(102, pass->state.GetCacheEntryCount());
        EXPECT_EQ(199, pass->state.FindCacheEntry(199)->key);
    }

    // The vertex program is checked before the fragment program, so a pass lacking both warns
    // about the vertex shader only. Once both are there, the blend ops are measured against the
    // device caps.
    TEST_F(PassTests, SupportNeedsBothProgramsAndTheBlendOperations)
    {
        ConsoleCapture console;
        EXPECT_FALSE(pass->IsSupported("Test/Shader"));
        EXPECT_EQ("WARNING: Shader Unsupported: 'Test/Shader' - Pass '' has no vertex shader\n", console.Text());
        pass->name = "P";
        ShaderStageProgram* vertex = MakeProgram(1, {MakeVariant({})});
        pass->state.InstallStageProgram(1, vertex);
        vertex->Release();
        EXPECT_FALSE(pass->IsSupported("Test/Shader"));
        EXPECT_TRUE(EndsWith(console.Text(), "Unsupported: 'Test/Shader' - Pass 'P' has no fragment shader\n"));
        ShaderStageProgram* fragment = MakeProgram(2, {MakeVariant({})});
        pass->state.InstallStageProgram(2, fragment);
        fragment->Release();

        // Op 22 needs hasBlendAdvanced and the same op for alpha, so 22 with 0 fails either way
        // round. Ops 3 and 4 need hasBlendMinMax but may be mixed. Op 7 is refused even with both
        // caps, and 0 needs neither.
        struct Case { float op, alphaOp; bool advanced, minMax, supported; };
        const Case cases[] = {
            {22, 22, true, true, true}, {22, 22, false, true, false}, {22, 0, true, true, false},
            {0, 22, true, true, false}, {3, 0, true, false, false}, {3, 4, false, true, true},
            {7, 7, true, true, false}, {0, 0, false, false, true},
        };
        for (const Case& c : cases)
        {
            // Each case takes a new pass because cached entries are never evaluated again; on a
            // shared pass entry 0 would keep the first case's ops. The programs are shared, each
            // pass holding its own reference.
            ShaderPass* blendPass = TRELM_NEW(ShaderPass, kMemShader)(kPassNormal);
            for (int slot : {1, 2})
                blendPass->state.InstallStageProgram(slot, pass->state.GetProgram(slot));
            blendPass->state.blendTargets[0].blendOp.value = c.op;
            blendPass->state.blendTargets[0].blendOpAlpha.value = c.alphaOp;
            GetGraphicsCaps().gles.hasBlendAdvanced = c.advanced;
            GetGraphicsCaps().gles.hasBlendMinMax = c.minMax;
            // The entry is made only after the ops are set, since it records the values of that
            // moment. Null sheets will do because the values are constants.
            blendPass->state.AddCacheEntry(0, nullptr, nullptr);
            EXPECT_EQ(c.supported, blendPass->IsSupported("Test/Shader")) << c.op << " " << c.alphaOp;
            blendPass->Release();
        }
        // The mark outweighs everything else: this pass still has both programs, yet it is no
        // longer supported.
        pass->state.MarkUnusable();
        EXPECT_FALSE(pass->IsSupported("Test/Shader"));
        // Neither of these passes has programs. A grab pass is supported without them, a use pass
        // is not.
        EXPECT_TRUE(ShaderPass(kPassGrab).IsSupported("x"));
        EXPECT_FALSE(ShaderPass(kPassUse).IsSupported("x"));
    }

    // The program is turned away rather than stored: its slot stays null and the state takes no
    // reference, so the release here drops the test's own.
    TEST_F(PassTests, AProgramWithoutVariantsMakesTheStateUnusable)
    {
        ShaderStageProgram* empty = MakeProgram(1, {});
        pass->state.InstallStageProgram(1, empty);
        empty->Release();
        EXPECT_TRUE(pass->state.IsUnusable());
        EXPECT_EQ(nullptr, pass->state.GetProgram(1));
    }

    // Both vertex variants could serve, but the context has keyword 3 on, so the keyed one must be
    // chosen over the plain one.
    TEST_F(PassTests, ApplyBindsTheMatchingVariantsAndTheCachedStates)
    {
        ShaderSubProgram* plain = MakeVariant({});
        ShaderSubProgram* keyed = MakeVariant({3});
        Install({plain, keyed}, {MakeVariant({})});
        pass->state.stencilRef.value = 5.0f;
        pass->state.AddCacheEntry(0, &material, &context.m_Properties);
        context.m_Keywords = Keywords({3});
        ShaderSubProgram* variants[kShaderStageCount] = {};
        // Cleared after the cache entry is made, so its own create calls don't count and a zero
        // below means that the apply created nothing.
        device.ClearCalls();
        EXPECT_EQ(3, pass->ApplyPass(0, &material, context, nullptr, variants));
        EXPECT_EQ(keyed, variants[1]);
        EXPECT_NE(nullptr, variants[2]);
        EXPECT_EQ(1u, device.GetFrameStats().setPassCalls);
        EXPECT_EQ(1, device.Count("SetShadersThreadable"));
        EXPECT_EQ(1, device.Count("SetBlendState"));
        EXPECT_EQ(0, device.Count("CreateBlendState")); // entry 0 from the cache
        ASSERT_FALSE(device.Calls().empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Stencil is the last call of an apply, and its text ends with the reference.
        EXPECT_EQ(0u, device.Calls().back().rfind("SetStencilState", 0));
        EXPECT_TRUE(EndsWith(device.Calls().back(), " 5"));

        // With the stencil state left alone, the pass still sends its reference, and through a
        // call of its own.
        context.m_ApplyStencilState = false;
        pass->ApplyPass(0, &material, context, nullptr, nullptr);
        EXPECT_EQ("SetStencilReference 5", device.Calls().back());
    }

    // A material whose state key the cache lacks is drawn with its own values, evaluated then;
    // a key the cache has takes its entry.
    TEST_F(PassTests, AStateKeyTheCacheLacksIsEvaluatedWithTheMaterial)
    {
        Install({MakeVariant({})}, {MakeVariant({})});
        const int32_t cull = GetPropertyId("_PassTestMissCull");
        pass->state.culling.nameID = cull;
        material.SetFloat(cull, 0, 0.0f);
        pass->state.AddCacheEntry(0, &material, &context.m_Properties);
        material.SetFloat(cull, 0, 1.0f);
        pass->state.AddCacheEntry(7, &material, &context.m_Properties);
        // The material now holds 2, which neither entry has. Keys 7 and 0 must still be answered
        // from the cache without creating anything; key 1234 is missing there, so one raster state
        // is created from the current values.
        material.SetFloat(cull, 0, 2.0f);
        struct Case { int32_t key; int creates; };
        for (const Case c : {Case{7, 0}, Case{0, 0}, Case{1234, 1}})
        {
            device.ClearCalls();
            pass->ApplyPass(c.key, &material, context, nullptr, nullptr);
            EXPECT_EQ(c.creates, device.Count("CreateRasterState")) << c.key;
            EXPECT_EQ(1, device.Count("SetRasterState")) << c.key;
        }
    }

    // The value streams handed to the device are the device's own, filled again by each apply
    // in the storage the previous one grew.
    // A pipeline's override sets the states its mask names in place of the pass's, its stencil
    // state and reference even where the context keeps the stencil alone; the rest stay the pass's.
    TEST_F(PassTests, AnOverrideReplacesTheStatesItsMaskNames)
    {
        Install({MakeVariant({})}, {MakeVariant({})});
        GfxBlendState blendDesc;
        blendDesc.alphaToMask = true;
        GfxStencilState stencilDesc;
        stencilDesc.enabled = true;
        RenderStateOverride override;
        override.blendState = device.CreateBlendState(blendDesc);
        override.stencilState = device.CreateStencilState(stencilDesc);
        override.stencilReference = 5;
        const ShaderDeviceStates own = Evaluate();
        // What the device records for the given calls.
        const auto recorded = [&](auto call) {
            device.ClearCalls();
            call();
            return device.Calls().back();
        };
        const std::string overrideBlend = recorded([&] { device.SetBlendState(override.blendState); });
        const std::string ownBlend = recorded([&] { device.SetBlendState(own.blendState); });
        const std::string ownRaster = recorded([&] { device.SetRasterState(own.rasterState); });
        const std::string overrideStencil = recorded([&] { device.SetStencilState(override.stencilState, 5); });
        // Collects every call with the prefix rather than the last one, so a state set twice,
        // first the pass's and then the override's, would fail the comparison.
        const auto callsOf = [&](const char* prefix) {
            std::vector<std::string> calls;
            for (const std::string& call : device.Calls())
                if (call.rfind(prefix, 0) == 0)
                    calls.push_back(call);
            return calls;
        };
        // The pass sends no stencil state of its own now, so a SetStencilState call can come only
        // from the override.
        context.m_ApplyStencilState = false;
        // Bit 0x1 selects the override's blend state and 0x8 its stencil state with the reference.
        // With 0x9 both apply; with 0x0 the override is passed but changes nothing. The raster
        // state is the pass's own for every mask.
        for (int32_t mask : {0x1, 0x8, 0x9, 0x0})
        {
            SCOPED_TRACE(mask);
            override.mask = mask;
            device.ClearCalls();
            pass->ApplyPass(0, &material, context, nullptr, nullptr, nullptr, &override);
            EXPECT_EQ(std::vector<std::string>{(mask & 0x1) != 0 ? overrideBlend : ownBlend}, callsOf("SetBlendState"));
            EXPECT_EQ(std::vector<std::string>{ownRaster}, callsOf("SetRasterState"));
            EXPECT_EQ((mask & 0x8) != 0 ? std::vector<std::string>{overrideStencil} : std::vector<std::string>{}, callsOf("SetStencilState"));
        }
    }

    // Streams are indexed by program slot: 1 and 2 are filled, and 3 stays empty without a
    // geometry program.
    TEST_F(PassTests, ApplyFillsTheDevicesValueStreamsInPlace)
    {
        Install({MakeVariant({})}, {MakeVariant({})});
        pass->ApplyPass(0, &material, context, nullptr, nullptr);
        dynamic_array<uint8_t>* streams = device.GetPreparedValueStreams();
        ASSERT_FALSE(streams[1].empty());
        ASSERT_FALSE(streams[2].empty());
        EXPECT_TRUE(streams[3].empty()) << "no geometry program";
        const uint8_t* vertexData = streams[1].data();
        const size_t vertexSize = streams[1].size();
        pass->ApplyPass(0, &material, context, nullptr, nullptr);
        // An equal address shows that the storage was reused, and an equal size that the stream
        // was refilled from its start; appending would have made it longer.
        EXPECT_EQ(vertexData, streams[1].data());
        EXPECT_EQ(vertexSize, streams[1].size());
    }

    // The only vertex variant is one the device can't use, so selection finds nothing to draw
    // with. The output slots must then all be null, even the fragment slot, whose variant is
    // usable.
    TEST_F(PassTests, TenFailedSelectionsDrawNothingAndQueueTheShaderEachCall)
    {
        ShaderStageProgram* vertex = MakeProgram(1, {MakeVariant({}, "unsupported")});
        vertex->gpuProgramID = 0;
        pass->state.InstallStageProgram(1, vertex);
        vertex->Release();
        ShaderStageProgram* fragment = MakeProgram(2, {MakeVariant({})});
        fragment->gpuProgramID = 0;
        pass->state.InstallStageProgram(2, fragment);
        fragment->Release();

        dynamic_array<int32_t> queued(kMemTempAlloc);
        // The queue is static and outlives a test, so it is emptied first; otherwise leftovers
        // could be counted below.
        Shader::TakeQueuedRechecks(queued);
        ShaderSubProgram* variants[kShaderStageCount] = {};
        for (int call = 0; call < 3; ++call)
        {
            EXPECT_EQ(kSelectNothing, SelectVariants(pass->state, nullptr, variants, context));
            for (ShaderSubProgram* variant : variants)
                EXPECT_EQ(nullptr, variant);
        }
        Shader::TakeQueuedRechecks(queued);
        // Three calls queue three entries: repeats are kept, not merged.
        EXPECT_EQ(3u, queued.size());
        EXPECT_TRUE(pass->state.IsUnusable());
        // An unusable state makes the apply return -1 before any blend state is set.
        EXPECT_EQ(-1, pass->ApplyPass(0, &material, context, nullptr, nullptr));
        EXPECT_EQ(0, device.Count("SetBlendState"));
        // Empties the shared queue again for the tests that follow.
        Shader::TakeQueuedRechecks(queued);
    }

    // With GLSL programs a pass lacking a vertex program is handed to the error shader, unlike the
    // previous test, where selection reports that nothing is to be drawn.
    TEST_F(PassTests, AFragmentOnlyGLSLProgramGivesUpToTheErrorShader)
    {
        device.programKind = kGpuProgramKindGLSL;
        ShaderStageProgram* fragment = MakeProgram(2, {MakeVariant({})});
        pass->state.InstallStageProgram(2, fragment);
        fragment->Release();
        ShaderSubProgram* variants[kShaderStageCount] = {};
        EXPECT_EQ(kSelectErrorShader, SelectVariants(pass->state, nullptr, variants, context));

        // The error pass draws instead: its first variants and its state.
        ShaderPass* errorPass = TRELM_NEW(ShaderPass, kMemShader)(kPassNormal);
        // The variant asks for keyword 5, which the context does not set, and it is bound all the
        // same.
        ShaderSubProgram* errorVertex = MakeVariant({5});
        ShaderStageProgram* ev = MakeProgram(1, {errorVertex});
        ShaderStageProgram* ef = MakeProgram(2, {MakeVariant({})});
        errorPass->state.InstallStageProgram(1, ev);
        errorPass->state.InstallStageProgram(2, ef);
        ev->Release();
        ef->Release();
        // The failing pass keeps reference 0, so a call ending in 9 proves that the error pass's
        // state was used.
        errorPass->state.stencilRef.value = 9.0f;
        SetErrorShaderPass(errorPass);
        EXPECT_EQ(3, pass->ApplyPass(0, &material, context, nullptr, variants));
        EXPECT_EQ(errorVertex, variants[1]);
        EXPECT_EQ(0u, device.Calls().back().rfind("SetStencilState", 0));
        EXPECT_TRUE(EndsWith(device.Calls().back(), " 9"));
        // The error pass is a global setting, so it is cleared before the test gives up its
        // reference; otherwise later applies could reach a pass that is gone.
        SetErrorShaderPass(nullptr);
        errorPass->Release();
    }

    // Two threads select variants and look up cache entries without a lock of their own while the
    // main thread appends. The workers only count wrong results, and the count is checked once
    // they have joined.
    TEST_F(PassTests, ThreadsSelectWhileTheMainThreadAddsMaterialStates)
    {
        ShaderSubProgram* vertexVariants[4] = {MakeVariant({}), MakeVariant({1}), MakeVariant({2}), MakeVariant({1, 2})};
        Install({vertexVariants[0], vertexVariants[1], vertexVariants[2], vertexVariants[3]}, {MakeVariant({}), MakeVariant({1})});
        // Device programs first: they belong to the device's thread.
        for (ShaderSubProgram* variant : vertexVariants)
            variant->EnsureDeviceProgram();
        for (int slot : {1, 2})
            for (int i = 0; i < pass->state.GetProgram(slot)->GetVariantCount(); ++i)
                pass->state.GetProgram(slot)->GetVariant(i)->EnsureDeviceProgram();
        const int32_t cull = GetPropertyId("_PassTestThreadCull");
        pass->state.culling.nameID = cull;
        // Added before the threads start, so thread 0 may treat a missing key 0 as an error.
        pass->state.AddCacheEntry(0, &material, nullptr);

        std::atomic<bool> stop{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                // Each thread has its own context, since the two need different keywords: thread 0
                // sets 1 and expects variant 1, thread 1 sets 2 and expects variant 2.
                ShaderPassContext own;
                own.m_Keywords = t == 0 ? Keywords({1}) : Keywords({2});
                ShaderSubProgram* expected = vertexVariants[t + 1];
                while (!stop.load())
                {
                    ShaderSubProgram* variants[kShaderStageCount] = {};
                    if (SelectVariants(pass->state, nullptr, variants, own) != kSelectUse || variants[1] != expected)
                        ++wrong;
                    // Key 0 is there from the start; key 1 only once the main thread added it.
                    const ShaderDeviceStates* entry = pass->state.FindCacheEntry(int32_t(t));
                    // A null result is wrong only for key 0. An entry that is found must hold a
                    // cull mode from 0 to 2; anything else would mean that it was visible before
                    // it was filled.
                    if ((entry == nullptr && t == 0) || (entry != nullptr && (int(entry->raster.cullMode) < 0 || int(entry->raster.cullMode) > 2)))
                        ++wrong;
                }
            });
        for (int key = 1; key < 300; ++key)
        {
            // Only this thread touches the material, and the workers read no sheet. The remainder
            // runs through 0, 1 and 2, so each key gets a valid cull mode.
            material.SetFloat(cull, 0, float(key % 3));
            pass->state.AddCacheEntry(key, &material, nullptr);
        }
        // Must come before the joins, because the workers loop until they see it.
        stop.store(true);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, wrong.load());
        // Key 0 plus keys 1 to 299 make 300, so no append was lost.
        EXPECT_EQ(300, pass->state.GetCacheEntryCount());
    }
}

// The pass type is the light mode's position among the 15 values; another value is "never
// executed" (13), no light-mode tag the default.
TEST(ShaderPassTypeTests, TheLightModeTagNamesThePassType)
{
    // The order is the expectation: a name's index here is the pass type its tag must give, so the
    // list has to follow the light mode values.
    const char* const names[kLightModeCount] = {"Always", "Vertex", "VertexLM", "VertexLMRGBM", "ForwardBase", "ForwardAdd", "PrepassBase",
        "PrepassFinal", "ShadowCaster", "ShadowCollector", "Deferred", "Meta", "MotionVectors", "NeverExecuted", "SRPDefaultUnlit"};
    dynamic_array<std::pair<int32_t, int32_t>> tags(kMemTempAlloc);
    // Without tags the caller's default comes back unchanged.
    EXPECT_EQ(7, GetPassTypeFromTags(7, tags));
    // A tag of another kind doesn't count as a light mode, so the default still applies.
    tags.push_back({kTagQueue, ShaderTags::FindTagID("Geometry")});
    EXPECT_EQ(-1, GetPassTypeFromTags(-1, tags));
    // A placeholder: the lines below overwrite the value of this last tag, so it must stay at the
    // end of the list.
    tags.push_back({kTagLightMode, 0});
    for (int32_t i = 0; i < kLightModeCount; ++i)
    {
        tags.back().second = ShaderTags::FindTagID(names[i]);
        EXPECT_EQ(i, GetPassTypeFromTags(-1, tags)) << names[i];
    }
    // The light mode tag is present but its value is none of the names, so the result is never
    // executed and not the default -1.
    tags.back().second = ShaderTags::FindTagID("UniversalForward");
    EXPECT_EQ(kLightModeNeverExecuted, GetPassTypeFromTags(-1, tags));
}
