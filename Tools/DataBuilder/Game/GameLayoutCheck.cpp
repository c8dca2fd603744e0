// GameLayoutCheck: checks captured frames of the game on any screen size for what a player must
// see: the board's floor row and the bottle, and popup text inside its window. The kit camera
// contains the reference phone's pixels in the screen and the UI root fits the design's height,
// so the places follow from the screen's size alone.
//
//     GameLayoutCheck --board <capture.png>
//         the bottle's bottom wall shows under every column of row 0 (so no control covers the
//         floor row), its side walls beside row 0, the neck's walls beside its top row, and the
//         neck's top and the bottom wall lie inside the notched phone's safe area and above the
//         on-screen controls
//     GameLayoutCheck --popup <capture.png> <name>
//         a popup window at rest, centred: found by its face's colour; no ink (a pixel lighter
//         than any of the window's own sprites) in a strip astride its left or right side (from a
//         little outside it to half the text's margin inside)
//
// Exit 0 when all hold; 1 with the wrong pixels on standard error; 2 on bad arguments.

#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/Game/GameBoardScene.h"
#include "Tools/DataBuilder/Game/GameBoardUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace GameBoard;

constexpr int kTolerance = 8;
// The notched phone's safe area, in design units from the top and the bottom.
constexpr float kSafeTop = kNotchInset, kSafeBottom = 34.0f;
// Lighter than the panel, the buttons, the switch tracks and knobs: the labels' white ink and its
// filtered edges.
constexpr int kInkLuminance = 170;
// The strip astride a window's side that text keeps clear of, in design units: a little outside,
// and half the text's margin inside.
constexpr float kEdgeOutside = 3.0f, kEdgeInside = float(kTextMargin) / 2.0f;

struct Picture
{
    std::vector<uint8_t> rows; // bottom first
    int width = 0, height = 0;
    // y from the top.
    const uint8_t* At(int x, int y) const { return &rows[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

bool Near(const uint8_t* pixel, KitTexel expected)
{
    return std::abs(pixel[0] - expected.r) <= kTolerance && std::abs(pixel[1] - expected.g) <= kTolerance &&
           std::abs(pixel[2] - expected.b) <= kTolerance;
}

int Luminance(const uint8_t* pixel)
{
    return (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000;
}

std::string Describe(const uint8_t* pixel)
{
    return "(" + std::to_string(pixel[0]) + ", " + std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + ")";
}

// The board's world through the kit camera, which contains the reference phone's pixels.
struct BoardView
{
    float pixelsPerUnit;
    int width, height;
    explicit BoardView(const Picture& picture)
        : pixelsPerUnit(kPixelsPerUnit * std::min(float(picture.width) / float(kScreenWidth), float(picture.height) / float(kScreenHeight))),
          width(picture.width), height(picture.height)
    {
    }
    // Pixels from the left and from the top.
    float X(float x) const { return float(width) / 2.0f + (x - kCameraX) * pixelsPerUnit; }
    float Y(float y) const { return float(height) / 2.0f - (y - kCameraY) * pixelsPerUnit; }
};

// Design units of the UI, which fits the design's height: from the screen's centre, y up.
struct UiView
{
    float scale;
    int width, height;
    explicit UiView(const Picture& picture) : scale(float(picture.height) / float(kUiHeight)), width(picture.width), height(picture.height) {}
    float X(float x) const { return float(width) / 2.0f + x * scale; }
    float Y(float y) const { return float(height) / 2.0f - y * scale; }
};

class Report
{
public:
    explicit Report(const char* path) : m_Path(path) {}
    void Fail(const std::string& what)
    {
        ++m_Wrong;
        std::fprintf(stderr, "GameLayoutCheck: %s: %s\n", m_Path, what.c_str());
    }
    int wrong() const { return m_Wrong; }

private:
    const char* m_Path;
    int m_Wrong = 0;
};

// The bottle's cell edges in world units: cells centred on their points from the board's corner.
float CellLeft(int column) { return kBoardX + (float(column) - 0.5f) * kCellSize; }
float CellBottom(int row) { return kBoardY + (float(row) - 0.5f) * kCellSize; }
constexpr float kWall = kCellSize / float(GameArt::kBottleTexels);

void ExpectWall(const Picture& picture, Report& report, float x, float y, const std::string& what)
{
    const int px = int(std::floor(x)), py = int(std::floor(y));
    if (!picture.Inside(px, py))
        return report.Fail(what + " lies off the screen at (" + std::to_string(px) + ", " + std::to_string(py) + ")");
    if (!Near(picture.At(px, py), GameArt::kBottleWall))
        report.Fail(what + " at (" + std::to_string(px) + ", " + std::to_string(py) + ") is " + Describe(picture.At(px, py)) + ", not the wall");
}

int CheckBoard(const Picture& picture, const char* path)
{
    Report report(path);
    const BoardView board(picture);
    const UiView ui(picture);
    const int rows = kRows + kNeckHeight;
    const float wallY = CellBottom(0) - kWall / 2.0f;
    for (int column = 0; column < kColumns; ++column)
        ExpectWall(picture, report, board.X(CellLeft(column) + kCellSize / 2.0f), board.Y(wallY),
                   "the bottom wall under row 0's column " + std::to_string(column));
    const float rowMiddle = CellBottom(0) + kCellSize / 2.0f;
    ExpectWall(picture, report, board.X(CellLeft(0) - kWall / 2.0f), board.Y(rowMiddle), "the left wall beside row 0");
    ExpectWall(picture, report, board.X(CellLeft(kColumns) + kWall / 2.0f), board.Y(rowMiddle), "the right wall beside row 0");
    const int neckLeft = (kColumns - kNeckWidth) / 2;
    const float neckMiddle = CellBottom(rows - 1) + kCellSize / 2.0f;
    ExpectWall(picture, report, board.X(CellLeft(neckLeft) - kWall / 2.0f), board.Y(neckMiddle), "the neck's left wall");
    ExpectWall(picture, report, board.X(CellLeft(neckLeft + kNeckWidth) + kWall / 2.0f), board.Y(neckMiddle), "the neck's right wall");
    // Where the bottle ends and the controls and safe area begin, in pixels from the top.
    const float bottleBottom = board.Y(CellBottom(0) - kWall), neckTop = board.Y(CellBottom(rows));
    float controlsTop = float(picture.height);
    for (const UiBox& control : kControls)
        controlsTop = std::min(controlsTop, ui.Y(control.y + float(control.height) / 2.0f));
    const float safeTop = kSafeTop * ui.scale, safeBottom = float(picture.height) - kSafeBottom * ui.scale;
    if (bottleBottom > controlsTop)
        report.Fail("the bottle ends at y " + std::to_string(bottleBottom) + ", under the controls' top at " + std::to_string(controlsTop));
    if (bottleBottom > safeBottom || neckTop < safeTop)
        report.Fail("the bottle (y " + std::to_string(neckTop) + " to " + std::to_string(bottleBottom) + ") leaves the safe area (" +
                    std::to_string(safeTop) + " to " + std::to_string(safeBottom) + ")");
    return report.wrong();
}

int CheckPopup(const Picture& picture, const char* path, const char* name)
{
    Report report(path);
    const UiView ui(picture);
    const float left = ui.X(-float(kWindowWidth) / 2.0f), right = ui.X(float(kWindowWidth) / 2.0f);
    // The window's rows: where the face's colour runs down the column just inside its left side.
    const int probeX = int(std::floor(left + 2.0f * ui.scale));
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        if (Near(picture.At(probeX, y), GameArt::kUiPanelColour))
        {
            if (top < 0)
                top = y;
            bottom = y;
        }
    if (top < 0 || bottom - top < int(40.0f * ui.scale))
    {
        report.Fail(std::string("no window of ") + name + " rests at the screen's centre (its face at x " + std::to_string(probeX) + ")");
        return report.wrong();
    }
    for (const float side : {left, right})
    {
        const float outward = side == left ? -1.0f : 1.0f;
        const float a = side + outward * kEdgeOutside * ui.scale, b = side - outward * kEdgeInside * ui.scale;
        const int from = std::max(0, int(std::floor(std::min(a, b)))), to = std::min(picture.width - 1, int(std::ceil(std::max(a, b))));
        for (int y = top; y <= bottom; ++y)
            for (int x = from; x <= to; ++x)
                if (Luminance(picture.At(x, y)) > kInkLuminance)
                {
                    report.Fail(std::string("ink of ") + name + " at (" + std::to_string(x) + ", " + std::to_string(y) + "), " + Describe(picture.At(x, y)) +
                                ", touches the window's " + (side == left ? "left" : "right") + " side");
                    return report.wrong();
                }
    }
    return report.wrong();
}

bool Read(const char* path, Picture& picture)
{
    picture.rows = ReadPNGRows(path, picture.width, picture.height);
    if (picture.rows.empty())
    {
        std::fprintf(stderr, "GameLayoutCheck: %s is not a readable PNG\n", path);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Picture picture;
    if (argc == 3 && std::strcmp(argv[1], "--board") == 0)
    {
        if (!Read(argv[2], picture) || CheckBoard(picture, argv[2]) != 0)
            return 1;
        std::printf("GameLayoutCheck: %s shows the whole bottle, row 0 above the controls, inside the safe area\n", argv[2]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--popup") == 0)
    {
        if (!Read(argv[2], picture) || CheckPopup(picture, argv[2], argv[3]) != 0)
            return 1;
        std::printf("GameLayoutCheck: %s holds %s's text inside its window\n", argv[2], argv[3]);
        return 0;
    }
    std::fprintf(stderr, "usage: GameLayoutCheck --board <capture.png>\n"
                         "       GameLayoutCheck --popup <capture.png> <name>\n");
    return 2;
}
