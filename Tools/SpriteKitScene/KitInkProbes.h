#pragma once
// The capture check's ink probes (KitScene.h: KitInkProbe): the line the probes file holds and
// the check of a frame against it. Ink is every pixel of the probe's area that differs from its
// background by more than its tolerance in some channel; its bounding box must be the probe's
// box (each edge within the probe's slack of it), or empty when the box is. A text's ink is found
// without its grey levels.

#include <cstdint>
#include <istream>
#include <string>

struct KitInkProbeLine
{
    int frame = 0;
    int area[4] = {}; // x, y, width, height from the frame's lower left pixel
    int background[4] = {};
    int tolerance = 0;
    int box[4] = {}; // width or height 0: no ink
    int slack = 0;   // how far each edge of the ink's box may lie from the box's
    std::string what;
};

// Reads the words after "ink" (frame, area, background, tolerance, box, slack, what); false when
// one is missing, the area lies outside a width x height frame of frames frames, a box outside it
// or the tolerance or slack is negative.
bool ReadInkProbe(std::istream& words, int frames, int width, int height, KitInkProbeLine& probe);

// The ink's box in the area of an RGBA frame (rows bottom first), written to box; all 0 for none.
void FindInkBox(const uint8_t* rgba, int width, const KitInkProbeLine& probe, int box[4]);

// Empty when the frame's ink in the probe's area has the probe's box; else what is wrong.
std::string CheckInkProbe(const uint8_t* rgba, int width, const KitInkProbeLine& probe);
