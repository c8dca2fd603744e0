// Sprites: the quad and tight meshes Initialize makes, pixels per unit, bounds under flips, IDs,
// physics shapes and the users told of destruction and rebinding.

#include "Runtime/2D/Common/SpriteTestSupport.h"
#include "Runtime/2D/Common/SpriteUser.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // A 16 x 16 opaque square in the middle of a 64 x 64 texture.
    bool CentreSquare(int x, int y) { return x >= 24 && x < 40 && y >= 24 && y < 40; }

    using SpriteTests = SpriteTestFixture;

    // Positions are pixels divided by a float scale, so they are compared with a tolerance instead
    // of exactly.
    void ExpectNear(const Vector3f& expected, const Vector3f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-6f);
        EXPECT_NEAR(expected.y, actual.y, 1e-6f);
        EXPECT_NEAR(expected.z, actual.z, 1e-6f);
    }

    // With the pivot in the middle, 64 x 32 pixels reach 32 and 16 pixels to each side; at 100
    // pixels per unit that is 0.32 and 0.16. The vertices run top left, top right, bottom left,
    // bottom right.
    TEST_F(SpriteTests, AQuadOf64By32AtTheCentreSpansItsHalfSizeInUnits)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(64, 32, AllOpaque));
        const std::vector<Vector3f> positions = Positions(*sprite);
        ASSERT_EQ(4u, positions.size());
        ExpectNear(Vector3f(-0.32f, 0.16f, 0), positions[0]);
        ExpectNear(Vector3f(0.32f, 0.16f, 0), positions[1]);
        ExpectNear(Vector3f(-0.32f, -0.16f, 0), positions[2]);
        ExpectNear(Vector3f(0.32f, -0.16f, 0), positions[3]);
        // The two triangles share the diagonal from vertex 1 to vertex 2, and both run clockwise
        // with y up.
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 2, 1, 3 }), Indices(*sprite));
        const SharedMeshData& shared = *sprite->GetRenderData().GetSharedData();
        ASSERT_EQ(1u, shared.subMeshes.size());
        EXPECT_EQ(6u, shared.subMeshes[0].indexCount);
        EXPECT_EQ(4u, shared.subMeshes[0].vertexCount);
        // Holds the scale and the pivot in pixels for x, then for y. Position x = -0.32 maps to
        // -0.32 * 100 + 32 = 0, and 0.32 maps to 64, the two edges of the texture.
        EXPECT_EQ(Vector4f(100, 32, 100, 16), sprite->GetRenderData().uvTransform);
        const Rectf& area = sprite->GetRenderData().textureRect;
        EXPECT_EQ(Vector4f(0, 0, 64, 32), Vector4f(area.x, area.y, area.width, area.height));
        EXPECT_TRUE(sprite->GetRenderData().AreUVsDirty());
    }

    TEST_F(SpriteTests, ATightMeshFallsBackToTheQuadWithoutOutlineBelow32PixelsOrWithoutReadablePixels)
    {
        Texture2D* texture = MakeTexture(64, 64, CentreSquare);
        struct Case
        {
            const char* name;
            Rectf rect;
            bool readable;
            bool withOutline;
            size_t vertices; // 0: more than a quad's
            uint32_t meshBit; // a quad takes the asked mesh type
        };
        // The first two cases differ only in the outline: at 31 pixels wide the mesh is a quad
        // without one, while a given triangle is still used and leaves 3 vertices. The mesh bit is
        // the same throughout, because falling back to a quad does not change the type that was
        // asked for.
        const Case cases[] = {
            { "31 wide without outline", Rectf(0, 0, 31, 64), true, false, 4, SpriteSettings::kTightMesh },
            { "31 wide with an outline", Rectf(0, 0, 31, 64), true, true, 3, SpriteSettings::kTightMesh },
            { "unreadable texture", Rectf(0, 0, 64, 64), false, false, 4, SpriteSettings::kTightMesh },
            { "readable 64 x 64", Rectf(0, 0, 64, 64), true, false, 0, SpriteSettings::kTightMesh },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // One texture serves all the cases, so readability is set anew each time; otherwise
            // the unreadable case would spoil the one after it.
            texture->SetIsReadable(c.readable);
            Sprite::Outlines outline(kMemTempAlloc);
            if (c.withOutline)
            {
                outline.resize_initialized(1);
                outline[0].push_back(Vector2f(-5, -5));
                outline[0].push_back(Vector2f(5, -5));
                outline[0].push_back(Vector2f(0, 5));
            }
            Sprite* sprite = MakeSprite();
            sprite->Initialize(texture, c.rect, Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0), false, 100.f, -1.f,
                               c.withOutline ? &outline : nullptr, nullptr, false, nullptr);
            // The exact number of vertices in a traced mesh is left open; more than 4 is enough to
            // tell it from the quad.
            if (c.vertices != 0)
                EXPECT_EQ(c.vertices, Positions(*sprite).size());
            else
                EXPECT_GT(Positions(*sprite).size(), 4u);
            EXPECT_EQ(c.meshBit, sprite->GetRenderData().settingsRaw & SpriteSettings::kTightMesh);
        }
    }

    TEST_F(SpriteTests, TheTightMeshOfAnOpaqueSquareCoversItAndItsTextureRectIsTheOpaqueArea)
    {
        Sprite* sprite = MakeSprite();
        sprite->Initialize(MakeTexture(64, 64, CentreSquare), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeTight,
                           Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr, nullptr, false, nullptr);
        for (const Vector3f& p : Positions(*sprite))
        {
            // The square spans -0.08 to 0.08 around the centre; extrude 1 pushes it out a pixel.
            EXPECT_LE(std::fabs(p.x), 0.1f);
            // The limit of 0.1 is 10 pixels from the centre. The full quad would reach 32 pixels,
            // or 0.32, and fail.
            EXPECT_LE(std::fabs(p.y), 0.1f);
        }
        const Rectf& area = sprite->GetRenderData().textureRect;
        // The opaque pixels run from 24 up to, but not including, 40, so the area has to contain
        // that span. The sprite's rect starts at the texture's origin, which is why the offset
        // equals the area's own corner.
        EXPECT_LE(area.x, 24.f);
        EXPECT_GE(area.x + area.width, 40.f);
        EXPECT_EQ(Vector2f(area.x, area.y), sprite->GetRenderData().textureRectOffset);
    }

    // A scale of zero cannot be divided by, so the sprite keeps 100. Half of 200 x 100 pixels then
    // gives 1 and 0.5 units, and the shape point (100, 50) becomes (1, 0.5). All three results are
    // checked because each has to use the kept scale and not the argument.
    TEST_F(SpriteTests, PixelsPerUnitOfZeroKeeps100ForTheMeshTheBoundsAndThePhysicsShape)
    {
        Sprite* sprite = MakeSprite();
        Sprite::Outlines shape(kMemTempAlloc);
        shape.resize_initialized(1);
        shape[0].push_back(Vector2f(100, 50));
        sprite->Initialize(MakeTexture(200, 100, AllOpaque), Rectf(0, 0, 200, 100), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), false, 0.f, -1.f, nullptr, &shape, false, nullptr);
        EXPECT_EQ(100.f, sprite->GetPixelsToUnits());
        ExpectNear(Vector3f(1, 0.5f, 0), Positions(*sprite)[1]);
        // The mesh is flat at z = 0, yet the bounds have a depth extent of 0.1.
        ExpectNear(Vector3f(1, 0.5f, 0.1f), sprite->GetBounds().GetExtent());
        ASSERT_EQ(1u, sprite->GetPhysicsShape().size());
        EXPECT_EQ(Vector2f(1, 0.5f), sprite->GetPhysicsShape()[0][0]);
    }

    TEST_F(SpriteTests, BoundsFollowThePivotTheFlipsAndThePivotCentredBox)
    {
        Texture2D* texture = MakeTexture(200, 100, AllOpaque);
        struct Case
        {
            Vector2f pivot;
            bool flipX, flipY, pivotCentred;
            Vector3f centre, extent;
        };
        // The 200 x 100 sprite is 2 x 1 units. With the pivot at a corner the centre lies at (1,
        // 0.5), and a flip mirrors it through the pivot, negating one coordinate while the extent
        // stays. The pivot-centred box must still reach the far corner (2, 1) from the pivot, so
        // its extent doubles to the full size.
        const Case cases[] = {
            { Vector2f(0.5f, 0.5f), false, false, false, Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0.1f) },
            { Vector2f(0, 0), false, false, false, Vector3f(1, 0.5f, 0), Vector3f(1, 0.5f, 0.1f) },
            { Vector2f(0, 0), true, false, false, Vector3f(-1, 0.5f, 0), Vector3f(1, 0.5f, 0.1f) },
            { Vector2f(0, 0), false, true, false, Vector3f(1, -0.5f, 0), Vector3f(1, 0.5f, 0.1f) },
            { Vector2f(0, 0), false, false, true, Vector3f(0, 0, 0), Vector3f(2, 1, 0.1f) },
        };
        for (const Case& c : cases)
        {
            Sprite* sprite = MakeSprite();
            sprite->Initialize(texture, Rectf(0, 0, 200, 100), c.pivot, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr,
                               nullptr, false, nullptr);
            const AABB bounds = sprite->GetBounds(c.flipX, c.flipY, c.pivotCentred);
            ExpectNear(c.centre, bounds.GetCenter());
            ExpectNear(c.extent, bounds.GetExtent());
        }
    }

    TEST_F(SpriteTests, TheIDOfADestroyedSpriteGoesToTheNextOneAwoken)
    {
        Sprite* first = MakeSprite();
        // The ID is copied out now because the sprite is gone when it is compared.
        const uint32_t id = first->GetSpriteID();
        EXPECT_NE(0u, id);
        Object::DestroyObject(first);
        Sprite* next = MakeSprite();
        EXPECT_EQ(id, next->GetSpriteID());
        // The reused ID is held by a living sprite again, so one more sprite has to get another.
        EXPECT_NE(id, MakeSprite()->GetSpriteID());
    }

    // No shape is passed in, and the last flag asks for one to be made. The mesh is the full rect,
    // reaching 0.32, so a shape within 0.1 can only have come from the alpha, where the square
    // reaches 8 pixels, or 0.08.
    TEST_F(SpriteTests, TheFallbackPhysicsShapeIsTracedFromTheAlphaInUnits)
    {
        Sprite* sprite = MakeSprite();
        sprite->Initialize(MakeTexture(64, 64, CentreSquare), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr, nullptr, true, nullptr);
        ASSERT_EQ(1u, sprite->GetPhysicsShape().size());
        for (const Vector2f& p : sprite->GetPhysicsShape()[0])
        {
            EXPECT_LE(std::fabs(p.x), 0.1f);
            EXPECT_LE(std::fabs(p.y), 0.1f);
        }
    }

    // A user that records what it heard and may destroy things from inside the callback.
    class RecordingUser : public SpriteUser
    {
    public:
        void SpriteDestroyed() override
        {
            events.push_back("destroyed");
            if (alsoDelete != nullptr)
            {
                delete alsoDelete;
                // Cleared so that a later notification cannot delete the same user twice.
                alsoDelete = nullptr;
            }
        }
        void SpriteChanged() override
        {
            // Recorded before the destruction below, which calls SpriteDestroyed on this same user
            // before it returns; the events thus read "changed", then "destroyed".
            events.push_back("changed");
            if (destroySprite)
                Object::DestroyObject(GetSprite());
        }
        std::vector<std::string> events;
        RecordingUser* alsoDelete = nullptr;
        bool destroySprite = false;
    };

    TEST_F(SpriteTests, UsersHearOfTheDestructionInOrderEvenWhenOneDeletesTheNext)
    {
        Sprite* sprite = MakeSprite();
        RecordingUser first, third;
        // On the heap because first deletes it from inside its callback. Its own events cannot be
        // looked at afterwards, so the test checks the users on either side of it.
        RecordingUser* second = new RecordingUser;
        first.AttachToSprite(sprite);
        second->AttachToSprite(sprite);
        third.AttachToSprite(sprite);
        first.alsoDelete = second;
        // When first is told, it removes the user that is due next. The walk over the users must
        // survive that and go on to third.
        Object::DestroyObject(sprite);
        EXPECT_EQ((std::vector<std::string>{ "destroyed" }), first.events);
        EXPECT_EQ((std::vector<std::string>{ "destroyed" }), third.events);
        EXPECT_EQ(nullptr, first.GetSprite());
        EXPECT_EQ(nullptr, third.GetSprite());
    }

    TEST_F(SpriteTests, RebindingTellsUsersAndStopsWhenOneDestroysTheSprite)
    {
        Sprite* sprite = MakeSprite();
        RecordingUser first, second;
        first.AttachToSprite(sprite);
        second.AttachToSprite(sprite);
        first.destroySprite = true;
        // An empty atlas reference still counts as a rebinding. First hears "changed" and destroys
        // the sprite, which tells both users "destroyed"; the round of changes must then end, so
        // second never hears "changed". The sprite pointer is dead after this call.
        sprite->SetAtlas(PPtr<SpriteAtlas>());
        EXPECT_EQ((std::vector<std::string>{ "changed", "destroyed" }), first.events);
        EXPECT_EQ((std::vector<std::string>{ "destroyed" }), second.events);
    }

    TEST_F(SpriteTests, AttachingAgainMovesTheUserToTheEndOfItsNewSprite)
    {
        Sprite* a = MakeSprite();
        Sprite* b = MakeSprite();
        RecordingUser user, other;
        user.AttachToSprite(a);
        other.AttachToSprite(b);
        // Attaching to b must also take the user off a's list.
        user.AttachToSprite(b);
        EXPECT_EQ(b, user.GetSprite());
        b->SetAtlas(PPtr<SpriteAtlas>());
        // Nobody is attached to a any more, so this adds no event. Had the user stayed on both
        // lists, it would have heard "changed" twice.
        a->SetAtlas(PPtr<SpriteAtlas>());
        EXPECT_EQ((std::vector<std::string>{ "changed" }), user.events);
        EXPECT_EQ((std::vector<std::string>{ "changed" }), other.events);
    }
}

namespace
{
    // The outline is in pixels around the centre: at 10 pixels per unit, 20 and 10 become 2 and 1.
    // The polygon flag makes the mesh tight although a full rect is asked for. A shape traced from
    // the opaque 64 x 64 texture would reach 3.2, so values of 2 and 1 show that it follows the
    // mesh.
    TEST_F(SpriteTests, APolygonTakesItsOutlineAndItsPhysicsShapeIsTheMeshBoundaryInUnits)
    {
        Sprite::Outlines outline(kMemTempAlloc);
        outline.resize_initialized(1);
        for (const Vector2f& p : { Vector2f(-20, -10), Vector2f(20, -10), Vector2f(20, 10), Vector2f(-20, 10) })
            outline[0].push_back(p);
        Sprite* sprite = MakeSprite();
        sprite->Initialize(MakeTexture(64, 64, AllOpaque), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), true, 10.f, -1.f, &outline, nullptr, true, nullptr);
        EXPECT_NE(0u, sprite->GetRenderData().settingsRaw & SpriteSettings::kTightMesh);
        const std::vector<Vector3f> positions = Positions(*sprite);
        // The mesh may repeat a corner, so only a lower bound is set here, while the boundary
        // below must have exactly its 4 points.
        ASSERT_GE(positions.size(), 4u);
        for (const Vector3f& p : positions)
        {
            EXPECT_NEAR(2.f, std::fabs(p.x), 1e-5f);
            EXPECT_NEAR(1.f, std::fabs(p.y), 1e-5f);
        }
        ASSERT_EQ(1u, sprite->GetPhysicsShape().size());
        const dynamic_array<Vector2f>& shape = sprite->GetPhysicsShape()[0];
        EXPECT_EQ(4u, shape.size());
        for (const Vector2f& p : shape)
        {
            EXPECT_NEAR(2.f, std::fabs(p.x), 1e-5f);
            EXPECT_NEAR(1.f, std::fabs(p.y), 1e-5f);
        }
    }

    TEST_F(SpriteTests, InvalidatedBuffersAreDeletedAndMadeAgainOnTheNextPreparation)
    {
        Sprite* sprite = MakeQuadSprite(MakeTexture(8, 8, AllOpaque));
        // Buffers have to exist first, or the count of zero after the invalidation would prove
        // nothing.
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        sprite->GetRenderData().InvalidateBuffers();
        EXPECT_EQ(0, m_Device.GetLiveBufferCount());
        EXPECT_FALSE(sprite->IsRenderDataReady());
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        // A count of 2 after the second preparation shows that new buffers took the place of the
        // old ones and did not pile up beside them.
        EXPECT_EQ(2, m_Device.GetLiveBufferCount());
        EXPECT_TRUE(sprite->IsRenderDataReady());
    }
}
