// The data builder's 2-D textures: inline and streamed pixels written, loaded back by the
// persistent manager, and the formats and layouts it refuses.
#include "Tools/DataBuilder/Texture2DWriter.h"

#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
    // Builds on the base fixture's scratch folder and persistent manager. The ids of loaded
    // textures are kept here so that TearDown can destroy the objects.
    class Texture2DWriterTests : public PersistentFileTest
    {
    protected:
        void TearDown() override
        {
            // The textures go first, while everything the base class set up is still in place.
            for (int32_t id : m_Loaded)
                Object::DestroyObject(Object::IDToPointer(id));
            PersistentFileTest::TearDown();
        }
        // Writes the textures into "level0" (and its resource file) and loads them back.
        std::vector<Texture2D*> WriteAndLoad(Texture2DWriter& textures, const std::vector<Texture2D*>& written, const std::string& resourcePath)
        {
            // With inline textures alone the buffer is empty and no resource file is made.
            // Otherwise resourcePath must be the path given to the Texture2DWriter, because the
            // streamed textures name that one.
            if (textures.HasResourceBytes())
            {
                EXPECT_TRUE(textures.WriteResourceFile(resourcePath.c_str()));
            }
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            for (Texture2D* texture : written)
                writer.AddObject(*texture);
            dynamic_array<uint8_t> bytes(kMemSerialization);
            EXPECT_TRUE(writer.Write(bytes));
            m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
            // From here on the caller's pointers are dangling, which is why the tests compare with
            // their own pixel vectors and not with the written objects.
            for (Texture2D* texture : written)
                Object::DestroyObject(texture);
            // One slot for each written object, since the load receives only a raw pointer. The
            // tests count on ids coming back in the order in which the textures were added.
            std::vector<int32_t> ids(written.size());
            const std::string level = (m_Scratch / "level0").c_str();
            std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, ids.data(), -1, 0, 0); });
            // Joined before the ids are read and the objects are integrated on the test's thread;
            // the lambda refers to locals of this function.
            loader.join();
            m_Manager.IntegrateAllQueuedObjects();
            std::vector<Texture2D*> loaded;
            for (int32_t id : ids)
            {
                // Recorded before the cast, so that an object of another type, which gives a null
                // entry, is still destroyed in TearDown.
                m_Loaded.push_back(id);
                loaded.push_back(dynamic_cast<Texture2D*>(Object::IDToPointer(id)));
            }
            return loaded;
        }
        std::vector<int32_t> m_Loaded;
    };

    // Byte 0 is 3, byte 1 is 10, and byte 37 wraps from 262 to 6. As 7 is odd, no value repeats
    // within 256 bytes, so pixels read from a shifted offset do not match.
    std::vector<uint8_t> Pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        return bytes;
    }
}

TEST_F(Texture2DWriterTests, InlineAndStreamedPixelsLoadBack)
{
    const std::string resourcePath = (m_Scratch / "level0.resS").c_str();
    Texture2DWriter textures(resourcePath.c_str());
    std::string error;
    Texture2DDef inlineDef;
    inlineDef.name = "inline";
    inlineDef.width = 4;
    inlineDef.height = 2;
    inlineDef.format = 4; // RGBA32
    inlineDef.readable = true;
    inlineDef.filterMode = 0;
    // 4 x 2 texels of 4 bytes.
    const std::vector<uint8_t> inlinePixels = Pattern(32);
    Texture2D* inlineTexture = textures.AddTexture(inlineDef, inlinePixels, &error);
    ASSERT_NE(nullptr, inlineTexture) << error;

    // The copy also takes over readable = true, which the writer has to override for a streamed
    // texture; the load checks below look at that.
    Texture2DDef streamedDef = inlineDef;
    streamedDef.name = "streamed";
    streamedDef.streamed = true;
    streamedDef.mipCount = 3;
    streamedDef.streamingMipmaps = true;
    streamedDef.streamingPriority = 10;
    // Levels of 4 x 2, 2 x 1 and 1 x 1 texels, largest first, 44 bytes in all.
    const std::vector<uint8_t> streamedPixels = Pattern(32 + 8 + 4);
    Texture2D* streamedTexture = textures.AddTexture(streamedDef, streamedPixels, &error);
    ASSERT_NE(nullptr, streamedTexture) << error;

    // Created after both textures were built, so it captures what is logged while they are written
    // and loaded.
    TestLogCapture log;
    const std::vector<Texture2D*> loaded = WriteAndLoad(textures, {inlineTexture, streamedTexture}, resourcePath);
    ASSERT_EQ(2u, loaded.size());
    ASSERT_NE(nullptr, loaded[0]);
    ASSERT_NE(nullptr, loaded[1]);
    ExpectNothingLogged(log);

    ASSERT_NE(nullptr, loaded[0]->GetSharedTextureData());
    EXPECT_EQ(0, std::memcmp(loaded[0]->GetSharedTextureData()->GetData(), inlinePixels.data(), inlinePixels.size()));
    EXPECT_EQ(0, loaded[0]->GetSettings().m_FilterMode);
    EXPECT_TRUE(loaded[0]->IsReadable());

    const StreamingInfo& stream = loaded[1]->GetStreamData();
    EXPECT_EQ(resourcePath, stream.path.c_str());
    // The inline texture adds nothing to the resource buffer, so the streamed one comes first in
    // the file, at offset 0.
    EXPECT_EQ(0u, stream.offset % 16);
    EXPECT_EQ(streamedPixels.size(), stream.size);
    EXPECT_EQ(3, loaded[1]->GetMipmapCount());
    EXPECT_FALSE(loaded[1]->IsReadable());
    EXPECT_TRUE(loaded[1]->IsStreamingMipmaps());
    EXPECT_EQ(10, loaded[1]->GetStreamingMipmapsPriority());
    EXPECT_FALSE(loaded[0]->IsStreamingMipmaps());
    std::ifstream file(resourcePath, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> resource((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Fatal on failure, because the comparison after it would otherwise read past the end of the
    // buffer.
    ASSERT_GE(resource.size(), stream.offset + stream.size);
    EXPECT_EQ(0, std::memcmp(resource.data() + stream.offset, streamedPixels.data(), streamedPixels.size()));
}

TEST_F(Texture2DWriterTests, UndecodableFormatsAndMismatchedPixelsAreRefused)
{
    Texture2DWriter textures("level0.resS");
    // error is the start of the expected message, not the whole of it.
    struct Row
    {
        int format, width, height, mips;
        size_t bytes;
        const char* error;
    };
    // The format is checked first, so the byte counts in the format rows play no part. The row
    // with 63 bytes is one short of 4 * 4 * 4 = 64, and the row with width 0 stops at the size
    // check before any bytes are counted.
    const Row rows[] = {
        {28, 4, 4, 1, 8, "texture 'refused': format 28 is not written"},
        {29, 4, 4, 1, 16, "texture 'refused': format 29 is not written"},
        {64, 4, 4, 1, 8, "texture 'refused': format 64 is not written"},
        {10, 4, 4, 1, 8, "texture 'refused': format 10 is not written"},
        {30, 4, 4, 1, 8, "texture 'refused': format 30 is not written"},
        {4, 4, 4, 1, 63, "texture 'refused': 63 bytes of pixels, but 1 levels of 4x4 in format 4 need 64"},
        {4, 0, 4, 1, 0, "texture 'refused': size 0x4 is outside 1..16384"},
        {99, 4, 4, 1, 64, "texture 'refused': format 99 is not written"},
    };
    for (const Row& row : rows)
    {
        Texture2DDef def;
        def.name = "refused";
        def.format = row.format;
        def.width = row.width;
        def.height = row.height;
        def.mipCount = row.mips;
        // Fresh for each row, so a message left by an earlier row cannot satisfy the check.
        std::string error;
        EXPECT_EQ(nullptr, textures.AddTexture(def, std::vector<uint8_t>(row.bytes), &error));
        // Position 0 means the message begins with the expected text; the rest, such as the list
        // of written formats, is left open.
        EXPECT_EQ(0u, error.find(row.error)) << error;
    }
    EXPECT_FALSE(textures.HasResourceBytes());

    // ETC2 and ASTC are written: 8 x 8 ETC2 RGB is four 8-byte blocks, ASTC 4x4 four 16-byte ones.
    for (const auto& [format, bytes] : {std::pair<int, size_t>{45, 32}, std::pair<int, size_t>{48, 64}})
    {
        Texture2DDef def;
        def.name = "compressed";
        def.format = format;
        def.width = def.height = 8;
        std::string error;
        Texture2D* texture = textures.AddTexture(def, Pattern(bytes), &error);
        EXPECT_NE(nullptr, texture) << error;
        // These textures are not passed to WriteAndLoad, so the test destroys them itself, as the
        // caller of AddTexture must.
        Object::DestroyObject(texture);
    }
}
