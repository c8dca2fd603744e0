// Builder sprites drawn from their own device buffers with the builder's unlit texture shader
// on the OpenGL ES device (the host's driver, a pbuffer context), pixel-aligned with point
// filtering: written into an assets file with their texture, loaded through the persistent
// manager, prepared (texture coordinates, upload) and read back. A full-rect sprite drawn 1:1
// gives every texel; a tight mesh gives every opaque texel; a continuous tiling at 2.5 times
// the sprite's width gives the texture repeated, the last tile cut in half; a sprite bound to an
// atlas shows the atlas page at its rectangle. The images go to the test's temporary folder.
#include "Tools/DataBuilder/SpriteWriter.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Tiling/SpriteTiling.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/SpriteAtlasWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SpriteDrawGLES
{
    // The size of the test texture and of the sprite over it, and, at one pixel per unit, of the
    // target it is drawn into.
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;

    // Texel (x, y), rows from the bottom; opaque inside [4, 12) x [2, 6) when cut is set.
    std::vector<uint8_t> Texel(int x, int y, bool cut)
    {
        // The colour tells the position: red grows by 15 per column, green by 30 per row, so a
        // shifted or flipped image cannot match. The values stay within a byte, red up to 230,
        // green up to 220 and blue down to 87. Texel (3, 2) is 50, 70, 215, and with cut its alpha
        // is 0, as x is below 4.
        const bool opaque = !cut || (x >= 4 && x < 12 && y >= 2 && y < 6);
        return { uint8_t(x * 15 + 5), uint8_t(y * 30 + 10), uint8_t(250 - x * 9 - y * 4), uint8_t(opaque ? 255 : 0) };
    }

    std::vector<uint8_t> Texels(bool cut)
    {
        // Columns run fastest, then rows upward, 16 * 8 * 4 = 512 bytes in all.
        std::vector<uint8_t> texels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (uint8_t value : Texel(x, y, cut))
                    texels.push_back(value);
        return texels;
    }

    // Adds to the drawing fixture a way to write a sprite to a file and load it back, to draw
    // render data from its device buffers, and to compare the result pixel by pixel. A test calls
    // them in that order, with PrepareRenderData or UploadBuffers before the draw.
    class SpriteDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            GLESDrawFixture::SetUp();
            // A skip or a fatal failure in the base class's SetUp ends only that function, so it
            // has to be asked for here before the shader is loaded.
            if (IsSkipped() || HasFatalFailure())
                return;
            LoadUnlitTextureShader();
            if (HasFatalFailure())
                return;
        }
        void TearDown() override
        {
            // Without a device no test body has loaded anything. Otherwise the loaded objects go
            // before the base class's teardown, as a sprite may still hold buffers on the device.
            if (m_Device != nullptr)
            {
                for (int32_t id : m_Loaded)
                    if (Object* object = Object::IDToPointer(id))
                        Object::DestroyObject(object);
            }
            GLESDrawFixture::TearDown();
        }

        // The texture (local 1) and the sprite of def over it (2) in "sprites<n>.assets"; the
        // sprite loaded back from there.
        Sprite* WriteAndLoad(const SpriteDef& def, bool cut)
        {
            // A number for each call, so that a second sprite in the same test gets its own file
            // and cannot be mistaken for the first.
            const std::string name = "sprites" + std::to_string(m_Files++) + ".assets";
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            WriteRemapper remapper;
            const int32_t file = remapper.AddFile(name.c_str());
            Texture2DWriter textures((m_Scratch / (name + ".resS")).c_str());
            Texture2DDef textureDef;
            textureDef.name = "texels";
            textureDef.width = kWidth;
            textureDef.height = kHeight;
            textureDef.format = 4;
            // With point filtering a pixel takes the value of a single texel, which the exact
            // comparison in Check depends on.
            textureDef.filterMode = 0;
            textureDef.wrapMode = 1;
            textureDef.readable = true;
            std::string error;
            Texture2D* texture = textures.AddTexture(textureDef, Texels(cut), &error);
            EXPECT_NE(nullptr, texture) << error;
            // The ASSERT macros cannot be used in a function that returns a value, so a failure is
            // noted by EXPECT and null is returned; the tests assert on that.
            if (texture == nullptr)
                return nullptr;
            Sprite* sprite = AddSprite(def, texture, &error);
            EXPECT_NE(nullptr, sprite) << error;
            if (sprite == nullptr)
            {
                // The texture is not in m_Loaded, so TearDown would not find it.
                Object::DestroyObject(texture);
                return nullptr;
            }
            // Both IDs are assigned before either object is written, since the sprite refers to
            // the texture. The load below asks for local ID 2, so the sprite has to come second.
            EXPECT_EQ(1, remapper.Assign(texture->GetInstanceID(), file));
            EXPECT_EQ(2, remapper.Assign(sprite->GetInstanceID(), file));
            {
                WriteReferenceScope scope(remapper, file, writer);
                EXPECT_EQ(1, writer.AddObject(*texture));
                EXPECT_EQ(2, writer.AddObject(*sprite));
            }
            // The originals go before the load, so the loaded sprite cannot lean on them.
            // AddObject has taken their data by now, and Write needs just the bytes.
            Object::DestroyObject(sprite);
            Object::DestroyObject(texture);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            EXPECT_TRUE(writer.Write(bytes));
            m_Scratch.Write(name.c_str(), std::string(bytes.begin(), bytes.end()));
            const std::string path = m_Scratch / name;
            Sprite* loaded = dynamic_cast<Sprite*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 2)));
            if (loaded != nullptr)
            {
                // Loading the sprite brings its texture with it, so both are noted for TearDown.
                m_Loaded.push_back(loaded->GetInstanceID());
                m_Loaded.push_back(loaded->GetRenderData().texture.GetInstanceID());
            }
            return loaded;
        }

        // The render data's buffers over a width x height target whose lower-left corner is the
        // sprite's local origin, one pixel per texel (1 pixel per unit); the pixels read back.
        std::vector<uint8_t> Draw(const SpriteRenderData& rd, Texture2D& texture, int width, int height, const char* png)
        {
            BeginTarget(width, height, true);
            ApplyUnlitTexture(texture);

            // The buffers must have been uploaded before this call; nothing here prepares them.
            const MeshBuffers& buffers = *rd.GetMeshBuffers();
            const SharedMeshData& mesh = *rd.GetSharedData();
            EXPECT_NE(nullptr, buffers.indexBuffer);
            EXPECT_NE(nullptr, buffers.vertexFormat);
            std::vector<uint8_t> pixels(size_t(width * height * 4));
            // Returns zeroed pixels, so that missing buffers end in failed checks rather than in a
            // crash.
            if (buffers.indexBuffer == nullptr || buffers.vertexFormat == nullptr)
                return pixels;
            VertexStreamSource source;
            source.buffer = buffers.streams[0].buffer;
            source.stride = buffers.streams[0].stride;
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            // The index buffer is held as bytes with 2 to an index, the same 2 that DrawBuffers is
            // given: a quad's 12 bytes are 6 indices.
            range.indexCount = uint32_t(mesh.indexBuffer.size() / 2);
            range.vertexCount = mesh.GetVertexData().GetVertexCount();
            // The draw declares just the position and the first texture coordinates.
            const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
            m_Device->DrawBuffers(buffers.indexBuffer, 2, &source, 1, &range, 1, buffers.vertexFormat->GetVertexDeclaration(*m_Device, channels));
            return ReadBackRGBA(width, height, png);
        }

        // Each pixel against want(x, y); null want skips the pixel. At most five failures told.
        template<class Want>
        void Check(const std::vector<uint8_t>& pixels, int width, int height, Want want, const char* what)
        {
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    std::vector<uint8_t> expected;
                    // want fills expected and returns true, or returns false for a pixel whose
                    // colour the test leaves open.
                    if (!want(x, y, expected))
                        continue;
                    // Rows are packed without padding: pixel (3, 2) of a 16-wide image starts at
                    // byte (2 * 16 + 3) * 4 = 140.
                    const uint8_t* p = &pixels[size_t(y * width + x) * 4];
                    // Compares the four channels exactly, alpha included. wrong counts mismatches
                    // only, because the second operand is not evaluated for a pixel that matches.
                    if (std::vector<uint8_t>(p, p + 4) != expected && wrong++ < 5)
                        ADD_FAILURE() << what << " pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " "
                                      << int(p[3]) << " (want " << int(expected[0]) << " " << int(expected[1]) << " " << int(expected[2]) << " "
                                      << int(expected[3]) << ")";
                }
        }

        SpriteDef Def(const char* name) const
        {
            SpriteDef def;
            def.name = name;
            def.rect = Rectf(0, 0, kWidth, kHeight);
            // With the pivot at the lower-left corner and one pixel per unit, the mesh spans 0..16
            // by 0..8, and its units are the target's pixels.
            def.pivot = Vector2f(0, 0);
            def.pixelsPerUnit = 1.f;
            return def;
        }

        // Instance IDs, so that TearDown can pass over one that has no object.
        std::vector<int32_t> m_Loaded;
        int m_Files = 0;
        TestWatchdog m_Watchdog{ "SpriteDrawGLESTests" };
    };
}

using SpriteDrawGLES::SpriteDrawGLESTests;
using SpriteDrawGLES::Texel;
using SpriteDrawGLES::kWidth;
using SpriteDrawGLES::kHeight;

// The plain case the other tests build on: one quad, the texture's full size, no transparency, so
// that all 128 pixels are compared.
TEST_F(SpriteDrawGLESTests, AFullRectSpriteDrawnOneToOneGivesEveryTexel)
{
    Sprite* sprite = WriteAndLoad(Def("quad"), false);
    ASSERT_NE(nullptr, sprite);
    // Has to come before Draw, which expects the vertex and index buffers to be on the device.
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    ASSERT_TRUE(sprite->IsRenderDataReady());
    const std::vector<uint8_t> pixels = Draw(sprite->GetRenderData(), *sprite->GetTexture(), kWidth, kHeight, "SpriteDraw-quad.png");
    Check(pixels, kWidth, kHeight, [](int x, int y, std::vector<uint8_t>& want) { want = Texel(x, y, false); return true; }, "quad");
}

TEST_F(SpriteDrawGLESTests, ATightMeshDrawsEveryOpaqueTexel)
{
    SpriteDef def = Def("tight");
    def.tightMesh = true;
    // No margin around the outline, so the mesh has to reach the opaque texels by itself.
    def.extrude = 0;
    Sprite* sprite = WriteAndLoad(def, true);
    ASSERT_NE(nullptr, sprite);
    // Needed beside the pixel check: a full rectangle would cover the opaque texels as well and
    // pass it.
    EXPECT_NE(0u, sprite->GetRenderData().settingsRaw & SpriteSettings::kTightMesh);
    EXPECT_GT(sprite->GetRenderData().GetSharedData()->GetVertexData().GetVertexCount(), 0u);
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    const std::vector<uint8_t> pixels = Draw(sprite->GetRenderData(), *sprite->GetTexture(), kWidth, kHeight, "SpriteDraw-tight.png");
    // Compares the 8 x 4 = 32 opaque pixels alone. What the mesh covers of the transparent ones
    // depends on its outline, so they are left open.
    Check(pixels, kWidth, kHeight,
          [](int x, int y, std::vector<uint8_t>& want) {
              want = Texel(x, y, true);
              return want[3] == 255;
          },
          "tight");
}

// Follows the tiling by hand: the plan is prepared, the geometry generated and one submesh put
// over it, then the buffers are uploaded and drawn.
TEST_F(SpriteDrawGLESTests, AContinuousTilingAt2Point5TimesTheWidthRepeatsTheTextureAndCutsTheLastTileInHalf)
{
    Sprite* sprite = WriteAndLoad(Def("tiled"), false);
    ASSERT_NE(nullptr, sprite);
    // The sprite's own buffers are not drawn in this test; the tiled copy uploads its own further
    // down.
    ASSERT_TRUE(sprite->PrepareRenderData(false));
    // The renderer's own render data for the tiled mesh, over the sprite's texture.
    SpriteRenderData tiled(sprite->GetRenderData());
    SpriteTilingSource source;
    source.border = sprite->GetBorder();
    source.rectSize = Vector2f(sprite->GetRect().width, sprite->GetRect().height);
    source.pivot = sprite->GetPivot();
    source.pixelsPerUnit = sprite->GetPixelsToUnits();
    // The sprite covers its texture completely, so a tile runs over the full 0..1 in both
    // directions.
    const float uvRect[4] = { 0, 0, 1, 1 };
    std::copy(uvRect, uvRect + 4, source.uvRect);
    // 2.5 * 16 = 40 units wide and one tile, 8 units, high.
    const Vector2f drawSize(2.5f * kWidth, kHeight);
    SpriteTilingPlan plan;
    // The geometry is written into shared data acquired for the tiled copy, so the sprite's own
    // mesh is left alone. The reference taken here travels in plan.meshData and is given back by
    // the Release below.
    ASSERT_TRUE(SpriteTiling::PrepareGeometry(tiled.AcquireUniqueSharedData(), drawSize, 2, false, source, plan, 0.5f));
    // The same value as the one passed to PrepareGeometry.
    plan.drawMode = 2;
    SpriteTiling::GenerateGeometry(plan);
    // The submeshes are replaced by a single one that spans the indices and vertices just
    // generated, so it can be filled in only after GenerateGeometry.
    plan.meshData->subMeshes.clear();
    SubMesh whole;
    whole.indexCount = uint32_t(plan.meshData->indexBuffer.size() / 2);
    whole.vertexCount = plan.meshData->GetVertexData().GetVertexCount();
    plan.meshData->subMeshes.push_back(whole);
    // The last use of plan.meshData; the geometry lives on through tiled. whole is a separate copy
    // and can still be read.
    SharedObject::Release(plan.meshData);
    EXPECT_EQ(12u, whole.vertexCount); // three tiles
    // Marked dirty first, so that the upload sends the new geometry and not what the copy started
    // with.
    tiled.SetDirty();
    tiled.UploadBuffers();
    const int width = int(drawSize.x);
    const std::vector<uint8_t> pixels = Draw(tiled, *sprite->GetTexture(), width, kHeight, "SpriteDraw-tiled.png");
    // The columns repeat every 16 pixels: pixel 39, the last, expects texel 7, where the third
    // tile is cut in the middle.
    Check(pixels, width, kHeight, [](int x, int y, std::vector<uint8_t>& want) { want = Texel(x % kWidth, y, false); return true; }, "tiled");
}

// The sprite's texels at (8, 4) of a page twice its size, the rest of the page another pattern:
// bound to the atlas, the sprite shows the page there.
TEST_F(SpriteDrawGLESTests, ASpriteBoundToAnAtlasSamplesTheAtlasPageAtItsRectangle)
{
    // The sprite takes 8..24 by 4..12 of the 32 x 16 page, which leaves a border of the other
    // pattern on each side.
    constexpr int kPageX = 8, kPageY = 4;
    const auto pageTexel = [](int x, int y) {
        const bool inside = x >= kPageX && x < kPageX + kWidth && y >= kPageY && y < kPageY + kHeight;
        // Outside the rectangle a texel holds its own page position in green and blue, so a
        // failure message shows where a wrong sample came from. Page texel (8, 4) is Texel(0, 0),
        // that is 5, 10, 250, 255.
        return inside ? Texel(x - kPageX, y - kPageY, false) : std::vector<uint8_t>{ 200, uint8_t(x), uint8_t(y), 255 };
    };
    std::vector<uint8_t> pageTexels;
    for (int y = 0; y < 2 * kHeight; ++y)
        for (int x = 0; x < 2 * kWidth; ++x)
            for (uint8_t value : pageTexel(x, y))
                pageTexels.push_back(value);

    // The sprite's own texture is black: only the page has its texels.
    Texture2DWriter textures((m_Scratch / "atlas.assets.resS").c_str());
    // Filled once for both textures; between the two AddTexture calls only the name and the size
    // change.
    Texture2DDef textureDef;
    textureDef.format = 4;
    textureDef.filterMode = 0;
    textureDef.wrapMode = 1;
    textureDef.readable = true;
    textureDef.name = "own";
    textureDef.width = kWidth;
    textureDef.height = kHeight;
    std::string error;
    // The alpha is 0 as well, so no pixel drawn from this texture can equal an expected one, which
    // are opaque throughout.
    Texture2D* own = textures.AddTexture(textureDef, std::vector<uint8_t>(size_t(kWidth * kHeight * 4), 0), &error);
    ASSERT_NE(nullptr, own) << error;
    textureDef.name = "page";
    textureDef.width = 2 * kWidth;
    textureDef.height = 2 * kHeight;
    Texture2D* page = textures.AddTexture(textureDef, pageTexels, &error);
    ASSERT_NE(nullptr, page) << error;
    // Built over its own texture, so the way to the page leads through the atlas's record alone.
    Sprite* sprite = AddSprite(Def("packed"), own, &error);
    ASSERT_NE(nullptr, sprite) << error;
    // Changes the sprite too, giving it its key and tag, so it has to come before the sprite is
    // written.
    SpriteAtlas* atlas = WriteSpriteAtlas({ "atlas", "page-tag", false, page }, { { sprite, float(kPageX), float(kPageY) } }, &error);
    ASSERT_NE(nullptr, atlas) << error;

    // This order gives the local IDs 1 to 4, and with them the places in ids below: own 0, page 1,
    // sprite 2, atlas 3.
    const std::vector<Object*> objects = { own, page, sprite, atlas };
    WriteRemapper remapper;
    const int32_t file = remapper.AddFile("atlas.assets");
    for (Object* object : objects)
        remapper.Assign(object->GetInstanceID(), file);
    SerializedFileWriter writer(m_Scratch.Path().c_str());
    {
        WriteReferenceScope scope(remapper, file, writer);
        for (Object* object : objects)
            writer.AddObject(*object);
    }
    // Destroyed before the file is loaded, so what is drawn can come from the file alone.
    for (Object* object : objects)
        Object::DestroyObject(object);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    m_Scratch.Write("atlas.assets", std::string(bytes.begin(), bytes.end()));
    const std::string path = m_Scratch / "atlas.assets";
    std::vector<int32_t> ids;
    for (int64_t local = 1; local <= 4; ++local)
    {
        ids.push_back(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), local));
        // Noted before anything is loaded, so a failed assertion below still leaves TearDown the
        // full list.
        m_Loaded.push_back(ids.back());
    }
    // The sprite is loaded ahead of the atlas, which makes this the case where the binding comes
    // afterwards.
    Sprite* loaded = dynamic_cast<Sprite*>(Object::LoadFromPersistentManager(ids[2]));
    ASSERT_NE(nullptr, loaded);
    ASSERT_NE(nullptr, dynamic_cast<SpriteAtlas*>(Object::LoadFromPersistentManager(ids[3])));

    // Late binding: the loaded sprite waits for its tag until the atlas is registered.
    GetSpriteAtlasManager().Register(ids[3]);
    ASSERT_EQ(ids[3], loaded->GetSpriteAtlas().GetInstanceID());
    // The page, ids[1], has taken the place of the sprite's own texture, ids[0].
    ASSERT_EQ(ids[1], loaded->GetRenderData().texture.GetInstanceID());
    // Prepared after the binding, so that the texture coordinates are made from the atlas's record
    // and lead to the page.
    ASSERT_TRUE(loaded->PrepareRenderData(true));
    const std::vector<uint8_t> pixels = Draw(loaded->GetRenderData(), *loaded->GetTexture(), kWidth, kHeight, "SpriteDraw-atlas.png");
    // Pixel (0, 0) expects page texel (8, 4) and pixel (15, 7) page texel (23, 11), the two ends
    // of the packed rectangle.
    Check(pixels, kWidth, kHeight, [&](int x, int y, std::vector<uint8_t>& want) { want = pageTexel(kPageX + x, kPageY + y); return true; }, "atlas");
}
