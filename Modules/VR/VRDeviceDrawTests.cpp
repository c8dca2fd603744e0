// What the VR device draws with, on the recording graphics device: which built-in depth blit
// each kind of source takes for an eye-texture depth copy, the array slice it reads and its
// quad's corners; and how a stereo camera over the device draws the sky.
#include "Modules/VR/VRDevice.h"

#include "Modules/VR/VREyeTextureManager.h"
#include "Modules/VR/VRTestSupport.h"
#include "Modules/VR/VRTestFixture.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/Skybox.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Counts the quads begun and keeps every vertex position given.
    class QuadDevice final : public ProgramTestDevice
    {
    public:
        // Each call counts as one quad, whatever the topology, so a blit that draws one quad a
        // pass shows its number of passes here.
        void ImmediateBegin(int topology, int channelMask) override
        {
            ++quads;
            ProgramTestDevice::ImmediateBegin(topology, channelMask);
        }
        // Both matrices are read before the draw is forwarded, so the same index in the two lists
        // names the same draw.
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                         int rangeCount, VertexDeclaration* declaration) override
        {
            drawWorlds.push_back(GetWorldMatrix());
            drawProjections.push_back(GetProjectionMatrix());
            ProgramTestDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        }
        std::vector<Matrix4x4f> drawWorlds, drawProjections;
        // Only x and y are kept. Positions pile up across draws until a test clears the list, so a
        // test clears it before the draw it wants to measure.
        void ImmediateVertex(float x, float y, float z) override
        {
            vertices.push_back(Vector2f(x, y));
            ProgramTestDevice::ImmediateVertex(x, y, z);
        }
        // Each copy is kept as a pair, source first, so a test can compare the whole list, order
        // included, with one equality.
        void CopyTexture(TextureID source, TextureID destination) override
        {
            copies.push_back({int(source), int(destination)});
            ProgramTestDevice::CopyTexture(source, destination);
        }
        int quads = 0;
        std::vector<Vector2f> vertices;
        std::vector<std::vector<int>> copies;
    };

    // The order matters: SetUp gives entry i a shader of i + 1 passes, and the blit test expects
    // the kBlitMaterial constants to run in this same order. The array-slice blit is entry 2, so
    // it must show three quads.
    const char* const kDepthBlitShaders[] = {"Hidden/BlitToDepth", "Hidden/BlitToDepth_MSAA", "Hidden/VR/BlitTexArraySliceToDepth",
                                             "Hidden/VR/BlitTexArraySliceToDepth_MSAA"};

    // Puts a recording graphics device, generous capabilities and a script mapper holding the four
    // depth blit shaders in place for each test. TearDown takes them out again, so that no later
    // test sees them.
    class VRDeviceDrawTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Gfx);
            // A pass context may already exist in the process. The flag makes TearDown destroy
            // only one that was made here.
            if (GetDefaultPassContextIfAny() == nullptr)
            {
                ShaderPassContext::CreateGlobal();
                m_OwnsPassContext = true;
            }
            // GetGraphicsCaps hands out a reference to the shared capabilities, so the copy has to
            // be taken before the writes below.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            for (uint32_t& formatCaps : caps.formatCaps)
                formatCaps = 0xffffu;
            caps.has2DArrayTextures = true;
            caps.hasRenderToDepthTexture = true;
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            // Depth blit i draws i + 1 passes, so the quad count names the one chosen.
            for (int i = 0; i < 4; ++i)
                m_Mapper->AddShader(MakeShader(i + 1).GetInstanceID(), core::string(kDepthBlitShaders[i]));
            // The slot is filled once the four names are registered, so a lookup through the
            // manager finds them all.
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
        }
        void TearDown() override
        {
            // The active target may be one of this test's textures, so it is let go before they
            // are destroyed.
            RenderTexture::SetActive(nullptr);
            // The blit materials were built from shaders listed in m_Objects. They go first, while
            // GetBlitMaterial can still return them, then the cache is cleaned up, and the shaders
            // follow.
            for (int i = kBlitMaterialToDepth; i <= kBlitMaterialTexArraySliceToDepthMSAA; ++i)
                if (Material* material = ImageFilterFunctions::GetBlitMaterial(i))
                    Object::DestroyObject(material);
            ImageFilterFunctions::CleanupBlitMaterials();
            // The slot is emptied before the mapper is destroyed below, so the manager table never
            // holds a dead pointer.
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            // A game object goes with its components (its camera leaves the render manager's list).
            for (int id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            Object::DestroyObject(m_Mapper);
            GetGraphicsCaps() = m_SavedCaps;
            if (m_OwnsPassContext)
                ShaderPassContext::DestroyGlobal();
            // The device is a member of the fixture and dies with it, so it is uninstalled last,
            // after everything that may have used it.
            SetGfxDevice(nullptr);
        }

        // Builds a shader of one sub-shader with the given number of passes by filling in its
        // parsed form directly, with no shader source. The shader is listed for TearDown.
        Shader& MakeShader(int passes)
        {
            Shader& shader = *CreateObjectFromCode<Shader>();
            m_Objects.push_back(shader.GetInstanceID());
            SerializedSubShader& subShader = shader.GetParsedForm()->m_SubShaders.emplace_back();
            for (int i = 0; i < passes; ++i)
            {
                SerializedPass& pass = subShader.m_Passes.emplace_back();
                // 0x6 sets bits 1 and 2, matching the two program slots that get a sub-program
                // below.
                pass.m_ProgramMask = 0x6;
                pass.m_Programs[1].m_SubPrograms.emplace_back();
                pass.m_Programs[2].m_SubPrograms.emplace_back();
            }
            // Has to follow the loop, since the shader is built from the parsed form the loop
            // fills in.
            shader.EnsureBuilt();
            return shader;
        }

        // Makes a 64 x 32 depth texture and lists it for TearDown. The caller chooses the
        // dimension, the sample count and whether it is bound multisampled, the properties by
        // which the blits are told apart.
        RenderTexture& MakeDepth(int dimension, int samples, bool bindMS)
        {
            RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
            m_Objects.push_back(texture->GetInstanceID());
            texture->SetWidth(64);
            texture->SetHeight(32);
            texture->SetColorFormat(kFormatDepthAuto);
            texture->SetDimension(dimension);
            // An array gets two slices so that slice 1 exists to be read and written; other
            // dimensions have a depth of 1.
            texture->SetVolumeDepth(dimension == kRTDimension2DArray ? 2 : 1);
            texture->SetAntiAliasing(samples);
            texture->SetBindTextureMS(bindMS);
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // cannot stand in a function that returns a reference.
            EXPECT_TRUE(texture->Create());
            return *texture;
        }

        QuadDevice m_Gfx;
        GraphicsCaps m_SavedCaps;
        ScriptMapper* m_Mapper = nullptr;
        // Instance ids rather than pointers: a test may destroy an object itself, and TearDown
        // then looks the id up, gets null and skips it.
        std::vector<int> m_Objects;
        bool m_OwnsPassContext = false;
    };
}

TEST_F(VRDeviceDrawTests, EachSourceKindTakesItsDepthBlitAndArraysReadTheirSlice)
{
    // One array destination serves all four cases, so only the source decides which blit is taken.
    RenderTexture& destination = MakeDepth(kRTDimension2DArray, 1, false);
    struct Case
    {
        int dimension;
        int samples;
        bool bindMS;
        int material;
    };
    for (const Case& c : {Case{kRTDimension2D, 1, false, kBlitMaterialToDepth}, Case{kRTDimension2D, 2, true, kBlitMaterialToDepthMSAA},
                          Case{kRTDimension2DArray, 1, false, kBlitMaterialTexArraySliceToDepth},
                          Case{kRTDimension2DArray, 2, true, kBlitMaterialTexArraySliceToDepthMSAA}})
    {
        SCOPED_TRACE(c.material);
        RenderTexture& source = MakeDepth(c.dimension, c.samples, c.bindMS);
        // Confirms that the texture really ended up bound as the case wants, since otherwise the
        // pass count below would be blamed on the wrong thing.
        ASSERT_EQ(c.bindMS, source.IsDepthBoundAsMS());
        m_Gfx.quads = 0;
        // Slice 1 is used on both sides, so a slice index left at zero would fail the check below.
        BlitDepth(source, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, &destination, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1);
        // The first blit gives 1 and the last gives 4. The count is reset for each case because
        // the device adds up across draws.
        EXPECT_EQ(c.material - kBlitMaterialToDepth + 1, m_Gfx.quads) << "the passes of the chosen blit";
        if (c.dimension == kRTDimension2DArray)
        {
            FastPropertyName slice;
            slice.Init("_ArraySliceIndex");
            // The property is read back from the cached material after the blit, which shows the
            // value the draw was set up with.
            EXPECT_EQ(1.0f, ImageFilterFunctions::GetBlitMaterial(c.material)->GetFloat(slice.index));
        }
    }
}

// A stereo camera over the real device: with the definition's byte 790 set the sky keeps the
// eyes' projection just inside the far plane; clear, it goes far out under an infinite far plane.
TEST_F(VRDeviceDrawTests, AStereoCameraOverTheDeviceDrawsTheSkyByItsFlag)
{
    VRDeviceDefinition definition = VRTestPlugin::Definition("Test");
    VRDevice device(&definition);
    SetIVRDevice(&device);
    ASSERT_TRUE(device.Initialize(true));
    ASSERT_TRUE(device.IsActive());
    GameObject& object = GameObjectUtility::CreateGameObject("Eyes", true, "Transform", "Camera", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    Camera& camera = *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
    camera.SetTargetEye(3);
    // With the flag set the expected scale is 200 * 0.99 * 0.57735026, about 114.3. The last
    // factor is one over the square root of three, so a cube with that half size has its corners
    // 198 units away, just short of the far plane.
    camera.SetFar(200.0f);
    ASSERT_TRUE(camera.GetStereoEnabled());
    Material& sky = *Material::CreateMaterial(MakeShader(1), 0);
    m_Objects.push_back(sky.GetInstanceID());
    for (uint8_t byte : {uint8_t(1), uint8_t(0)})
    {
        SCOPED_TRACE(int(byte));
        // The device was given the definition's address, so changing the byte here changes the
        // next draw without a new device.
        definition.capabilityD = byte;
        // The lists are emptied on each pass so that entry 0 below is this pass's own draw.
        m_Gfx.drawWorlds.clear();
        m_Gfx.drawProjections.clear();
        const Matrix4x4f before = m_Gfx.GetProjectionMatrix();
        RenderSkyboxMaterial(&sky, camera);
        ASSERT_EQ(1u, m_Gfx.drawWorlds.size());
        // With the byte clear, the scale is a fixed 2000 and the camera's far plane of 200 plays
        // no part in it.
        EXPECT_FLOAT_EQ(byte != 0 ? 200.0f * 0.99f * 0.57735026f : 2000.0f, m_Gfx.drawWorlds[0].Get(0, 0));
        // Compares the bytes of the two matrices, so even a projection recomputed with a slight
        // rounding difference would fail.
        if (byte != 0)
            EXPECT_EQ(0, std::memcmp(&before, &m_Gfx.drawProjections[0], sizeof(before))) << "the projection is left alone";
        else
            EXPECT_EQ(-1.0f, m_Gfx.drawProjections[0].Get(3, 2)) << "the far plane at infinity";
    }
    // Done while this test's graphics device is still installed, since TearDown replaces it.
    ReleaseSkyboxGeometry();
    // The VR device is a local, so the global pointer to it is cleared before it is shut down and
    // goes out of scope.
    SetIVRDevice(nullptr);
    device.Shutdown();
}

TEST_F(VRDeviceDrawTests, TheQuadSpansTheDestinationRectangle)
{
    RenderTexture& source = MakeDepth(kRTDimension2D, 1, false);
    RenderTexture& destination = MakeDepth(kRTDimension2D, 1, false);
    // The source is the left half and the destination the right half. A quad built from the source
    // rectangle would span 0 to 0.5 and fail the checks below.
    BlitDepth(source, Rectf(0.0f, 0.0f, 0.5f, 1.0f), 0, &destination, Rectf(0.5f, 0.0f, 0.5f, 1.0f), 0);
    ASSERT_EQ(4u, m_Gfx.vertices.size());
    // Each bound starts at the opposite end of the 0 to 1 range, so the first vertex already moves
    // it.
    float minX = 1.0f, maxX = 0.0f;
    for (const Vector2f& v : m_Gfx.vertices)
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    EXPECT_EQ(0.5f, minX);
    EXPECT_EQ(1.0f, maxX);
    EXPECT_EQ(0, m_Gfx.Count("BeginProfileEvent") - m_Gfx.Count("EndProfileEvent")) << "the GPU marker closes";
}

namespace
{
    // A device on the recording plug-in rendering into 640 x 720 eye textures of one layout,
    // with the copy blits drawing one quad each.
    class VRDeviceMirrorTests : public VRDeviceDrawTests
    {
    protected:
        // The base comes first because it creates the mapper that the extra shaders are added to.
        // It also saves the capabilities, so the change made here is undone by its TearDown.
        void SetUp() override
        {
            VRDeviceDrawTests::SetUp();
            GetGraphicsCaps().maxTextureSize = 4096;
            // One pass each, so one blit is one quad. The last name is the one
            // GetOcclusionMaterial looks up; without it the occlusion mesh would draw nothing.
            for (const char* name : {"Hidden/BlitCopy", "Hidden/VR/BlitTexArraySlice", "Hidden/Internal-Colored"})
                m_Mapper->AddShader(MakeShader(1).GetInstanceID(), core::string(name));
            // The plug-in's state is shared by all tests, so it is reset before this fixture sets
            // its own sizes and layout.
            VRTestPlugin::Reset();
            VRTestPlugin::State& plugin = VRTestPlugin::Get();
            plugin.eyeWidth = 640;
            plugin.eyeHeight = 720;
            plugin.eyeTextureCount = 2;
            plugin.supportedLayouts = kVREyeLayoutSeparate;
        }
        void TearDown() override
        {
            // The VR device ends while the graphics device and the mapper are still in place. This
            // also runs when a test has already destroyed the device, leaving the pointer null.
            VRTest::EndDevice(m_Device);
            VRDeviceDrawTests::TearDown();
        }

        // Builds, installs and initializes a device, then starts a frame so that the eye textures
        // exist. Plug-in state that the device reads while initializing, such as its flags, must
        // be set before this call.
        VRDevice& Start()
        {
            m_Definition = VRTestPlugin::Definition("Test");
            m_Device = std::make_unique<VRDevice>(&m_Definition);
            SetIVRDevice(m_Device.get());
            EXPECT_TRUE(m_Device->Initialize(true));
            EXPECT_TRUE(m_Device->IsActive());
            // Without a started frame there would be no current set of eye textures to copy into
            // or mirror from.
            XRFrameHooks::Get().RaiseFrameStarted();
            EXPECT_NE(nullptr, m_Device->GetEyeTexture(1)) << "the frame's set";
            return *m_Device;
        }

        RenderTexture& MakeTarget(int width, int height)
        {
            RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
            m_Objects.push_back(texture->GetInstanceID());
            texture->SetWidth(width);
            texture->SetHeight(height);
            EXPECT_TRUE(texture->Create());
            return *texture;
        }

        // Each quad drawn since the last call as its x range and y range.
        std::vector<Rectf> TakeQuads()
        {
            // Vertices are taken in fours, so this suits quads only; the occlusion mesh's
            // triangles are checked by their raw vertices instead. Corners running from 0.5 to 1
            // in x come out as x 0.5 and width 0.5.
            std::vector<Rectf> quads;
            for (size_t i = 0; i + 4 <= m_Gfx.vertices.size(); i += 4)
            {
                float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
                for (size_t v = i; v < i + 4; ++v)
                {
                    minX = std::min(minX, m_Gfx.vertices[v].x);
                    maxX = std::max(maxX, m_Gfx.vertices[v].x);
                    minY = std::min(minY, m_Gfx.vertices[v].y);
                    maxY = std::max(maxY, m_Gfx.vertices[v].y);
                }
                quads.push_back(Rectf(minX, minY, maxX - minX, maxY - minY));
            }
            // Emptying the list is what makes each call start afresh, and tests also call this
            // just to discard earlier quads.
            m_Gfx.vertices.clear();
            return quads;
        }

        // Compares with a small tolerance because fractions such as 4/9 are not exact in binary
        // and are reached by different sums on the two sides.
        static void ExpectRect(const Rectf& expected, const Rectf& actual)
        {
            EXPECT_NEAR(expected.x, actual.x, 1e-5f);
            EXPECT_NEAR(expected.y, actual.y, 1e-5f);
            EXPECT_NEAR(expected.width, actual.width, 1e-5f);
            EXPECT_NEAR(expected.height, actual.height, 1e-5f);
        }

        // Declared before m_Device so that it is destroyed after it, since the device is built on
        // this definition's address.
        VRDeviceDefinition m_Definition;
        std::unique_ptr<VRDevice> m_Device;
    };
}

// A camera's eye targets go into the frame's eye textures: their colour when asked, their depth
// only while the device takes depth (plug-in flag bit 4).
TEST_F(VRDeviceMirrorTests, EyeTargetsAreCopiedIntoTheEyeTextures)
{
    for (const bool takesDepth : {false, true})
    {
        SCOPED_TRACE(takesDepth);
        // Set before Start, because the device takes up the plug-in's flags there. 0x10 is bit 4.
        VRTestPlugin::Get().deviceFlags = takesDepth ? 0x10 : 0;
        VRDevice& device = Start();
        ASSERT_EQ(takesDepth, device.SubmitsDepth());
        RenderTexture* const targets[2] = {&MakeDepth(kRTDimension2D, 1, false), &MakeDepth(kRTDimension2D, 1, false)};
        m_Gfx.copies.clear();
        m_Gfx.quads = 0;
        device.CopyTargetsToEyeTextures(targets, true);
        // The left eye's copy must come first, as the lists are compared in order.
        const std::vector<std::vector<int>> expected = {{int(targets[0]->GetTextureID()), int(device.GetEyeTexture(0)->GetTextureID())},
                                                        {int(targets[1]->GetTextureID()), int(device.GetEyeTexture(1)->GetTextureID())}};
        EXPECT_EQ(expected, m_Gfx.copies);
        EXPECT_EQ(takesDepth ? 2 : 0, m_Gfx.quads) << "a depth blit an eye";
        m_Gfx.copies.clear();
        m_Gfx.quads = 0;
        // With colour not asked for, no texture copy is made, but the depth blits still depend on
        // the flag alone.
        device.CopyTargetsToEyeTextures(targets, false);
        EXPECT_TRUE(m_Gfx.copies.empty());
        EXPECT_EQ(takesDepth ? 2 : 0, m_Gfx.quads);
        // Ends this device so that the next pass starts a new one under the other flag.
        VRTest::EndDevice(m_Device);
    }
}

// A 640 x 720 eye (aspect 8/9) into a 200 x 100 target: letterboxed it keeps 8/9 of the target's
// height in width; cropped it fills the target. Both eyes take the halves (aspect 1).
TEST_F(VRDeviceMirrorTests, EachMirrorModeFitsItsEyesIntoTheTarget)
{
    VRDevice& device = Start();
    RenderTexture& target = MakeTarget(200, 100);
    device.SetMirrorTarget(&target);
    // The eye is 8/9 as wide as high, so at 100 pixels high it is 88.9 wide, which is 0.444 of the
    // 200 pixel target. Each half of the target is 100 x 100, so an eye fitted into a half has the
    // same width and only its centre moves.
    const float single = 0.5f * 8.0f / 9.0f, half = 0.5f * 8.0f / 9.0f;
    struct Case
    {
        int32_t mirrorEye;
        int32_t fit;
        std::vector<Rectf> quads;
    };
    // The columns are mirror eye, fit (1 letterboxes, 0 fills) and expected quads. Eyes 1 and 2
    // give one quad centred at 0.5, starting at about 0.278; eyes 3 and 4 give one for each half,
    // and eye 5 gives none.
    const Case cases[] = {
        {1, 1, {Rectf(0.5f - single * 0.5f, 0.0f, single, 1.0f)}},
        {2, 1, {Rectf(0.5f - single * 0.5f, 0.0f, single, 1.0f)}},
        {1, 0, {Rectf(0.0f, 0.0f, 1.0f, 1.0f)}},
        {3, 1, {Rectf(0.25f - half * 0.5f, 0.0f, half, 1.0f), Rectf(0.75f - half * 0.5f, 0.0f, half, 1.0f)}},
        {4, 0, {Rectf(0.0f, 0.0f, 0.5f, 1.0f), Rectf(0.5f, 0.0f, 0.5f, 1.0f)}},
        {5, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mirrorEye) + " fit " + std::to_string(c.fit));
        device.GetContext().mirrorEye = c.mirrorEye;
        device.GetContext().mirrorFit = c.fit;
        TakeQuads();
        device.MirrorToGameView();
        const std::vector<Rectf> quads = TakeQuads();
        ASSERT_EQ(c.quads.size(), quads.size());
        for (size_t i = 0; i < quads.size(); ++i)
            ExpectRect(c.quads[i], quads[i]);
    }
    device.GetContext().mirrorEye = 0;
    device.MirrorToGameView();
    EXPECT_TRUE(TakeQuads().empty()) << "mirror eye 0 mirrors nothing";
    // Eye 1 drew a quad in the cases above, so an empty result here can only come from the mode.
    device.GetContext().mirrorEye = 1;
    device.SetMirrorMode(0);
    device.MirrorToGameView();
    EXPECT_TRUE(TakeQuads().empty()) << "nor does mirror mode 0";
}

// The plug-in's mirror viewports narrow the source (and so the letterboxed quad); eye 4 ignores them.
TEST_F(VRDeviceMirrorTests, MirrorViewportsNarrowTheSourceExceptForMirrorEyeFour)
{
    VRDevice& device = Start();
    RenderTexture& target = MakeTarget(200, 100);
    device.SetMirrorTarget(&target);
    VRDeviceContext& context = device.GetContext();
    context.hasMirrorViewports = 1;
    // Each eye shows half its width, 320 x 720, with an aspect of 4/9. In a 100 x 100 half of the
    // target that is 0.222 of the whole width, against 0.444 for the full eye.
    context.mirrorViewports[0] = VRRect{0.0f, 0.0f, 0.5f, 1.0f};
    context.mirrorViewports[1] = VRRect{0.5f, 0.0f, 0.5f, 1.0f};
    context.mirrorFit = 1;
    const float full = 0.5f * 8.0f / 9.0f, narrow = full * 0.5f;
    for (int32_t eye : {3, 4})
    {
        SCOPED_TRACE(eye);
        context.mirrorEye = eye;
        TakeQuads();
        device.MirrorToGameView();
        const std::vector<Rectf> quads = TakeQuads();
        ASSERT_EQ(2u, quads.size());
        EXPECT_NEAR(eye == 3 ? narrow : full, quads[0].width, 1e-5f);
    }
    // The target may still be active after the mirroring, so it is released before being
    // destroyed.
    RenderTexture::SetActive(nullptr);
    Object::DestroyObject(&target);
    TakeQuads();
    // The mirror eye is still 4, so two quads are expected even though the target is gone.
    device.MirrorToGameView();
    EXPECT_EQ(2u, TakeQuads().size()) << "a destroyed target: the back buffer";
}

// The mesh's vertices scaled about the eye's centre by the mask scale; a triangle naming a vertex
// the mesh lacks is left out.
TEST_F(VRDeviceMirrorTests, TheOcclusionMeshIsScaledAboutTheCentreAndChecked)
{
    VRDevice& device = Start();
    // The corners of the unit square, two floats a vertex.
    static const float s_Vertices[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    // Ten indices make three triangles and one left over. The third triangle names vertex 4 of a
    // mesh with vertices 0 to 3 and is skipped; the trailing 7 belongs to no triangle and is
    // dropped.
    static const uint32_t s_Indices[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 7};
    static VROcclusionMesh s_Mesh;
    s_Mesh = VROcclusionMesh{s_Vertices, s_Indices, 4, 10};
    // The callbacks capture nothing, so what they share with the test has to be static. It is
    // cleared here because it outlives a single run of the test.
    static std::vector<int32_t> s_Eyes;
    s_Eyes.clear();
    device.GetContext().getOcclusionMesh = [](int32_t eye) -> const VROcclusionMesh* {
        s_Eyes.push_back(eye);
        return &s_Mesh;
    };
    // The 10 keeps pass notices apart from mesh requests: for eye 1 the notice records 11 and the
    // request records 1.
    device.GetContext().onOcclusionPass = [](int32_t eye) { s_Eyes.push_back(10 + eye); };
    GameObject& object = GameObjectUtility::CreateGameObject("Eyes", true, "Transform", "Camera", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    Camera& camera = *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));

    device.DrawOcclusionMesh(&camera, 0);
    EXPECT_TRUE(m_Gfx.vertices.empty()) << "no eye is being rendered";
    device.BeginEye(camera, 1, 0);
    struct Case
    {
        float scale;
        Vector2f first;
    };
    // At scale 2 the offset is 0.5, so the corner at 0 moves to -0.5 and the one at 1 moves to
    // 1.5, while the centre 0.5 stays put.
    for (const Case& c : {Case{1.0f, Vector2f(0.0f, 0.0f)}, Case{2.0f, Vector2f(-0.5f, -0.5f)}})
    {
        device.SetOcclusionMaskScale(c.scale);
        m_Gfx.vertices.clear();
        device.DrawOcclusionMesh(&camera, 0);
        ASSERT_EQ(6u, m_Gfx.vertices.size()) << "two of the three triangles";
        EXPECT_EQ(c.first.x, m_Gfx.vertices[0].x);
        EXPECT_EQ(c.first.y, m_Gfx.vertices[0].y);
        EXPECT_EQ(c.scale * 1.0f - (c.scale - 1.0f) * 0.5f, m_Gfx.vertices[1].x);
    }
    // Two draws leave two pairs. The refused call before BeginEye left nothing, so the callbacks
    // were not reached then.
    EXPECT_EQ((std::vector<int32_t>{11, 1, 11, 1}), s_Eyes) << "the pass, then the current eye's mesh";
    device.SetUseOcclusionMesh(false);
    m_Gfx.vertices.clear();
    device.DrawOcclusionMesh(&camera, 0);
    EXPECT_TRUE(m_Gfx.vertices.empty());
    device.SetUseOcclusionMesh(true);
    s_Mesh.indexCount = 0;
    device.DrawOcclusionMesh(&camera, 0);
    EXPECT_TRUE(m_Gfx.vertices.empty()) << "no indices, nothing drawn";

    s_Mesh.indexCount = 6;
    // Counted beforehand because earlier calls may have set viewports too.
    const int viewports = m_Gfx.Count("SetViewport");
    device.DrawOcclusionMeshInRect(Rectf(10.0f, 20.0f, 30.0f, 40.0f));
    EXPECT_EQ(viewports + 1, m_Gfx.Count("SetViewport")) << "a command buffer's rectangle";
    EXPECT_EQ(6u, m_Gfx.vertices.size());
}

TEST_F(VRDeviceMirrorTests, AnOcclusionPassThatUnloadsTheDeviceDrawsNothing)
{
    Start();
    GameObject& object = GameObjectUtility::CreateGameObject("Eyes", true, "Transform", "Camera", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    Camera& camera = *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
    m_Device->BeginEye(camera, 0, 0);
    // A pointer to the owning pointer, so that the callback, which cannot capture, is able to
    // destroy the device.
    static std::unique_ptr<VRDevice>* s_Device;
    s_Device = &m_Device;
    // ADD_FAILURE records the failure and goes on, which a callback that must return a value
    // needs.
    m_Device->GetContext().getOcclusionMesh = [](int32_t) -> const VROcclusionMesh* {
        ADD_FAILURE() << "asked after the unload";
        return nullptr;
    };
    // Destroys the device from inside its own method, after clearing the global pointer to it.
    // DrawOcclusionMesh must then return without touching a member.
    m_Device->GetContext().onOcclusionPass = [](int32_t) {
        SetIVRDevice(nullptr);
        s_Device->reset();
    };
    m_Device->DrawOcclusionMesh(&camera, 0);
    EXPECT_EQ(nullptr, m_Device);
}

TEST_F(VRDeviceMirrorTests, ACaptureTextureTakesTheEyeSizesAndIsGoneAfterTheCapture)
{
    VRDevice& device = Start();
    // Zero width and height ask for the eyes' own size. Mirror eye 3 shows both, so the width is 2
    // * 640.
    RenderTexture* capture = device.CreateCaptureTexture(0, 0, 3);
    ASSERT_NE(nullptr, capture);
    EXPECT_EQ(1280, capture->GetDesc().width) << "both eyes side by side";
    EXPECT_EQ(720, capture->GetDesc().height);
    // The id is kept because the next call destroys the texture, and a pointer to it could not be
    // checked afterwards.
    const int32_t id = capture->GetInstanceID();
    RenderTexture* sized = device.CreateCaptureTexture(64, 32, 3);
    EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "the earlier one replaced";
    ASSERT_NE(nullptr, sized);
    const int32_t sizedId = sized->GetInstanceID();
    dynamic_array<uint8_t> pixels(kMemVR);
    // The result is not checked here, as the texture has to be gone whether or not the capture
    // succeeds.
    device.CaptureEyeImage(&pixels);
    EXPECT_EQ(nullptr, Object::IDToPointer(sizedId));
    m_Gfx.vertices.clear();
    EXPECT_FALSE(device.CaptureEyeImage(&pixels)) << "no capture texture any more";
    EXPECT_TRUE(m_Gfx.vertices.empty());
}
