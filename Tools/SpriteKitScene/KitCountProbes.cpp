/*
 * Reads the count probes of a probes file and checks a captured frame against them. ReadCountProbe
 * refuses a probe whose frame, area, channel or range is out of bounds, and the other two
 * functions rely on that: they index the pixels and the channel names unchecked. CheckCountProbe
 * counts through CountDominantPixels and words the failure.
 */
#include "Tools/SpriteKitScene/KitCountProbes.h"

#include <algorithm>

bool ReadCountProbe(std::istream& words, int frames, int width, int height, KitCountProbeLine& probe)
{
    words >> probe.frame;
    for (int& v : probe.area)
        words >> v;
    words >> probe.channel >> probe.min >> probe.max;
    if (!words)
        return false;
    // Read after the stream test, so a line without a description is still good and leaves what
    // empty.
    std::getline(words >> std::ws, probe.what);
    const int* a = probe.area;
    // In 64 bits: a file's numbers may be near the int's limit.
    const bool inside = a[0] >= 0 && a[1] >= 0 && a[2] > 0 && a[3] > 0 && int64_t(a[0]) + a[2] <= width && int64_t(a[1]) + a[3] <= height;
    return probe.frame >= 1 && probe.frame <= frames && inside && probe.channel >= 0 && probe.channel <= 2 && probe.min >= 0 && probe.min <= probe.max;
}

int CountDominantPixels(const uint8_t* rgba, int width, const int area[4], int channel)
{
    int count = 0;
    for (int y = area[1]; y < area[1] + area[3]; ++y)
        for (int x = area[0]; x < area[0] + area[2]; ++x)
        {
            const uint8_t* pixel = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const int value = pixel[channel];
            const int others = std::max(pixel[(channel + 1) % 3], pixel[(channel + 2) % 3]);
            // The strict test against the double keeps mixed colours out: (180, 30, 30) counts as
            // red since 180 > 60, (200, 120, 0) does not since 200 < 240.
            count += value >= 24 && value > 2 * others ? 1 : 0;
        }
    return count;
}

std::string CheckCountProbe(const uint8_t* rgba, int width, const KitCountProbeLine& probe)
{
    const int count = CountDominantPixels(rgba, width, probe.area, probe.channel);
    if (count >= probe.min && count <= probe.max)
        return {};
    static const char* const kNames[3] = { "red", "green", "blue" };
    return "frame " + std::to_string(probe.frame) + " has " + std::to_string(count) + " " + kNames[probe.channel] + " pixels, want " + std::to_string(probe.min) +
           " to " + std::to_string(probe.max) + ": " + probe.what;
}
