// libFuzzer target: outlines traced, simplified and tessellated from arbitrary pixels and
// settings. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/2D/Outline/OutlineSet.h"

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Eight bytes of settings, then the alpha of each pixel (the rest transparent).
    if (size < 8)
        return 0;
    // Sizes run from 0 to 32, so empty images are covered too.
    const int width = data[0] % 33;
    const int height = data[1] % 33;
    const uint8_t tolerance = data[2];
    const int holeDetection = data[3] & 1;
    const int extrude = data[4] % 5;
    const int method = data[5] & 1;
    // 0 to 254 map evenly onto [0, 1]; 255 selects automatic detail.
    const float detail = data[6] == 255 ? -1.0f : float(data[6]) / 254.0f;
    const float offset = float(data[7] % 4);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < size_t(width) * size_t(height) && 8 + i < size; ++i)
        pixels[i * 4 + 3] = data[8 + i];

    // A fresh set for each input, since Generate appends to the contours already there.
    OutlineSet set;
    set.Generate(pixels.data(), width, height, tolerance, holeDetection, extrude, method, detail, offset);
    for (const OutlineContour& contour : set.GetContours())
    {
        for (const OutlineVertex& v : contour.m_Points)
        {
            // A NaN or infinite coordinate traps, which the fuzzer records as a crash.
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                __builtin_trap();
        }
    }
    Rectf bounds;
    // GetBounds must succeed exactly when there is at least one contour.
    if (set.GetBounds(bounds) != !set.GetContours().empty())
        __builtin_trap();
    dynamic_array<Vector2f> vertices(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    // The result can be ignored: a failed call leaves both outputs empty, and the loop below then
    // has nothing to check.
    set.Tessellate(vertices, indices, true);
    for (uint16_t index : indices)
    {
        if (index >= vertices.size())
            __builtin_trap();
    }
    return 0;
}
