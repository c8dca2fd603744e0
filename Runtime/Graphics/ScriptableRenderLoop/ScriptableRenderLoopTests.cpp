// The script render pipeline bridge without a pipeline: the inactive answers, the render
// context's blit material, its clean-up, the recursion mark of nested calls and the render-state
// override.

#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "TestSupport/Core/TestLogCapture.h"

namespace
{
    // Gives each test its own script mapper and graphics settings in the manager slots, so a test
    // starts with no pipeline asset and no blit shader. The blit material's ID is static and would
    // carry over from one test to the next, which is why the destructor clears it.
    class ScriptableRenderLoopTests : public RenderTestFixture
    {
    protected:
        ScriptableRenderLoopTests()
        {
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            m_Graphics = CreateObjectFromCode<GraphicsSettings>();
            // Read before the slot is overwritten, so the destructor can put the earlier settings
            // back.
            m_PreviousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Graphics);
        }
        ~ScriptableRenderLoopTests() override
        {
            // The material has to be destroyed before the clean-up call, because it can only be
            // found through the ID which that call forgets.
            if (Material* material = ScriptableRenderContext::GetBlitMaterial())
                Object::DestroyObject(material);
            ScriptableRenderContext::CleanupBlitMaterial();
            // Each slot is pointed elsewhere before its object is destroyed, so no slot refers to
            // a dead manager in between.
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            Object::DestroyObject(m_Mapper);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_PreviousGraphics);
            Object::DestroyObject(m_Graphics);
        }

        ScriptMapper* m_Mapper = nullptr;
        GraphicsSettings* m_Graphics = nullptr;
        Object* m_PreviousGraphics = nullptr;
    };

    TEST_F(ScriptableRenderLoopTests, WithoutAPipelineAssetNothingIsActiveAndNoDefaultMaterialComes)
    {
        EXPECT_FALSE(IsScriptableRenderPipelineActive());
        EXPECT_EQ(nullptr, GetRenderPipelineInstance());
        // -1 and 8 lie just outside the valid range and fail the bounds check; 0, 4 and 7 are
        // inside it and fail for want of an asset.
        for (int index : { -1, 0, int(kRenderPipelineDefaultUIMaterial), int(kRenderPipelineDefault2DMaterial), 8 })
            EXPECT_EQ(nullptr, GetRenderPipelineDefaultMaterial(index)) << index;
    }

    TEST_F(ScriptableRenderLoopTests, AContextBeforeTheBlitShaderReportsItAndALaterOneMakesTheMaterial)
    {
        {
            // The capture must be opened before the context, since the error is logged by the
            // context's constructor.
            TestLogCapture log;
            ScriptableRenderContext early;
            ASSERT_EQ(1u, log.Errors().size());
            EXPECT_EQ("Unable to use Blit. Shader is not yet initialized!", log.Errors()[0]);
            EXPECT_EQ(nullptr, ScriptableRenderContext::GetBlitMaterial());
        }
        Shader& shader = MakeShader({ "" });
        // Registered under the exact name the context's constructor asks the mapper for; another
        // name would leave the material unmade.
        m_Mapper->AddShader(shader.GetInstanceID(), core::string("Hidden/BlitCopyWithDepth"));
        // Opened after the first capture has closed, so the empty list expected at the end covers
        // only the contexts made once the shader exists.
        TestLogCapture log;
        Material* made = nullptr;
        {
            ScriptableRenderContext later;
            made = ScriptableRenderContext::GetBlitMaterial();
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(&shader, made->GetShader());
            // Repeats the value of kBlitMaterialHideFlags, which is private to the context's
            // source; the two must change together.
            EXPECT_EQ(61u, made->GetHideFlags());
            EXPECT_GE(later.GetCommandListCapacity(), 128u);
        }
        // By now the ID resolves, so this constructor returns before it looks for the shader. The
        // same pointer shows that the material outlived the context that made it.
        ScriptableRenderContext again;
        EXPECT_EQ(made, ScriptableRenderContext::GetBlitMaterial());
        EXPECT_TRUE(log.Errors().empty());
    }

    TEST_F(ScriptableRenderLoopTests, AContextGivesBackItsBuffersAndPagesWhenDestroyed)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Queued");
        {
            TestLogCapture log;
            ScriptableRenderContext context;
            context.AddCommandBuffer(buffer);
            // One reference belongs to the test and one to the context.
            EXPECT_EQ(2, buffer->GetRefCount());
            // Construction alone accounts for this page, as nothing has been allocated yet.
            EXPECT_EQ(1, context.GetPageCount());
            // 40,000 bytes do not fit a block of 32 KiB, which is 32,768 bytes, so this request
            // has to add a second page.
            EXPECT_NE(nullptr, context.Allocate(40000));
            EXPECT_EQ(2, context.GetPageCount());
        }
        // The context's destructor gave up its own reference only; the test's is left and is
        // released below.
        EXPECT_EQ(1, buffer->GetRefCount());
        buffer->Release();
    }

    // The mend: an inner call gives back the mark it found, so a second nested call is reported
    // as the first was.
    TEST_F(ScriptableRenderLoopTests, EveryCallNestedInAPipelineCallIsReported)
    {
        EXPECT_FALSE(ScriptableRenderContext::IsRendering());
        TestLogCapture log;
        // The mapper is empty here, so this constructor logs the blit shader error as well. That
        // is why the errors are picked by their text further down and not simply counted.
        ScriptableRenderContext context;
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        {
            // Stands in for a pipeline call in progress, so the nesting can be tested without a
            // script runtime.
            RenderPipelineCallScope outer;
            for (int call = 0; call < 3; ++call)
            {
                {
                    // If closing this scope simply wrote false, the flag would be lost in the
                    // first pass and none of the three calls below would be reported.
                    RenderPipelineCallScope inner;
                    EXPECT_TRUE(ScriptableRenderContext::IsRendering());
                }
                EXPECT_TRUE(ScriptableRenderContext::IsRendering());
                // The recursion check comes before the test for a script runtime, so the error is
                // logged even where the call then returns early.
                context.InvokeRenderPipeline(cameras, nullptr, nullptr);
            }
        }
        EXPECT_FALSE(ScriptableRenderContext::IsRendering());
        size_t reported = 0;
        for (const std::string& error : log.Errors())
            reported += error == "Recursive rendering is not supported in SRP (are you calling Camera.Render from within a render pipeline?)." ? 1 : 0;
        // One report for each of the three passes through the loop.
        EXPECT_EQ(3u, reported);
        // With the outer scope closed, this call is not nested; it must leave the flag false, as
        // it found it.
        context.InvokeRenderPipeline(cameras, nullptr, nullptr);
        EXPECT_FALSE(ScriptableRenderContext::IsRendering());
    }

    // Counts destructions in a static, so a test can tell that the manager freed a renderer and
    // did not merely drop it from a list.
    class CountedRenderer : public IntermediateRenderer
    {
    public:
        // A box with half size 0.5 around the origin, so it runs from -0.5 to 0.5 on each axis.
        CountedRenderer() { Initialize(Matrix4x4f::identity, AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)), 0, 0, 0, 0); }
        ~CountedRenderer() override { ++s_Destroyed; }
        static int s_Destroyed;
    };
    int CountedRenderer::s_Destroyed = 0;

    TEST_F(ScriptableRenderLoopTests, APipelineCallsCamerasLoseTheirOneFrameRenderersAndTheFrameEndTakesTheRest)
    {
        IntermediateRendererManager& manager = IntermediateRendererManager::Get();
        // Plain numbers are enough because the manager's lists are looked up by camera ID; no
        // camera is created.
        const int32_t rendered = 900001, other = 900003;
        // The counter is static and keeps its value between tests, so it is reset before use.
        CountedRenderer::s_Destroyed = 0;
        // Two renderers go to the first camera and one to the other, so the counts below tell a
        // release by camera (2) from a release of everything (3). The added renderers are never
        // deleted here: the manager's lists destroy them.
        for (int32_t camera : { rendered, rendered, other })
            ASSERT_TRUE(manager.GetCameraRenderers(camera).Add(*new CountedRenderer()));
        dynamic_array<int32_t> cameras(kMemTempAlloc);
        cameras.push_back(rendered);
        ReleaseCameraTemporaryObjects(cameras);
        EXPECT_EQ(2, CountedRenderer::s_Destroyed);
        // The list is emptied but still found, which is why the result can be dereferenced without
        // a null check.
        EXPECT_EQ(0u, manager.FindCameraRenderers(rendered)->GetCount());
        EXPECT_EQ(1u, manager.FindCameraRenderers(other)->GetCount());
        ReleaseAllCameraTemporaryObjects();
        // The two from before plus the other camera's one.
        EXPECT_EQ(3, CountedRenderer::s_Destroyed);
        EXPECT_EQ(0u, manager.FindCameraRenderers(other)->GetCount());
        // Releasing leaves the empty lists behind in the shared manager, so they are removed for
        // the tests that follow.
        manager.RemoveCamera(rendered);
        manager.RemoveCamera(other);
    }

    TEST_F(ScriptableRenderLoopTests, AnOverrideReplacesTheStatesItsMaskSelects)
    {
        // Made-up addresses that are only compared and must not be dereferenced. They all differ,
        // so a state written to the wrong member fails the comparison.
        const auto* blend = reinterpret_cast<const DeviceBlendState*>(0x10);
        const auto* raster = reinterpret_cast<const DeviceRasterState*>(0x20);
        const auto* depth = reinterpret_cast<const DeviceDepthState*>(0x30);
        const auto* stencil = reinterpret_cast<const DeviceStencilState*>(0x40);
        struct Case
        {
            int mask;
            bool blend, raster, depth, stencil;
        };
        // Bit 1 selects blend, 2 raster, 4 depth and 8 stencil; 15 = 1 + 2 + 4 + 8 selects all
        // four. Single-bit rows show that no bit affects another state.
        const Case cases[] = {
            { 0, false, false, false, false },
            { 1, true, false, false, false },
            { 2, false, true, false, false },
            { 4, false, false, true, false },
            { 8, false, false, false, true },
            { 15, true, true, true, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mask);
            // All four states are filled in whatever the mask, so a state left null in the result
            // can only be due to its bit being clear.
            RenderStateOverride override;
            override.blendState = blend;
            override.rasterState = raster;
            override.depthState = depth;
            override.stencilState = stencil;
            override.stencilReference = 9;
            override.mask = c.mask;
            ShaderDeviceStates states;
            // Starts at a value other than the override's 9. With mask 8 the reference becomes 9;
            // with mask 4 it must stay 1, since it follows the stencil bit.
            int reference = 1;
            ApplyRenderStateOverride(override, states, reference);
            EXPECT_EQ(c.blend ? blend : nullptr, states.blendState);
            EXPECT_EQ(c.raster ? raster : nullptr, states.rasterState);
            EXPECT_EQ(c.depth ? depth : nullptr, states.depthState);
            EXPECT_EQ(c.stencil ? stencil : nullptr, states.stencilState);
            EXPECT_EQ(c.stencil ? 9 : 1, reference);
        }
    }
}
