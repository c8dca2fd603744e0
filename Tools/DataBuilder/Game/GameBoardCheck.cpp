// GameBoardCheck: checks captured frames of the game's board scene (the data writer's
// --game-board) against probes computed from the scene's layout, the game's art and what the
// replay maker noted of its run (the "# monster" and "# clear" lines of its input file, the seed
// the same). Any screen of the reference phone's shape works (the kit camera contains the design
// screen in it); the art's centre texels cover whole pixels at a third of its pixels or more.
// The probes, point-sampled at the cells' centres and exact up to one step of blending's rounding:
//   - an early frame: the background tiles above the board, the rows on the screen of each visible
//     column where the HUD does not cover it (the tile's texel, darkened on odd cells, at its
//     column's alpha over the camera's clear colour, under the bottle's dimming outside it);
//     the waiting capsule's two halves above the neck in piece colours; every cell of the bottle
//     its tile, but the monsters placed by the frame's tick in their colour and first clip frame;
//   - the frame after each clear: every cell the clear popped shows its tile at its centre and
//     the pop's ring in its first or second frame around it (each pop plays its clip from the
//     start, however often its pooled object was spawned before).
//
//     GameBoardCheck <capture.png> <reference.png> <maker's input file> <tick>
//         the early frame (drawn in that tick), which must also be the reviewed reference
//     GameBoardCheck --clears <maker's input file> <capture folder>
//         the frames after the clears
//     GameBoardCheck --cleared <capture.png> <reference.png> <score> [<seconds>]
//         the level-cleared popup at rest (its window centred on the screen: the face inside its
//         edges, not outside them), its title, its score label ("Score <score>"), with seconds
//         its time label ("Time <seconds>"), and its buttons' captions glyph by glyph where the
//         baked font puts them; the frame must also be the reviewed reference
//     GameBoardCheck --board <capture.png> <maker's input file> <tick>
//         the early frame's probes alone (a board reached through the menus, whose frame has no
//         reference of its own)
//     GameBoardCheck --label <capture.png> <x> <y> <text>
//         a single-line label of the UI's font centred on the design point (x, y), glyph by glyph
//
// The frame drawn in tick t is the capture's frame-<t + 2>.png (the first frame runs before the
// first tick).
// Exit 0 when all hold; 1 with the wrong pixels on standard error; 2 on bad arguments.

#include "Scripts/Game/Board/BoardBackground.h"
#include "Tools/BoardScene/CapturedPNG.h"
#include "Tools/DataBuilder/BitmapFontBaker.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/Game/GameBoardScene.h"
#include "Tools/DataBuilder/Game/GameBoardUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace GameBoard;
constexpr int kTolerance = 1;
// A translucent texel over a blended one rounds twice.
constexpr int kBlendTolerance = 2;
// A texel of the pop's ring in its first two frames (radius 2 and 3.5, a texel either side) and
// in none of the later ones: a pop that starts its clip over at each spawn shows it there.
constexpr int kRingU = GameArt::kCell / 2 + 2, kRingV = GameArt::kCell / 2 + 2;

struct Picture
{
    std::vector<uint8_t> rows;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return &rows[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// The kit camera contains the design screen: world units are kPixelsPerUnit design pixels, scaled
// by the picture's width over the design's.
struct Screen
{
    int width = kScreenWidth, height = kScreenHeight;
    float PixelsPerUnit() const { return kPixelsPerUnit * float(width) / float(kScreenWidth); }
    // The pixel whose lower left corner the world point shows at.
    int PixelX(float x) const { return int(std::floor(float(width) / 2.0f + (x - kCameraX) * PixelsPerUnit())); }
    int PixelY(float y) const { return int(std::floor(float(height) / 2.0f + (y - kCameraY) * PixelsPerUnit())); }
};

float CellX(int column) { return kBoardX + kCellSize * float(column); }
float CellY(int row) { return kBoardY + kCellSize * float(row); }

bool Near(const uint8_t* pixel, KitTexel expected, int tolerance = kTolerance)
{
    return std::abs(pixel[0] - expected.r) <= tolerance && std::abs(pixel[1] - expected.g) <= tolerance && std::abs(pixel[2] - expected.b) <= tolerance;
}

// The background tile at the cell over the clear colour, as BoardBackground tints it, under the
// bottle's texture.
KitTexel TileAt(int column, int row)
{
    const KitTexel texel = GameArt::TileTexel(0, 0);
    const float shade = (std::abs(column) + std::abs(row)) % 2 == 1 ? 0.5f : 1.0f;
    const float alpha = Game::BoardBackground::ColumnAlpha(column, kColumns);
    auto blend = [&](uint8_t tile, uint8_t clear) { return uint8_t(std::lround(float(tile) * shade * alpha + float(clear) * (1.0f - alpha))); };
    const KitTexel tile = {blend(texel.r, kBackground.r), blend(texel.g, kBackground.g), blend(texel.b, kBackground.b), 255};
    // The bottle's texture over it: clear inside the bottle, the dimmed world outside.
    const KitTexel bottle = GameArt::BottleAtCell(column, row);
    const float over = float(bottle.a) / 255.0f;
    auto cover = [over](uint8_t top, uint8_t under) { return uint8_t(std::lround(float(top) * over + float(under) * (1.0f - over))); };
    return {cover(bottle.r, tile.r), cover(bottle.g, tile.g), cover(bottle.b, tile.b), 255};
}

// The pop's frame texel over the cell's tile, as the sprite shader blends it.
KitTexel PopOverTile(int colour, int frame, int column, int row)
{
    const KitTexel pop = GameArt::SpriteTexel(GameArt::PopFrameName(colour, frame), kRingU, kRingV);
    const KitTexel tile = TileAt(column, row);
    const float alpha = float(pop.a) / 255.0f;
    auto blend = [alpha](uint8_t over, uint8_t under) { return uint8_t(std::lround(float(over) * alpha + float(under) * (1.0f - alpha))); };
    return {blend(pop.r, tile.r), blend(pop.g, tile.g), blend(pop.b, tile.b), 255};
}

KitTexel MonsterCentre(int colour)
{
    return GameArt::SpriteTexel(GameArt::MonsterFrameName(colour, 0), GameArt::kCell / 2, GameArt::kCell / 2);
}

int PieceColour(const uint8_t* pixel)
{
    for (int c = 0; c < 3; ++c)
        if (Near(pixel, GameArt::BodyColour(c)))
            return c;
    return -1;
}

std::string Describe(const uint8_t* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// What the replay maker noted of its run.
struct Monster
{
    long tick;
    int x, y, colour;
};
struct Popped
{
    int x, y, colour;
};
struct Clear
{
    long tick;
    std::vector<Popped> cells;
};
struct Notes
{
    std::vector<Monster> monsters;
    std::vector<Clear> clears;
};

bool ReadNotes(const char* path, Notes& notes)
{
    std::ifstream in(path);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string hash, what;
        words >> hash >> what;
        if (hash != "#")
            continue;
        if (what == "monster")
        {
            Monster monster{};
            words >> monster.tick >> monster.x >> monster.y >> monster.colour;
            if (!words || monster.colour < 0 || monster.colour > 2)
                return false;
            notes.monsters.push_back(monster);
        }
        else if (what == "clear")
        {
            Clear clear{};
            words >> clear.tick;
            if (!words)
                return false;
            for (std::string cell; words >> cell;)
            {
                Popped popped{};
                char comma = 0, second = 0;
                std::istringstream triple(cell);
                triple >> popped.x >> comma >> popped.y >> second >> popped.colour;
                if (!triple || comma != ',' || second != ',' || popped.colour < 0 || popped.colour > 2)
                    return false;
                clear.cells.push_back(popped);
            }
            notes.clears.push_back(clear);
        }
    }
    return true;
}

class Probes
{
public:
    explicit Probes(const Picture& picture) : m_Picture(picture), m_Screen{picture.width, picture.height} {}
    int wrong() const { return m_Wrong; }

    // The pixel showing the cell's texel (u, v) of a piece's kCell x kCell texels (its centre
    // texel by default).
    const uint8_t* AtCell(int column, int row, int u = GameArt::kCell / 2, int v = GameArt::kCell / 2) const
    {
        const float texel = kCellSize / float(GameArt::kCell);
        const float dx = (float(u) - float(GameArt::kCell / 2)) * texel, dy = (float(v) - float(GameArt::kCell / 2)) * texel;
        return m_Picture.At(m_Screen.PixelX(CellX(column) + dx), m_Screen.PixelY(CellY(row) + dy));
    }

    void Expect(const std::string& what, int column, int row, KitTexel expected)
    {
        const uint8_t* p = AtCell(column, row);
        if (Near(p, expected))
            return;
        if (m_Wrong++ < 12)
            std::fprintf(stderr, "GameBoardCheck: %s (cell %d, %d) shows %s, not %d,%d,%d\n", what.c_str(), column, row, Describe(p).c_str(), expected.r,
                         expected.g, expected.b);
    }

    // The texel (u, v) of the cell shows one of the colours.
    void ExpectAny(const std::string& what, int column, int row, int u, int v, const std::vector<KitTexel>& expected)
    {
        const uint8_t* p = AtCell(column, row, u, v);
        for (const KitTexel& one : expected)
            if (Near(p, one, kBlendTolerance))
                return;
        if (m_Wrong++ < 12)
            std::fprintf(stderr, "GameBoardCheck: %s (cell %d, %d, texel %d, %d) shows %s\n", what.c_str(), column, row, u, v, Describe(p).c_str());
    }
    void Fail(const std::string& what, const uint8_t* p)
    {
        if (m_Wrong++ < 12)
            std::fprintf(stderr, "GameBoardCheck: %s shows %s\n", what.c_str(), Describe(p).c_str());
    }

private:
    const Picture& m_Picture;
    Screen m_Screen;
    int m_Wrong = 0;
};

// The HUD's labels and buttons lie over the top rows (the UI root fits the design screen's
// height): a cell whose probe point falls inside one of their boxes shows the HUD.
bool UnderHud(const Picture& picture, int column, int row)
{
    const Screen screen{picture.width, picture.height};
    const float unitsPerPixel = float(kUiHeight) / float(screen.height);
    const float x = (float(screen.PixelX(CellX(column))) + 0.5f - float(screen.width) / 2.0f) * unitsPerPixel;
    const float y = (float(screen.PixelY(CellY(row))) + 0.5f - float(screen.height) / 2.0f) * unitsPerPixel;
    for (const UiBox& box : {kHudLevelCaption, kHudLevel, kHudMonsters, kHudMonsterIcon, kHudSettings, kHudPause})
        if (std::fabs(x - box.x) <= float(box.width) / 2.0f + 1.0f && std::fabs(y - box.y) <= float(box.height) / 2.0f + 1.0f)
            return true;
    return false;
}

// An early frame: the tiles above the board (but under the HUD), the waiting capsule, the
// monsters placed by then.
int CheckEarlyFrame(const Picture& picture, const Notes& notes, long tick)
{
    Probes probes(picture);
    const int rows = kRows + kNeckHeight;
    const Screen screen{picture.width, picture.height};
    for (int row = rows; row <= rows + 1; ++row)
        for (int column = -1; column <= kColumns; ++column)
            if (screen.PixelY(CellY(row)) < screen.height && !UnderHud(picture, column, row))
                probes.Expect("the tile above the board", column, row, TileAt(column, row));
    // The waiting capsule, one row above the entry cells.
    const int entry = kColumns / 2 - 1;
    for (int column = entry; column <= entry + 1; ++column)
        if (PieceColour(probes.AtCell(column, rows - 1)) < 0)
            probes.Fail("the waiting capsule's half in column " + std::to_string(column), probes.AtCell(column, rows - 1));
    std::vector<int> monsters(size_t(kColumns * rows), -1);
    int placed = 0;
    for (const Monster& monster : notes.monsters)
        if (monster.tick <= tick && monster.x >= 0 && monster.x < kColumns && monster.y >= 0 && monster.y < rows)
        {
            monsters[size_t(monster.y * kColumns + monster.x)] = monster.colour;
            ++placed;
        }
    if (placed == 0)
        probes.Fail("no monster placed by tick " + std::to_string(tick) + ": the board", probes.AtCell(0, 0));
    for (int row = 0; row < rows - 1; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            const int colour = monsters[size_t(row * kColumns + column)];
            if (colour >= 0)
                probes.Expect("the monster", column, row, MonsterCentre(colour));
            else
                probes.Expect("the empty cell", column, row, TileAt(column, row));
        }
    return probes.wrong();
}

bool Read(const char* what, const char* path, Picture& picture)
{
    picture.rows = ReadPNGRows(path, picture.width, picture.height);
    // The reference phone's shape, at its size or a whole fraction of it.
    const bool shaped = picture.width > 0 && kScreenWidth % picture.width == 0 && picture.height == int(std::lround(double(kScreenHeight) * picture.width / kScreenWidth));
    if (picture.rows.empty() || !shaped)
    {
        std::fprintf(stderr, "GameBoardCheck: the %s %s is not a readable PNG of the reference phone's shape (%d x %d or a whole fraction)\n", what, path,
                     kScreenWidth, kScreenHeight);
        return false;
    }
    return true;
}

std::string FrameOfTick(const std::string& folder, long tick)
{
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06ld.png", tick + 2);
    return folder + name;
}

int CheckClears(const Notes& notes, const std::string& folder)
{
    if (notes.clears.empty())
    {
        std::fprintf(stderr, "GameBoardCheck: the maker noted no clear\n");
        return 1;
    }
    int wrong = 0, cells = 0;
    for (const Clear& clear : notes.clears)
    {
        const std::string path = FrameOfTick(folder, clear.tick + 1);
        Picture picture;
        if (!Read("frame after the clear", path.c_str(), picture))
            return 1;
        Probes probes(picture);
        for (const Popped& cell : clear.cells)
        {
            probes.Expect("the cell emptied in tick " + std::to_string(clear.tick), cell.x, cell.y, TileAt(cell.x, cell.y));
            probes.ExpectAny("the pop's ring of the cell emptied in tick " + std::to_string(clear.tick), cell.x, cell.y, kRingU, kRingV,
                             {PopOverTile(cell.colour, 0, cell.x, cell.y), PopOverTile(cell.colour, 1, cell.x, cell.y)});
        }
        wrong += probes.wrong();
        cells += int(clear.cells.size());
    }
    if (wrong != 0)
    {
        std::fprintf(stderr, "GameBoardCheck: %d of the clears' emptied cells wrong\n", wrong);
        return 1;
    }
    std::printf("GameBoardCheck: the %zu clears' %d popped cells show the background and a starting pop in the frames after them\n", notes.clears.size(), cells);
    return 0;
}
// The UI root fits the design screen's height, centred: a widget point (units from the screen's
// centre, y up) shows in the pixel (rows from the bottom) at the screen's centre plus the point
// over the units a pixel.
struct UiScreen
{
    int width, height;
    float PixelsPerUnit() const { return float(height) / float(kUiHeight); }
    int PixelX(float x) const { return int(std::floor(float(width) / 2.0f + x * PixelsPerUnit())); }
    int PixelY(float y) const { return int(std::floor(float(height) / 2.0f + y * PixelsPerUnit())); }
};

// White text over any face: both red and green high (the button's blue face is high in blue only).
bool Ink(const uint8_t* p)
{
    return p[0] >= 180 && p[1] >= 180;
}

class PopupProbes
{
public:
    PopupProbes(const Picture& picture, const BakedFont& font) : m_Picture(picture), m_Screen{picture.width, picture.height}, m_Font(font) {}
    int wrong() const { return m_Wrong; }

    // The window's face (kUiPanelColour) a few units inside each of its edges, and other than it as
    // far outside them: the window rests centred, grown to its size.
    void Face(float width, float height)
    {
        for (const float inside : {-4.0f, 4.0f})
            for (const auto& [fx, fy] : {std::pair{-1.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{0.0f, -1.0f}, std::pair{0.0f, 1.0f}})
            {
                const float x = fx * (width / 2.0f + inside), y = fy * (height / 2.0f + inside);
                const uint8_t* p = At(x + fy * 30.0f, y + fx * 30.0f);
                const bool face = Near(p, GameArt::kUiPanelColour);
                if (face == (inside < 0))
                    continue;
                Fail(std::string("the window's face ") + (inside < 0 ? "inside" : "outside") + " its edge at (" + std::to_string(int(x)) + ", " +
                         std::to_string(int(y)) + ")",
                     p);
            }
    }

    // A single-line label centred on (x, y) in the baked font, its line's top half the font size
    // above y (the label centres the printed line's height, rounded): every texel of its glyphs'
    // cells, pen by pen, as ink where the glyph covers it whole and as no ink where it does not
    // cover it at all. The text may sit a pixel off sideways as a whole (the centring's rounding
    // of an odd free width), no more.
    void Text(const std::string& what, const std::string& text, float x, float y)
    {
        struct Texel
        {
            float x, y;
            bool covered;
        };
        std::vector<Texel> texels;
        float width = 0.0f;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const BakedGlyph* glyph = Glyph(text[i]);
            if (glyph == nullptr)
            {
                Fail(what + ": the font lacks '" + text.substr(i, 1) + "'", At(x, y));
                return;
            }
            width += float(glyph->advance) + (i > 0 ? float(Kerning(text[i - 1], text[i])) : 0.0f);
        }
        const float top = y + std::round(float(m_Font.pixelSize) / 2.0f);
        float pen = x - width / 2.0f;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const BakedGlyph& glyph = *Glyph(text[i]);
            if (i > 0)
                pen += float(Kerning(text[i - 1], text[i]));
            for (int v = 0; v < glyph.height; ++v)
                for (int u = 0; u < glyph.width; ++u)
                {
                    const uint8_t coverage = m_Font.coverage[size_t(glyph.y + v) * size_t(m_Font.pageWidth) + size_t(glyph.x + u)];
                    if (coverage >= 250 || coverage == 0)
                        texels.push_back({pen + float(glyph.offsetX + u) + 0.5f, top - float(glyph.offsetY + v) - 0.5f, coverage != 0});
                }
            pen += float(glyph.advance);
        }
        // The texel a covered one's neighbour may also be inked by (another glyph's cell overlapping).
        auto mismatches = [&](float dx, float dy) {
            int wrong = 0;
            for (const Texel& texel : texels)
                if (Ink(At(texel.x + dx, texel.y + dy)) != texel.covered && (texel.covered || !CoveredByAny(texels, texel)))
                    ++wrong;
            return wrong;
        };
        int best = -1;
        for (const float dx : {0.0f, -1.0f, 1.0f})
            if (const int wrong = mismatches(dx, 0.0f); best < 0 || wrong < best)
                best = wrong;
        if (best != 0)
            Fail(what + ": \"" + text + "\" differs from the baked glyphs in " + std::to_string(best) + " of " + std::to_string(texels.size()) + " texels at best",
                 At(x, y));
    }

private:
    const uint8_t* At(float x, float y) const
    {
        const int px = std::clamp(m_Screen.PixelX(x), 0, m_Picture.width - 1), py = std::clamp(m_Screen.PixelY(y), 0, m_Picture.height - 1);
        return m_Picture.At(px, py);
    }
    // An uncovered texel of one glyph's cell that another glyph's covered texel shares.
    template<class Texels, class Texel>
    static bool CoveredByAny(const Texels& texels, const Texel& texel)
    {
        for (const auto& other : texels)
            if (other.covered && other.x == texel.x && other.y == texel.y)
                return true;
        return false;
    }
    const BakedGlyph* Glyph(char c) const
    {
        for (const BakedGlyph& glyph : m_Font.glyphs)
            if (glyph.code == c)
                return &glyph;
        return nullptr;
    }
    int Kerning(char previous, char c) const
    {
        for (const BakedKerning& pair : m_Font.kerning)
            if (pair.previous == previous && pair.code == c)
                return pair.amount;
        return 0;
    }
    void Fail(const std::string& what, const uint8_t* p)
    {
        if (m_Wrong++ < 12)
            std::fprintf(stderr, "GameBoardCheck: %s shows %s\n", what.c_str(), Describe(p).c_str());
    }

    const Picture& m_Picture;
    UiScreen m_Screen;
    const BakedFont& m_Font;
    int m_Wrong = 0;
};

// The level-cleared popup at rest, as GameBoardUi lays it out.
int CheckClearedPopup(const Picture& picture, const BakedFont& font, const std::string& score, const char* seconds)
{
    PopupProbes probes(picture, font);
    probes.Face(float(kWindowWidth), float(kWindowHeight));
    probes.Text("the title", "Level cleared", 0.0f, 120.0f);
    probes.Text("the score", "Score " + score, kEndScore.x, kEndScore.y);
    if (seconds != nullptr)
        probes.Text("the time", std::string("Time ") + seconds, kEndTime.x, kEndTime.y);
    probes.Text("Next's caption", "Next", kEndLeft.x, kEndLeft.y);
    probes.Text("Home's caption", "Home", kEndRight.x, kEndRight.y);
    return probes.wrong();
}

// The capture and the reviewed reference each hold the probes, and are the same pixels.
template<class Check>
int CheckAgainstReference(const char* capturePath, const char* referencePath, Check check)
{
    Picture capture, reference;
    if (!Read("capture", capturePath, capture) || !Read("reference", referencePath, reference))
        return 1;
    const int wrongCapture = check(capture);
    const int wrongReference = check(reference);
    int different = capture.width == reference.width ? 0 : 1;
    for (size_t i = 0; different == 0 && i < capture.rows.size(); i += 4)
        if (std::memcmp(&capture.rows[i], &reference.rows[i], 4) != 0 && different++ < 8)
            std::fprintf(stderr, "GameBoardCheck: pixel %zu, %zu differs from the reference\n", (i / 4) % size_t(capture.width), (i / 4) / size_t(capture.width));
    if (wrongCapture != 0 || wrongReference != 0 || different != 0)
    {
        std::fprintf(stderr, "GameBoardCheck: %d probes of the capture and %d of the reference wrong, %d pixels differ\n", wrongCapture, wrongReference, different);
        return 1;
    }
    return 0;
}

// The UI's font as the data writer bakes it, printable ASCII.
bool BakeUiFont(BakedFont& font)
{
    std::u16string codes;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        codes += c;
    std::string error;
    if (BakeBitmapFont(kUiFontFile, kUiFontSize, codes, font, error))
        return true;
    std::fprintf(stderr, "GameBoardCheck: the UI font: %s\n", error.c_str());
    return false;
}

bool ParseLong(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
    Notes notes;
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--cleared") == 0)
    {
        BakedFont font;
        if (!BakeUiFont(font))
            return 1;
        const char* seconds = argc == 6 ? argv[5] : nullptr;
        if (CheckAgainstReference(argv[2], argv[3], [&](const Picture& picture) { return CheckClearedPopup(picture, font, argv[4], seconds); }) != 0)
            return 1;
        std::printf("GameBoardCheck: %s holds the level-cleared popup's probes and is the reference\n", argv[2]);
        return 0;
    }
    long x = 0, y = 0;
    if (argc == 6 && std::strcmp(argv[1], "--label") == 0 && ParseLong(argv[3], x) && ParseLong(argv[4], y))
    {
        BakedFont font;
        Picture picture;
        if (!BakeUiFont(font) || !Read("capture", argv[2], picture))
            return 1;
        PopupProbes probes(picture, font);
        probes.Text("the label", argv[5], float(x), float(y));
        if (probes.wrong() != 0)
            return 1;
        std::printf("GameBoardCheck: %s shows \"%s\" at (%ld, %ld)\n", argv[2], argv[5], x, y);
        return 0;
    }
    long boardTick = -1;
    if (argc == 5 && std::strcmp(argv[1], "--board") == 0 && ParseLong(argv[4], boardTick) && boardTick >= 0)
    {
        Picture picture;
        if (!ReadNotes(argv[3], notes))
        {
            std::fprintf(stderr, "GameBoardCheck: the maker's notes in %s cannot be read\n", argv[3]);
            return 1;
        }
        if (!Read("capture", argv[2], picture) || CheckEarlyFrame(picture, notes, boardTick) != 0)
            return 1;
        std::printf("GameBoardCheck: %s holds the board's probes of tick %ld\n", argv[2], boardTick);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--clears") == 0)
    {
        if (!ReadNotes(argv[2], notes))
        {
            std::fprintf(stderr, "GameBoardCheck: the maker's notes in %s cannot be read\n", argv[2]);
            return 1;
        }
        return CheckClears(notes, argv[3]);
    }
    char* end = nullptr;
    const long tick = argc == 5 ? std::strtol(argv[4], &end, 10) : -1;
    if (argc != 5 || end == argv[4] || *end != '\0' || tick < 0)
    {
        std::fprintf(stderr, "usage: GameBoardCheck <capture.png> <reference.png> <maker's input file> <tick>\n"
                             "       GameBoardCheck --clears <maker's input file> <capture folder>\n"
                             "       GameBoardCheck --cleared <capture.png> <reference.png> <score> [<seconds>]\n"
                             "       GameBoardCheck --board <capture.png> <maker's input file> <tick>\n"
                             "       GameBoardCheck --label <capture.png> <x> <y> <text>\n");
        return 2;
    }
    if (!ReadNotes(argv[3], notes))
    {
        std::fprintf(stderr, "GameBoardCheck: the maker's notes in %s cannot be read\n", argv[3]);
        return 1;
    }
    if (CheckAgainstReference(argv[1], argv[2], [&](const Picture& picture) { return CheckEarlyFrame(picture, notes, tick); }) != 0)
        return 1;
    std::printf("GameBoardCheck: %s holds the board's probes and is the reference\n", argv[1]);
    return 0;
}
