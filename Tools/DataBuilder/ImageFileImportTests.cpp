// Source images of the data builder: a PNG and a JPEG made by the image conversion module's
// encoders become textures at the file's size (with their mip chain when asked), and bytes
// that are no image are refused with the texture's name.
#include "Tools/DataBuilder/ImageFileImport.h"

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The file bytes of a 4 x 2 RGBA8 texture whose byte i is i * 9.
    std::vector<uint8_t> EncodedPattern(int format)
    {
        Texture2D* source = CreateObjectFromCode<Texture2D>();
        EXPECT_TRUE(source->InitTexture(4, 2, kTexFormatRGBA8, 0, 1, 1, nullptr));
        // 32 bytes are 4 x 2 pixels of 4 bytes. From i = 29 on the product passes 255 and wraps
        // (261 becomes 5), so the tests cast their expected values the same way.
        for (int i = 0; i < 32; ++i)
            source->GetSharedTextureData()->GetData()[i] = uint8_t(i * 9);
        dynamic_array<uint8_t> bytes;
        EXPECT_TRUE(EncodeTo(*source, bytes, format, 90));
        Object::DestroyObject(source);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // PNG is lossless, so the pixels can be compared exactly, though their channels are in another
    // order than in the source.
    TEST(ImageFileImportTests, APngBecomesAnARGBTextureOfItsPixels)
    {
        Texture2DWriter writer("level0.resS");
        Texture2DDef def;
        def.name = "board";
        // Not something the file can say: it has to reach the texture from the definition.
        def.readable = true;
        std::string error;
        Texture2D* texture = AddImageFileTexture(writer, def, EncodedPattern(kTextureEncodePNG), &error);
        ASSERT_NE(nullptr, texture) << error;
        EXPECT_STREQ("board", texture->GetName());
        EXPECT_EQ(kTexFormatARGB8, texture->GetTextureFormat());
        EXPECT_EQ(4, texture->GetDataWidth());
        EXPECT_EQ(2, texture->GetDataHeight());
        EXPECT_TRUE(texture->IsReadable());
        const uint8_t* pixels = texture->GetSharedTextureData()->GetData();
        for (int pixel = 0; pixel < 8; ++pixel)
        {
            // Alpha, the source's fourth byte, comes first in ARGB and red follows. For pixel 1
            // that is source byte 7 (63) at index 4 and source byte 4 (36) at index 5; for pixel 7
            // alpha is 279, wrapped to 23.
            EXPECT_EQ(uint8_t((pixel * 4 + 3) * 9), pixels[pixel * 4]) << pixel;
            EXPECT_EQ(uint8_t(pixel * 4 * 9), pixels[pixel * 4 + 1]) << pixel;
        }
        Object::DestroyObject(texture);
    }

    // The definition asks for two levels, but any count above one gives the full chain: 4 x 2, 2 x
    // 1 and 1 x 1, so three. JPEG is lossy, so only format and level count are compared.
    TEST(ImageFileImportTests, AJpegWithMipsKeepsItsChain)
    {
        Texture2DWriter writer("level0.resS");
        Texture2DDef def;
        def.name = "sky";
        def.mipCount = 2;
        std::string error;
        Texture2D* texture = AddImageFileTexture(writer, def, EncodedPattern(kTextureEncodeJPG), &error);
        ASSERT_NE(nullptr, texture) << error;
        EXPECT_EQ(kTexFormatRGB8, texture->GetTextureFormat());
        EXPECT_EQ(3, texture->GetMipmapCount());
        Object::DestroyObject(texture);
    }

    // The bytes begin like a PNG signature but break off after its first four, so a recognisable
    // start alone is not enough to be accepted.
    TEST(ImageFileImportTests, BytesThatAreNoImageAreRefused)
    {
        Texture2DWriter writer("level0.resS");
        Texture2DDef def;
        def.name = "broken";
        std::string error;
        EXPECT_EQ(nullptr, AddImageFileTexture(writer, def, { 0x89, 'P', 'N', 'G', 0 }, &error));
        EXPECT_EQ("texture 'broken': the image file is no PNG or JPEG the decoders take", error);
    }
}
