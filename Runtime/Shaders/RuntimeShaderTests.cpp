/*
 * Builds runtime shaders from hand-filled serialized ones on a test device and checks which
 * sub-shaders and passes survive, which rendering path each serves, how fallbacks and use passes
 * are shared, and what is logged. The fixture installs the device and the pass context as globals
 * for the length of a test. Cases fill a serialized shader through AddPass, hand it to
 * CreateShaderImpl and run PostLoad themselves before checking path choices. Each built form is
 * deleted by its test, before the shaders whose passes it shares are destroyed.
 */
#include "Runtime/Shaders/RuntimeShader.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuild.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
    // Members are constructed before the constructor's body runs, so the device exists by the time
    // it is installed globally.
    struct RuntimeShaderTests : ::testing::Test
    {
        RuntimeShaderTests()
        {
            SetGfxDevice(&device);
            ShaderPassContext::CreateGlobal();
        }
        ~RuntimeShaderTests() override
        {
            // Taken down in the reverse order of set-up. The global device pointer has to be
            // cleared here because the device is a member and dies with the fixture.
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
        }

        // A normal pass with the given light mode ("" for none) and stages (bit 1 vertex, 2 fragment).
        static SerializedPass& AddPass(SerializedSubShader& subShader, const char* lightMode, uint32_t stages = 0x6, const char* name = "P")
        {
            SerializedPass& pass = subShader.m_Passes.emplace_back();
            pass.m_State.m_Name = name;
            // With no light mode the tag is left out altogether, which is not the same as a tag
            // with an empty value.
            if (*lightMode != 0)
                pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(lightMode);
            pass.m_ProgramMask = stages;
            // Gives each stage in the mask one default sub-program, so mask and programs agree:
            // 0x6 fills stages 1 and 2, 0x2 only stage 1, which makes a pass without a fragment
            // shader.
            for (int stage = 1; stage <= 2; ++stage)
                if ((stages & (1u << stage)) != 0)
                    pass.m_Programs[stage].m_SubPrograms.emplace_back();
            return pass;
        }

        ProgramTestDevice device{GfxDeviceRenderer::kNull};
        ConsoleCapture console;
        // The shaders a build refers to. With CreateShaderImpl's third argument true they are
        // given beforehand; with false the build finds them by name and adds them.
        ShaderReferenceList shaders{kMemShader};
    };

    // The offset is added to the queue of the name, whatever its case: "transparent+5" is 3000 + 5
    // and "Transparent-100" is 3000 - 100. An unknown name, a sign without digits and an empty
    // text are refused, and the queue still reads -1 afterwards.
    TEST(RenderQueueTests, NamesWithOptionalOffsets)
    {
        struct Case { const char* text; bool parsed; int32_t queue; };
        const Case cases[] = {
            {"transparent+5", true, 3005}, {"Geometry+1", true, 2001}, {"Transparent-100", true, 2900},
            {"Overlay", true, 4000}, {"Background", true, 1000}, {"AlphaTest", true, 2450},
            {"Opaque", false, -1}, {"Transparent+", false, -1}, {"", false, -1},
        };
        for (const Case& c : cases)
        {
            int32_t queue = -1;
            EXPECT_EQ(c.parsed, ParseRenderQueue(c.text, queue)) << c.text;
            EXPECT_EQ(c.queue, queue) << c.text;
        }
    }

    // Sub-shaders of LOD 300 and 301 both lie above a limit of 200, so no path gets one, yet the
    // active index still falls back to 0. Raising the limit and calling PostLoad again recomputes
    // the choice.
    TEST_F(RuntimeShaderTests, SubShadersAboveTheMaximumLODAreNeverChosen)
    {
        SerializedShader parsed;
        parsed.m_Name = "Test/LOD";
        for (int i = 0; i < 2; ++i)
        {
            SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
            subShader.m_LOD = 300 + i;
            AddPass(subShader, "FORWARDBASE");
        }
        ShaderImpl* impl = CreateShaderImpl(parsed, shaders, false, nullptr);
        ASSERT_NE(nullptr, impl);
        // Setting the shader's own limit leaves the global one, which other tests share,
        // untouched.
        impl->maximumLOD = 200;
        impl->PostLoad(nullptr);
        EXPECT_EQ(0, impl->firstSupportedSubShader);
        for (int path = 0; path < kRenderingPathCount; ++path)
            EXPECT_EQ(-1, impl->pathSubShader[path]);
        // Both sub-shaders qualify now, and the lower index takes path 2, the one "FORWARDBASE"
        // serves.
        impl->maximumLOD = 301;
        impl->PostLoad(nullptr);
        EXPECT_EQ(0, impl->pathSubShader[2]);
        TRELM_DELETE(impl, kMemShader);
    }

    // Four sub-shaders: 0 asks for a pipeline that is not active, 1 is plain forward, 2 is forward
    // plus a deferred pass, 3 is "ALWAYS" with a queue of its own.
    TEST_F(RuntimeShaderTests, PathsPreferEarlierSubShadersAndPipelineTagsNeedAPipeline)
    {
        SerializedShader parsed;
        SerializedSubShader& tagged = parsed.m_SubShaders.emplace_back();
        tagged.m_Tags.tags[kTagRenderPipeline] = ShaderTags::FindTagID("AnyPipeline");
        AddPass(tagged, "FORWARDBASE");
        AddPass(parsed.m_SubShaders.emplace_back(), "FORWARDBASE");
        SerializedSubShader& both = parsed.m_SubShaders.emplace_back();
        AddPass(both, "FORWARDBASE");
        AddPass(both, "DEFERRED"); // a device without deferred shading: the pass is not built
        SerializedSubShader& always = parsed.m_SubShaders.emplace_back();
        AddPass(always, "ALWAYS");
        always.m_Tags.tags[kTagQueue] = ShaderTags::FindTagID("Transparent+5");
        ShaderImpl* impl = CreateShaderImpl(parsed, shaders, false, nullptr);
        ASSERT_NE(nullptr, impl);
        impl->PostLoad(nullptr);
        EXPECT_EQ(1, impl->firstSupportedSubShader);
        // Indices 1, 2 and 3 could all serve path 2; the earliest wins. Path 0 is served by index
        // 3, which is not earlier than 1, so path 2 keeps its choice.
        EXPECT_EQ(1, impl->pathSubShader[2]);
        EXPECT_EQ(3, impl->pathSubShader[0]); // "ALWAYS" serves paths 0 and 2
        // Bit 0 and bit 2, one for each path served: 1 + 4 = 5.
        EXPECT_EQ(0x5u, impl->subShaders[3]->pathMask);
        EXPECT_EQ(1u, impl->subShaders[2]->passes.size());
        EXPECT_EQ(3005, impl->GetRenderQueue(3));
        // Sub-shader 1 has no queue tag and is also the active one, so both its own queue and the
        // shader-wide one come down to the default of 2000.
        EXPECT_EQ(2000, impl->GetRenderQueue(1));
        TRELM_DELETE(impl, kMemShader);
    }

    // One unsupported pass can take others with it. The forward sub-shader loses both its forward
    // passes but keeps its shadow caster, the vertex-lit one loses its only pass and goes
    // entirely, and the one without a light mode is untouched.
    TEST_F(RuntimeShaderTests, UnsupportedPassesGoWithTheirPathOrTakeTheirSubShader)
    {
        SerializedShader parsed;
        parsed.m_Name = "Test/Removal";
        SerializedSubShader& forward = parsed.m_SubShaders.emplace_back();
        AddPass(forward, "FORWARDBASE");
        // Only this pass lacks a fragment stage. The "FORWARDBASE" pass above is complete, yet it
        // is removed as well, because the forward path needs both.
        AddPass(forward, "FORWARDADD", 0x2, "NoFragment");
        AddPass(forward, "SHADOWCASTER");
        SerializedSubShader& vertexLit = parsed.m_SubShaders.emplace_back();
        AddPass(vertexLit, "Vertex", 0x2);
        AddPass(parsed.m_SubShaders.emplace_back(), "");
        ShaderImpl* impl = CreateShaderImpl(parsed, shaders, false, nullptr);
        ASSERT_NE(nullptr, impl);
        // The vertex-lit sub-shader went silently; the forward one kept its shadow caster only.
        ASSERT_EQ(2u, impl->subShaders.size());
        ASSERT_EQ(1u, impl->subShaders[0]->passes.size());
        // The index counts the passes that are left: the shadow caster was added third and is now
        // first.
        EXPECT_EQ(0, impl->subShaders[0]->shadowCasterPass);
        // Sub-shaders are checked from the last to the first.
        EXPECT_EQ("WARNING: Shader Unsupported: 'Test/Removal' - Pass 'P' has no fragment shader\n"
                  "WARNING: Shader Unsupported: 'Test/Removal' - Pass 'NoFragment' has no fragment shader\n", console.Text());
        TRELM_DELETE(impl, kMemShader);
    }

    // The only pass has a vertex stage and nothing else, so no sub-shader survives the build and
    // there is no fallback to append. The shader then reports itself unsupported, and its parsed
    // form is gone as after a successful build.
    TEST_F(RuntimeShaderTests, AShaderWithoutUsableSubShadersUsesTheDefaultForm)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->GetParsedForm()->m_Name = "Test/Broken";
        AddPass(shader->GetParsedForm()->m_SubShaders.emplace_back(), "", 0x2);
        shader->EnsureBuilt();
        EXPECT_FALSE(shader->IsSupported());
        // The same pointer, not an equal copy: the default form is shared, so a change made to it
        // through one shader would show in every other that uses it.
        EXPECT_EQ(Shader::GetDefaultRuntimeForm(), shader->GetShaderImpl());
        EXPECT_EQ(nullptr, shader->GetParsedForm());
        // Each message is searched for by itself, so their order and any other text in the log do
        // not matter.
        EXPECT_NE(std::string::npos, console.Text().find("Pass 'P' has no fragment shader\n"));
        EXPECT_NE(std::string::npos, console.Text().find("ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"));
        EXPECT_NE(std::string::npos, console.Text().find("WARNING: Shader Unsupported: 'Test/Broken' - Setting to default shader.\n"));
        Object::DestroyObject(shader);
    }

    // Runs one shader through four builds in turn: the fallback given in the kept list, the
    // fallback found by name, the name unknown, and the shader naming itself. Sub-shader 0 is the
    // shader's own throughout and the fallback's comes after it.
    TEST_F(RuntimeShaderTests, FallbacksAppendCopiesAndASelfFallbackIsDropped)
    {
        Shader* fallback = CreateObjectFromCode<Shader>();
        fallback->GetParsedForm()->m_Name = "Test/Fallback";
        SerializedSubShader& fallbackSub = fallback->GetParsedForm()->m_SubShaders.emplace_back();
        AddPass(fallbackSub, "SHADOWCASTER");
        // Makes the check at the end of the test get no shadow caster from this sub-shader, though
        // it has such a pass.
        fallbackSub.m_Tags.tags[kTagForceNoShadowCasting] = kTagTrue;

        Shader* shader = CreateObjectFromCode<Shader>();
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = "Test/Main";
        parsed.m_FallbackName = "Test/Fallback";
        AddPass(parsed.m_SubShaders.emplace_back(), "FORWARDBASE");
        shaders.push_back(PPtr<Shader>(fallback));
        ShaderImpl* impl = CreateShaderImpl(parsed, shaders, true, shader);
        ASSERT_NE(nullptr, impl);
        ASSERT_EQ(2u, impl->subShaders.size());
        EXPECT_TRUE(impl->subShaders[1]->fromFallback);
        // Only the sub-shader is copied; its pass is the very object the fallback's own form
        // holds.
        EXPECT_EQ(fallback->GetShaderImpl()->subShaders[0]->passes[0], impl->subShaders[1]->passes[0]);
        TRELM_DELETE(impl, kMemShader);

        // Without the kept list the shader name map finds the fallback, which joins the list once.
        shaders.clear();
        ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
        mapper->AddShader(fallback->GetInstanceID(), core::string("Test/Fallback"));
        // GetScriptMapperPtr reads this slot, so the mapper has to be installed before a build can
        // search by name.
        SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
        console.Clear();
        // The first build adds the fallback to the list. The second finds it there already, so the
        // list must still hold one entry after both.
        for (int build = 0; build < 2; ++build)
        {
            impl = CreateShaderImpl(parsed, shaders, false, shader);
            ASSERT_EQ(2u, impl->subShaders.size());
            EXPECT_TRUE(impl->subShaders[1]->fromFallback);
            TRELM_DELETE(impl, kMemShader);
        }
        EXPECT_EQ("", console.Text());
        ASSERT_EQ(1u, shaders.size());
        EXPECT_EQ(fallback->GetInstanceID(), shaders[0].GetInstanceID());

        // A name the map lacks is reported missing.
        shaders.clear();
        mapper->ClearShaders();
        impl = CreateShaderImpl(parsed, shaders, false, shader);
        EXPECT_EQ("Shader 'Test/Main': fallback shader 'Test/Fallback' not found\n", console.Text());
        EXPECT_TRUE(shaders.empty());
        TRELM_DELETE(impl, kMemShader);
        // The slot is emptied before the mapper is destroyed, so GetScriptMapperPtr cannot hand
        // out a dead object.
        SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
        Object::DestroyObject(mapper);

        // The fallback name now equals the shader's own name, and the build drops it.
        parsed.m_FallbackName = "Test/Main";
        impl = CreateShaderImpl(parsed, shaders, false, shader);
        EXPECT_TRUE(impl->fallbackName.empty());
        TRELM_DELETE(impl, kMemShader);

        // The fallback's shadow caster is the shader-wide one; its sub-shader casts none.
        int index = -1;
        EXPECT_EQ(nullptr, fallback->GetShadowCasterPass(0, index));
        Object::DestroyObject(shader);
        Object::DestroyObject(fallback);
    }

    // A use pass borrows a pass of another shader by name. The resolved one must be the same
    // object as in the source shader, not a copy.
    TEST_F(RuntimeShaderTests, UsePassesShareNamedPassesAcrossCase)
    {
        Shader* source = CreateObjectFromCode<Shader>();
        source->GetParsedForm()->m_Name = "Test/Source";
        AddPass(source->GetParsedForm()->m_SubShaders.emplace_back(), "SHADOWCASTER", 0x6, "Foo");
        source->EnsureBuilt();
        shaders.push_back(PPtr<Shader>(source));

        SerializedShader parsed;
        parsed.m_Name = "Test/User";
        SerializedSubShader& users = parsed.m_SubShaders.emplace_back();
        users.m_Passes.emplace_back().m_Type = kPassUse;
        // The shader's name holds a slash itself, so the text divides at the last one: shader
        // "Test/Source", pass "FOO", which matches "Foo" regardless of case.
        users.m_Passes.back().m_UseName = "Test/Source/FOO";
        SerializedSubShader& broken = parsed.m_SubShaders.emplace_back();
        broken.m_Passes.emplace_back().m_Type = kPassUse;
        // Without a slash there is no pass name to look up. The pass resolves to nothing, and its
        // sub-shader, left empty, is removed.
        broken.m_Passes.back().m_UseName = "NoSlash";
        ShaderImpl* impl = CreateShaderImpl(parsed, shaders, true, nullptr);
        ASSERT_NE(nullptr, impl);
        ASSERT_EQ(1u, impl->subShaders.size());
        ASSERT_EQ(1u, impl->subShaders[0]->passes.size());
        EXPECT_EQ(source->GetShaderImpl()->subShaders[0]->passes[0], impl->subShaders[0]->passes[0]);
        impl->PostLoad(nullptr);
        // The light mode comes along with the borrowed pass, so the user's sub-shader gains a
        // shadow caster without declaring one.
        EXPECT_EQ(0, impl->subShaders[0]->shadowCasterPass);
        TRELM_DELETE(impl, kMemShader);
        Object::DestroyObject(source);
    }

    // Passes 0 and 1 get the same depth offset of factor 1 and units 1. The shadow caster's is
    // reset to 0 while the forward pass keeps its own; the third pass checks the light mode
    // derived from lighting.
    TEST_F(RuntimeShaderTests, StateConversionDropsTheShadowCasterUnitOffset)
    {
        SerializedShader parsed;
        SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
        for (const char* mode : {"SHADOWCASTER", "FORWARDBASE"})
        {
            SerializedPass& pass = AddPass(subShader, mode);
            pass.m_State.offsetFactor.val = 1.0f;
            pass.m_State.offsetUnits.val = 1.0f;
            pass.m_State.lighting = true;
        }
        SerializedPass& lit = AddPass(subShader, "");
        lit.m_State.lighting = true;
        ShaderImpl* impl = CreateShaderImpl(parsed, shaders, false, nullptr);
        ASSERT_NE(nullptr, impl);
        const SubShader& built = *impl->subShaders[0];
        EXPECT_EQ(0.0f, built.passes[0]->state.offsetFactor.value);
        EXPECT_EQ(1.0f, built.passes[1]->state.offsetUnits.value);
        // "lighting" without a light mode reads as "Vertex".
        EXPECT_EQ(1, built.passes[2]->lightModeIndex);
        TRELM_DELETE(impl, kMemShader);
    }

    // Without a device, loading leaves the shader unbuilt: the parsed form stays, the shader is
    // not supported and its name is still empty. With one, the build takes the name and uses up
    // the parsed form.
    TEST_F(RuntimeShaderTests, ALoadedShaderBuildsOnlyWhereAGraphicsDeviceExists)
    {
        for (bool withDevice : {false, true})
        {
            // Replaces the device the fixture installed. The round with a device comes last, so it
            // is in place again when the loop ends.
            SetGfxDevice(withDevice ? &device : nullptr);
            Shader* shader = CreateObjectFromCode<Shader>();
            shader->GetParsedForm()->m_Name = "Test/Loaded";
            AddPass(shader->GetParsedForm()->m_SubShaders.emplace_back(), "FORWARDBASE");
            shader->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(withDevice, shader->GetParsedForm() == nullptr);
            EXPECT_EQ(withDevice, shader->IsSupported());
            EXPECT_STREQ(withDevice ? "Test/Loaded" : "", shader->GetName());
            Object::DestroyObject(shader);
        }
    }
}
