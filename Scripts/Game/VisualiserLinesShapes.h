#pragma once
// What Game.VisualiserLines draws after its camera rendered, in world units: three horizontal
// lines in the networked transform visualiser's colours (its target line white, its own right
// direction yellow, the target rotation's green). Shared by the behaviour and the probes of the
// scene that shows it.
namespace GameNames
{
struct VisualiserLine
{
    float x0, x1, y;
    float r, g, b;
};

inline constexpr int kVisualiserLineCount = 3;
// At y + 0.5 under a camera of a pixel a unit with its origin on a pixel corner: through pixel
// centres.
inline constexpr VisualiserLine kVisualiserLines[kVisualiserLineCount] = {
    {-24.0f, 24.0f, 12.5f, 1.0f, 1.0f, 1.0f},
    {-24.0f, 8.0f, 0.5f, 1.0f, 0.92156863f, 0.015686275f},
    {-8.0f, 24.0f, -11.5f, 0.0f, 1.0f, 0.0f},
};
}
