// The capture check's ink probes on small pictures: the ink's box found without grey levels
// below the tolerance, a box one pixel off on any side refused (let through by as much slack, not
// more), ink asked at single pixels, and the probe lines the check refuses.
#include "Tools/SpriteKitScene/KitInkProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace
{
constexpr int kWidth = 12, kHeight = 9;
constexpr uint8_t kBackground[4] = {20, 40, 60, 255};
constexpr int kTolerance = 8;

// A 12 x 9 frame of background with a glyph: a bar at x 3..5 (3 columns) and y 2..6 with a foot
// at x 6, y 2; a pixel exactly the tolerance off the background (not ink) at 8, 7; and ink at
// 10, 4 outside the probes' area.
class InkFrame
{
public:
    InkFrame() : m_Pixels(size_t(kWidth) * kHeight * 4)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                Set(x, y, kBackground[0], kBackground[1], kBackground[2]);
        for (int y = 2; y <= 6; ++y)
            for (int x = 3; x <= 5; ++x)
                Set(x, y, 200, 200, 200);
        Set(6, 2, 120, 130, 140);
        Set(8, 7, kBackground[0], kBackground[1] + kTolerance, kBackground[2]);
        Set(10, 4, 250, 250, 250);
    }
    const uint8_t* Data() const { return m_Pixels.data(); }
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t* p = &m_Pixels[(size_t(y) * kWidth + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }

private:
    std::vector<uint8_t> m_Pixels;
};

KitInkProbeLine Probe(std::vector<int> area, std::vector<int> box)
{
    KitInkProbeLine probe;
    probe.frame = 1;
    std::copy(area.begin(), area.end(), probe.area);
    std::copy(kBackground, kBackground + 4, probe.background);
    probe.tolerance = kTolerance;
    std::copy(box.begin(), box.end(), probe.box);
    probe.what = "the glyph";
    return probe;
}
} // namespace

TEST(KitInkProbes, TheBoxIsTheInkAboveTheToleranceInsideTheArea)
{
    const InkFrame frame;
    const KitInkProbeLine probe = Probe({0, 0, 10, 9}, {3, 2, 4, 5});
    int box[4];
    FindInkBox(frame.Data(), kWidth, probe, box);
    EXPECT_EQ((std::vector<int>{3, 2, 4, 5}), std::vector<int>(box, box + 4)) << "the faint pixel and the ink outside the area are left out";
    EXPECT_EQ("", CheckInkProbe(frame.Data(), kWidth, probe));

    // Just above the tolerance, the faint pixel is ink and widens the box.
    InkFrame fainter;
    fainter.Set(8, 7, kBackground[0], kBackground[1] + kTolerance + 1, kBackground[2]);
    EXPECT_EQ("", CheckInkProbe(fainter.Data(), kWidth, Probe({0, 0, 10, 9}, {3, 2, 6, 6})));
}

TEST(KitInkProbes, ABoxOnePixelOffOnAnySideFails)
{
    const InkFrame frame;
    const std::vector<std::vector<int>> wrong = {
        {2, 2, 5, 5}, {4, 2, 3, 5}, // left edge out, in
        {3, 2, 5, 5}, {3, 2, 3, 5}, // right edge out, in
        {3, 1, 4, 6}, {3, 3, 4, 4}, // bottom edge out, in
        {3, 2, 4, 6}, {3, 2, 4, 4}, // top edge out, in
        {0, 0, 0, 0},               // none
    };
    for (const std::vector<int>& box : wrong)
    {
        const std::string failure = CheckInkProbe(frame.Data(), kWidth, Probe({0, 0, 10, 9}, box));
        EXPECT_NE(std::string::npos, failure.find("is 4 x 5 at 3, 2")) << box[0] << " " << box[1] << " " << box[2] << " " << box[3] << ": " << failure;
        EXPECT_NE(std::string::npos, failure.find("the glyph")) << failure;
    }
}

TEST(KitInkProbes, SlackLetsEachEdgeMoveThatFarAndNoFurther)
{
    // The ink is 4 x 5 at 3, 2; with a slack of 1 each edge may be a pixel off, not two.
    const InkFrame frame;
    struct Case
    {
        std::vector<int> box;
        bool passes;
    };
    const Case cases[] = {
        {{2, 2, 5, 5}, true},  {{4, 2, 3, 5}, true},  {{3, 1, 4, 6}, true},  {{3, 2, 5, 6}, true}, {{2, 1, 6, 7}, true},
        {{1, 2, 6, 5}, false}, {{3, 2, 2, 5}, false}, {{3, 4, 4, 3}, false}, {{3, 2, 4, 8}, false}, {{0, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        KitInkProbeLine probe = Probe({0, 0, 10, 9}, c.box);
        probe.slack = 1;
        const std::string failure = CheckInkProbe(frame.Data(), kWidth, probe);
        EXPECT_EQ(c.passes, failure.empty()) << c.box[0] << " " << c.box[1] << " " << c.box[2] << " " << c.box[3] << ": " << failure;
    }
    // No ink where some is wanted fails at any slack.
    KitInkProbeLine blank = Probe({0, 0, 2, 2}, {0, 0, 1, 1});
    blank.slack = 5;
    EXPECT_NE("", CheckInkProbe(frame.Data(), kWidth, blank));
}

TEST(KitInkProbes, OnePixelAreasAskWhetherItHoldsInk)
{
    const InkFrame frame;
    struct Case
    {
        int x, y;
        bool ink;
    };
    for (const Case c : {Case{4, 4, true}, Case{6, 2, true}, Case{6, 3, false}, Case{8, 7, false}, Case{0, 0, false}})
    {
        const std::vector<int> pixel = {c.x, c.y, 1, 1};
        EXPECT_EQ(c.ink, CheckInkProbe(frame.Data(), kWidth, Probe(pixel, pixel)).empty()) << c.x << ", " << c.y;
        EXPECT_EQ(!c.ink, CheckInkProbe(frame.Data(), kWidth, Probe(pixel, {0, 0, 0, 0})).empty()) << c.x << ", " << c.y;
    }
}

TEST(KitInkProbes, ProbeLinesOutsideTheRunOrTheScreenAreRefused)
{
    struct Case
    {
        const char* words;
        bool read;
    };
    const Case cases[] = {
        {"2 0 0 12 9 20 40 60 255 8 3 2 4 5 0 the glyph", true},
        {"2 0 0 12 9 20 40 60 255 8 3 2 4 5 2 the glyph, two pixels' slack", true},
        {"2 11 8 1 1 20 40 60 255 0 0 0 0 0 0 the last pixel, empty", true},
        {"0 0 0 12 9 20 40 60 255 8 3 2 4 5 0 x", false},  // frame 0
        {"4 0 0 12 9 20 40 60 255 8 3 2 4 5 0 x", false},  // past the run's 3 frames
        {"2 1 0 12 9 20 40 60 255 8 3 2 4 5 0 x", false},  // area past the right edge
        {"2 0 0 12 0 20 40 60 255 8 3 2 4 5 0 x", false},  // an empty area
        {"2 0 0 12 9 20 40 60 255 8 3 2 4 8 0 x", false},  // box past the top
        {"2 2147483647 0 2147483647 9 20 40 60 255 8 3 2 4 5 0 x", false}, // an area whose end passes the int
        {"2 0 0 12 9 20 40 60 255 -1 3 2 4 5 0 x", false}, // a negative tolerance
        {"2 0 0 12 9 20 40 60 255 8 3 2 4 5 -1 x", false}, // a negative slack
        {"2 0 0 12 9 20 40 60 255 8 3 2 4 5", false},      // a word missing
    };
    for (const Case& c : cases)
    {
        std::istringstream words(c.words);
        KitInkProbeLine probe;
        EXPECT_EQ(c.read, ReadInkProbe(words, 3, kWidth, kHeight, probe)) << c.words;
        if (c.read)
            EXPECT_FALSE(probe.what.empty());
    }
}
