// The capture check's count probes on a small picture: only pixels one channel dominates count,
// dark and mixed ones do not, the area bounds the count, and the probe lines the check refuses.
#include "Tools/SpriteKitScene/KitCountProbes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace
{
constexpr int kWidth = 6, kHeight = 4;

// Blue background; red at x 0..2 of rows 0 and 1, one dark red (20, 0, 0) and one orange
// (200, 120, 0) pixel, two green pixels on row 3.
std::vector<uint8_t> Frame()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    const auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            set(x, y, 0, 0, 64);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            set(x, y, 180, 30, 30);
    set(4, 0, 20, 0, 0);
    set(5, 0, 200, 120, 0);
    set(1, 3, 10, 90, 5);
    set(2, 3, 0, 255, 0);
    return pixels;
}
} // namespace

TEST(KitCountProbesTests, OnlyPixelsOneChannelDominatesCountInsideTheArea)
{
    const std::vector<uint8_t> frame = Frame();
    const int all[4] = { 0, 0, kWidth, kHeight };
    EXPECT_EQ(6, CountDominantPixels(frame.data(), kWidth, all, 0));
    EXPECT_EQ(2, CountDominantPixels(frame.data(), kWidth, all, 1));
    EXPECT_EQ(kWidth * kHeight - 10, CountDominantPixels(frame.data(), kWidth, all, 2));
    const int corner[4] = { 1, 1, 2, 3 };
    EXPECT_EQ(2, CountDominantPixels(frame.data(), kWidth, corner, 0));

    KitCountProbeLine probe;
    probe.frame = 1;
    std::copy(all, all + 4, probe.area);
    probe.channel = 0;
    probe.min = 6;
    probe.max = 6;
    EXPECT_EQ("", CheckCountProbe(frame.data(), kWidth, probe));
    probe.min = 7;
    probe.max = 9;
    probe.what = "the sphere";
    EXPECT_EQ("frame 1 has 6 red pixels, want 7 to 9: the sphere", CheckCountProbe(frame.data(), kWidth, probe));
}

TEST(KitCountProbesTests, MalformedLinesAreRefused)
{
    struct Case
    {
        const char* words;
        bool good;
    };
    const Case cases[] = {
        { "1 0 0 6 4 1 0 10 green", true },
        { "2 0 0 6 4 1 0 10", true },
        { "3 0 0 6 4 1 0 10 past the run's frames", false },
        { "1 1 0 6 4 1 0 10 past the frame's right edge", false },
        { "1 0 0 0 4 1 0 10 an empty area", false },
        { "1 0 0 6 4 3 0 10 no such channel", false },
        { "1 0 0 6 4 1 5 4 min above max", false },
        { "1 0 0 6 4 1 0", false },
    };
    for (const Case& c : cases)
    {
        std::istringstream words(c.words);
        KitCountProbeLine probe;
        EXPECT_EQ(c.good, ReadCountProbe(words, 2, kWidth, kHeight, probe)) << c.words;
    }
}
