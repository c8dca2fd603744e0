#pragma once
// The capture check's count probes (KitScene.h: KitCountProbe): the line the probes file holds
// and the check of a frame against it. A pixel counts when one colour channel dominates it: at
// least 24 and more than twice each of the other two. The count of such pixels in the probe's
// area must lie in [min, max]: a dithered cross-fade's share of each colour, say.

#include <cstdint>
#include <istream>
#include <string>

struct KitCountProbeLine
{
    int frame = 0;
    int area[4] = {}; // x, y, width, height from the frame's lower left pixel
    int channel = 0;  // 0 red, 1 green, 2 blue
    int min = 0, max = 0;
    std::string what;
};

// Reads the words after "count" (frame, area, channel, min, max, what); false when one is
// missing, the area lies outside a width x height frame of frames frames, or min > max.
bool ReadCountProbe(std::istream& words, int frames, int width, int height, KitCountProbeLine& probe);

// The pixels of the area of an RGBA frame (rows bottom first) that the channel dominates.
int CountDominantPixels(const uint8_t* rgba, int width, const int area[4], int channel);

// Empty when the frame's count lies in the probe's range; else what is wrong.
std::string CheckCountProbe(const uint8_t* rgba, int width, const KitCountProbeLine& probe);
