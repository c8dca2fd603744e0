// The builder's sprites: refused definitions name the sprite and why; a written sprite carries
// the mesh, texture rectangle, physics shape and tags Initialize made, through the stored form.
#include "Tools/DataBuilder/SpriteWriter.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
    // Owns one texture and the sprites made over it. Sprites are kept by instance ID rather than
    // by pointer, so TearDown can look each one up and pass over any that no longer exists.
    class SpriteWriterTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Texture = CreateObjectFromCode<Texture2D>();
            ASSERT_TRUE(m_Texture->InitTexture(64, 32, kTexFormatRGBA8, 0, 1, 1, nullptr));
            std::vector<ColorRGBA32> pixels(64 * 32);
            // i % 64 is the pixel's column, so columns 16 to 47 are opaque in each row and the
            // rest transparent: i = 80 is column 16 of row 1 and gets alpha 255. That gives the
            // tight mesh and the physics shape an outline to follow.
            for (int i = 0; i < 64 * 32; ++i)
                pixels[i] = ColorRGBA32(255, 255, 255, (i % 64 >= 16 && i % 64 < 48) ? 255 : 0);
            SetPixels32(*m_Texture, 0, pixels.data(), int(pixels.size()));
        }
        void TearDown() override
        {
            // The sprites go before the texture they refer to.
            for (int32_t id : m_Sprites)
                if (Object* sprite = Object::IDToPointer(id))
                    Object::DestroyObject(sprite);
            Object::DestroyObject(m_Texture);
        }
        // Calls AddSprite with the fixture's texture and records what it returns for TearDown; a
        // refusal returns null and leaves nothing to record.
        Sprite* Add(const SpriteDef& def, std::string* error)
        {
            Sprite* sprite = AddSprite(def, m_Texture, error);
            if (sprite != nullptr)
                m_Sprites.push_back(sprite->GetInstanceID());
            return sprite;
        }
        Texture2D* m_Texture = nullptr;
        std::vector<int32_t> m_Sprites;
    };

    TEST_F(SpriteWriterTests, RefusedDefinitionsNameTheSpriteAndWhy)
    {
        // Each case starts from a definition that would be accepted, the whole 64 by 32 texture,
        // and change spoils one thing in it, so the expected reason cannot come from another
        // check. The lambdas capture nothing, which lets them convert to a plain function pointer.
        struct Case
        {
            const char* name;
            void (*change)(SpriteDef&);
            const char* why;
        };
        // The first rectangle ends at 32 + 33 = 65, one past the width of 64; the second lies
        // inside but has no width. The borders add up to 40 + 30 = 70 across a width of 64.
        const Case cases[] = {
            { "past the texture", [](SpriteDef& d) { d.rect = Rectf(32, 0, 33, 32); }, "its rectangle does not lie inside its texture" },
            { "empty", [](SpriteDef& d) { d.rect = Rectf(0, 0, 0, 32); }, "its rectangle does not lie inside its texture" },
            { "no pixels per unit", [](SpriteDef& d) { d.pixelsPerUnit = 0; }, "its pixels per unit is not a finite number above 0" },
            { "pivot", [](SpriteDef& d) { d.pivot.x = std::numeric_limits<float>::infinity(); }, "its pivot is not finite" },
            { "borders", [](SpriteDef& d) { d.border = Vector4f(40, 0, 30, 0); }, "its borders overlap or leave its rectangle" },
        };
        for (const Case& c : cases)
        {
            SpriteDef def;
            def.name = c.name;
            def.rect = Rectf(0, 0, 64, 32);
            c.change(def);
            std::string error;
            EXPECT_EQ(nullptr, Add(def, &error)) << c.name;
            EXPECT_EQ(std::string("sprite '") + c.name + "': " + c.why, error);
        }
        std::string error;
        SpriteDef def;
        def.name = "textureless";
        def.rect = Rectf(0, 0, 8, 8);
        // Add would pass the fixture's texture, so the null texture goes to AddSprite directly.
        EXPECT_EQ(nullptr, AddSprite(def, nullptr, &error));
        EXPECT_EQ("sprite 'textureless': it has no texture", error);
    }

    TEST_F(SpriteWriterTests, AWrittenTightSpriteCarriesWhatInitializeMadeThroughTheStoredForm)
    {
        SpriteDef def;
        def.name = "column";
        def.rect = Rectf(0, 0, 64, 32);
        def.tightMesh = true;
        def.physicsShape = true;
        def.atlasTags = { "ui" };
        std::string error;
        Sprite* written = Add(def, &error);
        ASSERT_NE(nullptr, written) << error;
        EXPECT_NE(0u, written->GetRenderData().settingsRaw & SpriteSettings::kTightMesh);
        // Without this the later comparison of the shape sizes could pass as 0 against 0.
        ASSERT_FALSE(written->GetPhysicsShape().empty());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        SerializeObjectToBytes(*written, bytes, 0);
        Sprite* read = CreateObjectFromCode<Sprite>();
        // Recorded before it is read into, so a fatal assertion further down still leaves it to
        // TearDown.
        m_Sprites.push_back(read->GetInstanceID());
        DeserializeObjectFromBytes(*read, bytes, 0);
        EXPECT_STREQ("column", read->GetName());
        const SharedMeshData& a = *written->GetRenderData().GetSharedData();
        const SharedMeshData& b = *read->GetRenderData().GetSharedData();
        EXPECT_EQ(a.GetVertexData().GetVertexCount(), b.GetVertexData().GetVertexCount());
        // Copied into vectors so that lengths and bytes are compared together.
        EXPECT_EQ(std::vector<uint8_t>(a.indexBuffer.begin(), a.indexBuffer.end()), std::vector<uint8_t>(b.indexBuffer.begin(), b.indexBuffer.end()));
        EXPECT_EQ(written->GetRenderData().textureRect.x, read->GetRenderData().textureRect.x);
        EXPECT_EQ(written->GetPhysicsShape().size(), read->GetPhysicsShape().size());
        ASSERT_EQ(1u, read->GetAtlasTags().size());
        EXPECT_STREQ("ui", read->GetAtlasTags()[0].c_str());
        // The texture is stored as a reference, and both sprites live in the same process, so the
        // read one must resolve to the very texture the fixture made.
        EXPECT_EQ(m_Texture->GetInstanceID(), read->GetRenderData().texture.GetInstanceID());
    }
}
