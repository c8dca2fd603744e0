#include "Runtime/Graphics/GraphicsRegistration.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/NativeTextureDecoder.h"

#include <gtest/gtest.h>

#include <vector>

// The test main registers as start-up does: the image routines then reach the block decoder.
TEST(GraphicsRegistrationTests, InstallsTheBlockDecoderForTheImageRoutines)
{
    const std::vector<uint8_t> block(8, 0);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0xAB);
    EXPECT_TRUE(DecodeNativeTexture(kTexFormatETC2_RGB, kTexFormatRGBA8, 4, 4, block.data(), block.size(), 4, 4, pixels.data()));
    EXPECT_EQ(pixels[3], 255);
    EXPECT_FALSE(DecodeNativeTexture(kTexFormatETC2_RGB, kTexFormatRGBA4, 4, 4, block.data(), block.size(), 4, 4, pixels.data()));
}
