// TrelmEngine.ImageConversion through the script class and its two internal calls, on native 2-D
// textures over the recording device: loads with their upload, the placeholder of undecodable
// bytes (reported as a failure), the ignored compress hint, JPEG encoding with its quality
// clamp, and the refusals of null, destroyed and unreadable textures.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Platform/Tarnix/Array.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/ImageConversion/ImageConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Named, not anonymous: the test files of this program share batches.
namespace ImageConversionExportTest
{
    using ExportTest::RaisedBy;
    using TrelmEngine::ImageConversion;
    using ByteArray = Tarnix::ArrayOf<uint8_t>;

    ByteArray* Bytes(const uint8_t* data, size_t count)
    {
        ByteArray* array = ByteArray::New(int32_t(count));
        if (count != 0)
            std::memcpy(array->Data(), data, count);
        return array;
    }

    std::vector<uint8_t> ToVector(ByteArray* array)
    {
        return array == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(array->begin(), array->end());
    }

    class ImageConversionExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            for (uint32_t& word : GetGraphicsCaps().formatCaps)
                word |= 1u;
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            for (int32_t id : m_Textures)
                if (Object* texture = Object::IDToPointer(id))
                    Object::DestroyObject(texture);
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
            Fixture::TearDown();
        }

        // A named texture with a distinct value in every byte; destroyed after the test.
        Texture2D& Make(int width, int height, int format)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Textures.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, 1, nullptr));
            texture->SetName("tex");
            SharedTextureData* store = texture->GetSharedTextureData();
            for (size_t i = 0; i < store->GetDataSize(); ++i)
                store->GetData()[i] = uint8_t(i * 37 + 11);
            return *texture;
        }

        TrelmEngine::Texture2D* Script(Texture2D& texture) { return static_cast<TrelmEngine::Texture2D*>(WrapperOf(&texture)); }

        // The texture's PNG file, as the module writes it.
        static ByteArray* PngOf(Texture2D& source)
        {
            dynamic_array<uint8_t> png(kMemTempAlloc);
            EXPECT_TRUE(EncodeTo(source, png, kTextureEncodePNG, 0));
            return Bytes(png.data(), png.size());
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
        std::vector<int32_t> m_Textures;
    };

TEST_F(ImageConversionExportTests, LoadImageDecodesAPngIntoTheTextureAndUploadsIt)
{
    Texture2D& file = Make(3, 2, kTexFormatRGBA8);
    ByteArray* png = PngOf(file);
    const uint8_t* source = file.GetSharedTextureData()->GetData();
    Texture2D& texture = Make(4, 4, kTexFormatRGBA8);
    m_Device.ClearCalls();
    EXPECT_TRUE(ImageConversion::LoadImage(Script(texture), png));
    EXPECT_EQ(kTexFormatARGB8, texture.GetTextureFormat());
    EXPECT_EQ(3, texture.GetDataWidth());
    EXPECT_EQ(2, texture.GetDataHeight());
    EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
    EXPECT_TRUE(texture.IsReadable());
    // ARGB: alpha moved to the front, rows in the source's memory order.
    const uint8_t* loaded = texture.GetSharedTextureData()->GetData();
    for (int pixel = 0; pixel < 6; ++pixel)
    {
        EXPECT_EQ(source[pixel * 4 + 3], loaded[pixel * 4]) << pixel;
        EXPECT_EQ(source[pixel * 4 + 0], loaded[pixel * 4 + 1]) << pixel;
        EXPECT_EQ(source[pixel * 4 + 2], loaded[pixel * 4 + 3]) << pixel;
    }

    Texture2D& dropped = Make(4, 4, kTexFormatRGBA8);
    EXPECT_TRUE(ImageConversion::LoadImage(Script(dropped), png, true));
    EXPECT_FALSE(dropped.IsReadable());
    EXPECT_EQ(3, dropped.GetDataWidth());
}

TEST_F(ImageConversionExportTests, UndecodableBytesLeaveTheUploadedPlaceholderAndReportFailure)
{
    const uint8_t random[] = {0x13, 0x77, 0x02, 0xC4, 0x5A, 0x99, 0x00, 0xEE};
    const uint8_t notJpeg[] = {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05};
    ByteArray* inputs[] = {Bytes(random, sizeof(random)), Bytes(notJpeg, sizeof(notJpeg)), Bytes(nullptr, 0), nullptr};
    for (ByteArray* input : inputs)
    {
        Texture2D& texture = Make(4, 4, kTexFormatRGBA8);
        m_Device.ClearCalls();
        TestLogCapture log;
        EXPECT_FALSE(ImageConversion::LoadImage(Script(texture), input));
        EXPECT_EQ(kTexFormatRGB8, texture.GetTextureFormat());
        ASSERT_EQ(8, texture.GetDataWidth());
        ASSERT_EQ(8, texture.GetDataHeight());
        EXPECT_EQ(0, std::memcmp(GetPlaceholderImage(), texture.GetSharedTextureData()->GetData(), 192));
        EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
    }
}

TEST_F(ImageConversionExportTests, TheCompressHintOfABlockTextureIsIgnored)
{
    Texture2D& file = Make(3, 2, kTexFormatRGBA8);
    ByteArray* png = PngOf(file);
    Texture2D& texture = Make(4, 4, kTexFormatDXT1);
    m_Device.ClearCalls();
    EXPECT_TRUE(ImageConversion::LoadImage(Script(texture), png));
    EXPECT_EQ(kTexFormatARGB8, texture.GetTextureFormat());
    EXPECT_EQ(3, texture.GetDataWidth());
    EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
    const uint8_t* source = file.GetSharedTextureData()->GetData();
    EXPECT_EQ(source[3], texture.GetSharedTextureData()->GetData()[0]);
    EXPECT_EQ(source[0], texture.GetSharedTextureData()->GetData()[1]);
}

TEST_F(ImageConversionExportTests, EncodeToJPGClampsTheQualityAndItsBytesLoadBack)
{
    Texture2D& texture = Make(16, 8, kTexFormatRGBA8);
    const std::vector<uint8_t> q75 = ToVector(ImageConversion::EncodeToJPG(Script(texture)));
    ASSERT_GT(q75.size(), 2u);
    EXPECT_EQ(0xFF, q75[0]);
    EXPECT_EQ(0xD8, q75[1]);
    EXPECT_EQ(q75, ToVector(ImageConversion::EncodeToJPG(Script(texture), 75)));
    EXPECT_EQ(ToVector(ImageConversion::EncodeToJPG(Script(texture), 100)), ToVector(ImageConversion::EncodeToJPG(Script(texture), 150)));
    EXPECT_EQ(ToVector(ImageConversion::EncodeToJPG(Script(texture), 0)), ToVector(ImageConversion::EncodeToJPG(Script(texture), -5)));
    EXPECT_NE(ToVector(ImageConversion::EncodeToJPG(Script(texture), 0)), ToVector(ImageConversion::EncodeToJPG(Script(texture), 100)));

    Texture2D& loaded = Make(1, 1, kTexFormatRGBA8);
    EXPECT_TRUE(ImageConversion::LoadImage(Script(loaded), Bytes(q75.data(), q75.size())));
    EXPECT_EQ(kTexFormatRGB8, loaded.GetTextureFormat());
    EXPECT_EQ(16, loaded.GetDataWidth());
    EXPECT_EQ(8, loaded.GetDataHeight());
}

TEST_F(ImageConversionExportTests, EncodeToJPGAnswersNullForWhatItCannotEncode)
{
    Texture2D& block = Make(4, 4, kTexFormatDXT1);
    TestLogCapture log;
    EXPECT_EQ(nullptr, ImageConversion::EncodeToJPG(Script(block)));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats.", log.Messages()[0]);

    Texture2D& destroyed = Make(4, 4, kTexFormatRGBA8);
    TrelmEngine::Texture2D* wrapper = Script(destroyed);
    Object::DestroyObject(&destroyed);
    EXPECT_EQ(nullptr, ImageConversion::EncodeToJPG(wrapper));
    EXPECT_EQ(nullptr, ImageConversion::EncodeToJPG(nullptr, 50));
}

TEST_F(ImageConversionExportTests, UnreadableNullAndDestroyedTexturesAreRefusedWithTheirExceptions)
{
    Texture2D& unreadable = Make(4, 4, kTexFormatRGBA8);
    unreadable.SetIsReadable(false);
    EXPECT_EQ("System.ArgumentException: Texture 'tex' is not readable, the texture memory can not be accessed from scripts. You can make the "
              "texture readable in the Texture Import Settings.",
        RaisedBy([&] { ImageConversion::EncodeToJPG(Script(unreadable)); }));

    Texture2D& destroyed = Make(4, 4, kTexFormatRGBA8);
    TrelmEngine::Texture2D* wrapper = Script(destroyed);
    Object::DestroyObject(&destroyed);
    ByteArray* png = PngOf(Make(3, 2, kTexFormatRGBA8));
    const char* const expected = "System.ArgumentNullException: Value cannot be null.\nParameter name: tex";
    EXPECT_EQ(expected, RaisedBy([&] { ImageConversion::LoadImage(nullptr, png); }));
    EXPECT_EQ(expected, RaisedBy([&] { ImageConversion::LoadImage(wrapper, png, true); }));
}

TEST_F(ImageConversionExportTests, TheScriptClassLivesInTheModulesImage)
{
    for (const char* method : {"EncodeToJPG", "LoadImage"})
        EXPECT_NE(nullptr, CommonScriptingClasses::FindMethod("TrelmEngine.ImageConversionModule.dll", "TrelmEngine", "ImageConversion", method)) << method;
    EXPECT_EQ(nullptr, CommonScriptingClasses::FindClass("TrelmEngine.CoreModule.dll", "TrelmEngine", "ImageConversion"));
}
} // namespace ImageConversionExportTest
