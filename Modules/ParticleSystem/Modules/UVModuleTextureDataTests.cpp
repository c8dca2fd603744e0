// The texture the sheet hands the renderer each frame and the sprite table of sprite mode:
// entries from the sprites' rectangles, pivots and sizes, mixed textures, the default entry,
// sprites with empty rectangles or textures, and the main texture of grid mode.
#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace UVModuleTextureDataTestsDetail
{
    // Sets up a recording device, a renderer and an enabled sheet in sprite mode with an empty
    // list. Tests add textures and sprites through the helpers, call Update and then look at the
    // returned texture ID and at m_Sheet.spriteUVs. Objects made by the helpers are registered in
    // m_Objects and destroyed in TearDown, so a test doesn't free them itself.
    class UVModuleTextureDataTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The capabilities are global, so they are saved here before being changed and put
            // back in TearDown; otherwise the limits would leak into other tests.
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            // Set before the first object is created, since textures are made against the current
            // device.
            SetGfxDevice(&m_Device);
            m_Renderer = Keep(CreateObjectFromCode<ParticleSystemRenderer>());
            m_Sheet.enabled = true;
            m_Sheet.mode = kUVModeSprites;
            // A new module lists one empty entry. Clearing it makes the first added sprite entry
            // 0.
            m_Sheet.sprites.clear();
        }

        void TearDown() override
        {
            // Newest first, so a sprite or material goes before the texture it was given. Going
            // through the IDs skips an object that no longer exists.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    Object::DestroyObject(object);
            // The device is taken away only after the objects, which may still release resources
            // through it.
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
        }

        // Registers the object for TearDown and returns it, so a creation can be wrapped in place.
        // It keeps the ID and not the pointer, which would dangle if the object were destroyed
        // earlier.
        template<class T>
        T* Keep(T* object)
        {
            m_Objects.push_back(object->GetInstanceID());
            return object;
        }

        // One mip level and no initial data. A width of zero is accepted too, which one of the
        // tests uses.
        Texture2D* MakeTexture(int width, int height)
        {
            Texture2D* texture = Keep(CreateObjectFromCode<Texture2D>());
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
            return texture;
        }

        // A sprite of rect on texture (pixels), listed in the sheet.
        Sprite* AddSprite(Texture2D* texture, const Rectf& rect, Vector2f pivot = Vector2f(0.5f, 0.5f))
        {
            Sprite* sprite = Keep(CreateObjectFromCode<Sprite>());
            sprite->Initialize(texture, rect, pivot, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr, nullptr, false, nullptr);
            m_Sheet.sprites.push_back(SpriteData{PPtr<Object>(sprite)});
            return sprite;
        }

        // Compares with a tolerance of a few float steps, as the quotients may round. A NaN in the
        // entry fails.
        static void ExpectEntry(const SpriteUVEntry& e, Vector2f uvMin, Vector2f uvMax, Vector2f pivot, Vector2f size)
        {
            EXPECT_FLOAT_EQ(uvMin.x, e.uvMin.x);
            EXPECT_FLOAT_EQ(uvMin.y, e.uvMin.y);
            EXPECT_FLOAT_EQ(uvMax.x, e.uvMax.x);
            EXPECT_FLOAT_EQ(uvMax.y, e.uvMax.y);
            EXPECT_FLOAT_EQ(pivot.x, e.pivotOffset.x);
            EXPECT_FLOAT_EQ(pivot.y, e.pivotOffset.y);
            EXPECT_FLOAT_EQ(size.x, e.size.x);
            EXPECT_FLOAT_EQ(size.y, e.size.y);
        }

        // Exact on purpose: entries meant to be copies of the first one must match it bit for bit
        // in value, with no tolerance.
        static bool Same(const SpriteUVEntry& a, const SpriteUVEntry& b)
        {
            return a.uvMin == b.uvMin && a.uvMax == b.uvMax && a.pivotOffset == b.pivotOffset && a.size == b.size;
        }

        // A shader of one vertex and fragment pass, declaring the texture "_MainTex" or nothing.
        Shader* MakeShader(const char* name, bool mainTexture)
        {
            // The parsed form is filled in by hand in place of a compiled shader, and EnsureBuilt
            // turns it into a usable one. It has to come last, after the properties and passes are
            // in place.
            Shader* shader = Keep(CreateObjectFromCode<Shader>());
            SerializedShader& parsed = *shader->GetParsedForm();
            parsed.m_Name = name;
            if (mainTexture)
            {
                SerializedProperty& property = parsed.m_PropInfo.m_Props.emplace_back();
                property.m_Name = "_MainTex";
                property.m_Type = 4;
            }
            SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
            // Bits 1 and 2 match the two program slots filled below.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
            shader->EnsureBuilt();
            return shader;
        }

        uint32_t Update()
        {
            // A marker that no test expects, so a returned 0 shows that the call wrote it and
            // didn't just leave the field alone.
            m_Renderer->GetWritableDrawData().textureID = 12345;
            m_Sheet.UpdateRendererTextureData(*m_Renderer);
            return m_Renderer->GetDrawData().textureID;
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
        // In order of creation, which TearDown relies on when it walks the list backwards.
        std::vector<int32_t> m_Objects;
        ParticleSystemRenderer* m_Renderer = nullptr;
        UVModule m_Sheet{kMemParticles};
    };

    // The default entry has zero corners and a zero pivot offset, so kDefaultUV serves for all
    // three.
    const Vector2f kDefaultUV(0.0f, 0.0f), kDefaultSize(1.0f, 1.0f);
}
using namespace UVModuleTextureDataTestsDetail;

// The corners are the rectangle divided by the texture size: (16, 8, 16, 8) on 64 x 32 runs from
// (0.25, 0.25) to (0.5, 0.5). The pivot offset is 0.5 - pivot, so (0.25, 0.75) gives (0.25,
// -0.25). Sizes are in units of the first sprite's width, 16 pixels, so the second sprite of 32 x
// 16 has size (2, 1).
TEST_F(UVModuleTextureDataTests, SpritesOfOneTextureGiveTheirRectanglesPivotsAndSizes)
{
    Texture2D* texture = MakeTexture(64, 32);
    AddSprite(texture, Rectf(16, 8, 16, 8), Vector2f(0.25f, 0.75f));
    AddSprite(texture, Rectf(0, 0, 32, 16));
    Sprite* downscaled = AddSprite(texture, Rectf(0, 0, 8, 8));
    // A sprite packed at half size: its rectangle in the texture's pixels is twice the stored one.
    downscaled->GetRenderData().textureRect = Rectf(4, 2, 4, 2);
    // Doubled, the rectangle is (8, 4, 8, 4): corners 8 / 64 and 4 / 32, both 0.125, and size (8 /
    // 16, 4 / 16) = (0.5, 0.25).
    downscaled->GetRenderData().downscaleMultiplier = 2.0f;

    EXPECT_EQ(texture->GetTextureID(), Update());
    ASSERT_EQ(3u, m_Sheet.spriteUVs.size());
    ExpectEntry(m_Sheet.spriteUVs[0], Vector2f(0.25f, 0.25f), Vector2f(0.5f, 0.5f), Vector2f(0.25f, -0.25f), Vector2f(1.0f, 0.5f));
    ExpectEntry(m_Sheet.spriteUVs[1], Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(2.0f, 1.0f));
    ExpectEntry(m_Sheet.spriteUVs[2], Vector2f(0.125f, 0.125f), Vector2f(0.25f, 0.25f), Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.25f));
}

// A draw binds one texture, so rectangles on different textures can't share a table. The table
// keeps its three entries but all repeat the first, even the third, whose texture is the first
// one's.
TEST_F(UVModuleTextureDataTests, SpritesOnSeveralTexturesAllTakeTheFirstEntry)
{
    Texture2D* a = MakeTexture(64, 64);
    Texture2D* b = MakeTexture(32, 32);
    AddSprite(a, Rectf(0, 0, 32, 32));
    AddSprite(b, Rectf(0, 0, 16, 16));
    AddSprite(a, Rectf(32, 32, 32, 32));

    EXPECT_EQ(a->GetTextureID(), Update());
    ASSERT_EQ(3u, m_Sheet.spriteUVs.size());
    ExpectEntry(m_Sheet.spriteUVs[0], Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    for (const SpriteUVEntry& entry : m_Sheet.spriteUVs)
        EXPECT_TRUE(Same(m_Sheet.spriteUVs[0], entry));
}

TEST_F(UVModuleTextureDataTests, NoUsableSpriteGivesTheDefaultEntryAndNoTexture)
{
    // An empty list, references to nothing or to objects that are not sprites, sprites without
    // textures.
    EXPECT_EQ(0u, Update());
    ASSERT_EQ(1u, m_Sheet.spriteUVs.size());
    ExpectEntry(m_Sheet.spriteUVs[0], kDefaultUV, kDefaultUV, kDefaultUV, kDefaultSize);

    // Four references of which none is usable still give one default entry, not four, so the table
    // is never empty in sprite mode.
    m_Sheet.sprites.push_back(SpriteData{PPtr<Object>()});
    m_Sheet.sprites.push_back(SpriteData{PPtr<Object>(MakeTexture(4, 4))});
    AddSprite(nullptr, Rectf(0, 0, 4, 4));
    AddSprite(nullptr, Rectf(0, 0, 8, 8));
    EXPECT_EQ(0u, Update());
    ASSERT_EQ(1u, m_Sheet.spriteUVs.size()) << "rebuilt, not appended";
    ExpectEntry(m_Sheet.spriteUVs[0], kDefaultUV, kDefaultUV, kDefaultUV, kDefaultSize);
}

// Stored sprite data can hold an empty or broken rectangle: such sprites are skipped as sprites
// without a texture, so nothing divides by zero and every entry stays finite.
TEST_F(UVModuleTextureDataTests, SpritesWithEmptyRectanglesAreSkippedAndEveryEntryIsFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        Rectf rect;
        float downscale;
    };
    // Downscale 0 turns a good rectangle into an empty one. The tiny width is positive, but
    // dividing by it as the size unit overflows: 8 / 1e-38 is beyond the largest float, about
    // 3.4e38.
    const Row rows[] = {
        {"zero width", Rectf(0, 0, 0, 8), 1.0f},    {"zero height", Rectf(0, 0, 8, 0), 1.0f},    {"negative width", Rectf(8, 0, -8, 8), 1.0f},
        {"downscale 0", Rectf(0, 0, 8, 8), 0.0f},   {"NaN width", Rectf(0, 0, nan, 8), 1.0f},   {"infinite width", Rectf(0, 0, inf, 8), 1.0f},
        {"NaN x", Rectf(nan, 0, 8, 8), 1.0f},       {"tiny first width", Rectf(0, 0, 1e-38f, 8), 1.0f},
    };
    Texture2D* texture = MakeTexture(16, 16);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The sheet is shared by all rows, so the previous row's three sprites have to go first.
        m_Sheet.sprites.clear();
        Sprite* broken = AddSprite(texture, Rectf(0, 0, 8, 8));
        // Breaks the render data after Initialize, as stored data could, so the sprite itself is
        // still valid and still names its texture.
        broken->GetRenderData().textureRect = row.rect;
        broken->GetRenderData().downscaleMultiplier = row.downscale;
        AddSprite(texture, Rectf(0, 0, 16, 8));
        AddSprite(texture, Rectf(8, 8, 8, 8));
        EXPECT_EQ(texture->GetTextureID(), Update()) << "the first sprite's texture";
        ASSERT_FALSE(m_Sheet.spriteUVs.empty());
        for (const SpriteUVEntry& entry : m_Sheet.spriteUVs)
        {
            // Reads the entry as eight floats in a row, which needs its four vectors to lie back
            // to back with uvMin first.
            const float* values = &entry.uvMin.x;
            for (int k = 0; k < 8; ++k)
                EXPECT_TRUE(std::isfinite(values[k])) << k;
        }
        // The table counts as mixed: every entry is the first usable sprite's, which also sets
        // the size unit.
        if (m_Sheet.spriteUVs.size() == 2)
        {
            // The first usable sprite is 16 x 8 on a 16 x 16 texture: corners (0, 0) and (1, 0.5),
            // size (1, 0.5). The second entry would start at (0.5, 0.5) if it had its own
            // rectangle.
            ExpectEntry(m_Sheet.spriteUVs[0], Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.5f));
            EXPECT_TRUE(Same(m_Sheet.spriteUVs[0], m_Sheet.spriteUVs[1]));
        }
        else
            ADD_FAILURE() << m_Sheet.spriteUVs.size() << " entries";
    }
}

// Texture and table are chosen separately. The texture returned is that of the first sprite which
// has one, even with zero width, while the table leaves that sprite out because its rectangle
// can't be divided by the width.
TEST_F(UVModuleTextureDataTests, ASpriteOnATextureWithoutTexelsIsSkipped)
{
    Texture2D* texture = MakeTexture(16, 16);
    Sprite* empty = AddSprite(texture, Rectf(0, 0, 8, 8));
    // Stored render data naming a texture of zero width.
    Texture2D* zeroWidth = MakeTexture(0, 16);
    empty->GetRenderData().texture = PPtr<Texture2D>(zeroWidth);
    AddSprite(texture, Rectf(8, 0, 8, 16));
    EXPECT_EQ(zeroWidth->GetTextureID(), Update()) << "the first sprite's texture, which exists";
    ASSERT_EQ(1u, m_Sheet.spriteUVs.size());
    // The remaining sprite is 8 x 16 at x = 8, and its own width of 8 is now the size unit, hence
    // size (1, 2).
    ExpectEntry(m_Sheet.spriteUVs[0], Vector2f(0.5f, 0.0f), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 2.0f));
}

// Outside active sprite mode the texture comes from the renderer's material in slot 0, through its
// "_MainTex" property, and the sprite table isn't touched.
TEST_F(UVModuleTextureDataTests, GridModeRecordsMaterialZerosMainTexture)
{
    m_Sheet.mode = kUVModeGrid;
    EXPECT_EQ(0u, Update()) << "no material";

    Shader* shader = MakeShader("Test/Particles", true);
    Shader* plain = MakeShader("Test/Plain", false);

    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    Texture2D* texture = MakeTexture(8, 8);
    Material* textured = Keep(Material::CreateMaterial(*shader, 0));
    textured->SetTexture(mainTex.index, texture);
    m_Renderer->SetMaterial(PPtr<Material>(textured), 0);
    EXPECT_EQ(texture->GetTextureID(), Update());
    // The list is left as it was in grid mode.
    EXPECT_TRUE(m_Sheet.spriteUVs.empty());

    // The property without a texture, and a material without the property: the built-in white
    // texture, absent here (no generated textures made).
    textured->SetTexture(mainTex.index, nullptr);
    // The expected 0 below holds only while there is no white texture, so this is checked first.
    ASSERT_EQ(nullptr, GetWhiteTexture());
    EXPECT_EQ(0u, Update());
    m_Renderer->SetMaterial(PPtr<Material>(Keep(Material::CreateMaterial(*plain, 0))), 0);
    EXPECT_EQ(0u, Update());

    // A disabled sheet in sprite mode decides by the material too.
    m_Renderer->SetMaterial(PPtr<Material>(textured), 0);
    textured->SetTexture(mainTex.index, texture);
    m_Sheet.mode = kUVModeSprites;
    m_Sheet.enabled = false;
    // This sprite has a texture of its own, so the result shows which of the two sources was used.
    AddSprite(MakeTexture(4, 4), Rectf(0, 0, 4, 4));
    EXPECT_EQ(texture->GetTextureID(), Update());
}

// PrepareSprites records the first sprite's texture and, as the key, its instance ID. Both are 0
// when the draw has no sprite texture to use.
TEST_F(UVModuleTextureDataTests, SpriteModeHandsTheDrawItsSpritesTextureAndKey)
{
    Texture2D* texture = MakeTexture(16, 16);
    m_Sheet.sprites.push_back(SpriteData{PPtr<Object>(MakeTexture(4, 4))}); // not a sprite: skipped
    Sprite* first = AddSprite(texture, Rectf(0, 0, 8, 8));
    AddSprite(texture, Rectf(8, 8, 8, 8));
    // Sets both fields to a marker before each call, so the zeros expected below must have been
    // written by PrepareSprites and can't be left over from the run before.
    const auto prepare = [&] {
        ParticleRendererDrawData& draw = m_Renderer->GetWritableDrawData();
        draw.spriteTexture = 999;
        draw.spriteKey = 999;
        m_Sheet.PrepareSprites(*m_Renderer);
        return std::make_pair(m_Renderer->GetDrawData().spriteTexture, m_Renderer->GetDrawData().spriteKey);
    };
    EXPECT_EQ(std::make_pair(texture->GetTextureID(), first->GetInstanceID()), prepare());
    EXPECT_EQ(2u, m_Sheet.spriteUVs.size()) << "the table is built too";

    // A first sprite without a texture: the material's texture draws.
    first->GetRenderData().texture = PPtr<Texture2D>();
    EXPECT_EQ(std::make_pair(0u, 0), prepare());
    // Grid mode, or the module off: no sprites.
    first->GetRenderData().texture = PPtr<Texture2D>(texture);
    m_Sheet.mode = kUVModeGrid;
    EXPECT_EQ(std::make_pair(0u, 0), prepare());
    m_Sheet.mode = kUVModeSprites;
    m_Sheet.enabled = false;
    EXPECT_EQ(std::make_pair(0u, 0), prepare());
}
