// Encoding textures: PNG read back by libpng, the TGA header and rows, EXR read back by
// tinyexr, JPEG decoded by libjpeg-turbo itself against the module's decoder, the quality
// clamp, a failing JPEG destination, and the refusals' texts.

#include "Modules/ImageConversion/ImageConversion.h"

#include "Modules/ImageConversion/ImageConversionCore.h"
#include "Modules/ImageConversion/ImageTextureTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tinyexr.h>

namespace
{
    // Fills textures with a pattern in which neighbouring bytes differ and values repeat only
    // after 256 bytes, so a swapped channel or a flipped row shows up in a comparison.
    class ImageEncodeTests : public ImageTextureTest
    {
    protected:
        // Bytes 0, 7, 14, ... in memory order.
        Texture2D* MakePatterned(int width, int height, int format)
        {
            Texture2D* texture = Make(width, height, format);
            uint8_t* data = texture->GetSharedTextureData()->GetData();
            // Covers level 0 only, which is the level the encoders read.
            const size_t size = size_t(width) * height * GetBytesPerPixelForTextureFormat(format);
            for (size_t i = 0; i < size; ++i)
                data[i] = uint8_t(i * 7);
            return texture;
        }
    };

    TEST_F(ImageEncodeTests, PngRoundTripIsByteExactWithTheLastRowFirst)
    {
        struct Case { int format; int channels; uint32_t pngFormat; };
        for (const Case& c : { Case{ kTexFormatRGB8, 3, PNG_FORMAT_RGB }, Case{ kTexFormatRGBA8, 4, PNG_FORMAT_RGBA } })
        {
            Texture2D* texture = MakePatterned(3, 2, c.format);
            dynamic_array<uint8_t> bytes;
            ASSERT_TRUE(EncodeTo(*texture, bytes, kTextureEncodePNG, 0));

            // libpng's simplified reader needs a zeroed struct with its version set before the
            // first call.
            png_image image;
            std::memset(&image, 0, sizeof(image));
            image.version = PNG_IMAGE_VERSION;
            ASSERT_NE(0, png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
            // Set between the two read calls: begin fills in the file's own format, and the size
            // of decoded below follows from the one chosen here. Matching the texture's channels
            // keeps the comparison byte for byte.
            image.format = c.pngFormat;
            ASSERT_EQ(3u, image.width);
            ASSERT_EQ(2u, image.height);
            std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
            ASSERT_NE(0, png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));

            const uint8_t* memory = texture->GetSharedTextureData()->GetData();
            const size_t row = size_t(3) * c.channels;
            // With 3 pixels a row is 9 or 12 bytes. The file's first row must equal memory row 1,
            // and its second row memory row 0.
            EXPECT_EQ(0, std::memcmp(decoded.data(), memory + row, row)) << c.format;
            EXPECT_EQ(0, std::memcmp(decoded.data() + row, memory, row)) << c.format;
        }
    }

    TEST_F(ImageEncodeTests, TgaHasItsHeaderThenRowsInMemoryOrderAsBGR)
    {
        Texture2D* texture = MakePatterned(3, 2, kTexFormatRGBA8);
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(EncodeTo(*texture, bytes, kTextureEncodeTGA, 0));
        // Type 2, width 3, height 2 and 32 bits per pixel; the other bytes stay zero.
        const uint8_t header[18] = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0 };
        // 3 x 2 pixels of 4 bytes are 24 bytes after the 18-byte header.
        ASSERT_EQ(18u + 24u, bytes.size());
        EXPECT_EQ(0, std::memcmp(header, bytes.data(), 18));
        const uint8_t* memory = texture->GetSharedTextureData()->GetData();
        // Runs through all six pixels in one sequence, so it also proves that the two rows were
        // not flipped. Only red and blue change places.
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(memory[i * 4 + 2], bytes[18 + i * 4]);
            EXPECT_EQ(memory[i * 4 + 1], bytes[18 + i * 4 + 1]);
            EXPECT_EQ(memory[i * 4], bytes[18 + i * 4 + 2]);
            EXPECT_EQ(memory[i * 4 + 3], bytes[18 + i * 4 + 3]);
        }
        // A width above 255 exercises the high size byte: 300 is 1 x 256 + 44. The three-channel
        // path gives 24 bits and 300 x 3 = 900 pixel bytes.
        Texture2D* rgb = MakePatterned(300, 1, kTexFormatRGB8);
        dynamic_array<uint8_t> rgbBytes;
        ASSERT_TRUE(EncodeTo(*rgb, rgbBytes, kTextureEncodeTGA, 0));
        EXPECT_EQ(44, rgbBytes[12]);
        EXPECT_EQ(1, rgbBytes[13]);
        EXPECT_EQ(24, rgbBytes[16]);
        EXPECT_EQ(18u + 900u, rgbBytes.size());
    }

    TEST_F(ImageEncodeTests, ExrReadBackEqualsTheFloats)
    {
        Texture2D* texture = Keep(CreateObjectFromCode<Texture2D>());
        ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32Float, 0, 1, 1, nullptr));
        float* floats = reinterpret_cast<float*>(texture->GetSharedTextureData()->GetData());
        // Values from 0.1 to about 5.65, most of them above 1, so clamping to the 0..1 range would
        // be noticed.
        for (int i = 0; i < 16; ++i)
            floats[i] = 0.1f + 0.37f * float(i);
        // Covers each compression choice, with both float and half channels among them.
        for (int flags : { kEXRFlagFloat, kEXRFlagFloat | kEXRFlagZip, 0, kEXRFlagRle, kEXRFlagPiz })
        {
            dynamic_array<uint8_t> bytes;
            ASSERT_TRUE(EncodeTo(*texture, bytes, kTextureEncodeEXR, flags)) << flags;
            float* rgba = nullptr;
            int width = 0;
            int height = 0;
            const char* error = nullptr;
            // Returns four floats per pixel in a malloc block, which the test frees after the
            // comparison.
            ASSERT_EQ(0, LoadEXRFromMemory(&rgba, &width, &height, bytes.data(), bytes.size(), &error)) << (error ? error : "");
            ASSERT_EQ(2, width);
            ASSERT_EQ(2, height);
            for (int row = 0; row < 2; ++row)
                for (int i = 0; i < 8; ++i)
                {
                    // A row is 2 pixels of 4 floats, so file row 0 is compared with the floats
                    // from index 8 on, memory row 1.
                    const float source = floats[(1 - row) * 8 + i];
                    const float read = rgba[row * 8 + i];
                    // Float channels must come back exactly. Half channels have 10 fraction bits,
                    // so neighbouring values lie at most 1/1024 of the value apart; the tolerance
                    // allows one such step between tinyexr's rounding and FloatToHalf's.
                    if ((flags & kEXRFlagFloat) != 0)
                        EXPECT_EQ(source, read) << flags;
                    else
                        EXPECT_NEAR(HalfToFloat(FloatToHalf(source)), read, std::fabs(source) / 1024.0f) << flags;
                }
            std::free(rgba);
        }
    }

    // libjpeg-turbo's own decode of a file: RGB rows, top row first.
    std::vector<uint8_t> LibraryDecode(const dynamic_array<uint8_t>& bytes, int& width, int& height)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        // Has to be set after jpeg_read_header, which picks a default, and before
        // jpeg_start_decompress, which fixes the conversion.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        width = int(info.output_width);
        height = int(info.output_height);
        std::vector<uint8_t> pixels(size_t(width) * height * 3);
        // jpeg_read_scanlines advances output_scanline, which gives both the end of the loop and
        // the next row's place.
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = pixels.data() + size_t(info.output_scanline) * width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return pixels;
    }

    // JPEG loses detail, so the source pixels cannot serve as the expected result. The library's
    // decode of the same bytes can, and it must match exactly.
    TEST_F(ImageEncodeTests, JpegDecodeEqualsTheLibrarysOwnDecode)
    {
        // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only
        // partly filled.
        Texture2D* texture = MakePatterned(19, 11, kTexFormatRGBA8);
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(EncodeTo(*texture, bytes, kTextureEncodeJPG, 80));
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> reference = LibraryDecode(bytes, width, height);
        ASSERT_EQ(19, width);
        ASSERT_EQ(11, height);

        // Starts with another size and format, so the load has to re-create the texture as 19 x 11
        // RGB8.
        Texture2D* loaded = MakePatterned(1, 1, kTexFormatRGBA8);
        ASSERT_TRUE(LoadImage(*loaded, bytes.data(), bytes.size(), false, false));
        ASSERT_EQ(kTexFormatRGB8, loaded->GetTextureFormat());
        const uint8_t* memory = loaded->GetSharedTextureData()->GetData();
        // The reference has the top row first and the texture the bottom row first: file row 0 is
        // compared with memory row 10.
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(0, std::memcmp(reference.data() + size_t(row) * width * 3, memory + size_t(height - 1 - row) * width * 3, size_t(width) * 3))
                << "file row " << row;
    }

    // Encoding the same pixels at the same quality gives the same bytes, so equal files show which
    // quality was used: 150 must match 100, and -5 must match 0.
    TEST_F(ImageEncodeTests, JpegQualityIsClampedToTheLibrarysRange)
    {
        Texture2D* texture = MakePatterned(16, 16, kTexFormatRGB8);
        struct Case { int asked; int clamped; };
        for (const Case& c : { Case{ 150, 100 }, Case{ -5, 0 } })
        {
            dynamic_array<uint8_t> asked;
            dynamic_array<uint8_t> clamped;
            ASSERT_TRUE(EncodeToJPG(*texture, asked, c.asked));
            ASSERT_TRUE(EncodeTo(*texture, clamped, kTextureEncodeJPG, c.clamped));
            EXPECT_TRUE(asked.size() == clamped.size() && std::memcmp(asked.data(), clamped.data(), asked.size()) == 0) << c.asked;
        }
    }

    // Takes nothing from the first call on, as a full or closed destination would.
    bool RefuseBytes(void*, const void*, size_t) { return false; }

    TEST_F(ImageEncodeTests, AFailingJpegDestinationFailsTheEncodeWithoutBytes)
    {
        // A flat 64 x 64 image compresses to far less than the 65535-byte buffer, so the only
        // write, and the refusal, come while jpeg_finish_compress empties it.
        Image image(64, 64, kTexFormatRGB8);
        std::memset(image.GetImageData(), 0x80, 64 * 64 * 3);
        EXPECT_FALSE(EncodeJpgTo(image, 90, nullptr, &RefuseBytes));
        dynamic_array<uint8_t> bytes;
        // The same image encodes into an array, so the failure above came from the destination. FF
        // D8 is the marker that starts a JPEG file.
        EXPECT_TRUE(EncodeJpg(image, bytes, 90));
        EXPECT_EQ(0xFF, bytes[0]);
        EXPECT_EQ(0xD8, bytes[1]);
    }

    TEST_F(ImageEncodeTests, RefusedEncodesNameTheirReason)
    {
        Texture2D* rgba = MakePatterned(4, 4, kTexFormatRGBA8);
        Texture2D* dxt = Keep(CreateObjectFromCode<Texture2D>());
        ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT1, 0, 1, 1, nullptr));
        Texture2D* empty = MakePatterned(4, 4, kTexFormatRGBA8);
        // Keeps the texture's size and format but drops its pixels, so the encode passes the
        // format checks and fails for want of an image.
        empty->ReleaseTextureData();

        // Begins after the textures are set up, so that only the errors of the four encodes are
        // captured.
        TestLogCapture log;
        dynamic_array<uint8_t> bytes;
        EXPECT_FALSE(EncodeTo(*rgba, bytes, kTextureEncodeEXR, 0));
        EXPECT_FALSE(EncodeTo(*dxt, bytes, kTextureEncodePNG, 0));
        EXPECT_FALSE(EncodeTo(*empty, bytes, kTextureEncodePNG, 0));
        // 7 is outside TextureEncodeFormat, so no encoder is chosen and the error has no format
        // name to give.
        EXPECT_FALSE(EncodeTo(*rgba, bytes, 7, 0));
        // The four calls share one array, so this covers each of them.
        EXPECT_TRUE(bytes.empty());
        const std::vector<std::string> errors = log.Errors();
        // One error for each refused call, in call order; the indices below depend on it.
        ASSERT_EQ(4u, errors.size());
        EXPECT_EQ("Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format.", errors[0]);
        EXPECT_EQ("Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats.", errors[1]);
        EXPECT_EQ("Unable to retrieve image reference", errors[2]);
        EXPECT_EQ("Failed to encode to <Unknown 'TextureEncodeFormat' value>", errors[3]);
    }

    TEST_F(ImageEncodeTests, AppendingGrowsByHalfTheCapacity)
    {
        dynamic_array<uint8_t> bytes;
        bytes.reserve(100, true);
        const std::vector<uint8_t> chunk(120, 1);
        // 90 bytes fit in the 100 reserved. The next 20 need 110, less than 1.5 x 100, so the
        // capacity becomes 150. The last 120 need 230, more than 1.5 x 150 = 225, so the need
        // itself decides.
        ASSERT_TRUE(AppendToByteArray(&bytes, chunk.data(), 90));
        ASSERT_TRUE(AppendToByteArray(&bytes, chunk.data(), 20));
        EXPECT_EQ(150u, bytes.capacity());
        ASSERT_TRUE(AppendToByteArray(&bytes, chunk.data(), 120));
        EXPECT_EQ(230u, bytes.capacity());
    }
}
