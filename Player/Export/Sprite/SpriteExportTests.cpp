// TrelmEngine.Sprite through its internal calls: CreateSprite_Injected makes a sprite over the
// texture's rectangle bound to a TrelmEngine.Sprite wrapper, with an ID, its quad or tight mesh
// and pixels per unit 100 in place of a value of 0; a null texture still gives a sprite.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Object.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using ExportTest::Resolve;

namespace
{
    using CreateSprite = ScriptingObjectPtr(ScriptingObjectPtr, const void*, const void*, float, uint32_t, int32_t, const void*, Marshalling::ScriptingBool);

    // Keeps track of the native objects a test makes and destroys the remaining ones afterwards.
    // NewTexture supplies a source texture, and Create goes straight to the internal call, past
    // the argument checks of the script-side Sprite.Create.
    class SpriteExportTests : public ExportTest::Fixture
    {
    protected:
        void TearDown() override
        {
            // Works from IDs because some tests destroy an object themselves; its ID then resolves
            // to null and is skipped. This runs before the base teardown, while the fixture's
            // environment is still up.
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            Fixture::TearDown();
        }
        ScriptingObjectPtr NewTexture(int width, int height)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            // Recorded before the texture is initialised, so it is cleaned up even if that step
            // fails.
            m_Objects.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
            return Marshalling::ObjectResult(texture);
        }
        // Makes a sprite with a fixed border, an extrude of 1 and no fallback physics shape.
        // Returns null after a recorded failure, so callers assert on the result.
        Sprite* Create(ScriptingObjectPtr texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit, int32_t meshType)
        {
            // Four different values, so a mix-up of the border's sides would show.
            const Vector4f border(1, 2, 3, 4);
            ScriptingObjectPtr script = Resolve<CreateSprite>(
                "TrelmEngine.Sprite::CreateSprite_Injected(TrelmEngine.Texture2D,TrelmEngine.Rect&,TrelmEngine.Vector2&,System.Single,System.UInt32,"
                "TrelmEngine.SpriteMeshType,TrelmEngine.Vector4&,System.Boolean)")(texture, &rect, &pivot, pixelsPerUnit, 1, meshType, &border, 0);
            // ASSERT macros need a function returning void, so the failure is recorded here and
            // the null return is written out below.
            EXPECT_NE(nullptr, script);
            if (script == nullptr)
                return nullptr;
            EXPECT_EQ(TrelmEngine::Sprite::StaticClass(), script->GetClass());
            // Gives null if the wrapper is bound to something other than a sprite.
            auto* sprite = dynamic_cast<Sprite*>(Scripting::GetNativePtrFromScriptWrapper(script));
            if (sprite != nullptr)
                m_Objects.push_back(sprite->GetInstanceID());
            return sprite;
        }
        // Instance IDs of the objects to destroy in TearDown. Tests add a sprite as soon as they
        // have it, so that a later failed assertion doesn't leave it alive.
        std::vector<int32_t> m_Objects;
    };

    TEST_F(SpriteExportTests, ASpriteOverTheTextureRectangleIsBoundToItsWrapper)
    {
        ScriptingObjectPtr texture = NewTexture(64, 32);
        // Covers the whole texture with mesh type 0, the full rectangle.
        Sprite* sprite = Create(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.f, 0);
        ASSERT_NE(nullptr, sprite);
        // The sprite must refer to the very texture that was passed in, not to a copy.
        EXPECT_EQ(Scripting::GetNativePtrFromScriptWrapper(texture), sprite->GetTexture());
        EXPECT_NE(0u, sprite->GetSpriteID());
        EXPECT_EQ(Vector4f(1, 2, 3, 4), sprite->GetBorder());
        EXPECT_EQ(1u, sprite->GetExtrude());
        const SharedMeshData& mesh = *sprite->GetRenderData().GetSharedData();
        EXPECT_EQ(4u, mesh.GetVertexData().GetVertexCount());
        // The size is in bytes: two triangles are 6 indices of 2 bytes each.
        EXPECT_EQ(12u, mesh.indexBuffer.size());
        // An extent is half the size: 64 pixels / 100 per unit = 0.64, and half of that is 0.32.
        EXPECT_NEAR(0.32f, sprite->GetBounds().GetExtent().x, 1e-6f);
    }

    TEST_F(SpriteExportTests, PixelsPerUnitOf0Gives100AndANullTextureStillASprite)
    {
        // Three special inputs at once: no texture, 0 pixels per unit, and mesh type 1 for a tight
        // mesh.
        Sprite* sprite = Create(nullptr, Rectf(0, 0, 50, 20), Vector2f(0, 0), 0.f, 1);
        ASSERT_NE(nullptr, sprite);
        EXPECT_EQ(nullptr, sprite->GetTexture());
        EXPECT_EQ(100.f, sprite->GetPixelsToUnits());
        EXPECT_EQ(Vector2f(0, 0), sprite->GetPivot());
        // A pivot of (0, 0) puts the lower left corner at the origin. The width is 50 / 100 = 0.5
        // units, so the centre lies at 0.25, which also shows that 100 was used for the bounds.
        EXPECT_NEAR(0.25f, sprite->GetBounds().GetCenter().x, 1e-6f);
        // A tight mesh needs readable pixels: the quad, marked as asked.
        EXPECT_EQ(4u, sprite->GetRenderData().GetSharedData()->GetVertexData().GetVertexCount());
        EXPECT_NE(0u, sprite->GetRenderData().settingsRaw & SpriteSettings::kTightMesh);
    }
}

namespace
{
    // Unlike the tests above, this one starts at the script class, so it covers the script method,
    // its internal call and the wrapper that comes back.
    TEST_F(SpriteExportTests, SpriteCreateOfScriptCodeReachesTheEngineThroughTheCall)
    {
        auto* texture = static_cast<TrelmEngine::Texture2D*>(NewTexture(64, 32));
        TrelmEngine::Sprite* script = TrelmEngine::Sprite::Create(texture, TrelmEngine::Rect{ 0, 0, 40, 20 }, TrelmEngine::Vector2{ 0.5f, 0.5f }, 20.f, 0,
                                                                  TrelmEngine::SpriteMeshType::FullRect, TrelmEngine::Vector4{ 0, 0, 0, 0 }, false);
        ASSERT_NE(nullptr, script);
        auto* sprite = dynamic_cast<Sprite*>(Scripting::GetNativePtrFromScriptWrapper(script));
        ASSERT_NE(nullptr, sprite);
        m_Objects.push_back(sprite->GetInstanceID());
        EXPECT_EQ(20.f, sprite->GetPixelsToUnits());
        // 40 pixels at 20 per unit are 2 units wide, so the extent is 1.
        EXPECT_NEAR(1.f, sprite->GetBounds().GetExtent().x, 1e-6f);
    }

    // These checks belong to the script-side Create; the internal call used by the fixture accepts
    // 0 pixels per unit.
    TEST_F(SpriteExportTests, SpriteCreateRefusesRectsOutsideTheTextureAndNonPositivePixelsPerUnit)
    {
        auto* texture = static_cast<TrelmEngine::Texture2D*>(NewTexture(64, 64));
        const TrelmEngine::Vector2 pivot{ 0.5f, 0.5f };
        // Edges on the texture's own edges are inside.
        TrelmEngine::Sprite* whole = TrelmEngine::Sprite::Create(texture, TrelmEngine::Rect{ 0, 0, 64, 64 }, pivot);
        ASSERT_NE(nullptr, whole);
        m_Objects.push_back(static_cast<Object*>(whole->GetNativePointer())->GetInstanceID());
        // raised is the complete expected text, and an empty one means that nothing is raised. The
        // first two rectangles end at 65 and 64.5 on a 64 pixel texture; the last ends exactly at
        // 64 and is accepted.
        const struct { TrelmEngine::Rect rect; const char* raised; } cases[] = {
            { { 1, 0, 64, 64 }, "System.ArgumentException: Could not create sprite (1, 0, 64, 64) from a 64x64 texture." },
            { { 0, 0.5f, 64, 64 }, "System.ArgumentException: Could not create sprite (0, 0.5, 64, 64) from a 64x64 texture." },
            { { 60, 60, 4, 4 }, "" },
        };
        for (const auto& c : cases)
        {
            // Assigned inside the lambda, so it stays null when Create raises and just a sprite
            // that was made is recorded below.
            TrelmEngine::Sprite* made = nullptr;
            EXPECT_EQ(c.raised, ExportTest::RaisedBy([&] { made = TrelmEngine::Sprite::Create(texture, c.rect, pivot, 100.f); }));
            if (made != nullptr)
                m_Objects.push_back(static_cast<Object*>(made->GetNativePointer())->GetInstanceID());
        }
        // Zero and a negative value must both be refused, with the same message.
        for (float pixelsPerUnit : { 0.f, -1.f })
            EXPECT_EQ("System.ArgumentException: Could not create sprite because pixelsPerUnit is 0 or less.",
                      ExportTest::RaisedBy([&] { TrelmEngine::Sprite::Create(texture, TrelmEngine::Rect{ 0, 0, 8, 8 }, pivot, pixelsPerUnit); }));
        // A null texture gives null before any check.
        EXPECT_EQ(nullptr, TrelmEngine::Sprite::Create(nullptr, TrelmEngine::Rect{ 0, 0, 1000, 1000 }, pivot, -1.f));
    }

    TEST_F(SpriteExportTests, TheShortSpriteCreateFormsFillTheirDefaults)
    {
        auto* texture = static_cast<TrelmEngine::Texture2D*>(NewTexture(64, 64));
        const TrelmEngine::Rect rect{ 0, 0, 32, 16 };
        const TrelmEngine::Vector2 pivot{ 0.5f, 0.5f };
        // Leaves out everything after the pivot; the next call also gives pixels per unit and
        // extrude. The checks below tell given values from defaults.
        TrelmEngine::Sprite* three = TrelmEngine::Sprite::Create(texture, rect, pivot);
        TrelmEngine::Sprite* five = TrelmEngine::Sprite::Create(texture, rect, pivot, 8.f, 2);
        // Both sprites are recorded for cleanup before their values are compared.
        for (TrelmEngine::Sprite* made : { three, five })
        {
            ASSERT_NE(nullptr, made);
            m_Objects.push_back(static_cast<Object*>(made->GetNativePointer())->GetInstanceID());
        }
        Sprite& threeNative = *static_cast<Sprite*>(three->GetNativePointer());
        Sprite& fiveNative = *static_cast<Sprite*>(five->GetNativePointer());
        // The default of 100 in the short form, against the 8 that was passed to the other.
        EXPECT_EQ(100.f, threeNative.GetPixelsToUnits());
        EXPECT_EQ(8.f, fiveNative.GetPixelsToUnits());
        // The tight mesh type was asked of both (the texture's pixels are not readable, so quads).
        EXPECT_NE(0u, threeNative.GetRenderData().settingsRaw & SpriteSettings::kTightMesh);
        EXPECT_NE(0u, fiveNative.GetRenderData().settingsRaw & SpriteSettings::kTightMesh);
        EXPECT_EQ(Vector4f(0, 0, 0, 0), threeNative.GetBorder());
        // Extrude defaults to 0, while the longer form must pass its 2 through.
        EXPECT_EQ(0u, threeNative.GetExtrude());
        EXPECT_EQ(2u, fiveNative.GetExtrude());
    }
}

namespace
{
    // Sets up a sprite with distinct values for each property, reads them through the script
    // getters, then changes the packing state and finally destroys the native sprite under its
    // wrapper.
    TEST_F(SpriteExportTests, ScriptCodeReadsTheSpritesGeometry)
    {
        ScriptingObjectPtr textureWrapper = NewTexture(64, 32);
        auto* texture = static_cast<TrelmEngine::Texture2D*>(textureWrapper);
        // The rectangle starts away from the origin and the pivot differs per axis, so swapped or
        // dropped components would show.
        TrelmEngine::Sprite* script = TrelmEngine::Sprite::Create(texture, TrelmEngine::Rect{ 8, 4, 40, 20 }, TrelmEngine::Vector2{ 0.5f, 0.25f }, 20.f, 0,
                                                                  TrelmEngine::SpriteMeshType::FullRect, TrelmEngine::Vector4{ 1, 2, 3, 4 });
        ASSERT_NE(nullptr, script);
        Sprite& native = *static_cast<Sprite*>(script->GetNativePointer());
        m_Objects.push_back(native.GetInstanceID());

        EXPECT_TRUE(script->GetRect().Equals(TrelmEngine::Rect{ 8, 4, 40, 20 }));
        EXPECT_TRUE(script->GetBorder().Equals(TrelmEngine::Vector4{ 1, 2, 3, 4 }));
        EXPECT_EQ(20.f, script->GetPixelsPerUnit());
        // The pivot in pixels: (0.5 x 40, 0.25 x 20).
        EXPECT_TRUE(script->GetPivot().Equals(TrelmEngine::Vector2{ 20, 5 }));
        // Compares pointers: the getter must return the existing wrapper of the texture, not a
        // second one.
        EXPECT_EQ(texture, script->GetTexture());
        EXPECT_EQ(nullptr, script->GetAssociatedAlphaSplitTexture());
        // 2 x 1 units; a flat sprite's box is 0.2 deep.
        const TrelmEngine::Bounds bounds = script->GetBounds();
        // Half of 40 / 20 = 2 units across; the height is 20 / 20 = 1, so its half is 0.5.
        EXPECT_NEAR(1.0f, bounds.extents.x, 1e-6f);
        EXPECT_NEAR(0.5f, bounds.extents.y, 1e-6f);
        EXPECT_NEAR(0.1f, bounds.extents.z, 1e-6f);

        // Not packed, packed keeping its own rectangle, packed tightly.
        SpriteRenderData& rd = native.GetRenderData();
        // Written by hand in place of a packer. The position differs from the sprite's own (8, 4),
        // so the getter can't pass by returning the wrong rectangle.
        rd.textureRect = Rectf(2, 3, 40, 20);
        rd.textureRectOffset = Vector2f(1, 1);
        // ownRect tells whether script code should see the stored rectangle and offset; otherwise
        // it must get empty ones, as for a packed sprite without the packing mode bit.
        const struct { uint32_t bits; bool packed; int32_t mode; bool ownRect; } cases[] = {
            { 0, false, 0, true },
            { SpriteSettings::kPacked | SpriteSettings::kPackingMode, true, 1, true },
            { SpriteSettings::kPacked, true, 0, false },
        };
        for (const auto& c : cases)
        {
            // Replaces the two packing bits and keeps the other settings, so no state carries over
            // from the previous case.
            rd.settingsRaw = (rd.settingsRaw & ~(SpriteSettings::kPacked | SpriteSettings::kPackingMode)) | c.bits;
            EXPECT_EQ(c.packed, script->GetPacked()) << c.bits;
            EXPECT_EQ(c.mode, script->GetPackingMode()) << c.bits;
            EXPECT_TRUE(script->GetTextureRect().Equals(c.ownRect ? TrelmEngine::Rect{ 2, 3, 40, 20 } : TrelmEngine::Rect{})) << c.bits;
            EXPECT_TRUE(script->GetTextureRectOffset().Equals(c.ownRect ? TrelmEngine::Vector2{ 1, 1 } : TrelmEngine::Vector2{})) << c.bits;
        }

        // The wrapper outlives the native sprite here. The sprite's ID stays in m_Objects, where
        // TearDown finds that it no longer resolves.
        Object::DestroyObject(&native);
        // Calls on the orphaned wrapper must raise, with nothing after the colon, instead of
        // reading freed memory.
        EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { script->GetRect(); }));
        EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { script->GetTextureRect(); }));
    }
}

namespace
{
    // A 100 x 50 sprite packed into a 256 x 128 atlas page at (20, 10) as its 90 x 40 opaque part
    // (offset (4, 6) inside its rectangle), with border (2, 3, 4, 5).
    TEST_F(SpriteExportTests, UVsPaddingAndMinimumSizeForTheCanvas)
    {
        auto* texture = static_cast<TrelmEngine::Texture2D*>(NewTexture(256, 128));
        TrelmEngine::Sprite* script = TrelmEngine::Sprite::Create(texture, TrelmEngine::Rect{ 0, 0, 100, 50 }, TrelmEngine::Vector2{ 0.5f, 0.5f }, 100.f, 0,
                                                                  TrelmEngine::SpriteMeshType::FullRect, TrelmEngine::Vector4{ 2, 3, 4, 5 });
        ASSERT_NE(nullptr, script);
        Sprite& native = *static_cast<Sprite*>(script->GetNativePointer());
        m_Objects.push_back(native.GetInstanceID());
        SpriteRenderData& rd = native.GetRenderData();
        // The atlas placement is written straight into the render data, and the sprite's own
        // texture serves as the page.
        rd.textureRect = Rectf(20, 10, 90, 40);
        rd.textureRectOffset = Vector2f(4, 6);

        using TrelmEngine::Sprites::SpriteDataUtility;
        const TrelmEngine::Vector4 outer = SpriteDataUtility::GetOuterUV(script);
        // Right and top are edges: 20 + 90 = 110 and 10 + 40 = 50.
        EXPECT_TRUE(outer.Equals(TrelmEngine::Vector4{ 20.f / 256, 10.f / 128, 110.f / 256, 50.f / 128 }));
        // (20 - 4 + 2, 10 - 6 + 3, 20 - 4 + 100 - 4, 10 - 6 + 50 - 5) texels.
        const TrelmEngine::Vector4 inner = SpriteDataUtility::GetInnerUV(script);
        EXPECT_TRUE(inner.Equals(TrelmEngine::Vector4{ 18.f / 256, 7.f / 128, 112.f / 256, 49.f / 128 }));
        // (4, 6, 100 - (90 + 4), 50 - (40 + 6)).
        EXPECT_TRUE(SpriteDataUtility::GetPadding(script).Equals(TrelmEngine::Vector4{ 4, 6, 6, 4 }));
        // The smallest size that still fits the borders: left and right 2 + 4 = 6, bottom and top
        // 3 + 5 = 8.
        EXPECT_TRUE(SpriteDataUtility::GetMinSize(script).Equals(TrelmEngine::Vector2{ 6, 8 }));

        // Without its texture: the whole of it.
        Object::DestroyObject(static_cast<Object*>(texture->GetNativePointer()));
        // The sprite is still alive, but its texture no longer resolves, so both functions take
        // their fallback.
        EXPECT_TRUE(SpriteDataUtility::GetOuterUV(script).Equals(TrelmEngine::Vector4{ 0, 0, 1, 1 }));
        EXPECT_TRUE(SpriteDataUtility::GetInnerUV(script).Equals(TrelmEngine::Vector4{ 0, 0, 1, 1 }));

        // A null sprite argument raises with this full text, unlike a destroyed sprite, whose
        // message is empty.
        const char* const raised = "System.NullReferenceException: Object reference not set to an instance of an object.";
        EXPECT_EQ(raised, ExportTest::RaisedBy([] { SpriteDataUtility::GetMinSize(nullptr); }));
        EXPECT_EQ(raised, ExportTest::RaisedBy([] { SpriteDataUtility::GetPadding(nullptr); }));
    }
}

namespace
{
    // A full-rect sprite is one quad: four corners in units around its pivot, two triangles.
    TEST_F(SpriteExportTests, ScriptCodeCopiesTheSpritesMesh)
    {
        auto* texture = static_cast<TrelmEngine::Texture2D*>(NewTexture(64, 64));
        // 64 x 32 pixels at 32 per unit make 2 x 1 units, so with a centred pivot the corners lie
        // at ±1 and ±0.5.
        TrelmEngine::Sprite* script = TrelmEngine::Sprite::Create(texture, TrelmEngine::Rect{ 0, 0, 64, 32 }, TrelmEngine::Vector2{ 0.5f, 0.5f }, 32.f, 0,
                                                                  TrelmEngine::SpriteMeshType::FullRect);
        ASSERT_NE(nullptr, script);
        Sprite& native = *static_cast<Sprite*>(script->GetNativePointer());
        m_Objects.push_back(native.GetInstanceID());

        Tarnix::ArrayOf<TrelmEngine::Vector2>* vertices = script->GetVertices();
        ASSERT_NE(nullptr, vertices);
        const SharedMeshData& data = *native.GetRenderData().GetSharedData();
        // Compared with the native mesh first and then with the literal 4, so a failure shows
        // whether the copy or the mesh itself is off.
        ASSERT_EQ(data.GetVertexData().GetVertexCount(), uint32_t(vertices->GetLength()));
        ASSERT_EQ(4u, uint32_t(vertices->GetLength()));
        for (uint32_t i = 0; i < 4; ++i)
        {
            // Absolute values leave the order of the corners open. Exact comparison works because
            // 1 and 0.5 have exact float forms.
            EXPECT_EQ(1.0f, std::fabs(vertices->Data()[i].x)) << i;
            EXPECT_EQ(0.5f, std::fabs(vertices->Data()[i].y)) << i;
        }
        Tarnix::ArrayOf<uint16_t>* triangles = script->GetTriangles();
        ASSERT_NE(nullptr, triangles);
        // The buffer holds bytes, so 12 / 2 = 6 indices of 16 bits.
        ASSERT_EQ(data.indexBuffer.size() / 2, uint32_t(triangles->GetLength()));
        ASSERT_EQ(6u, uint32_t(triangles->GetLength()));
        // Checks the copied indices against the mesh's own reading of its first submesh, so the
        // order must match as well.
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(data.GetIndex(data.subMeshes[0], i), triangles->Data()[i]) << i;
        Tarnix::ArrayOf<TrelmEngine::Vector2>* uv = script->GetUV();
        ASSERT_NE(nullptr, uv);
        ASSERT_EQ(4u, uint32_t(uv->GetLength()));
        // The whole width and the lower half of the texture.
        for (uint32_t i = 0; i < 4; ++i)
        {
            // The 64 x 32 rectangle on a 64 x 64 texture spans u from 0 to 1 and v from 0 to 32 /
            // 64 = 0.5; corners may come in any order.
            EXPECT_TRUE(uv->Data()[i].x == 0.0f || uv->Data()[i].x == 1.0f) << i;
            EXPECT_TRUE(uv->Data()[i].y == 0.0f || uv->Data()[i].y == 0.5f) << i;
        }
    }
}
