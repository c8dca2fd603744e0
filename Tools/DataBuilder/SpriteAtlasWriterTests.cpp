// The data builder's sprite atlases: the records it makes, what it refuses, and an atlas written
// with its page and sprites, loaded back and registered, binding the loaded sprite to the page.
#include "Tools/DataBuilder/SpriteAtlasWriter.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    // Keeps the instance IDs of the objects a test makes or loads, so that they are destroyed at
    // its end even when an assertion leaves it early.
    class SpriteAtlasWriterTests : public PersistentFileTest
    {
    protected:
        void TearDown() override
        {
            // Goes by ID and not by pointer: an object that is already gone looks up as null and
            // is passed over.
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            PersistentFileTest::TearDown();
        }

        Texture2D* MakeTexture(const char* name, int32_t size)
        {
            Texture2DDef def;
            def.name = name;
            def.width = size;
            def.height = size;
            def.format = 4; // RGBA32
            std::string error;
            // The byte count is computed in size_t and matches 4 bytes per texel. A failed texture
            // is reported here and returned as null, without an entry in m_Objects.
            Texture2D* texture = m_Textures.AddTexture(def, std::vector<uint8_t>(size_t(size) * size * 4, 0x7F), &error);
            EXPECT_NE(texture, nullptr) << error;
            if (texture != nullptr)
                m_Objects.push_back(texture->GetInstanceID());
            return texture;
        }

        // A 16-pixel quad sprite of its own 16 x 16 texture, pivot in the middle, 100 per unit.
        Sprite* MakeSprite(const char* name, Texture2D* texture)
        {
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            sprite->SetName(name);
            // The rectangle is fixed at 16 x 16 from the texture's corner, so the tests pass
            // textures of that size.
            sprite->Initialize(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100,
                               -1, nullptr, nullptr, false, nullptr);
            m_Objects.push_back(sprite->GetInstanceID());
            return sprite;
        }

        Texture2DWriter m_Textures{"level0.resS"};
        std::vector<int32_t> m_Objects;
    };

    TEST_F(SpriteAtlasWriterTests, ARecordMovesTheSpritesRectangleAndPivotOntoThePage)
    {
        Texture2D* page = MakeTexture("page", 64);
        Sprite* hero = MakeSprite("hero", MakeTexture("hero", 16));
        Sprite* coin = MakeSprite("coin", MakeTexture("coin", 16));
        std::string error;
        // The coin ends at 48 + 16 = 64, exactly on the page's edge, which is still accepted.
        SpriteAtlas* atlas = WriteSpriteAtlas({"items", "items-tag", false, page}, {{hero, 32, 16}, {coin, 0, 48}}, &error);
        ASSERT_NE(atlas, nullptr) << error;
        m_Objects.push_back(atlas->GetInstanceID());

        EXPECT_EQ(atlas->GetTag(), core::string("items-tag"));
        ASSERT_EQ(atlas->GetPackedSprites().size(), 2u);
        EXPECT_EQ(atlas->GetPackedSpriteNames()[1], core::string("coin"));
        // Both keys share the GUID made from the atlas's name; their numbers, 1 and 2, tell them
        // apart.
        EXPECT_NE(hero->GetRenderDataKey(), coin->GetRenderDataKey());
        ASSERT_EQ(hero->GetAtlasTags().size(), 1u);
        EXPECT_EQ(hero->GetAtlasTags()[0], core::string("items-tag"));

        // Looks the record up by the key the sprite now carries, which shows that both sides were
        // given the same one.
        const SpriteAtlasData* record = atlas->FindRenderData(hero->GetRenderDataKey());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->texture.GetInstanceID(), page->GetInstanceID());
        EXPECT_EQ(record->textureRect.x, 32.f);
        EXPECT_EQ(record->textureRect.y, 16.f);
        EXPECT_EQ(record->textureRect.width, 16.f);
        // The pivot's texture position: 8 pixels into the rectangle, now on the page.
        EXPECT_EQ(record->uvTransform, Vector4f(100, 40, 100, 24));
        EXPECT_EQ(record->atlasRectOffset, Vector2f(32, 16));
        // Packed, as a rectangle, the mesh kind kept.
        EXPECT_EQ(record->settingsRaw & 0x3Fu, 3u);
    }

    TEST_F(SpriteAtlasWriterTests, RectanglesOffThePageMissingPagesAndRepeatsAreRefused)
    {
        // Half the size of the other tests' page, so a 16-pixel sprite fits at 16 at the furthest.
        Texture2D* page = MakeTexture("page", 32);
        Sprite* hero = MakeSprite("hero", MakeTexture("hero", 16));
        std::string error;
        // One pixel too far: 17 + 16 = 33 on a page of 32.
        EXPECT_EQ(WriteSpriteAtlas({"a", "t", false, page}, {{hero, 17, 0}}, &error), nullptr);
        EXPECT_EQ(error, "Sprite atlas \"a\": the sprite's rectangle leaves the page (sprite \"hero\")");
        EXPECT_EQ(WriteSpriteAtlas({"a", "t", false, page}, {{hero, 0, -1}}, &error), nullptr);
        // The page is checked before the sprites, so the message names no sprite.
        EXPECT_EQ(WriteSpriteAtlas({"a", "t", false, nullptr}, {{hero, 0, 0}}, &error), nullptr);
        EXPECT_EQ(error, "Sprite atlas \"a\": no page texture");
        // The second place, (16, 16), would fit the page, so the repeat alone is the reason for
        // the refusal.
        EXPECT_EQ(WriteSpriteAtlas({"a", "t", false, page}, {{hero, 0, 0}, {hero, 16, 16}}, &error), nullptr);
        EXPECT_EQ(error, "Sprite atlas \"a\": the sprite is packed twice (sprite \"hero\")");
        // Nothing was changed on the sprite by a refusal.
        EXPECT_TRUE(hero->GetAtlasTags().empty());
    }

    // Takes an atlas through the whole way: built, serialized, loaded on a second thread,
    // integrated and registered, after which the loaded sprite must have switched from its own
    // texture to the page.
    TEST_F(SpriteAtlasWriterTests, AWrittenAtlasLoadsBackAndBindsItsLoadedSpriteOnceRegistered)
    {
        Texture2D* page = MakeTexture("page", 64);
        Texture2D* own = MakeTexture("hero", 16);
        Sprite* hero = MakeSprite("hero", own);
        std::string error;
        // A tag of this run's own (--gtest_repeat): the atlas manager is the engine's one and
        // remembers the tags registered before.
        static int s_Run = 0;
        const std::string tag = "loaded-tag#" + std::to_string(++s_Run);
        // Made a variant, unlike the other tests' atlases, so that the flag's way through the file
        // is checked too.
        SpriteAtlas* atlas = WriteSpriteAtlas({"loaded-items", tag.c_str(), true, page}, {{hero, 32, 16}}, &error);
        ASSERT_NE(atlas, nullptr) << error;
        m_Objects.push_back(atlas->GetInstanceID());

        // The order fixes the meaning of ids below: 0 the page, 1 the sprite's own texture, 2 the
        // sprite, 3 the atlas.
        const std::vector<Object*> objects{page, own, hero, atlas};
        WriteRemapper remapper;
        const int32_t file = remapper.AddFile("level0");
        // The objects are given their places in the file before the first is written, so a
        // reference can be resolved whichever of them comes first.
        for (Object* object : objects)
            remapper.Assign(object->GetInstanceID(), file);
        SerializedFileWriter writer(m_Scratch.Path().c_str());
        {
            WriteReferenceScope scope(remapper, file, writer);
            for (Object* object : objects)
                writer.AddObject(*object);
        }
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));
        m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));

        // One slot for each of the four objects; the load fills them through a bare pointer, so
        // the size has to follow the list above.
        std::vector<int32_t> ids(4);
        const std::string level = (m_Scratch / "level0").c_str();
        std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, ids.data(), -1, 0, 0); });
        // The join has to come before ids is read and before the queued objects are integrated on
        // the test's own thread.
        loader.join();
        m_Manager.IntegrateAllQueuedObjects();
        // The loaded objects exist beside the originals, under IDs of their own, and need
        // destroying as well.
        m_Objects.insert(m_Objects.end(), ids.begin(), ids.end());
        auto* loadedSprite = dynamic_cast<Sprite*>(Object::IDToPointer(ids[2]));
        auto* loadedAtlas = dynamic_cast<SpriteAtlas*>(Object::IDToPointer(ids[3]));
        ASSERT_NE(loadedSprite, nullptr);
        ASSERT_NE(loadedAtlas, nullptr);
        EXPECT_TRUE(loadedAtlas->IsVariant());
        // The atlas's reference must lead to the loaded sprite, not to the one it was written
        // from.
        EXPECT_EQ(loadedAtlas->GetPackedSprites()[0].GetInstanceID(), ids[2]);
        // The key has survived on both sides: the atlas finds a record for the key the loaded
        // sprite brings.
        ASSERT_TRUE(loadedAtlas->CanBindTo(loadedSprite->GetRenderDataKey()));
        // Loaded without its atlas registered: the sprite draws from its own texture meanwhile.
        EXPECT_EQ(loadedSprite->GetRenderData().texture.GetInstanceID(), ids[1]);

        // Registering is the step that binds: the checks after it find the atlas set on the
        // sprite, and the page in place of its own texture.
        GetSpriteAtlasManager().Register(ids[3]);
        EXPECT_EQ(loadedSprite->GetSpriteAtlas().GetInstanceID(), ids[3]);
        EXPECT_EQ(loadedSprite->GetRenderData().texture.GetInstanceID(), ids[0]);
        // The sprite was built with its rectangle at 0; 32 is the place from the atlas's record.
        EXPECT_EQ(loadedSprite->GetRenderData().textureRect.x, 32.f);
    }
}
