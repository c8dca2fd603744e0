// LoadImage: PNG and JPEG bytes into textures (size, format, rows bottom-up, libpng's
// transforms of low-bit, palette, 16-bit and gamma files), damaged input (the placeholder and
// false), the size limit from the header, and the ignored compress hint.

#include "Modules/ImageConversion/ImageConversion.h"

#include "Modules/ImageConversion/ImageConversionCore.h"
#include "Modules/ImageConversion/ImageConversionTestSupport.h"
#include "Modules/ImageConversion/ImageTextureTestFixture.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Adds what the loads are compared with: a texture's stored bytes, the placeholder's bytes,
    // and JPEG files encoded on the spot. The base fixture keeps the textures that Make returns
    // and destroys them, so a test must not destroy them itself.
    class ImageLoadTests : public ImageTextureTest
    {
    protected:
        // Copies width x height x bytes per pixel from the start of the store, so a 2 x 2 ARGB8
        // texture gives 16 bytes. The texture must already have a store with data.
        static std::vector<uint8_t> Pixels(Texture2D& texture)
        {
            const SharedTextureData* store = texture.GetSharedTextureData();
            const size_t size = size_t(store->GetWidth()) * store->GetHeight() * GetBytesPerPixelForTextureFormat(store->GetFormat());
            return std::vector<uint8_t>(store->GetData(), store->GetData() + size);
        }
        // The bytes up to the first scan's entropy-coded data (past the start-of-scan segment).
        static size_t JpegHeaderSize(const std::vector<uint8_t>& jpeg)
        {
            // Starts past the two-byte start-of-image marker. The i + 4 bound keeps the marker and
            // length reads below inside the file.
            for (size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == 0xFF;)
            {
                // A segment's big-endian length counts its own two bytes but not the marker's two,
                // hence the extra 2: a segment at i = 20 with length bytes 0x00 0x43 ends at 20 +
                // 2 + 67 = 89.
                const size_t end = i + 2 + ((size_t(jpeg[i + 2]) << 8) | jpeg[i + 3]);
                if (jpeg[i + 1] == 0xDA)
                    return end;
                i = end;
            }
            // Reached when no start-of-scan marker was met; the whole file then counts as header.
            return jpeg.size();
        }
        // 192 bytes are 8 x 8 pixels of 3 bytes.
        static std::vector<uint8_t> Placeholder() { return std::vector<uint8_t>(GetPlaceholderImage(), GetPlaceholderImage() + 192); }
        // A JPEG of a side x side pattern (at 64, its scan well past its tables), made by the module's
        // encoder.
        std::vector<uint8_t> PatternJpeg(int side = 64)
        {
            Image image(side, side, kTexFormatRGB8);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    // The values wrap modulo 256 (blue at x = 7, y = 0 is 259, stored as 3), so
                    // neighbouring pixels differ sharply and the scan has much to hold.
                    uint8_t* p = image.GetRowPtr(y) + x * 3;
                    p[0] = uint8_t(x * 4);
                    p[1] = uint8_t((x * y) ^ (y * 5));
                    p[2] = uint8_t(x * 37 + y * 11);
                }
            dynamic_array<uint8_t> bytes;
            // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that
            // returns void.
            EXPECT_TRUE(EncodeJpg(image, bytes, 90));
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        }
    };

    TEST_F(ImageLoadTests, APngBecomesARGBAtItsSizeWithTheBottomRowFirst)
    {
        TestPngDescription d;
        d.width = 2;
        d.height = 2;
        d.colorType = 6;
        d.rows = { 1, 2, 3, 4, 5, 6, 7, 8, /* bottom row: */ 9, 10, 11, 12, 13, 14, 15, 16 };
        const std::vector<uint8_t> png = MakeTestPng(d);
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
        ASSERT_TRUE(LoadImage(*texture, png.data(), png.size(), false, false));
        EXPECT_EQ(kTexFormatARGB8, texture->GetTextureFormat());
        EXPECT_EQ(2, texture->GetDataWidth());
        EXPECT_EQ(2, texture->GetDataHeight());
        // Two changes against the file's rows: the bottom row comes first, and alpha moves to the
        // front of each pixel. The file's RGBA 9, 10, 11, 12 thus becomes 12, 9, 10, 11 at the
        // start of the store.
        const std::vector<uint8_t> expected = { 12, 9, 10, 11, 16, 13, 14, 15, 4, 1, 2, 3, 8, 5, 6, 7 };
        EXPECT_EQ(expected, Pixels(*texture));

        // Cleared so that the count below covers the explicit upload alone. The texture stays
        // readable after it because the load's last argument was false.
        m_Device.ClearCalls();
        UploadLoadedImage(*texture);
        EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
        EXPECT_TRUE(texture->IsReadable());
    }

    TEST_F(ImageLoadTests, UndecodableBytesLeaveThePlaceholderAndFail)
    {
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::mt19937 random(7);
        std::vector<uint8_t> noise(300);
        for (uint8_t& byte : noise)
            byte = uint8_t(random());
        // Neither 0xFF nor 0x89, the first bytes of a JPEG and a PNG. The other two inputs do
        // begin with those bytes and go wrong later: 0xFF 0x00 is not start-of-image, and the PNG
        // signature breaks at its fourth byte.
        noise[0] = 0x12;
        std::vector<uint8_t> notJpeg = { 0xFF, 0x00, 0x11, 0x22, 0x33 };
        std::vector<uint8_t> notPng = { 0x89, 'P', 'N', 'X', 0, 0 };
        for (const std::vector<uint8_t>* bytes : { &noise, &notJpeg, &notPng })
        {
            Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
            EXPECT_FALSE(LoadImage(*texture, bytes->data(), bytes->size(), false, false));
            EXPECT_EQ(kTexFormatRGB8, texture->GetTextureFormat());
            EXPECT_EQ(8, texture->GetDataWidth());
            EXPECT_EQ(Placeholder(), Pixels(*texture));
        }
        // Null with size zero is valid input that fails like the rest. The last argument is true
        // here and takes effect even though the load fails: the store still holds the placeholder,
        // but the texture is no longer readable.
        Texture2D* empty = Make(4, 4, kTexFormatRGBA8);
        EXPECT_FALSE(LoadImage(*empty, nullptr, 0, false, true));
        EXPECT_EQ(Placeholder(), Pixels(*empty));
        EXPECT_FALSE(empty->IsReadable());
    }

    TEST_F(ImageLoadTests, PlaceholderIsARedQuestionMarkOnWhite)
    {
        const uint8_t* pixels = GetPlaceholderImage();
        // Reads the green byte, which is 0 in red and 255 in white. Row 0 is the bottom of the
        // picture, so the mark's dot is at row 0, columns 3 and 4, and its arc at row 7.
        auto red = [pixels](int row, int x) { return pixels[(row * 8 + x) * 3 + 1] == 0; };
        EXPECT_TRUE(red(0, 3) && red(0, 4) && !red(0, 2) && !red(2, 3));
        EXPECT_TRUE(red(7, 2) && red(7, 5) && !red(7, 1) && !red(7, 6));
        EXPECT_EQ(0xFF, pixels[0]);
    }

    TEST_F(ImageLoadTests, AJpegCutShortStillDecodes)
    {
        std::vector<uint8_t> jpeg = PatternJpeg();
        // Three quarters of the file ends inside the scan, so the header and its size are intact.
        // The decoder supplies an end-of-image marker where the bytes run out, and libjpeg fills
        // in the rest; only format and size are checked, not the pixels.
        jpeg.resize(jpeg.size() * 3 / 4);
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
        EXPECT_TRUE(LoadImage(*texture, jpeg.data(), jpeg.size(), false, false));
        EXPECT_EQ(kTexFormatRGB8, texture->GetTextureFormat());
        EXPECT_EQ(64, texture->GetDataWidth());
        EXPECT_EQ(64, texture->GetDataHeight());
    }

    TEST_F(ImageLoadTests, APngWithAWrongCrcLoads)
    {
        TestPngDescription d;
        d.width = 1;
        d.rows = { 10, 20, 30 };
        const std::vector<uint8_t> png = WithBrokenIdatCrc(MakeTestPng(d));
        // Proves that the helper really changed the file; otherwise the load below would pass on a
        // correct CRC and show nothing.
        ASSERT_NE(MakeTestPng(d), png);
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
        EXPECT_TRUE(LoadImage(*texture, png.data(), png.size(), false, false));
        EXPECT_EQ((std::vector<uint8_t>{ 255, 10, 20, 30 }), Pixels(*texture));
    }

    TEST_F(ImageLoadTests, LowBitPaletteWideAndGammaFilesBecomeARGB)
    {
        // libpng's expansions: 2-bit grey 0..3 scales to 0, 0x55, 0xAA, 0xFF; palette entries
        // take their tRNS alpha; 16-bit channels keep their high byte; a gAMA file is
        // corrected by the exponent 1 / (file gamma x screen gamma 2.0).
        const double gamma = 0.45455;
        // With this gamma the exponent is about 1.1, so 100 becomes about 91 and 200 about 195.
        auto corrected = [gamma](int v) { return std::pow(v / 255.0, 1.0 / (gamma * 2.0)) * 255.0; };
        struct Case
        {
            const char* name;
            TestPngDescription png;
            std::vector<double> argb;
        };
        std::vector<Case> cases(4);
        cases[0] = { "grey 2-bit", {}, { 255, 0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255 } };
        cases[0].png.width = 4;
        cases[0].png.bitDepth = 2;
        cases[0].png.colorType = 0;
        // 0x1B is 00 01 10 11 in binary: the four grey levels in order, packed into one byte.
        cases[0].png.rows = { 0x1B };
        cases[1] = { "palette with tRNS", {}, { 128, 10, 20, 30, 255, 40, 50, 60 } };
        cases[1].png.width = 2;
        cases[1].png.colorType = 3;
        cases[1].png.rows = { 0, 1 };
        cases[1].png.paletteRGB = { 10, 20, 30, 40, 50, 60 };
        // One alpha entry for two palette colours: index 0 gets 128, and index 1, past the end of
        // the list, stays opaque at 255.
        cases[1].png.transparency = { 128 };
        cases[2] = { "16-bit", {}, { 255, 0x12, 0x56, 0x9A } };
        cases[2].png.bitDepth = 16;
        cases[2].png.rows = { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC };
        cases[3] = { "gAMA", {}, { 255, corrected(100), corrected(150), corrected(200) } };
        cases[3].png.rows = { 100, 150, 200 };
        cases[3].png.gamma = gamma;
        for (const Case& c : cases)
        {
            const std::vector<uint8_t> png = MakeTestPng(c.png);
            Texture2D* texture = Make(2, 2, kTexFormatRGBA8);
            ASSERT_TRUE(LoadImage(*texture, png.data(), png.size(), false, false)) << c.name;
            const std::vector<uint8_t> pixels = Pixels(*texture);
            ASSERT_EQ(c.argb.size(), pixels.size()) << c.name;
            // The tolerance of 1 covers the rounding of the gamma results, which are fractions
            // here and whole bytes in the texture.
            for (size_t i = 0; i < pixels.size(); ++i)
                EXPECT_NEAR(c.argb[i], pixels[i], 1.0) << c.name << " byte " << i;
        }
    }

    TEST_F(ImageLoadTests, AHeaderPastTheSizeLimitIsRefusedBeforeItsPixels)
    {
        TestPngDescription d;
        // One past the limit of 16384 that the fixture sets. The row data is complete for this
        // width, so the size alone makes the load fail.
        d.width = 16385;
        d.rows.assign(16385 * 3, 0);
        const std::vector<uint8_t> png = MakeTestPng(d);
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
        TestLogCapture log;
        EXPECT_FALSE(LoadImage(*texture, png.data(), png.size(), false, false));
        const std::vector<std::string> errors = log.Errors();
        // Exactly one error is expected, so a second message from a later decoding step would fail
        // the test too.
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("Texture has out of range width / height", errors[0]);
        EXPECT_EQ(8, texture->GetDataWidth());
    }

    // A header's size beyond what the file's bytes can describe is refused before the texture
    // is sized for it: the PNG and JPEG bounds (ImageDecoder.h), each with a peak-allocation
    // check on the texture memory.
    TEST_F(ImageLoadTests, HeadersThatClaimMorePixelsThanTheBytesHoldAllocateNothing)
    {
        // One real row of 16384 one-bit pixels, 2048 bytes of zeros before compression. The header
        // is then rewritten to claim 16384 such rows, which would need 1 GiB as ARGB8.
        TestPngDescription row;
        row.width = 16384;
        row.bitDepth = 1;
        row.colorType = 0;
        row.rows.assign(16384 / 8, 0);
        const std::vector<uint8_t> jpeg = PatternJpeg(8);
        struct Case
        {
            const char* what;
            std::vector<uint8_t> bytes;
        };
        // The JPEG frame claims 2048 x 2048 = 4194304 blocks, which at eight blocks a byte needs
        // 524288 bytes of scan. The file cut after its header has no scan bytes, so even its
        // single 8 x 8 block is too many.
        const Case cases[] = {
            {"a PNG of one compressed row saying 16384 x 16384", WithPngHeaderSize(MakeTestPng(row), 16384, 16384)},
            {"a JPEG whose frame says 16384 x 16384", WithJpegFrameSize(jpeg, 16384, 16384)},
            {"a JPEG cut after its header", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + ptrdiff_t(JpegHeaderSize(jpeg)))},
        };
        BaseAllocator* pixels = GetMemoryManager().GetAllocator(kMemTexture);
        ASSERT_NE(nullptr, pixels);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            ASSERT_LT(c.bytes.size(), 1000u);
            Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
            // The peak may already be high from earlier work, so the bound is the larger of that
            // peak and 1 MiB above the current use: with 3 MiB in use, an old peak of 10 MiB gives
            // 10 and an old peak of 3 gives 4. Taken after Make, so the small starting texture is
            // already counted.
            const size_t peak = std::max(pixels->GetPeakAllocatedMemorySize(), pixels->GetAllocatedMemorySize() + (1u << 20));
            EXPECT_FALSE(LoadImage(*texture, c.bytes.data(), c.bytes.size(), false, false));
            EXPECT_LE(pixels->GetPeakAllocatedMemorySize(), peak) << "no texture beyond 1 MiB";
            EXPECT_EQ(Placeholder(), Pixels(*texture));
        }
    }

    // The bounds keep what real files do: the flattest rows libpng writes (a 4096 x 4096 1-bit
    // PNG of zeros) and the flattest JPEG the encoder writes (1024 x 1024 of one grey) load.
    TEST_F(ImageLoadTests, TheFlattestFilesTheEncodersWriteStillLoad)
    {
        TestPngDescription flat;
        flat.width = flat.height = 4096;
        flat.bitDepth = 1;
        flat.colorType = 0;
        // Rows are packed eight pixels to a byte: 512 bytes each, 2 MiB in all.
        flat.rows.assign(size_t(4096 / 8) * 4096, 0);
        const std::vector<uint8_t> png = MakeTestPng(flat);
        Texture2D* fromPng = Make(4, 4, kTexFormatRGBA8);
        EXPECT_TRUE(LoadImage(*fromPng, png.data(), png.size(), false, false)) << png.size() << " bytes";
        EXPECT_EQ(4096, fromPng->GetDataWidth());

        // 1024 x 1024 is 128 x 128 = 16384 blocks, so the decoder's bound of eight blocks a byte
        // asks for at least 2048 bytes after the header. Lowering that bound risks refusing files
        // like this one.
        Image grey(1024, 1024, kTexFormatRGB8);
        std::memset(grey.GetImageData(), 0x80, size_t(grey.GetRowBytes()) * 1024);
        dynamic_array<uint8_t> jpeg;
        ASSERT_TRUE(EncodeJpg(grey, jpeg, 75));
        Texture2D* fromJpeg = Make(4, 4, kTexFormatRGBA8);
        EXPECT_TRUE(LoadImage(*fromJpeg, jpeg.data(), jpeg.size(), false, false)) << jpeg.size() << " bytes";
        EXPECT_EQ(1024, fromJpeg->GetDataWidth());
    }

    TEST_F(ImageLoadTests, TheCompressHintKeepsTheDecodedPixels)
    {
        GetGraphicsCaps().formatCaps[101] |= 1u;
        TestPngDescription d;
        d.rows = { 1, 2, 3 };
        const std::vector<uint8_t> png = MakeTestPng(d);
        // The texture starts in a compressed format and the hint below is true, yet the result
        // must be plain ARGB8 with the exact file values.
        Texture2D* texture = Make(4, 4, kTexFormatDXT1);
        EXPECT_TRUE(LoadImage(*texture, png.data(), png.size(), true, false));
        EXPECT_EQ(kTexFormatARGB8, texture->GetTextureFormat());
        EXPECT_EQ((std::vector<uint8_t>{ 255, 1, 2, 3 }), Pixels(*texture));
    }

    // The counterpart of the PNG test that passes false: the load succeeds, and the texture then
    // offers neither reading nor reloading.
    TEST_F(ImageLoadTests, MarkNonReadableDropsReadability)
    {
        const std::vector<uint8_t> jpeg = PatternJpeg();
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
        EXPECT_TRUE(LoadImage(*texture, jpeg.data(), jpeg.size(), false, true));
        EXPECT_FALSE(texture->IsReadable());
        EXPECT_FALSE(texture->CanReload());
    }
}
