// The light pre-pass loop on the recording device: the order's extra tie, the caller's list
// sorted in place, objects without a pre-pass sub-shader forward and out of the normals pass,
// both object passes drawn, the light buffer made by the lights, the fake one without them, and
// no lighting at all without the material.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Loops/DeferredTestFixture.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Loops/LightPrePassRenderLoop.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    // Fixture that leaves its camera stack's temporaries alive after a render, so a test can look
    // them up by built-in slot. A test that renders twice calls ReleaseTemporaries in between, so
    // that its second lookups don't find the first render's textures.
    class LightPrePassRenderLoopTests : public DeferredTestFixture
    {
    protected:
        LightPrePassRenderLoopTests()
        {
            GetGraphicsCaps().hasRenderToDepthTexture = true;
            m_Settings = CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(m_Settings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Settings);
            BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting);
            // A non-zero mode makes the shader below count.
            // WithoutTheMaterialNoLightingAndNoLightBuffer sets it back to 0 to take the lighting
            // material away while m_Shader stays set.
            setting.m_Mode = 1;
            // Two passes are needed because an LDR camera lights with pass 0 and an HDR camera
            // with pass 1.
            setting.m_Shader = PPtr<Shader>(&MakeShader({"ALWAYS", "ALWAYS"}));
            m_Camera = &MakeCamera("PrePass", Vector3f(0, 0, -10));
            m_Stack.InitForSingleCamera(*m_Camera);
            GetRenderManager().SetCurrentCamera(m_Camera, &m_Stack);
        }
        ~LightPrePassRenderLoopTests() override
        {
            // The temporaries go back first, then the render manager drops its pointers. It holds
            // the address of m_Stack, a member that dies with this fixture.
            m_Stack.ReleaseTemporaries();
            GetRenderManager().SetCurrentCamera(nullptr, nullptr);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
        }

        // One render; the opaque list after it and the forward list it leaves.
        void Render(std::vector<uint32_t>& opaque, std::vector<uint32_t>& forward, DeferredShadingOutput* given = nullptr)
        {
            // A fresh context per call rebuilds the entries from the fixture's nodes. The output
            // vectors are only appended to, so a test that passes the same ones twice gets both
            // renders' indices.
            RenderLoopContext context(kMemTempJobAlloc);
            InitContext(context, *m_Camera);
            BuildRenderObjectEntries(context);
            dynamic_array<RenderObjectEntry> rest(kMemTempJobAlloc);
            DeferredShadingOutput own;
            DeferredShadingOutput& out = given != nullptr ? *given : own;
            RenderLightPrePass(context, context.opaque, rest, m_Results, out);
            // Read after the loop has run, so the order copied out is the one the loop left
            // behind, not the order of AddNode calls.
            for (const RenderObjectEntry& entry : context.opaque)
                opaque.push_back(entry.nodeIndex);
            for (const RenderObjectEntry& entry : rest)
                forward.push_back(entry.nodeIndex);
        }

        // Compares whole strings, so "RenderPrePass.Light" does not also count
        // "RenderPrePass.Lighting". The count covers everything in the device's call list, not
        // just the latest render.
        int Events(const char* marker) const
        {
            return int(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), std::string("BeginProfileEvent ") + marker));
        }

        bool Cleared(const ColorRGBAf& color) const
        {
            // The flags must be exactly 1 and the four channels must match exactly. A clear that
            // carries further flag bits, such as a combined colour and depth clear, does not
            // count.
            return std::any_of(m_Device.clears.begin(), m_Device.clears.end(), [&](const RenderTestDevice::ClearCall& c) {
                return c.flags == 1 && c.color.r == color.r && c.color.g == color.g && c.color.b == color.b && c.color.a == color.a;
            });
        }

        GraphicsSettings* m_Settings = nullptr;
        Camera* m_Camera = nullptr;
        CameraStackRenderingState m_Stack;
    };
}

TEST_F(LightPrePassRenderLoopTests, ObjectsDrawTwiceOrForwardAndTheListIsSortedInPlace)
{
    Material& prePass = MakeMaterial(MakeShader({"PREPASSBASE", "PREPASSFINAL"}));
    Material& forwardOnly = MakeMaterial(MakeShader({"FORWARDBASE"}));
    // One distance bucket: the lightmap indices decide.
    AddNode(&prePass, Vector3f(0, 0, 0)).lightmapIndex = 4;     // 0: after 2
    AddNode(&forwardOnly, Vector3f(0.5f, 0, 0));                // 1: no lightmap, last
    AddNode(&prePass, Vector3f(1, 0, 0)).lightmapIndex = 1;     // 2
    std::vector<uint32_t> opaque, forward;
    Render(opaque, forward);
    // Index 1 sorts before index 4, and the object without a lightmap follows both, which gives 2,
    // 0, 1.
    EXPECT_EQ((std::vector<uint32_t>{ 2, 0, 1 }), opaque) << "the caller's list, sorted";
    // Node 1 stands in both lists: the loop copies it to the forward list without removing it from
    // the opaque one.
    EXPECT_EQ((std::vector<uint32_t>{ 1 }), forward);
    // Node 1 is absent because its shader has neither pre-pass pass, and drawing the forward list
    // is left to the caller.
    EXPECT_EQ((std::vector<uint32_t>{ 2, 0, 2, 0 }), s_Draws) << "the normals pass, then the final pass";
    EXPECT_EQ(1, Events("RenderPrePass.GeometryPass"));
    EXPECT_EQ(1, Events("RenderPrePass.FinalPass"));
    ASSERT_NE(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryNormalsSpecular));
}

TEST_F(LightPrePassRenderLoopTests, OpenGLES2DrawsThePrePassObjectsIntoABasePassDepthOfItsOwn)
{
    Material& prePass = MakeMaterial(MakeShader({"PREPASSBASE", "PREPASSFINAL"}));
    AddNode(&prePass, Vector3f(0, 0, 0));
    std::vector<uint32_t> opaque, forward;
    Render(opaque, forward);
    EXPECT_EQ(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryBasePassDepth)) << "other renderers copy the depth";
    EXPECT_EQ((std::vector<uint32_t>{ 0, 0 }), s_Draws);

    // Clearing both the temporaries and the recorded draws makes the checks below speak for the
    // second render alone.
    m_Stack.ReleaseTemporaries();
    s_Draws.clear();
    m_Device.UseRenderer(GfxDeviceRenderer::kOpenGLES20);
    DeferredShadingOutput out;
    Render(opaque, forward, &out);
    // Switched back right after the render, before the assertions, because a failing ASSERT
    // returns from the test at once and would skip it.
    m_Device.UseRenderer(GfxDeviceRenderer::kNull);
    RenderTexture* depth = m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryBasePassDepth);
    ASSERT_NE(nullptr, depth);
    EXPECT_EQ(std::string("Deferred BasePassDepth"), depth->GetName());
    // The caller learns through the output that the depth was made here and which texture it is.
    EXPECT_TRUE(out.createdDepth);
    EXPECT_EQ(depth, out.depth) << "the forward objects' depth texture";
    EXPECT_EQ((std::vector<uint32_t>{ 0, 0, 0 }), s_Draws) << "the normals, the base depth and the final pass";
}

TEST_F(LightPrePassRenderLoopTests, LightsMakeTheLightBufferAndNoLightsAWhiteFakeOne)
{
    std::vector<uint32_t> opaque, forward;
    // There are neither lights nor nodes here, so the light buffer is made even for an empty
    // opaque list.
    Render(opaque, forward);
    RenderTexture* fake = m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryLightBuffer);
    ASSERT_NE(nullptr, fake);
    EXPECT_EQ(16, fake->GetDataWidth());
    EXPECT_EQ(16, fake->GetDataHeight());
    EXPECT_TRUE(Cleared(ColorRGBAf(1, 1, 1, 1))) << "white: the LDR light buffer multiplies";
    // The fake buffer is just cleared to a constant, so the lighting marker must not appear.
    EXPECT_EQ(0, Events("RenderPrePass.Lighting"));

    // Drops the 16 by 16 fake, so the buffer found after the next render is the one that render
    // made.
    m_Stack.ReleaseTemporaries();
    AddLight(kLightPoint, Vector3f(0, 1, 0));
    Render(opaque, forward);
    RenderTexture* buffer = m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryLightBuffer);
    ASSERT_NE(nullptr, buffer);
    EXPECT_GT(buffer->GetDataWidth(), 16) << "the camera-sized \"Light Buffer\"";
    EXPECT_EQ(1, Events("RenderPrePass.Lighting"));
    EXPECT_EQ(1, Events("RenderPrePass.Light"));
    // The light is recorded under the pre-pass marker and not under the deferred loop's own one.
    EXPECT_EQ(0, Events("RenderDeferred.Light"));
}

TEST_F(LightPrePassRenderLoopTests, AnHDRCameraWithoutLightsReadsABlackFakeBuffer)
{
    // Setting HDR on each of the three tiers keeps the test independent of which tier is active.
    for (int tier = 0; tier < 3; ++tier)
        m_Settings->GetTierSettings(tier).useHDR = true;
    // Set before the buffer is requested, so that the float format already counts as renderable
    // and sampleable at that point.
    GetGraphicsCaps().formatCaps[kFormatRGBA16_SFloat] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(256, 128, kRTDepth24Stencil, kFormatRGBA16_SFloat, 0);
    ASSERT_NE(nullptr, target);
    m_Camera->SetHDR(true);
    m_Camera->SetTargetTexture(target);
    // The constructor initialised the stack before the camera had HDR or a target, so it has to be
    // done again. The assertion below proves that the stack picked the change up.
    m_Stack.InitForSingleCamera(*m_Camera);
    ASSERT_TRUE(m_Stack.IsHDR());
    std::vector<uint32_t> opaque, forward;
    Render(opaque, forward);
    RenderTexture* fake = m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryLightBuffer);
    ASSERT_NE(nullptr, fake);
    EXPECT_EQ(16, fake->GetDataWidth());
    EXPECT_TRUE(Cleared(ColorRGBAf(0, 0, 0, 0))) << "black: the HDR light buffer adds";
    // Rules out that the white LDR clear happened as well.
    EXPECT_FALSE(Cleared(ColorRGBAf(1, 1, 1, 1)));
    m_Stack.ReleaseTemporaries();
    // The camera lets go of the target before the buffer is returned, so it doesn't keep pointing
    // at a released texture.
    m_Camera->SetTargetTexture(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(target);
}

TEST_F(LightPrePassRenderLoopTests, WithoutTheMaterialNoLightingAndNoLightBuffer)
{
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Mode = 0;
    // With a light in the scene, the missing buffer can only come from the missing material.
    // Without lights, and with the material, a fake buffer would have been made.
    AddLight(kLightPoint, Vector3f(0, 1, 0));
    Material& prePass = MakeMaterial(MakeShader({"PREPASSBASE", "PREPASSFINAL"}));
    AddNode(&prePass, Vector3f(0, 0, 0));
    std::vector<uint32_t> opaque, forward;
    Render(opaque, forward);
    // Not even the fake buffer exists in this case.
    EXPECT_EQ(nullptr, m_Stack.GetTemporaryBuiltin(kBuiltinTemporaryLightBuffer));
    EXPECT_EQ(0, Events("RenderPrePass.Lighting"));
    EXPECT_EQ(2u, s_Draws.size()) << "the objects still draw both passes";
}

TEST_F(LightPrePassRenderLoopTests, EqualEntriesOutsideStaticBatchesTieOnTheProbeWordLargerFirst)
{
    Material& prePass = MakeMaterial(MakeShader({"PREPASSBASE", "PREPASSFINAL"}));
    // The two nodes differ only in this word, 3 against 9, so every earlier sort criterion ties.
    AddNode(&prePass, Vector3f(0, 0, 0)).probeIndices[2] = 3;
    AddNode(&prePass, Vector3f(0, 0, 0)).probeIndices[2] = 9;
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, *m_Camera);
    BuildRenderObjectEntries(context);
    ASSERT_EQ(2u, context.opaque.size());
    // Entry 1 holds 9 and goes before entry 0, which holds 3. Testing both directions shows that
    // the order is strict.
    EXPECT_TRUE(PrePassEntryLess(m_Queue, false, context.opaque[1], context.opaque[0]));
    EXPECT_FALSE(PrePassEntryLess(m_Queue, false, context.opaque[0], context.opaque[1]));
}

// As the deferred loop: the passes go back to the winding mode the render began in.
TEST_F(LightPrePassRenderLoopTests, ARenderKeepsTheWindingModeItBeganIn)
{
    // The light makes the lighting pass run too, so its mode changes are covered as well.
    AddLight(kLightPoint, Vector3f(0, 1, 0));
    std::vector<uint32_t> opaque, forward;
    m_Device.SetUserBackfaceMode(true);
    // Emptied after the call above, so the list holds only the modes set during the render.
    m_Device.userBackface.clear();
    Render(opaque, forward);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(m_Device.userBackface.empty());
    for (bool mode : m_Device.userBackface)
        EXPECT_TRUE(mode);
    EXPECT_TRUE(m_Device.GetBuiltinState().userBackface);
    m_Device.SetUserBackfaceMode(false);
}
