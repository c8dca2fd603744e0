// CustomRenderTextureManager on the recording device: registration and the realtime lists, the
// faces, slices and zone draws of an update, initialisation from a material, a texture or a
// colour, the update order of textures reading one another, the update counts per frame and
// textures destroyed from inside a draw.
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace CustomRenderTextureManagerTestsDetail
{
    // One draw into a custom render texture: the target's face and slice, the zones drawn and
    // the "_CustomRenderTextureInfo" the pass was given.
    struct ZoneDraw
    {
        // A face of -1 means the target is not a cube; vertices is six times the number of zones
        // in the batch.
        int face, slice, vertices;
        Vector4f info;
    };

    // Programs exist (without code), so passes apply.
    class ManagerDevice : public ProgramTestDevice
    {
    public:
        ManagerDevice() : ProgramTestDevice(GfxDeviceRenderer::kNull) {}
        // The target is bound before the draw and the draw call does not name it, so face, slice
        // and surface are remembered here for the records made later.
        void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
        {
            ProgramTestDevice::SetRenderTargetsImpl(setup);
            m_Face = setup.cubeFace;
            m_Slice = setup.slice;
            m_Target = setup.color[0];
        }
        void SetShaderProperties(const ShaderPropertySheet& sheet) override
        {
            ProgramTestDevice::SetShaderProperties(sheet);
            // DrawUpdate hands over the sheet just before its draw, so the value kept here belongs
            // to the next DrawNullGeometry. Four times -1 marks a sheet without the property,
            // which no expected value matches.
            const int32_t entry = sheet.FindEntry(GetPropertyId("_CustomRenderTextureInfo"), kShaderPropVector);
            m_Info = entry >= 0 ? sheet.GetVector(entry) : Vector4f(-1, -1, -1, -1);
        }
        // Sees the zone draws only. The quads of an initialisation take another route and are
        // counted by the base device under "DrawBuffers".
        void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override
        {
            EXPECT_EQ(kPrimitiveTriangles, topology);
            EXPECT_EQ(1, instanceCount);
            draws.push_back(ZoneDraw{m_Face, m_Slice, vertexCount, m_Info});
            targets.push_back(m_Target);
            // Runs after the draw has been recorded, so a callback that destroys the target does
            // not lose the entry.
            if (onDraw)
                onDraw();
        }
        void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil) override
        {
            ProgramTestDevice::Clear(flags, color, depth, stencil);
            clears.push_back(color);
            clearTargets.push_back(m_Target);
        }
        // Records the pair only, source first; no contents are copied.
        void CopyTexture(TextureID source, TextureID destination) override { copies.emplace_back(source, destination); }

        std::vector<ZoneDraw> draws;
        // Parallel to draws: the same index is the same draw. The surfaces are not owned and serve
        // for comparing addresses, as do those in clearTargets, which runs parallel to clears.
        std::vector<RenderSurfaceBase*> targets;
        std::vector<ColorRGBAf> clears;
        std::vector<RenderSurfaceBase*> clearTargets;
        std::vector<std::pair<TextureID, TextureID>> copies;
        std::function<void()> onDraw;

    private:
        int m_Face = -1, m_Slice = 0;
        RenderSurfaceBase* m_Target = nullptr;
        Vector4f m_Info;
    };

    // A frame clock the test steps.
    class SteppedTime : public TimeSource
    {
    public:
        double GetFixedTime() const override { return 0.0; }
        double GetFrameTime() const override { return frame * delta; }
        double GetCurTime() const override { return frame * delta; }
        int32_t GetFrameCount() const override { return frame; }
        float GetInvDeltaTime() const override { return 1.0f / delta; }
        float GetDeltaTime() const override { return delta; }
        float GetUnscaledDeltaTime() const override { return delta; }
        float GetFixedDeltaTime() const override { return 0.02f; }
        float GetRealDeltaTime() const override { return delta; }
        bool IsInFixedStep() const override { return false; }

        // Frame() raises this before each update. Without a new frame number an unforced Update
        // does nothing.
        int32_t frame = 1;
        float delta = 0.1f;
    };

    // RGBA8 render textures of every dimension can be made; the shader "Test/Zones" has two
    // passes and a texture property "_MainTex" through which one texture reads another.
    class CustomRenderTextureManagerTests : public ::testing::Test
    {
    protected:
        // Device, time source and pass context are in place before the shader is built, and the
        // manager comes last, when everything it may draw with exists.
        void SetUp() override
        {
            // A copy of the process-wide caps, put back by TearDown so that the changes below do
            // not reach other tests.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            caps.has3DTextures = caps.hasRenderTo3D = true;
            for (uint32_t format : {kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt, kFormatD16_UNorm})
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
            InstallDynamicVBO();
            SetGfxDevice(&m_Device);
            SetTimeSource(&m_Time);
            ShaderPassContext::CreateGlobal();
            m_Shader = CreateObjectFromCode<Shader>();
            SerializedShader& parsed = *m_Shader->GetParsedForm();
            parsed.m_Name = "Test/Zones";
            SerializedProperty& texture = parsed.m_PropInfo.m_Props.emplace_back();
            texture.m_Name = "_MainTex";
            texture.m_Type = 4;
            SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
            // Two passes alike, each with an empty sub-program in slots 1 and 2: enough for a pass
            // to apply on this device without any shader code.
            for (int i = 0; i < 2; ++i)
            {
                SerializedPass& pass = subShader.m_Passes.emplace_back();
                pass.m_ProgramMask = 0x6;
                pass.m_Programs[1].m_SubPrograms.emplace_back();
                pass.m_Programs[2].m_SubPrograms.emplace_back();
            }
            m_Shader->EnsureBuilt();
            CustomRenderTextureManager::Create();
        }

        void TearDown() override
        {
            // Dropped first, since the callback may refer to locals of a test body that has
            // already ended.
            m_Device.onDraw = nullptr;
            // Newest first, and looked up by ID, so objects a test destroyed itself are skipped
            // and not destroyed twice.
            for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    Object::DestroyObject(object);
            // After the textures, which unregister themselves from the manager, and before the
            // shader and device are taken away.
            CustomRenderTextureManager::Destroy();
            Object::DestroyObject(m_Shader);
            ShaderPassContext::DestroyGlobal();
            SetTimeSource(nullptr);
            SetGfxDevice(nullptr);
            ReleaseAllDynamicBuffers(m_Device);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // Makes a 16 by 8 texture, or 16 by 16 for a cube, whose creation is refused when the
        // sides differ. Unless withMaterial is false it gets a material of its own that reads no
        // other texture.
        CustomRenderTexture* Make(int dimension = kRTDimension2D, int depth = 1, bool withMaterial = true)
        {
            CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
            texture->SetWidth(16);
            texture->SetHeight(dimension == kRTDimensionCube ? 16 : 8);
            texture->SetDimension(dimension);
            texture->SetVolumeDepth(depth);
            // Noted before anything else can fail or destroy the texture, so that TearDown finds
            // it.
            m_Made.push_back(texture->GetInstanceID());
            if (withMaterial)
                texture->SetMaterial(MakeMaterial());
            return texture;
        }

        Material* MakeMaterial(Texture* reads = nullptr)
        {
            Material* material = Material::CreateMaterial(*m_Shader, 0);
            // Setting the texture property is what makes the owner of this material depend on
            // reads in the update order.
            if (reads != nullptr)
                material->SetTexture(GetPropertyId("_MainTex"), reads);
            m_Made.push_back(material->GetInstanceID());
            return material;
        }

        // The next frame's update.
        void Frame()
        {
            ++m_Time.frame;
            CustomRenderTextureManager::GetPtr()->Update(false);
        }

        // The render textures the draws went to, in order, by the surfaces they drew into.
        std::vector<const CustomRenderTexture*> DrawnTextures(const std::vector<const CustomRenderTexture*>& candidates) const
        {
            std::vector<const CustomRenderTexture*> drawn;
            // Successive draws into one texture give one entry, while a later return to it gives
            // another. Surfaces of no candidate are passed over, which includes the second buffer
            // of a double-buffered texture.
            for (RenderSurfaceBase* target : m_Device.targets)
                for (const CustomRenderTexture* texture : candidates)
                    if (texture->GetColorSurface() == target && (drawn.empty() || drawn.back() != texture))
                        drawn.push_back(texture);
            return drawn;
        }

        ManagerDevice m_Device;
        SteppedTime m_Time;
        GraphicsCaps m_SavedCaps;
        Shader* m_Shader = nullptr;
        std::vector<int32_t> m_Made;
    };

    TEST_F(CustomRenderTextureManagerTests, ANewTextureIsUpdatedOnceAndAgainOnlyWhenAskedOrChanged)
    {
        CustomRenderTexture* texture = Make();
        Frame();
        // Only the update shows up here; the initialisation is a colour clear and lands in clears.
        ASSERT_EQ(1u, m_Device.draws.size());
        EXPECT_EQ(1, texture->GetUpdateCount());
        EXPECT_EQ(6, m_Device.draws[0].vertices) << "one zone covering the texture";
        // Width, height, depth and pass: a 2-D texture has depth 1 and just pass 0.
        EXPECT_EQ(Vector4f(16, 8, 1, 0), m_Device.draws[0].info);
        // The pass's values went to the device, not into the material: nothing changed.
        Frame();
        EXPECT_EQ(1, texture->GetUpdateCount());
        // The same frame twice runs once; forced, it runs again.
        CustomRenderTextureManager::GetPtr()->QueueUpdate(*texture, 2);
        Frame();
        CustomRenderTextureManager::GetPtr()->Update(false);
        // One earlier update plus the two queued. The second call falls in the same frame and adds
        // nothing.
        EXPECT_EQ(3, texture->GetUpdateCount());
        // A material of the same content changes nothing; one of other content updates once.
        texture->SetMaterial(MakeMaterial());
        // Forced because the frame number has not moved since the last update; unforced, the call
        // would return without looking at the new material and the check would prove nothing.
        CustomRenderTextureManager::GetPtr()->Update(true);
        EXPECT_EQ(3, texture->GetUpdateCount());
        CustomRenderTexture* other = Make(kRTDimension2D, 1, false);
        // This material differs from the one before in its "_MainTex", so its content counts as
        // changed.
        texture->SetMaterial(MakeMaterial(other));
        CustomRenderTextureManager::GetPtr()->Update(true);
        EXPECT_EQ(4, texture->GetUpdateCount());
    }

    TEST_F(CustomRenderTextureManagerTests, ACubeUpdatesTheFacesOfItsMask)
    {
        CustomRenderTexture* cube = Make(kRTDimensionCube);
        // Bits 0 and 2 are set, so faces 0 and 2 are drawn and 1 and 3 to 5 are left out.
        cube->SetCubemapFaceMask(0b000101);
        Frame();
        ASSERT_EQ(2u, m_Device.draws.size());
        EXPECT_EQ(0, m_Device.draws[0].face);
        EXPECT_EQ(2, m_Device.draws[1].face);
        EXPECT_EQ(cube->GetColorSurface(), m_Device.targets[1]);
        // The pass number given to the shader is the face itself, 2, and not its place in the list
        // of drawn faces, 1.
        EXPECT_EQ(2.0f, m_Device.draws[1].info.w);
        // Two faces drawn still make one update.
        EXPECT_EQ(1, cube->GetUpdateCount());
    }

    TEST_F(CustomRenderTextureManagerTests, A3DTextureUpdatesTheSlicesItsZonesCover)
    {
        struct Case
        {
            const char* name;
            int space;
            dynamic_array<CustomRenderTextureUpdateZone> zones;
            int first, count;
        };
        CustomRenderTextureUpdateZone normalised;
        normalised.center = Vector3f(0.5f, 0.5f, 0.5f);
        // In a depth of 32 the zone runs from (0.5 - 0.125) * 32 = 12 to 20, so eight slices
        // starting at 12.
        normalised.size = Vector3f(1.0f, 1.0f, 0.25f);
        CustomRenderTextureUpdateZone pixels = normalised;
        // Already in slices: 3 - 1 = 2 up to 4, so slices 2 and 3.
        pixels.center.z = 3.0f;
        pixels.size.z = 2.0f;
        CustomRenderTextureUpdateZone beyond = normalised;
        // Runs from 3196 to 3204 in slices; both limits are clamped to 32 and the range is empty.
        beyond.center.z = 100.0f;
        CustomRenderTextureUpdateZone notANumber = normalised;
        // Must be rejected before the limits are turned into integers, so no slice is drawn.
        notANumber.center.z = NAN;
        auto one = [](const CustomRenderTextureUpdateZone& zone) {
            dynamic_array<CustomRenderTextureUpdateZone> zones;
            zones.push_back(zone);
            return zones;
        };
        const Case cases[] = {
            {"one normalised zone", kCustomRenderTextureZoneSpaceNormalized, one(normalised), 12, 8},
            {"no zones", kCustomRenderTextureZoneSpaceNormalized, dynamic_array<CustomRenderTextureUpdateZone>(), 0, 32},
            {"pixel zone", kCustomRenderTextureZoneSpacePixel, one(pixels), 2, 2},
            {"beyond the texture", kCustomRenderTextureZoneSpaceNormalized, one(beyond), 0, 0},
            {"not a number", kCustomRenderTextureZoneSpaceNormalized, one(notANumber), 0, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // A new volume per case, whose first update comes by itself, so no case needs to queue
            // one.
            CustomRenderTexture* volume = Make(kRTDimension3D, 32);
            volume->SetUpdateZoneSpace(c.space);
            volume->SetUpdateZones(c.zones);
            // Cleared so that the counts and indices below cover this case alone.
            m_Device.draws.clear();
            Frame();
            // Ends the test on a wrong count, since the loop below indexes the draws by c.count.
            ASSERT_EQ(size_t(c.count), m_Device.draws.size());
            for (int i = 0; i < c.count; ++i)
            {
                EXPECT_EQ(c.first + i, m_Device.draws[size_t(i)].slice);
                EXPECT_EQ(float(c.first + i), m_Device.draws[size_t(i)].info.w);
            }
            Object::DestroyObject(volume);
        }
    }

    TEST_F(CustomRenderTextureManagerTests, TexturesAreUpdatedAfterTheTexturesTheyRead)
    {
        // Made in the reverse order of their reading: C reads B reads A, B2 reads A.
        CustomRenderTexture* c = Make(kRTDimension2D, 1, false);
        CustomRenderTexture* b = Make(kRTDimension2D, 1, false);
        CustomRenderTexture* b2 = Make(kRTDimension2D, 1, false);
        CustomRenderTexture* a = Make();
        // The order is read from the surfaces drawn into, so the test stops here if one of them
        // could not be made.
        for (CustomRenderTexture* texture : {a, b, b2, c})
            ASSERT_TRUE(texture->Create());
        c->SetMaterial(MakeMaterial(b));
        b->SetMaterial(MakeMaterial(a));
        b2->SetMaterial(MakeMaterial(a));
        Frame();
        // A reads nothing and goes first; B and B2 both wait for A only and keep their list order;
        // C waits for B and ends up last, although it was made first.
        EXPECT_EQ((std::vector<const CustomRenderTexture*>{a, b, b2, c}), DrawnTextures({a, b, b2, c}));

        // Each texture once, whatever the order of forty independent ones.
        std::vector<CustomRenderTexture*> many;
        for (int i = 0; i < 40; ++i)
            many.push_back(Make());
        m_Device.draws.clear();
        Frame();
        // Forty and not forty-four: the four textures above were updated in the earlier frame and
        // have not been asked for again.
        EXPECT_EQ(40u, m_Device.draws.size());
        for (CustomRenderTexture* texture : many)
            EXPECT_EQ(1, texture->GetUpdateCount());
    }

    TEST_F(CustomRenderTextureManagerTests, SortingKeepsListOrderForUnrelatedAndLoopingTextures)
    {
        CustomRenderTexture* a = Make();
        CustomRenderTexture* b = Make();
        CustomRenderTexture* c = Make();
        for (CustomRenderTexture* texture : {a, b, c})
            ASSERT_TRUE(texture->Create());
        // A and B read each other; C reads nothing.
        a->SetMaterial(MakeMaterial(b));
        b->SetMaterial(MakeMaterial(a));
        // No frame runs in this test, so the material state that an update would have taken is
        // taken by hand before sorting.
        for (CustomRenderTexture* texture : {a, b})
            texture->SnapshotMaterials();
        dynamic_array<int32_t> list;
        // B stands before A here, the reverse of their creation, so the result shows whether list
        // order or creation order is kept.
        for (CustomRenderTexture* texture : {b, a, c})
            list.push_back(texture->GetInstanceID());
        CustomRenderTextureManager::SortByDependencies(list);
        // C reads nothing and moves to the front. Neither A nor B can come after the other in a
        // loop, so they stay as listed, B then A.
        const int32_t expected[] = {c->GetInstanceID(), b->GetInstanceID(), a->GetInstanceID()};
        ASSERT_EQ(3u, list.size());
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(expected[i], list[i]) << i;
    }

    TEST_F(CustomRenderTextureManagerTests, RealtimeTexturesFollowTheirPeriodEveryFrame)
    {
        CustomRenderTexture* texture = Make();
        texture->SetUpdateMode(1);
        texture->SetUpdatePeriod(0.25f);
        // A reference to the manager's own list, so the check for emptiness further down sees the
        // change of mode without asking again.
        const auto& list = CustomRenderTextureManager::GetPtr()->GetRealtimeUpdateList();
        // The texture joins as soon as its mode is set; no frame has run yet.
        ASSERT_EQ(1u, list.size());
        // Frames of 0.1 s: the period is reached on the third frame, then every third.
        std::vector<int> counts;
        for (int i = 0; i < 6; ++i)
        {
            Frame();
            counts.push_back(texture->GetUpdateCount());
        }
        // Elapsed times of 0.1 and 0.2 are below 0.25 and 0.3 is not, so updates fall on frames 3
        // and 6. Even the first update waits for the period.
        EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 2}), counts);
        // Realtime textures queue nothing; back to on demand they leave the list.
        CustomRenderTextureManager::GetPtr()->QueueUpdate(*texture, 5);
        texture->SetUpdateMode(2);
        EXPECT_TRUE(list.empty());
        Frame();
        // Had the five requests been kept, they would run now that the texture is on demand, and
        // the count would be 7.
        EXPECT_EQ(2, texture->GetUpdateCount());
    }

    TEST_F(CustomRenderTextureManagerTests, InitialisationDrawsTheMaterialTheTextureOrTheColourIntoEverySlice)
    {
        // With neither an initialisation material nor a texture, only the colour is left, which is
        // applied as a clear and not as a quad.
        CustomRenderTexture* byColor = Make(kRTDimension2D, 1, false);
        byColor->SetInitializationColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        CustomRenderTexture* byMaterial = Make(kRTDimension3D, 4, false);
        // The source has to be 1 as well: DrawInitialization ignores the material under any other
        // source.
        byMaterial->SetInitializationSource(1);
        byMaterial->SetInitializationMaterial(MakeMaterial());
        Frame();
        ASSERT_EQ(1u, m_Device.clears.size()) << "the colour texture";
        EXPECT_EQ(0.5f, m_Device.clears[0].g);
        EXPECT_EQ(0u, m_Device.draws.size()) << "no update material: no zone draws";
        // A 3-D texture has one pass per slice, so a depth of 4 makes four quads. The other
        // texture is cleared and adds none.
        EXPECT_EQ(4, m_Device.Count("DrawBuffers")) << "one quad per slice of the material's texture";

        // Initialised every frame in mode 1, once per request otherwise.
        m_Device.clears.clear();
        CustomRenderTextureManager::GetPtr()->QueueInitialize(*byColor);
        // The second request finds the texture already queued, so the next frame clears once and
        // not twice.
        CustomRenderTextureManager::GetPtr()->QueueInitialize(*byColor);
        Frame();
        EXPECT_EQ(1u, m_Device.clears.size());
        byColor->SetInitializationMode(1);
        Frame();
        Frame();
        // One clear from the request plus one for each of the two frames in mode 1.
        EXPECT_EQ(3u, m_Device.clears.size());
    }

    TEST_F(CustomRenderTextureManagerTests, ADoubleBufferedTextureDrawsIntoItsSecondBufferAndSwapsBetweenGroups)
    {
        CustomRenderTexture* texture = Make();
        texture->SetDoubleBuffered(true);
        CustomRenderTextureUpdateZone first, second;
        // Puts the second zone into a group of its own, with a swap before it. Without the flag
        // nothing would call for a copy between the zones.
        second.needSwap = true;
        dynamic_array<CustomRenderTextureUpdateZone> zones;
        zones.push_back(first);
        zones.push_back(second);
        texture->SetUpdateZones(zones);
        Frame();
        RenderTexture* buffer = texture->GetDoubleBuffer();
        ASSERT_NE(nullptr, buffer);
        // Cleared to its colour: the second buffer, then the texture.
        EXPECT_EQ((std::vector<RenderSurfaceBase*>{buffer->GetColorSurface(), texture->GetColorSurface()}), m_Device.clearTargets);
        // Two groups into the second buffer, reading the texture; a copy before the update and
        // one before the swapping group.
        ASSERT_EQ(2u, m_Device.draws.size());
        // Both groups go to the second buffer; the texture's own surface is not drawn into by an
        // update.
        EXPECT_EQ((std::vector<RenderSurfaceBase*>{buffer->GetColorSurface(), buffer->GetColorSurface()}), m_Device.targets);
        const std::pair<TextureID, TextureID> copy(buffer->GetTextureID(), texture->GetTextureID());
        // Both copies go from the second buffer into the texture: UpdateTexture makes the first
        // before drawing, DrawUpdate the second before the swapping group.
        EXPECT_EQ((std::vector<std::pair<TextureID, TextureID>>{copy, copy}), m_Device.copies);
    }

    TEST_F(CustomRenderTextureManagerTests, AResetOfTheDevicesResourcesInitialisesAndUpdatesEveryTextureAgain)
    {
        CustomRenderTexture* texture = Make();
        Frame();
        ASSERT_EQ(1u, m_Device.clears.size());
        ASSERT_EQ(1, texture->GetUpdateCount());
        Frame();
        // A frame without any request changes nothing, so the second clear and update below can
        // only come from the reset.
        EXPECT_EQ(1u, m_Device.clears.size());
        // The manager is reached through the global callback and not called directly, so the test
        // also covers its being subscribed.
        GlobalCallbacks::Get().GfxResourcesReset().Invoke();
        Frame();
        EXPECT_EQ(2u, m_Device.clears.size());
        EXPECT_EQ(2, texture->GetUpdateCount());
    }

    TEST_F(CustomRenderTextureManagerTests, ATextureWhoseSurfacesCannotBeMadeIsNotDrawnAnywhere)
    {
        // A cube taller than wide is refused by the render texture's creation.
        CustomRenderTexture* cube = Make(kRTDimensionCube);
        // Leaves the cube 16 wide and 8 high. Setting a size does not fail; the refusal comes when
        // the frame tries to create the surfaces.
        cube->SetHeight(8);
        {
            TestLogCapture log;
            Frame();
            // Exactly one message: creation is tried once in the frame, and the later steps do not
            // report the failure again.
            EXPECT_EQ(1u, log.Count()) << "the creation's refusal";
        }
        EXPECT_FALSE(cube->IsCreated());
        // InitializeTexture and UpdateTexture both leave at IsCreated() before binding a target,
        // so neither a clear nor a draw is recorded and the update is not counted.
        EXPECT_TRUE(m_Device.draws.empty());
        EXPECT_TRUE(m_Device.clears.empty());
        EXPECT_EQ(0, cube->GetUpdateCount());
    }

    TEST_F(CustomRenderTextureManagerTests, ATextureDestroyedFromInsideADrawEndsItsUpdate)
    {
        CustomRenderTexture* cube = Make(kRTDimensionCube);
        CustomRenderTexture* other = Make();
        // Taken while the cube is alive, because its pointer must not be used once the first draw
        // has destroyed it.
        const int32_t cubeID = cube->GetInstanceID();
        // Called on each draw. The lookup fails after the first one, so the draw of the other
        // texture destroys nothing.
        m_Device.onDraw = [&] {
            if (Object* object = Object::IDToPointer(cubeID))
                Object::DestroyObject(object);
        };
        Frame();
        EXPECT_EQ(nullptr, Object::IDToPointer(cubeID));
        EXPECT_EQ(1, other->GetUpdateCount()) << "the rest of the list still updates";
        // A cube has six faces to draw by default mask; after face 0 the lookup in UpdateTexture
        // gives null and ends the loop.
        EXPECT_EQ(2u, m_Device.draws.size()) << "the cube's first face, then the other texture";
        // The cube removed itself from the manager in the middle of the list, leaving only the
        // other texture.
        EXPECT_EQ(1u, CustomRenderTextureManager::GetPtr()->GetRegistered().size());
    }
}
