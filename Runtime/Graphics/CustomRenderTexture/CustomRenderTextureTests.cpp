// CustomRenderTexture: the shader zones and pass batches, wrapped copies, the second buffer's
// life, the dependency graph from initialization textures and material properties, the
// update requests a material change queues, and the stored form.

#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
    // The override only notes each pair, source first and destination second, and does not pass
    // the call on to the recording base class. The second buffer test reads the list to see that a
    // copy was asked for, in which direction, and that a refused copy adds nothing.
    class CopyRecordingDevice : public RecordingGfxDevice
    {
    public:
        void CopyTexture(TextureID source, TextureID destination) override { copies.emplace_back(source, destination); }
        std::vector<std::pair<TextureID, TextureID>> copies;
    };

    // Render textures of RGBA8 with 24-bit depth can be created; a shader declaring the texture
    // property "_MainTex" and the float "_Speed" gives the materials.
    class CustomRenderTextureTests : public ::testing::Test
    {
    protected:
        // The steps build on each other: the caps and the device are in place before the shader
        // context and the shader are made. TearDown takes them down in the opposite order. The
        // caps and the device are global state, so whatever is changed here has to be put back
        // there, or it would leak into the next test of the same process.
        void SetUp() override
        {
            // This is a full copy taken before the first edit, so TearDown can restore every field
            // with one assignment, the per-format entries included.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            // The colour format and both depth formats get the same usage bits. Plain assignment
            // replaces whatever bits an entry held before, so the result does not depend on the
            // device's real caps.
            for (uint32_t format : {kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt, kFormatD16_UNorm})
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
            SetGfxDevice(&m_Device);
            ShaderPassContext::CreateGlobal();
            m_Shader = CreateObjectFromCode<Shader>();
            SerializedShader& parsed = *m_Shader->GetParsedForm();
            parsed.m_Name = "Test/CustomRenderTexture";
            SerializedProperty& texture = parsed.m_PropInfo.m_Props.emplace_back();
            texture.m_Name = "_MainTex";
            texture.m_Type = 4;
            // The first property is filled completely before this second one is appended, so no
            // reference is used after the container may have grown.
            SerializedProperty& speed = parsed.m_PropInfo.m_Props.emplace_back();
            speed.m_Name = "_Speed";
            speed.m_Type = 2;
            SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
            // 0x6 has bits 1 and 2 set, the same indexes as the two m_Programs entries that
            // receive a subprogram below. Keep mask and entries in step when changing either.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
            m_Shader->EnsureBuilt();
        }

        void TearDown() override
        {
            // Objects go in reverse order of creation. They are looked up by instance ID because a
            // test may have destroyed one itself; its ID then gives null and is skipped, where a
            // kept pointer would dangle.
            for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    Object::DestroyObject(object);
            // The shader goes after the materials made from it, and the device is unset once the
            // objects and the context are gone.
            Object::DestroyObject(m_Shader);
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // Sizes the texture and notes its ID for TearDown. It does not call Create, so a test that
        // needs the texture created beforehand does that itself.
        CustomRenderTexture* Make(int width = 64, int height = 64)
        {
            CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
            texture->SetWidth(width);
            texture->SetHeight(height);
            m_Made.push_back(texture->GetInstanceID());
            return texture;
        }

        // Every material comes from the fixture's one shader, so "_MainTex" and "_Speed" can be
        // set on it. Its ID is noted for TearDown as well.
        Material* MakeMaterial()
        {
            Material* material = Material::CreateMaterial(*m_Shader, 0);
            m_Made.push_back(material->GetInstanceID());
            return material;
        }

        // Gives a zone that is square in x and y, centred at z 0.5 with depth 1. A pass of -1
        // stands for the texture's own shader pass. Rotation is not set here; a test that needs
        // one sets it on the result.
        static CustomRenderTextureUpdateZone Zone(float x, float y, float size, int32_t pass = -1, bool swap = false)
        {
            CustomRenderTextureUpdateZone zone;
            zone.center = Vector3f(x, y, 0.5f);
            zone.size = Vector3f(size, size, 1.0f);
            zone.passIndex = pass;
            zone.needSwap = swap;
            return zone;
        }

        // A member, not a shared object: googletest builds a new fixture for each test, so the
        // list of copies starts empty every time.
        CopyRecordingDevice m_Device;
        GraphicsCaps m_SavedCaps;
        Shader* m_Shader = nullptr;
        std::vector<int32_t> m_Made;
    };

    dynamic_array<CustomRenderTextureUpdateZone> Zones(std::initializer_list<CustomRenderTextureUpdateZone> list)
    {
        dynamic_array<CustomRenderTextureUpdateZone> zones;
        for (const CustomRenderTextureUpdateZone& zone : list)
            zones.push_back(zone);
        return zones;
    }

    // One expected batch. The pass is compared with the number the batch reports, which can be -1
    // and is then not yet resolved to the shader pass.
    struct Batch
    {
        int32_t pass, count;
        bool swap;
    };

    // Zones join the current batch while their resolved pass is equal, it holds fewer than 16 and
    // they ask for no swap. Seventeen zones of pass 3 give 16 and 1. With shader pass 2, the
    // passes -1, 2, -1 all resolve to 2 and form one batch, which reports the -1 of its first
    // zone. For no swap, swap, no swap in pass 0, the second zone closes a batch of 1 and opens
    // one that the third joins, giving 1 and 2.
    TEST_F(CustomRenderTextureTests, ZonesBatchByPassAtMostSixteenAndASwapStartsABatch)
    {
        struct Case
        {
            const char* name;
            std::vector<std::pair<int32_t, bool>> zones; // pass, need swap
            std::vector<Batch> batches;
        };
        // The parentheses matter: they ask for 17 copies of the pair, one more than a batch can
        // hold.
        std::vector<std::pair<int32_t, bool>> seventeen(17, {3, false});
        // The texture's shader pass is 2.
        const Case cases[] = {
            {"17 zones of one pass", seventeen, {{3, 16, false}, {3, 1, false}}},
            {"-1 with the shader pass", {{-1, false}, {2, false}, {-1, false}}, {{-1, 3, false}}},
            {"0 and 1 apart", {{0, false}, {1, false}}, {{0, 1, false}, {1, 1, false}}},
            {"a swap starts a batch, the next joins it", {{0, false}, {0, true}, {0, false}}, {{0, 1, false}, {0, 2, true}}},
        };
        for (const Case& c : cases)
        {
            CustomRenderTexture* texture = Make();
            texture->SetShaderPass(2);
            dynamic_array<CustomRenderTextureUpdateZone> zones;
            for (auto [pass, swap] : c.zones)
                zones.push_back(Zone(0.5f, 0.5f, 0.1f, pass, swap));
            texture->SetUpdateZones(zones);
            // Builds the batches and primitive IDs that the getters below return, and clears the
            // dirty flag checked at the end of the loop.
            texture->UpdateZonesIfDirty();
            const auto& batches = texture->GetPassBatches();
            ASSERT_EQ(c.batches.size(), batches.size()) << c.name;
            for (size_t i = 0; i < batches.size(); ++i)
            {
                EXPECT_EQ(c.batches[i].pass, batches[i].pass) << c.name << " batch " << i;
                EXPECT_EQ(c.batches[i].count, batches[i].zoneCount) << c.name << " batch " << i;
                EXPECT_EQ(c.batches[i].swap, batches[i].needSwap) << c.name << " batch " << i;
            }
            // A zone at 0.5 of size 0.1 spans 0.45 to 0.55 and crosses no edge, so each user zone
            // gives exactly one shader zone.
            EXPECT_EQ(c.zones.size(), texture->GetZonePrimitiveIDs().size()) << c.name;
            EXPECT_FALSE(texture->AreZonesDirty()) << c.name;
        }
    }

    // A zone that crosses an edge is repeated one texture length away on the opposite side. Centre
    // 0.95 with size 0.2 reaches 1.05, so a copy goes to 0.95 - 1 = -0.05; centre 0.05 starts at
    // -0.05 and gets one at 1.05. At a corner the order is the zone, its x copy, its y copy, then
    // the copy moved in both. In pixels, 95 + 10 = 105 passes the width of 100 and gives 95 - 100
    // = -5, while 25 + 5 stays within the height of 50.
    TEST_F(CustomRenderTextureTests, WrappedCopiesFollowTheirZoneInOrder)
    {
        struct Case
        {
            const char* name;
            int32_t space;
            int width, height;
            CustomRenderTextureUpdateZone zone;
            std::vector<std::pair<float, float>> centers;
        };
        CustomRenderTextureUpdateZone pixelZone = Zone(95.0f, 25.0f, 0.0f);
        // The helper makes square zones, so the 20 by 10 size is set by hand.
        pixelZone.size = Vector3f(20.0f, 10.0f, 1.0f);
        const Case cases[] = {
            {"right edge", kCustomRenderTextureZoneSpaceNormalized, 64, 64, Zone(0.95f, 0.5f, 0.2f), {{0.95f, 0.5f}, {-0.05f, 0.5f}}},
            {"right and top", kCustomRenderTextureZoneSpaceNormalized, 64, 64, Zone(0.95f, 0.95f, 0.2f),
             {{0.95f, 0.95f}, {-0.05f, 0.95f}, {0.95f, -0.05f}, {-0.05f, -0.05f}}},
            {"left and bottom", kCustomRenderTextureZoneSpaceNormalized, 64, 64, Zone(0.05f, 0.05f, 0.2f),
             {{0.05f, 0.05f}, {1.05f, 0.05f}, {0.05f, 1.05f}, {1.05f, 1.05f}}},
            {"inside", kCustomRenderTextureZoneSpaceNormalized, 64, 64, Zone(0.5f, 0.5f, 0.2f), {{0.5f, 0.5f}}},
            // 20 x 10 pixels of 100 x 50 is 0.2 x 0.2: only the right edge is crossed.
            {"pixels", kCustomRenderTextureZoneSpacePixel, 100, 50, pixelZone, {{95.0f, 25.0f}, {-5.0f, 25.0f}}},
        };
        for (const Case& c : cases)
        {
            CustomRenderTexture* texture = Make(c.width, c.height);
            texture->SetUpdateZoneSpace(c.space);
            texture->SetWrapUpdateZones(true);
            // A second zone in the middle, crossing no edge. It shows that the copies of the first
            // zone are placed before the next user zone and not gathered at the end of the list.
            // Its centre depends on the zone space: half the size in pixels, or 0.5 when
            // normalized.
            CustomRenderTextureUpdateZone second = Zone(0.5f, 0.5f, 0.1f);
            second.center = Vector3f(c.width * 0.5f, c.height * 0.5f, 0.0f);
            if (c.space == kCustomRenderTextureZoneSpaceNormalized)
                second = Zone(0.5f, 0.5f, 0.1f);
            CustomRenderTextureUpdateZone first = c.zone;
            // A rotation other than zero lets the check of w below show that the copies carry it
            // too.
            first.rotation = 0.25f;
            texture->SetUpdateZones(Zones({first, second}));
            texture->UpdateZonesIfDirty();
            const auto& centers = texture->GetZoneCenters();
            // The one added is the second zone, which has no copies.
            ASSERT_EQ(c.centers.size() + 1, centers.size()) << c.name;
            for (size_t i = 0; i < c.centers.size(); ++i)
            {
                // Centres are compared with a tolerance because 0.95 - 1 is not exact in floats.
                // Size and rotation are carried over unchanged, so they are compared exactly.
                EXPECT_NEAR(c.centers[i].first, centers[i].x, 1e-5f) << c.name << " zone " << i;
                EXPECT_NEAR(c.centers[i].second, centers[i].y, 1e-5f) << c.name << " zone " << i;
                EXPECT_EQ(0u, texture->GetZonePrimitiveIDs()[i]) << c.name;
                EXPECT_EQ(first.size.x, texture->GetZoneSizesAndRotations()[i].x) << c.name;
                EXPECT_EQ(0.25f, texture->GetZoneSizesAndRotations()[i].w) << c.name;
            }
            // The primitive ID is the index of the user zone, not of the shader zone: in the
            // corner cases this last entry sits at index 4 but still holds 1.
            EXPECT_EQ(1u, texture->GetZonePrimitiveIDs().back()) << c.name;
        }
    }

    // With no user zones, a single zone stands in for the whole texture: centre 0.5 and size 1
    // when normalized, or half and full size in pixels. For 100 x 50 with depth 4 that is centre
    // (50, 25, 2) and size (100, 50, 4).
    TEST_F(CustomRenderTextureTests, WithoutZonesOneZoneCoversTheTextureInEitherSpace)
    {
        CustomRenderTexture* texture = Make(100, 50);
        texture->SetVolumeDepth(4);
        texture->UpdateZonesIfDirty();
        ASSERT_EQ(1u, texture->GetZoneCenters().size());
        EXPECT_EQ(0.5f, texture->GetZoneCenters()[0].x);
        EXPECT_EQ(1.0f, texture->GetZoneSizesAndRotations()[0].y);

        // No other setter is called before the next rebuild, so changing the space alone has to
        // mark the zones dirty.
        texture->SetUpdateZoneSpace(kCustomRenderTextureZoneSpacePixel);
        texture->UpdateZonesIfDirty();
        ASSERT_EQ(1u, texture->GetZoneCenters().size());
        const Vector4f center = texture->GetZoneCenters()[0];
        const Vector4f size = texture->GetZoneSizesAndRotations()[0];
        EXPECT_EQ(50.0f, center.x);
        EXPECT_EQ(25.0f, center.y);
        EXPECT_EQ(2.0f, center.z);
        EXPECT_EQ(100.0f, size.x);
        EXPECT_EQ(50.0f, size.y);
        EXPECT_EQ(4.0f, size.z);
        ASSERT_EQ(1u, texture->GetPassBatches().size());
        EXPECT_EQ(-1, texture->GetPassBatches()[0].pass);
    }

    TEST_F(CustomRenderTextureTests, TheSecondBufferFollowsDoubleBufferingAndTheTexturesShape)
    {
        CustomRenderTexture* texture = Make(32, 16);
        texture->SetName("Water");
        texture->SetDoubleBuffered(true);
        texture->Update(0.0f);
        RenderTexture* buffer = texture->GetDoubleBuffer();
        ASSERT_NE(nullptr, buffer);
        // The tests below compare instance IDs, since a new buffer could be allocated at the
        // address of the destroyed one and a pointer comparison would then miss the change.
        const int32_t firstID = buffer->GetInstanceID();
        EXPECT_STREQ("Water_2", buffer->GetName());
        EXPECT_EQ(CustomRenderTexture::kDoubleBufferHideFlags, buffer->GetHideFlags());
        EXPECT_EQ(texture->GetDesc().colorFormat, buffer->GetDesc().colorFormat);
        EXPECT_EQ(16, buffer->GetDesc().height);
        EXPECT_TRUE(buffer->IsCreated());
        // While a second buffer exists it is the render target; without one the texture is its own
        // target, as checked after double buffering goes off.
        EXPECT_EQ(buffer, texture->GetRenderTarget());

        // Kept while the shape matches.
        texture->Update(0.0f);
        EXPECT_EQ(firstID, texture->GetDoubleBuffer()->GetInstanceID());

        // The copy runs from the second buffer into the texture, so what was drawn into the buffer
        // becomes visible to readers of the texture.
        ASSERT_TRUE(texture->CopyFromDoubleBuffer());
        ASSERT_EQ(1u, m_Device.copies.size());
        EXPECT_EQ(buffer->GetTextureID(), m_Device.copies[0].first);
        EXPECT_EQ(texture->GetTextureID(), m_Device.copies[0].second);

        // A width change replaces it on the next update.
        texture->Release();
        texture->SetWidth(48);
        texture->Update(0.0f);
        ASSERT_NE(nullptr, texture->GetDoubleBuffer());
        EXPECT_NE(firstID, texture->GetDoubleBuffer()->GetInstanceID());
        EXPECT_EQ(nullptr, Object::IDToPointer(firstID));
        EXPECT_EQ(48, texture->GetDoubleBuffer()->GetDesc().width);

        // Off: dropped (and destroyed: nobody else holds it).
        const int32_t secondID = texture->GetDoubleBuffer()->GetInstanceID();
        texture->SetDoubleBuffered(false);
        texture->Update(0.0f);
        EXPECT_EQ(nullptr, texture->GetDoubleBuffer());
        EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
        EXPECT_EQ(texture, texture->GetRenderTarget());
        // Without a buffer the call returns false and asks the device for nothing, so the count
        // stays at the one copy made earlier.
        EXPECT_FALSE(texture->CopyFromDoubleBuffer());
        EXPECT_EQ(1u, m_Device.copies.size());
    }

    // Between the destruction and the next update the texture must not hand out the dead buffer:
    // the render target falls back to the texture itself, and the update then makes a new buffer.
    TEST_F(CustomRenderTextureTests, ABufferDestroyedFromOutsideIsMadeAgain)
    {
        CustomRenderTexture* texture = Make();
        texture->SetDoubleBuffered(true);
        texture->Update(0.0f);
        Object::DestroyObject(texture->GetDoubleBuffer());
        EXPECT_EQ(texture, texture->GetRenderTarget());
        texture->Update(0.0f);
        EXPECT_NE(nullptr, texture->GetDoubleBuffer());
    }

    TEST_F(CustomRenderTextureTests, DependenciesLinkExactCustomTexturesAndTheirClosure)
    {
        CustomRenderTexture* a = Make();
        CustomRenderTexture* b = Make();
        CustomRenderTexture* c = Make();
        RenderTexture* plain = CreateObjectFromCode<RenderTexture>();
        m_Made.push_back(plain->GetInstanceID());
        // The element type is spelled out because the list mixes CustomRenderTexture and
        // RenderTexture pointers, from which no common type would be deduced.
        for (RenderTexture* texture : std::initializer_list<RenderTexture*>{a, b, c, plain})
            ASSERT_TRUE(texture->Create());

        // C reads B through its initialization texture, B reads A through its material.
        c->SetInitializationTexture(b);
        Material* material = MakeMaterial();
        material->SetTexture(GetPropertyId("_MainTex"), a);
        b->SetMaterial(material);
        // A reads a plain render texture and itself: neither links.
        Material* own = MakeMaterial();
        own->SetTexture(GetPropertyId("_MainTex"), a);
        a->SetMaterial(own);
        a->SetInitializationTexture(plain);
        // The links are taken from the textures and materials as they stand at the snapshot, so
        // all the setters above have to come first.
        for (CustomRenderTexture* texture : {a, b, c})
            texture->SnapshotMaterials();

        EXPECT_EQ(std::set<int32_t>{}, a->GetDependencies());
        EXPECT_EQ(std::set<int32_t>{a->GetInstanceID()}, b->GetDependencies());
        EXPECT_EQ(std::set<int32_t>{b->GetInstanceID()}, c->GetDependencies());
        // The reverse side of the link: B's snapshot put B here, not one of A's own.
        EXPECT_EQ(std::set<int32_t>{b->GetInstanceID()}, a->GetDependents());
        // The closure follows C to B and B to A, whereas GetDependencies above stops at B.
        EXPECT_EQ((std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}), c->GetAllDependencies());

        // A loop back to C stops at the start.
        a->SetInitializationTexture(c);
        a->SnapshotMaterials();
        // The links now form the ring C to B to A to C. The walk from C gathers B and A and leaves
        // C out when it comes round again; from A it gathers C and B. Without that stop a ring
        // would put a texture among its own dependencies or keep the walk going.
        EXPECT_EQ((std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}), c->GetAllDependencies());
        EXPECT_EQ((std::set<int32_t>{b->GetInstanceID(), c->GetInstanceID()}), a->GetAllDependencies());

        // A new snapshot drops the old links on both sides.
        c->SetInitializationTexture(nullptr);
        // C now has neither an initialization texture nor a material, so its set is empty, and B
        // loses C as a dependent without a snapshot of its own.
        c->SnapshotMaterials();
        EXPECT_TRUE(c->GetDependencies().empty());
        EXPECT_TRUE(b->GetDependents().empty());

        // A destroyed texture leaves the sets of those it was linked with.
        const int32_t bID = b->GetInstanceID();
        // B read A through its material, so A has to leave B's set on destruction, with no new
        // snapshot of B. TearDown later skips A because its ID no longer resolves.
        Object::DestroyObject(a);
        EXPECT_TRUE(b->GetDependencies().empty());
        EXPECT_EQ(0u, c->GetDependents().count(bID));
    }

    // Update queues a request when the materials differ from the last snapshot. The newly set
    // material gives the first, the second update finds no change and adds none, and the new
    // "_Speed" gives another, making 2. Taking the requests returns the count and resets it to 0.
    TEST_F(CustomRenderTextureTests, AChangedMaterialQueuesOneUpdateUnlessUpdatesAreOff)
    {
        CustomRenderTexture* texture = Make();
        Material* material = MakeMaterial();
        texture->SetMaterial(material);
        texture->Update(0.25f);
        EXPECT_EQ(1, texture->GetPendingUpdateCount());
        texture->Update(0.5f);
        EXPECT_EQ(1, texture->GetPendingUpdateCount());
        // Time adds up over both updates, 0.25 + 0.5, and queuing a request does not reset it.
        EXPECT_FLOAT_EQ(0.75f, texture->GetTimeSinceUpdate());

        material->SetFloat(GetPropertyId("_Speed"), 3.0f);
        // MaterialsChanged reports the difference without queuing anything; the update that
        // follows queues the request.
        EXPECT_TRUE(texture->MaterialsChanged());
        texture->Update(0.0f);
        EXPECT_EQ(2, texture->TakePendingUpdates());
        EXPECT_EQ(0, texture->GetPendingUpdateCount());

        // The initialization material counts only when it is the source.
        Material* init = MakeMaterial();
        texture->SetInitializationMaterial(init);
        EXPECT_FALSE(texture->HasInitializationMaterial());
        // False for two reasons: the update above has already taken in the float change, and the
        // new material is not yet in use as the source.
        EXPECT_FALSE(texture->MaterialsChanged());
        texture->SetInitializationSource(1);
        EXPECT_TRUE(texture->HasInitializationMaterial());
        EXPECT_TRUE(texture->MaterialsChanged());

        texture->SetUpdateMode(1);
        texture->Update(0.0f);
        // In update mode 1 the change queues nothing, yet the update still takes it in, so
        // MaterialsChanged is false afterwards and the change is not left waiting.
        EXPECT_EQ(0, texture->GetPendingUpdateCount());
        EXPECT_FALSE(texture->MaterialsChanged());
    }

    // A pending initialization is a flag, not a count as with updates: two requests are taken
    // once, and the second take finds nothing. In initialization mode 1 a request is dropped when
    // made.
    TEST_F(CustomRenderTextureTests, InitializationIsQueuedOnceAndNeverInModeOne)
    {
        CustomRenderTexture* texture = Make();
        texture->RequestInitialization();
        texture->RequestInitialization();
        EXPECT_TRUE(texture->TakePendingInitialization());
        EXPECT_FALSE(texture->TakePendingInitialization());
        texture->SetInitializationMode(1);
        texture->RequestInitialization();
        EXPECT_FALSE(texture->IsInitializationPending());
    }

    TEST_F(CustomRenderTextureTests, TheStoredFormKeepsTheTexturesOwnFieldsAfterTheRenderTextures)
    {
        CustomRenderTexture* source = Make(40, 20);
        Material* material = MakeMaterial();
        source->SetMaterial(material);
        source->SetInitializationSource(1);
        source->SetInitializationMode(1);
        source->SetUpdateMode(2);
        source->SetShaderPass(3);
        source->SetUpdateZoneSpace(kCustomRenderTextureZoneSpacePixel);
        source->SetUpdateZones(Zones({Zone(1.0f, 2.0f, 3.0f, 4, true)}));
        source->SetWrapUpdateZones(true);
        source->SetDoubleBuffered(true);
        source->SetInitializationColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        source->SetUpdatePeriod(0.5f);
        // Bits 0 and 5 are the lowest and highest of a cubemap's six faces, so a mask cut short at
        // either end would show in the comparison.
        source->SetCubemapFaceMask(0b100001);
        Stored stored = StoreObject(*source);

        // The target starts as 64 x 64 from Make, so the width of 40 checked below can come only
        // from the read.
        CustomRenderTexture* back = Make();
        CheckedReadInto(*back, stored);
        EXPECT_EQ(40, back->GetDesc().width);
        // The reference resolves to the same live material, not to a copy of it.
        EXPECT_EQ(material, back->GetMaterial());
        EXPECT_EQ(1, back->GetInitializationSource());
        EXPECT_EQ(1, back->GetInitializationMode());
        EXPECT_EQ(2, back->GetUpdateMode());
        EXPECT_EQ(3, back->GetShaderPass());
        EXPECT_EQ(kCustomRenderTextureZoneSpacePixel, back->GetUpdateZoneSpace());
        ASSERT_EQ(1u, back->GetUpdateZones().size());
        EXPECT_EQ(2.0f, back->GetUpdateZones()[0].center.y);
        EXPECT_EQ(4, back->GetUpdateZones()[0].passIndex);
        EXPECT_TRUE(back->GetUpdateZones()[0].needSwap);
        EXPECT_TRUE(back->GetWrapUpdateZones());
        EXPECT_TRUE(back->IsDoubleBuffered());
        // Reading leaves the zones dirty, so the next UpdateZonesIfDirty builds shader zones and
        // batches from the user zones just read.
        EXPECT_TRUE(back->AreZonesDirty());
        EXPECT_EQ(0.5f, back->GetInitializationColor().g);
        EXPECT_EQ(0.5f, back->GetUpdatePeriod());
        EXPECT_EQ(0b100001u, back->GetCubemapFaceMask());
    }
}
