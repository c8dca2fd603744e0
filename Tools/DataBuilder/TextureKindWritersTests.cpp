// The data builder's cube maps, 3-D textures, 2-D arrays and cube-map arrays: inline and
// streamed pixels written, loaded back by the persistent manager, and the layouts refused.
#include "Tools/DataBuilder/TextureKindWriters.h"

#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

// Named, not anonymous: the writer tests are compiled together.
namespace TextureKindWritersTesting
{
    class TextureKindWritersTests : public PersistentFileTest
    {
    protected:
        // The loaded textures are destroyed before the base fixture is torn down.
        void TearDown() override
        {
            for (int32_t id : m_Loaded)
                Object::DestroyObject(Object::IDToPointer(id));
            PersistentFileTest::TearDown();
        }
        // Writes the textures into "level0" (and its resource file) and loads them back.
        std::vector<Texture*> WriteAndLoad(Texture2DWriter& resources, const std::vector<Texture*>& written, const std::string& resourcePath)
        {
            // The resource file is written before the load, and only if some texture was streamed;
            // inline textures need none.
            if (resources.HasResourceBytes())
            {
                EXPECT_TRUE(resources.WriteResourceFile(resourcePath.c_str()));
            }
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            for (Texture* texture : written)
                writer.AddObject(*texture);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            EXPECT_TRUE(writer.Write(bytes));
            m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
            // The originals are gone after this, so the caller's pointers in written must not be
            // used again.
            for (Texture* texture : written)
                Object::DestroyObject(texture);
            // One slot for each object. The tests rely on the ids coming back in the order the
            // textures were added.
            std::vector<int32_t> ids(written.size());
            const std::string level = (m_Scratch / "level0").c_str();
            // The lambda captures level and ids by reference, so the thread is joined before
            // either is used again. Integration then makes the loaded objects available on this
            // thread.
            std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, ids.data(), -1, 0, 0); });
            loader.join();
            m_Manager.IntegrateAllQueuedObjects();
            std::vector<Texture*> loaded;
            for (int32_t id : ids)
            {
                m_Loaded.push_back(id);
                // A failed load stays in the list as null, so the later entries keep their index
                // and the test can tell which texture is missing.
                loaded.push_back(dynamic_cast<Texture*>(Object::IDToPointer(id)));
            }
            return loaded;
        }
        std::vector<int32_t> m_Loaded;
    };

    std::vector<uint8_t> Pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        // The step of 7 is odd, so bytes repeat only after 256 of them: byte 36 is 255 and byte 37
        // wraps to 6. The largest block here is 192 bytes, so pixels shifted by any amount would
        // not match.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        return bytes;
    }

    // One row for each texture kind, so that both tests run the same checks over all the writers.
    struct Kind
    {
        const char* name;
        // A common signature returning the base class, since each writer returns its own type.
        std::function<Texture*(Texture2DWriter&, const TextureKindDef&, const std::vector<uint8_t>&, std::string*)> add;
        // With 16 bytes for a 2 x 2 image: a cube has 6 faces (96), a volume or an array 2 slices
        // (32), and two cubes 12 faces (192).
        size_t bytes; // 2 x 2 (x 2), RGBA8, no mips
        // What GetDimension must return after loading.
        int dimension;
    };

    std::vector<Kind> Kinds()
    {
        // The order matters: the load test finds a texture's kind from its position in the loaded
        // list.
        return {
            {"cube", [](Texture2DWriter& w, const TextureKindDef& d, const std::vector<uint8_t>& p, std::string* e) -> Texture* { return AddCubemap(w, d, p, e); }, 96, 4},
            {"volume", [](Texture2DWriter& w, const TextureKindDef& d, const std::vector<uint8_t>& p, std::string* e) -> Texture* { return AddTexture3D(w, d, p, e); }, 32, 3},
            {"array", [](Texture2DWriter& w, const TextureKindDef& d, const std::vector<uint8_t>& p, std::string* e) -> Texture* { return AddTexture2DArray(w, d, p, e); }, 32, 5},
            {"cubes", [](Texture2DWriter& w, const TextureKindDef& d, const std::vector<uint8_t>& p, std::string* e) -> Texture* { return AddCubemapArray(w, d, p, e); }, 192, 6},
        };
    }

    const uint8_t* PixelsOf(Texture& texture)
    {
        // Dimension 4 is a cube map, whose pixels sit in a shared store; the other three kinds
        // derive from PixelBufferTexture. The dimension is what makes each static cast valid, so a
        // new kind with another store needs its own branch.
        if (texture.GetDimension() == 4)
        {
            const SharedTextureData* store = static_cast<Cubemap&>(texture).GetSharedTextureData();
            return store != nullptr && store->HasData() ? store->GetData() : nullptr;
        }
        return static_cast<PixelBufferTexture&>(texture).GetImageData();
    }

TEST_F(TextureKindWritersTests, InlineAndStreamedPixelsLoadBack)
{
    // The path goes both to the writer, which records it in each streamed texture, and to
    // WriteAndLoad, which creates the file there. The two must agree or the references would point
    // elsewhere.
    const std::string resourcePath = (m_Scratch / "level0.resS").c_str();
    Texture2DWriter resources(resourcePath.c_str());
    // Filled as inline, streamed, inline, streamed through the kinds, eight textures in all; the
    // checks below decode this order.
    std::vector<Texture*> written;
    for (const Kind& kind : Kinds())
        for (bool streamed : {false, true})
        {
            TextureKindDef def;
            def.name = kind.name;
            // One definition fits all kinds: a cube map ignores height and depth, and a cube array
            // ignores height.
            def.width = def.height = def.depth = 2;
            def.readable = !streamed;
            def.streamed = streamed;
            def.filterMode = 0;
            std::string error;
            Texture* texture = kind.add(resources, def, Pattern(kind.bytes), &error);
            ASSERT_NE(nullptr, texture) << error;
            written.push_back(texture);
        }
    // Starts after the textures are built, so it covers writing and loading.
    TestLogCapture log;
    const std::vector<Texture*> loaded = WriteAndLoad(resources, written, resourcePath);
    ExpectNothingLogged(log);
    std::ifstream file(resourcePath, std::ios::binary);
    const std::vector<uint8_t> resource((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(8u, loaded.size());
    const std::vector<Kind> kinds = Kinds();
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        // Undoes the nested loops above: index 5 is kind 5 / 2 = 2, the 2-D array, and being odd
        // it is the streamed one.
        const Kind& kind = kinds[i / 2];
        const bool streamed = i % 2 == 1;
        SCOPED_TRACE(std::string(kind.name) + (streamed ? " streamed" : " inline"));
        ASSERT_NE(nullptr, loaded[i]);
        EXPECT_EQ(kind.dimension, loaded[i]->GetDimension());
        EXPECT_EQ(0, loaded[i]->GetSettings().m_FilterMode);
        const std::vector<uint8_t> pixels = Pattern(kind.bytes);
        if (!streamed)
        {
            // Asserted first because memcmp must not be given a null pointer.
            ASSERT_NE(nullptr, PixelsOf(*loaded[i]));
            EXPECT_EQ(0, std::memcmp(PixelsOf(*loaded[i]), pixels.data(), pixels.size()));
            EXPECT_TRUE(loaded[i]->IsReadable());
            continue;
        }
        // A streamed texture is checked through its reference: the bytes are looked up in the file
        // as read above, not in the object.
        const StreamingInfo& stream = loaded[i]->GetStreamData();
        EXPECT_EQ(resourcePath, stream.path.c_str());
        EXPECT_EQ(0u, stream.offset % 16);
        ASSERT_EQ(pixels.size(), stream.size);
        // The range must lie inside the file before memcmp reads it. The size was asserted just
        // before, so both sides have pixels.size() bytes.
        ASSERT_GE(resource.size(), stream.offset + stream.size);
        EXPECT_EQ(0, std::memcmp(resource.data() + stream.offset, pixels.data(), pixels.size()));
        EXPECT_FALSE(loaded[i]->IsReadable());
    }
}

TEST_F(TextureKindWritersTests, CompressedFormatsAndMismatchedPixelsAreRefused)
{
    // Nothing is streamed and WriteResourceFile is not called, so this path is never created.
    Texture2DWriter resources("level0.resS");
    for (const Kind& kind : Kinds())
    {
        SCOPED_TRACE(kind.name);
        TextureKindDef def;
        def.name = "refused";
        def.width = def.height = def.depth = 2;
        std::string error;
        // One byte short: the format passes and the layout is accepted, so the size check is what
        // refuses it.
        EXPECT_EQ(nullptr, kind.add(resources, def, Pattern(kind.bytes - 1), &error));
        // Position 0 means that the message starts with this text; the layout numbers that follow
        // are left open.
        EXPECT_EQ(0u, error.find("texture 'refused': " + std::to_string(kind.bytes - 1) + " bytes of pixels")) << error;
        def.graphicsFormat = kFormatRGBA_DXT5_UNorm;
        // The pixel count is right this time, so only the format can be the reason. The message is
        // compared whole, which also shows that the earlier error was replaced.
        EXPECT_EQ(nullptr, kind.add(resources, def, Pattern(kind.bytes), &error));
        EXPECT_EQ("texture 'refused': graphics format 101 is not written (uncompressed formats are)", error);
    }
}
}
