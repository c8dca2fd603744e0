/*
 * Reads the ink probes of a probes file and checks the bounding box of a frame's ink against the
 * one wanted. ReadInkProbe keeps the area inside the frame, which FindInkBox relies on when it
 * indexes the pixels unchecked. CheckInkProbe compares what FindInkBox found with the probe's box
 * and describes both when they differ.
 */
#include "Tools/SpriteKitScene/KitInkProbes.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Lets a zero width or height through, which a box needs to ask for no ink; ReadInkProbe therefore
// tests the area's size itself.
bool Inside(const int rect[4], int width, int height)
{
    // In 64 bits: a file's numbers may be near the int's limit.
    return rect[0] >= 0 && rect[1] >= 0 && rect[2] >= 0 && rect[3] >= 0 && int64_t(rect[0]) + rect[2] <= width && int64_t(rect[1]) + rect[3] <= height;
}

bool Empty(const int box[4])
{
    return box[2] == 0 || box[3] == 0;
}

std::string Describe(const int box[4])
{
    if (Empty(box))
        return "none";
    return std::to_string(box[2]) + " x " + std::to_string(box[3]) + " at " + std::to_string(box[0]) + ", " + std::to_string(box[1]);
}
} // namespace

bool ReadInkProbe(std::istream& words, int frames, int width, int height, KitInkProbeLine& probe)
{
    words >> probe.frame;
    for (int& v : probe.area)
        words >> v;
    for (int& v : probe.background)
        words >> v;
    words >> probe.tolerance;
    for (int& v : probe.box)
        words >> v;
    words >> probe.slack;
    if (!words)
        return false;
    std::getline(words >> std::ws, probe.what);
    return probe.frame >= 1 && probe.frame <= frames && probe.area[2] > 0 && probe.area[3] > 0 && Inside(probe.area, width, height) &&
           Inside(probe.box, width, height) && probe.tolerance >= 0 && probe.slack >= 0;
}

void FindInkBox(const uint8_t* rgba, int width, const KitInkProbeLine& probe, int box[4])
{
    const int* area = probe.area;
    // The box starts inside out, left on the area's right edge and right on its left edge, so the
    // first ink pixel sets all four. Right and top lie one past the last ink pixel.
    int left = area[0] + area[2], bottom = area[1] + area[3], right = area[0], top = area[1];
    for (int y = area[1]; y < area[1] + area[3]; ++y)
        for (int x = area[0]; x < area[0] + area[2]; ++x)
        {
            const uint8_t* pixel = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            bool ink = false;
            for (int c = 0; c < 4; ++c)
                ink = ink || std::abs(int(pixel[c]) - probe.background[c]) > probe.tolerance;
            if (!ink)
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            bottom = std::min(bottom, y);
            top = std::max(top, y + 1);
        }
    // One axis is enough: any ink pixel puts right above left and top above bottom.
    const bool none = left >= right;
    box[0] = none ? 0 : left;
    box[1] = none ? 0 : bottom;
    box[2] = none ? 0 : right - left;
    box[3] = none ? 0 : top - bottom;
}

std::string CheckInkProbe(const uint8_t* rgba, int width, const KitInkProbeLine& probe)
{
    int found[4];
    FindInkBox(rgba, width, probe, found);
    // Edges compared in 64 bits: a box's edge may be near the int's limit.
    auto near = [&](int64_t a, int64_t b) { return std::abs(a - b) <= probe.slack; };
    const int* want = probe.box;
    // Emptiness is settled without the slack, so missing or unwanted ink fails however large it
    // is. Otherwise edges are compared, not sizes: 4 x 5 found at 3, 2 against 5 x 5 wanted at 2,
    // 2 has left edges 3 and 2 and right edges both 7, which a slack of 1 accepts.
    const bool same = Empty(want) ? Empty(found)
                                  : !Empty(found) && near(found[0], want[0]) && near(found[1], want[1]) && near(int64_t(found[0]) + found[2], int64_t(want[0]) + want[2]) &&
                                        near(int64_t(found[1]) + found[3], int64_t(want[1]) + want[3]);
    if (same)
        return {};
    const std::string within = probe.slack > 0 && !Empty(want) ? " (each edge within " + std::to_string(probe.slack) + ")" : "";
    return "the ink in frame " + std::to_string(probe.frame) + " within " + Describe(probe.area) + " is " + Describe(found) + ", want " +
           Describe(want) + within + ": " + probe.what;
}
