// Fonts as the builder writes them, read back through the persistent manager: a static font's
// glyphs, kerning and texture; a dynamic font's bytes, names and rendering mode; refused
// definitions.
#include "Tools/DataBuilder/FontWriter.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using TextRendering::Font;
using TextRendering::FontImpl;

namespace
{
    // Keeps what a test creates so that it is destroyed even when an assertion ends the test
    // early: built objects go into m_Written, the shared shader into m_Shader, and loaded objects
    // are found again by their place in the file.
    class FontWriterTests : public PersistentFileTest
    {
    protected:
        // A dynamic font's load clears its texture on the device.
        void SetUp() override
        {
            // The base fixture is set up first and torn down last, so the manager and scratch
            // folder outlive everything done here.
            PersistentFileTest::SetUp();
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // Built objects, loaded objects and the shader go before the device is unset, so
            // textures are destroyed while a device is still present.
            for (FontObjects& objects : m_Written)
                objects.Destroy();
            // What the loads brought in (a dynamic font loads its texture and material).
            const std::string path = (m_Scratch / "fonts.assets").c_str();
            // The four identifiers are those WriteAndLoad hands out. One that was never loaded
            // resolves to null and is skipped, so a test that writes nothing passes through here
            // too.
            for (int64_t local = 1; local <= 4; ++local)
                if (Object* loaded = Object::IDToPointer(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), local)))
                    Object::DestroyObject(loaded);
            // Destroyed after the materials that were built over it.
            if (m_Shader != nullptr)
                Object::DestroyObject(m_Shader);
            SetGfxDevice(nullptr);
            PersistentFileTest::TearDown();
        }

        // Made on first use and shared for the rest of the test. It is a bare object with no
        // shader content, which is enough for building a material.
        Shader* StandInShader()
        {
            if (m_Shader == nullptr)
                m_Shader = CreateObjectFromCode<Shader>();
            return m_Shader;
        }

        // The objects into "fonts.assets" (font 1, material 2, texture 3, shader 4); the font as
        // loaded back.
        Font* WriteAndLoad(FontObjects& objects)
        {
            // The real font shader's record is written in place of the bare m_Shader, so the
            // loaded material finds a working shader. m_Shader must already exist, which holds
            // because the tests pass StandInShader() when they make the font.
            ShaderAssetRecord record;
            EXPECT_TRUE(BuildShaderAsset(DescribeFontShader(), record));
            DataFolderWriter folder(m_Scratch.Path().c_str());
            // The order of these calls decides the identifiers 1 to 4 that the load below and
            // TearDown count on.
            folder.Add(*objects.font, "fonts.assets");
            folder.Add(*objects.material, "fonts.assets");
            folder.Add(*objects.texture, "fonts.assets");
            folder.AddShaderRecord(*m_Shader, record, "fonts.assets");
            if (!folder.Write())
                return nullptr;
            const std::string path = (m_Scratch / "fonts.assets").c_str();
            // Null when the load fails or yields another type; the tests assert on it before use.
            return dynamic_cast<Font*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
        }

        RecordingGfxDevice m_Device;
        std::vector<FontObjects> m_Written;
        Shader* m_Shader = nullptr;
    };

    // A glyph cell 8 texels wide, starting at texel x of a 64-texel row: x = 8 gives u 0.125 and
    // width 0.125. The height of 0.5 covers 8 of the test texture's 16 rows.
    CharacterInfo Glyph(uint32_t index, float x, float advance)
    {
        CharacterInfo info;
        info.index = index;
        info.uv = Rectf(x / 64, 0, 8.0f / 64, 0.5f);
        info.vert = Rectf(0, 0, 8, -10);
        info.advance = advance;
        return info;
    }
}

TEST_F(FontWriterTests, AStaticFontLoadsWithItsGlyphsKerningAndTexture)
{
    Texture2DDef textureDef;
    textureDef.name = "glyphs";
    textureDef.width = 64;
    textureDef.height = 16;
    textureDef.format = 1;
    Texture2DWriter textures("");
    std::string error;
    // Format 1 takes one byte a texel, so 64 * 16 bytes fill the image exactly.
    Texture2D* texture = textures.AddTexture(textureDef, std::vector<uint8_t>(64 * 16, 255), &error);
    ASSERT_NE(nullptr, texture) << error;
    StaticFontDef def;
    def.name = "Blocks";
    def.fontSize = 12;
    def.lineSpacing = 14;
    def.ascent = 10;
    def.descent = -3;
    def.glyphs = {Glyph('a', 0, 9), Glyph('b', 8, 7)};
    // Out of order: stored in key order.
    def.kerning = {{{'b', 'a'}, -1.0f}, {{'a', 'b'}, -2.0f}};
    FontObjects objects;
    ASSERT_TRUE(MakeStaticFont(def, texture, StandInShader(), objects, &error)) << error;
    // Registered as soon as the build succeeds, so TearDown releases the objects if a later
    // assertion fails. A refused build has already destroyed its own.
    m_Written.push_back(objects);

    // Capturing begins after the build, so just the write and the load have to be silent.
    TestLogCapture log;
    Font* font = WriteAndLoad(objects);
    ASSERT_NE(nullptr, font);
    ExpectNothingLogged(log);
    FontImpl& impl = font->GetImpl();
    EXPECT_STREQ("Blocks", font->GetName());
    EXPECT_FALSE(font->GetDynamic());
    EXPECT_EQ(12, font->GetFontSize());
    EXPECT_FLOAT_EQ(14.0f, font->GetLineSpacing());
    EXPECT_FLOAT_EQ(10.0f, font->GetAscent());
    ASSERT_EQ(2u, impl.m_KerningValues.size());
    EXPECT_EQ('a', impl.m_KerningValues[0].first.first);
    // The offset of -2 was given second, so finding it first shows that the sort moved each offset
    // along with its key.
    EXPECT_FLOAT_EQ(-2.0f, impl.m_KerningValues[0].second);
    EXPECT_TRUE(impl.HasCharacterInTexture('b', 12, 0, nullptr, 1));
    EXPECT_FLOAT_EQ(7.0f, impl.GetCharacterAdvance('b', 12, 0, nullptr, 1));
    // 'c' is not in the glyph table, so a static font reports it as missing.
    EXPECT_FALSE(impl.HasCharacterInTexture('c', 12, 0, nullptr, 1));
    Material* material = PPtr<Material>(font->GetMaterial());
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("GUI/Text Shader", material->GetShader()->GetShaderName());
    Texture2D* loadedTexture = dynamic_cast<Texture2D*>(PPtr<Texture>(font->GetTexture()).Get());
    ASSERT_NE(nullptr, loadedTexture);
    // The width of the texture made for this test, so the font's reference led to that image.
    EXPECT_EQ(64, loadedTexture->GetDataWidth());
}

TEST_F(FontWriterTests, ADynamicFontStoresItsFileNamesAndModeAndNoGlyphs)
{
    DynamicFontDef def;
    def.name = "Embedded";
    def.fontSize = 20;
    // Real font bytes are needed, because MakeDynamicFont measures the face before it succeeds.
    ASSERT_TRUE(ReadFontFile(BuiltinFontAsset::FontFilePath(), def.fontData));
    def.fontNames = {"Embedded Sans", "Fallback Serif"};
    def.renderingMode = 2;
    FontObjects objects;
    std::string error;
    ASSERT_TRUE(MakeDynamicFont(def, StandInShader(), objects, &error)) << error;
    m_Written.push_back(objects);
    // Checked on the built texture, before any load can touch it.
    EXPECT_EQ(256, objects.texture->GetDataWidth());
    EXPECT_EQ(256, objects.texture->GetDataHeight());
    EXPECT_EQ(1, objects.texture->GetTextureFormat());

    // The load opens the face and puts its family in front of the stored names.
    TestLogCapture log;
    Font* font = WriteAndLoad(objects);
    ASSERT_NE(nullptr, font);
    ExpectNothingLogged(log);
    const FontImpl& impl = font->GetImpl();
    EXPECT_TRUE(font->GetDynamic());
    EXPECT_EQ(20, font->GetFontSize());
    EXPECT_EQ(2, impl.m_FontRenderingMode);
    EXPECT_EQ(def.fontData.size(), impl.m_FontData.size());
    EXPECT_EQ(0, memcmp(def.fontData.data(), impl.m_FontData.data(), def.fontData.size()));
    // Two stored names plus the family added by the load: the family is at 0, so the second stored
    // name moves from index 1 to 2.
    ASSERT_EQ(3u, impl.m_FontNames.size());
    EXPECT_STREQ("Liberation Sans", impl.m_FontNames[0].c_str());
    EXPECT_STREQ("Fallback Serif", impl.m_FontNames[2].c_str());
    EXPECT_GT(font->GetAscent(), 0.0f);
    // A dynamic font is written without a glyph table, and nothing has asked the loaded one for a
    // character yet.
    EXPECT_TRUE(impl.m_CharacterRects.empty());
    // The face's descent at 20 pixels (Liberation Sans: -434 of 2048 units).
    EXPECT_NEAR(-434.0f * 20 / 2048, impl.m_Descent, 1e-4f);
}

// One objects and one error serve all the cases, which works because each refusal leaves the
// pointers null and overwrites the message.
TEST_F(FontWriterTests, RefusedDefinitionsNameTheFontAndWhy)
{
    std::string error;
    FontObjects objects;
    DynamicFontDef empty;
    empty.name = "hollow";
    EXPECT_FALSE(MakeDynamicFont(empty, StandInShader(), objects, &error));
    EXPECT_EQ("font 'hollow': no font file bytes", error);
    DynamicFontDef junk;
    junk.name = "junk";
    // Four bytes pass the emptiness check and fail in FreeType, after the material and font were
    // made, so this case also runs the clean-up of a complete set.
    junk.fontData = {1, 2, 3, 4};
    EXPECT_FALSE(MakeDynamicFont(junk, StandInShader(), objects, &error));
    EXPECT_EQ("font 'junk': the font file cannot be read", error);
    DynamicFontDef mode;
    mode.name = "odd";
    // A single byte is enough here, since the mode is checked before the bytes are read.
    mode.fontData = {1};
    mode.renderingMode = 4;
    EXPECT_FALSE(MakeDynamicFont(mode, StandInShader(), objects, &error));
    EXPECT_EQ("font 'odd': rendering mode 4 is none of 0..3", error);
    DynamicFontDef size;
    size.name = "huge";
    size.fontData = {1};
    // One past the largest size. The size is checked before the file is measured, so the message
    // names the size and not the unreadable byte.
    size.fontSize = 501;
    EXPECT_FALSE(MakeDynamicFont(size, StandInShader(), objects, &error));
    EXPECT_EQ("font 'huge': size 501 is outside 0..500", error);
    StaticFontDef bare;
    bare.name = "bare";
    EXPECT_FALSE(MakeStaticFont(bare, nullptr, StandInShader(), objects, &error));
    EXPECT_EQ("font 'bare': no texture", error);
    // A missing texture is refused before the material is made, and earlier refusals have cleared
    // theirs, so TearDown has nothing to release from objects.
    EXPECT_EQ(nullptr, objects.font);
    EXPECT_EQ(nullptr, objects.material);
}
