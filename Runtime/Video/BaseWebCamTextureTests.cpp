// A test webcam's 4 x 2 RGBA frame copied into other formats, and the two refusals.
#include "Runtime/Video/BaseWebCamTexture.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Stands in for a running camera with a fixed frame; only the playing flag is meant to vary
// between cases.
class TestWebCam final : public BaseWebCamTexture
{
public:
    bool IsPlaying() const override { return playing; }
    int GetWidth() const override { return 4; }
    int GetHeight() const override { return 2; }
    int GetPixelFormat() const override { return kTexFormatRGBA8; }
    const void* GetCurrentFrameData() const override { return frame.data(); }

    bool playing = true;
    // Pixel i is (10 i + 1, 10 i + 2, 10 i + 3, 10 i + 4).
    std::vector<uint8_t> frame = [] {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 8; ++i)
            for (int c = 1; c <= 4; ++c)
                bytes.push_back(uint8_t(10 * i + c));
        return bytes;
    }();
};
} // namespace

TEST(BaseWebCamTextureTests, TheFrameIsConvertedIntoTheDestinationFormat)
{
    TestWebCam webcam;
    // The fill value 0xEE (238) lies outside the frame's values, which run from 1 to 74, so a byte
    // the copy failed to write cannot pass for a pixel.
    std::vector<uint8_t> argb(4 * 2 * 4, 0xEE);
    ASSERT_TRUE(webcam.CopyPixels(kTexFormatARGB8, argb.data(), argb.size()));
    std::vector<uint8_t> rgb(4 * 2 * 3, 0xEE);
    ASSERT_TRUE(webcam.CopyPixels(kTexFormatRGB8, rgb.data(), rgb.size()));
    for (int i = 0; i < 8; ++i)
    {
        // Pixel 1 is 11, 12, 13, 14 in the source, so it must arrive as 14, 11, 12, 13 in ARGB and
        // as 11, 12, 13 in RGB, where alpha is dropped.
        const uint8_t r = uint8_t(10 * i + 1), g = uint8_t(10 * i + 2), b = uint8_t(10 * i + 3), a = uint8_t(10 * i + 4);
        EXPECT_EQ((std::vector<uint8_t>{a, r, g, b}), std::vector<uint8_t>(argb.begin() + 4 * i, argb.begin() + 4 * i + 4)) << "pixel " << i;
        EXPECT_EQ((std::vector<uint8_t>{r, g, b}), std::vector<uint8_t>(rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3)) << "pixel " << i;
    }
}

TEST(BaseWebCamTextureTests, NotRunningOrATooSmallBufferIsRefusedAndLeavesTheBuffer)
{
    TestWebCam webcam;
    struct Row
    {
        const char* what;
        bool playing;
        size_t size;
        const char* error;
    };
    // A full ARGB frame takes 4 * 2 * 4 = 32 bytes. The first row passes that size, so only the
    // stopped webcam can cause its refusal; the second is short by one byte.
    const Row rows[] = {
        {"not running", false, 32, "Cannot get pixels when webcam is not running"},
        {"one byte too small", true, 31, "Buffer is too small to get image data"},
    };
    for (const Row& row : rows)
    {
        webcam.playing = row.playing;
        // The real buffer has 32 bytes in both cases; only the size passed to CopyPixels differs,
        // so the whole buffer can be compared afterwards.
        std::vector<uint8_t> buffer(32, 0xEE);
        TestLogCapture log;
        EXPECT_FALSE(webcam.CopyPixels(kTexFormatARGB8, buffer.data(), row.size)) << row.what;
        EXPECT_EQ(std::vector<uint8_t>(32, 0xEE), buffer) << row.what;
        ASSERT_EQ(1u, log.Count()) << row.what;
        EXPECT_EQ(row.error, log.Messages()[0]) << row.what;
        EXPECT_EQ("Runtime/Video/BaseWebCamTexture", log.Files()[0]) << row.what;
    }
}
