// Sprite render data: texture coordinates on preparation, lazy uploads counted on the recording
// device, the kept-coordinates bit, copy-on-write between holders, and atlas binding through
// the hooks.

#include "Runtime/2D/Common/SpriteTestSupport.h"

#include "Runtime/2D/Common/SpriteAtlasHooks.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // Marks no pixel as opaque, which leaves the tight mesh generator nothing to build triangles
    // from.
    bool Transparent(int, int) { return false; }

    using SpriteRenderDataTests = SpriteTestFixture;

    // The size check returns from this helper before the loop could read past the shorter list; it
    // does not end the calling test. A failure prints the index of the vertex.
    void ExpectUVs(const std::vector<Vector2f>& expected, const std::vector<Vector2f>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(expected[i].x, actual[i].x, 1e-6f) << i;
            EXPECT_NEAR(expected[i].y, actual[i].y, 1e-6f) << i;
        }
    }

    // The expected coordinates follow GenerateQuad's corner order: top left, top right, bottom
    // left, bottom right.
    TEST_F(SpriteRenderDataTests, PreparingAWholeTextureQuadMapsItsCornersToTheTexturesCorners)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(64, 32, AllOpaque));
        ASSERT_TRUE(sprite->PrepareRenderData(false));
        ExpectUVs({ Vector2f(0, 1), Vector2f(1, 1), Vector2f(0, 0), Vector2f(1, 0) }, UVs(*sprite));
        EXPECT_FALSE(sprite->GetRenderData().AreUVsDirty());
        // Passing false prepares the coordinates alone: the buffers stay dirty, the sprite is not
        // ready to draw, and the device has made no buffer.
        EXPECT_TRUE(sprite->GetRenderData().AreBuffersDirty());
        EXPECT_FALSE(sprite->IsRenderDataReady());
        EXPECT_EQ(0, m_Device.Count("CreateBuffer"));
    }

    TEST_F(SpriteRenderDataTests, BuffersAreMadeOnceAndASecondPreparationCallsNoDevice)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(64, 32, AllOpaque));
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        EXPECT_TRUE(sprite->IsRenderDataReady());
        // One vertex buffer for the quad's single stream and one index buffer.
        EXPECT_EQ(2, m_Device.Count("CreateBuffer"));
        EXPECT_EQ(2, m_Device.GetLiveBufferCount());
        const MeshBuffers& buffers = *sprite->GetRenderData().GetMeshBuffers();
        ASSERT_NE(nullptr, buffers.indexBuffer);
        ASSERT_NE(nullptr, buffers.streams[0].buffer);
        // Three floats of position and two of texture coordinates: 12 + 8 = 20 bytes.
        EXPECT_EQ(20u, buffers.streams[0].stride);
        EXPECT_NE(nullptr, buffers.vertexFormat);
        uint16_t indices[6];
        std::memcpy(indices, m_Device.GetBufferData(buffers.indexBuffer), sizeof(indices));
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 2, 1, 3 }), std::vector<uint16_t>(indices, indices + 6));

        // Compares the whole call log, not just CreateBuffer, so a repeated update or release
        // would show as well.
        const size_t calls = m_Device.Calls().size();
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        EXPECT_EQ(calls, m_Device.Calls().size());

        Object::DestroyObject(sprite);
        // The sprite was the last holder of the buffer record, so its destruction must delete both
        // buffers.
        EXPECT_EQ(0, m_Device.GetLiveBufferCount());
    }

    TEST_F(SpriteRenderDataTests, WithoutATextureNothingIsPreparedUnlessSettingsBit8IsSet)
    {
        Sprite* sprite = MakeSprite();
        sprite->Initialize(nullptr, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr,
                           nullptr, false, nullptr);
        // With no texture and bit 8 clear, preparation fails before it reaches the device.
        EXPECT_FALSE(sprite->PrepareRenderData(true));
        EXPECT_EQ(0, m_Device.Count("CreateBuffer"));
        sprite->GetRenderData().settingsRaw |= SpriteSettings::kPrepareWithoutTexture;
        EXPECT_TRUE(sprite->PrepareRenderData(true));
        // The coordinates wait for a texture; the mesh is uploaded.
        EXPECT_TRUE(sprite->GetRenderData().AreUVsDirty());
        // GenerateUVs returned at the null texture with its flag still set, while UploadBuffers
        // does not ask for a texture and sent the mesh with its zero coordinates.
        EXPECT_EQ(2, m_Device.Count("CreateBuffer"));
    }

    TEST_F(SpriteRenderDataTests, Bit7KeepsLoadedCoordinatesAndAWriterLeavesTheOtherHolderAlone)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(64, 32, AllOpaque));
        SpriteRenderData& rd = sprite->GetRenderData();
        {
            // Plays the part of coordinates read from storage. The reference is released at the
            // end of the block; left open, it would make later writers see a second holder and
            // copy.
            SharedMeshData* shared = rd.AcquireUniqueSharedData();
            uint32_t stride = 0;
            uint8_t* uvs = shared->GetVertexData().GetChannelDataStrided(kShaderChannelTexCoord0, 0, stride);
            for (int i = 0; i < 4; ++i)
            {
                // The four vertices get (0.5, 0), (0.5, 0.25), (0.5, 0.5) and (0.5, 0.75), none of
                // which the quad's own mapping produces, so kept and regenerated values cannot be
                // confused.
                const Vector2f loaded(0.5f, 0.25f * i);
                std::memcpy(uvs + i * stride, &loaded, sizeof(loaded));
            }
            SharedObject::Release(shared);
        }
        rd.settingsRaw |= SpriteSettings::kKeepUVs;
        const std::vector<Vector2f> loaded = UVs(*sprite);
        ASSERT_TRUE(sprite->PrepareRenderData(false));
        ExpectUVs(loaded, UVs(*sprite));
        // The keep bit makes GenerateUVs return early, before it clears the flag.
        EXPECT_TRUE(rd.AreUVsDirty());

        // A second holder, then a forced regeneration: the writer copies first.
        SharedMeshData* held = rd.AcquireSharedData();
        rd.GenerateUVs(true, sprite->GetPivot(), sprite->GetRect());
        // The held reference makes the count 2, so the forced writer must have moved to a copy.
        EXPECT_NE(held, rd.GetSharedData());
        // Forcing also drops the keep bit, so the loaded coordinates do not count as kept any
        // more.
        EXPECT_EQ(0u, rd.settingsRaw & SpriteSettings::kKeepUVs);
        ExpectUVs({ Vector2f(0, 1), Vector2f(1, 1), Vector2f(0, 0), Vector2f(1, 0) }, UVs(*sprite));
        uint32_t stride = 0;
        Vector2f kept;
        // Vertex 3 tells the two meshes apart: the held one still has (0.5, 0.75), the sprite's
        // new one (1, 0).
        std::memcpy(&kept, held->GetVertexData().GetChannelDataStrided(kShaderChannelTexCoord0, 3, stride), sizeof(kept));
        EXPECT_EQ(Vector2f(0.5f, 0.75f), kept);
        SharedObject::Release(held);
    }

    TEST_F(SpriteRenderDataTests, CopiesShareTheBuffersAndOnlyTheLastHolderDeletesThem)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        // Held by pointer so that the copy can be destroyed in the middle of the test and the
        // buffers counted afterwards.
        auto copy = std::make_unique<SpriteRenderData>(sprite->GetRenderData());
        EXPECT_EQ(copy->GetMeshBuffers(), sprite->GetRenderData().GetMeshBuffers());
        EXPECT_EQ(copy->GetSharedData(), sprite->GetRenderData().GetSharedData());
        Object::DestroyObject(sprite);
        // Destroying the sprite takes the record from two holders to one, so ReleaseSharedData
        // must leave the device buffers alone.
        EXPECT_EQ(2, m_Device.GetLiveBufferCount());
        ASSERT_NE(nullptr, copy->GetMeshBuffers()->indexBuffer);
        copy.reset();
        // Now the copy was the last holder, and both buffers go with it.
        EXPECT_EQ(0, m_Device.GetLiveBufferCount());
    }

    TEST_F(SpriteRenderDataTests, AnUploadAfterACopyMakesFreshBuffersAndLeavesTheCopysOwn)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        SpriteRenderData copy(sprite->GetRenderData());
        const MeshBuffers* before = copy.GetMeshBuffers();
        // Without this the second preparation would find clean flags and upload nothing.
        sprite->SetRenderDataDirty();
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        EXPECT_NE(before, sprite->GetRenderData().GetMeshBuffers());
        EXPECT_EQ(before, copy.GetMeshBuffers());
        EXPECT_NE(nullptr, copy.GetMeshBuffers()->indexBuffer);
        // Two buffers still belong to the copy and two were made for the sprite.
        EXPECT_EQ(4, m_Device.GetLiveBufferCount());
    }

    TEST_F(SpriteRenderDataTests, BuffersHeldThroughAnUploadAreDeletedWithTheLastReference)
    {
        // Render work holds the buffer record (not a render data copy) while the sprite
        // uploads again: the old buffers stay for it and go with its reference.
        Sprite* sprite = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        // The const is cast away just to take and release a reference; the record's contents are
        // not written through this pointer.
        MeshBuffers* held = const_cast<MeshBuffers*>(sprite->GetRenderData().GetMeshBuffers());
        held->AddRef();
        GfxBuffer* heldIndices = held->indexBuffer;
        sprite->SetRenderDataDirty();
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        // The upload moved the sprite to another record, so the held one must still name the same
        // index buffer.
        EXPECT_EQ(heldIndices, held->indexBuffer);
        EXPECT_EQ(4, m_Device.GetLiveBufferCount());
        SharedObject::Release(held);
        // No render data object lets go here: releasing the record itself must delete its two
        // buffers, which leaves the sprite's new pair.
        EXPECT_EQ(2, m_Device.GetLiveBufferCount());
    }

    TEST_F(SpriteRenderDataTests, ATightMeshWithoutTrianglesFallsBackToTheQuad)
    {
        Sprite* sprite = MakeSprite();
        sprite->Initialize(MakeTexture(64, 64, Transparent), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0),
                           false, 100.f, -1.f, nullptr, nullptr, false, nullptr);
        // Four positions, the quad's indices and a single submesh show that GenerateQuad ran in
        // place of the empty result.
        EXPECT_EQ(4u, Positions(*sprite).size());
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 2, 1, 3 }), Indices(*sprite));
        EXPECT_EQ(1u, sprite->GetRenderData().GetSharedData()->subMeshes.size());
    }

    // An atlas area stand-in: atlas 7 holds packed data for the key (1, 0, 0, 0) / 1; the tags
    // "page" find it.
    namespace FakeAtlas
    {
        // Counts searches, so that a test can prove none was made. It outlives a single test and
        // has to be reset.
        int s_Searches = 0;
        // Gives 7 when one of the tags is "page", and 0, meaning no atlas, for other tags or an
        // empty list.
        int32_t Find(const Sprite& sprite)
        {
            ++s_Searches;
            for (const core::string& tag : sprite.GetAtlasTags())
                if (tag == "page")
                    return 7;
            return 0;
        }
        bool IsLive(int32_t id) { return id == 7; }
        bool Packed(int32_t id, const Sprite& sprite, SpritePackedData& out)
        {
            // Both the atlas and the key must match; otherwise out is left untouched, as for an
            // atlas without data for the sprite.
            if (id != 7 || sprite.GetRenderDataKey() != SpriteRenderDataKey{ GUID(1, 0, 0, 0), 1 })
                return false;
            out.texture = sprite.GetRenderData().texture; // the page
            out.textureRect = Rectf(10, 20, 64, 32);
            // The pivot is the centre of the packed rectangle above: 10 + 64 / 2 = 42 and 20 + 32
            // / 2 = 36.
            out.uvTransform = Vector4f(100, 42, 100, 36);
            out.settingsRaw = SpriteSettings::kPacked;
            out.atlasRectOffset = Vector2f(3, 4);
            return true;
        }
        // Initialised by position, so the order must follow the members of SpriteAtlasHooks: find,
        // packed data, live check.
        const SpriteAtlasHooks kHooks = { &Find, &Packed, &IsLive };
    }

    class SpriteAtlasBindingTests : public SpriteTestFixture
    {
    protected:
        void SetUp() override
        {
            SpriteTestFixture::SetUp();
            // Hooks are installed after the base fixture is up and taken out before it goes down,
            // so they are in place just while a test of this class runs.
            SetSpriteAtlasHooks(FakeAtlas::kHooks);
            FakeAtlas::s_Searches = 0;
        }
        void TearDown() override
        {
            // An empty set makes the three hooks null again; otherwise later tests would go on
            // asking the fake atlas.
            SetSpriteAtlasHooks({});
            SpriteTestFixture::TearDown();
        }
        // The key always matches the fake atlas's data, so the tag alone decides whether a search
        // succeeds. A null tag gives an empty tag list.
        Sprite* MakeTagged(const char* tag)
        {
            Sprite* sprite = MakeQuadSprite(MakeTexture(64, 32, AllOpaque));
            sprite->SetRenderDataKey(SpriteRenderDataKey{ GUID(1, 0, 0, 0), 1 });
            dynamic_array<core::string> tags(kMemTempAlloc);
            if (tag != nullptr)
                tags.push_back(core::string(tag));
            sprite->SetAtlasTags(tags);
            return sprite;
        }
    };

    TEST_F(SpriteAtlasBindingTests, BindingByTagsTakesThePackedDataAndKeepsTheMesh)
    {
        Sprite* sprite = MakeTagged("page");
        // Taken before binding, to show that the packed data changes the mapping but not the
        // positions.
        const std::vector<Vector3f> mesh = Positions(*sprite);
        sprite->BindToAtlas(true);
        EXPECT_EQ(7, sprite->GetSpriteAtlas().GetInstanceID());
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(10.f, rd.textureRect.x);
        EXPECT_EQ(Vector4f(100, 42, 100, 36), rd.uvTransform);
        EXPECT_EQ(Vector2f(3, 4), rd.atlasRectOffset);
        // The whole word is compared, so a settings bit left over beside the packed one would fail
        // the test.
        EXPECT_EQ(SpriteSettings::kPacked, rd.settingsRaw);
        // The uvTransform is new, so coordinates computed from the old one have to be made again.
        EXPECT_TRUE(rd.AreUVsDirty());
        EXPECT_EQ(mesh, Positions(*sprite));
    }

    TEST_F(SpriteAtlasBindingTests, WithoutTagsOrWithTheSearchOffTheOwnRenderDataStays)
    {
        struct Case
        {
            const char* name;
            const char* tag;
            int awakeMode;
        };
        // The first case has nothing to search by. The second has a tag that would find atlas 7,
        // so its zero count can come just from the awake mode.
        const Case cases[] = { { "no tags", nullptr, 0 }, { "created from code", "page", kInstantiateOrCreateFromCodeAwakeFromLoad } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Sprite* sprite = MakeTagged(c.tag);
            // Reset for each case, and after the sprite is made, so that just the awake call is
            // counted.
            FakeAtlas::s_Searches = 0;
            sprite->AwakeFromLoad(c.awakeMode);
            EXPECT_EQ(0, FakeAtlas::s_Searches);
            EXPECT_EQ(0, sprite->GetSpriteAtlas().GetInstanceID());
            EXPECT_EQ(0u, sprite->GetRenderData().settingsRaw & SpriteSettings::kPacked);
        }
    }

    TEST_F(SpriteAtlasBindingTests, BindingToAnAtlasUploadsAgain)
    {
        // The tag finds nothing, so the first upload uses the sprite's own data; the atlas is then
        // set directly by its ID.
        Sprite* sprite = MakeTagged("none");
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        EXPECT_EQ(2, m_Device.Count("CreateBuffer"));
        sprite->SetAtlas(PPtr<SpriteAtlas>(7));
        EXPECT_FALSE(sprite->IsRenderDataReady());
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        // Four were created over both uploads but two are alive: as sole holder the sprite deleted
        // the first pair before making the second.
        EXPECT_EQ(4, m_Device.Count("CreateBuffer"));
        EXPECT_EQ(2, m_Device.GetLiveBufferCount());
    }
}

namespace
{
    TEST_F(SpriteRenderDataTests, ATextureReloadMarksEverySpriteForARebuild)
    {
        Sprite* sprites[2] = { MakeQuadSprite(MakeTexture(8, 8, AllOpaque)), MakeQuadSprite(MakeTexture(4, 4, AllOpaque)) };
        // Preparation clears both flags first; on a fresh sprite they are set anyway and the
        // checks below would prove nothing.
        for (Sprite* sprite : sprites)
            ASSERT_TRUE(sprite->PrepareRenderData(true));
        const int limit = Texture::GetMasterTextureLimit();
        // The limit is static and shared by textures, so it is changed and put back before the
        // checks, which leaves later tests with the old value.
        Texture::SetMasterTextureLimit(limit + 1, true);
        Texture::SetMasterTextureLimit(limit, false);
        for (Sprite* sprite : sprites)
        {
            EXPECT_TRUE(sprite->GetRenderData().AreUVsDirty());
            EXPECT_TRUE(sprite->GetRenderData().AreBuffersDirty());
        }
    }
}

namespace
{
    // An atlas area whose search destroys the sprite it searches for (as a log handler of its
    // warning might).
    namespace DestroyingAtlas
    {
        int32_t Find(const Sprite& sprite)
        {
            // The caller's sprite is gone when this returns, yet the answer is a non-zero ID,
            // which tempts the caller to go on and bind.
            Object::DestroyObject(const_cast<Sprite*>(&sprite));
            return 7;
        }
        bool IsLive(int32_t) { return false; }
        bool Packed(int32_t, const Sprite&, SpritePackedData&)
        {
            // Fails the test if binding continues after the search; returning false alone would
            // hide the call.
            ADD_FAILURE() << "a destroyed sprite asked for packed data";
            return false;
        }
        const SpriteAtlasHooks kHooks = { &Find, &Packed, &IsLive };
    }

    TEST_F(SpriteRenderDataTests, ASpriteDestroyedByTheAtlasSearchIsNotTouchedAgain)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
        dynamic_array<core::string> tags(kMemTempAlloc);
        tags.push_back(core::string("page"));
        sprite->SetAtlasTags(tags);
        // Read now because the pointer must not be used after the awake call; the ID can still be
        // looked up.
        const int32_t id = sprite->GetInstanceID();
        SetSpriteAtlasHooks(DestroyingAtlas::kHooks);
        sprite->AwakeFromLoad(kDidLoadFromDisk);
        // This fixture does not remove hooks in its tear-down, so the test has to do it itself.
        SetSpriteAtlasHooks({});
        // Confirms that the search really ran and destroyed the sprite; without it the test could
        // pass with no search at all.
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    }
}
