/*
 * Computes every texel of the pieces, monsters, pops, background tile and bottle from a name or a
 * position, with no image data behind them. A fixed entry list pairs each sprite name with a look;
 * its order also sets each sprite's cell on the page, so the regions and the page texels agree. A
 * sprite lookup goes from name to look to one painter, and the page reaches the same painters
 * through that lookup. The tile and the bottle bypass the list and depend on nothing but their
 * arguments.
 */
#include "Tools/DataBuilder/Game/GameArt.h"

#include "Scripts/Game/GameNames.h"

#include <cmath>
#include <cstdlib>

namespace GameArt
{
namespace
{
constexpr KitTexel kClear = {0, 0, 0, 0};
// Indexed by colour 0 to 2, in step with kColourKeys and kPopEffects, so the three tables must
// keep one order.
constexpr KitTexel kBodies[] = {{222, 52, 52, 255}, {236, 202, 40, 255}, {52, 112, 230, 255}};
constexpr int kBorder = 2;

// Rounds to nearest and caps at 255 before narrowing, since a lightened channel can pass the byte
// range: 222 * 1.25 = 277.5 becomes 255. Alpha is left as it is.
KitTexel Scaled(KitTexel c, float f)
{
    auto channel = [f](uint8_t v) { return uint8_t(std::lround(std::fmin(255.0f, float(v) * f))); };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

// What a sprite name says: its kind, colour, link direction (1 to 4), skin and frame.
struct Look
{
    enum Kind { kNone, kSingle, kLinked, kMonster, kPop } kind = kNone;
    int colour = 0;
    int direction = 0;
    int skin = 0;
    int frame = 0;
};

// Direction must be 1 to 4, as it indexes the suffixes from 1. Skin 0 adds no skin part to the
// name.
std::string LinkedName(int colour, int direction, int skin)
{
    std::string name = std::string(GameNames::kPieceLinkedPrefix) + GameNames::kColourKeys[colour] + GameNames::kPieceDirectionSuffixes[direction - 1];
    if (skin != 0)
        name += GameNames::kPieceSkinPrefix + std::to_string(skin);
    return name;
}

std::string SingleName(int colour)
{
    return std::string(GameNames::kColourKeys[colour]) + GameNames::kPieceSingleSuffix;
}

// Every name the page holds with what it shows, in page order.
struct Entry
{
    std::string name;
    Look look;
};

// Built once on first use and unchanged afterwards, so pointers to its looks and names stay valid.
// It makes 3 + 60 + 12 + 18 = 93 entries, which take four of the page's rows at 24 a row;
// inserting one moves all that follow.
const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> made;
        for (int c = 0; c < 3; ++c)
            made.push_back({SingleName(c), {Look::kSingle, c, 0, 0, 0}});
        for (int c = 0; c < 3; ++c)
            for (int d = 1; d <= 4; ++d)
                for (int s = 0; s < kSkins; ++s)
                    made.push_back({LinkedName(c, d, s), {Look::kLinked, c, d, s, 0}});
        for (int c = 0; c < 3; ++c)
            for (int f = 0; f < kMonsterFrames; ++f)
                made.push_back({MonsterFrameName(c, f), {Look::kMonster, c, 0, 0, f}});
        for (int c = 0; c < 3; ++c)
            for (int f = 0; f < kPopFrames; ++f)
                made.push_back({PopFrameName(c, f), {Look::kPop, c, 0, 0, f}});
        return made;
    }();
    return entries;
}

const Look* Find(const std::string& name)
{
    for (const Entry& entry : Entries())
        if (entry.name == name)
            return &entry.look;
    return nullptr;
}

// A piece: the body inside a darker border, the border left open on the partner's side; skins
// add lighter diagonal stripes.
KitTexel PieceTexel(const Look& look, int u, int v)
{
    const KitTexel body = kBodies[look.colour];
    const int last = kCell - 1;
    bool border = u < kBorder || v < kBorder || u > last - kBorder || v > last - kBorder;
    // Directions 1 to 4 open the right, left, lower and upper side. Just texels 2 to 18 along that
    // side open, so the corners stay dark.
    switch (look.direction)
    {
    case 1: border = border && !(u > last - kBorder && v >= kBorder && v <= last - kBorder); break;
    case 2: border = border && !(u < kBorder && v >= kBorder && v <= last - kBorder); break;
    case 3: border = border && !(v < kBorder && u >= kBorder && u <= last - kBorder); break;
    case 4: border = border && !(v > last - kBorder && u >= kBorder && u <= last - kBorder); break;
    default: break;
    }
    if (border)
        return Scaled(body, 0.55f);
    // Skin s lightens every (s + 3)th diagonal: skin 1 where u + v is a multiple of 4, skin 4 of
    // 7.
    if (look.skin != 0 && (u + v) % (look.skin + 3) == 0)
        return Scaled(body, 1.25f);
    return body;
}

// A monster: the body with two eyes that move by frame and a mouth at the centre whose shade
// tells the frame.
KitTexel MonsterTexel(const Look& look, int u, int v)
{
    const KitTexel body = kBodies[look.colour];
    const int mid = kCell / 2;
    if (std::abs(u - mid) <= 2 && std::abs(v - mid) <= 2)
        return Scaled(body, 0.45f + 0.1f * float(look.frame));
    const int eyeY = 14;
    // Frames 0 and 2 have the same eyes, as do 1 and 3, so the mouth's shade alone separates them.
    const int shift = look.frame % 2 == 0 ? 0 : 1;
    for (const int eyeX : {6 + shift, 14 + shift})
        if (std::abs(u - eyeX) <= 1 && std::abs(v - eyeY) <= 1)
            return {250, 250, 250, 255};
    const int dx = u - mid, dy = v - mid;
    if (dx * dx + dy * dy > mid * mid)
        return kClear;
    return body;
}

// A pop: a ring growing with the frame, fading.
KitTexel PopTexel(const Look& look, int u, int v)
{
    const float mid = float(kCell - 1) / 2.0f;
    // The radius runs from 2 in frame 0 to 9.5 in frame 5, which still fits the cell.
    // GameBoardCheck's ring probe at (12, 12), about 2.8 from the centre, relies on this growth to
    // be lit in frames 0 and 1 alone.
    const float radius = 2.0f + 1.5f * float(look.frame);
    const float d = std::sqrt((float(u) - mid) * (float(u) - mid) + (float(v) - mid) * (float(v) - mid));
    if (std::fabs(d - radius) > 1.0f)
        return kClear;
    KitTexel c = Scaled(kBodies[look.colour], 1.3f);
    c.a = uint8_t(255 - 30 * look.frame);
    return c;
}
} // namespace

std::string MonsterFrameName(int colour, int frame)
{
    return std::string(GameNames::kColourKeys[colour]) + GameNames::kPieceMonsterSuffix + "_" + std::to_string(frame);
}

std::string PopFrameName(int colour, int frame)
{
    return std::string(GameNames::kPopEffects[colour]) + "_" + std::to_string(frame);
}

std::string MonsterClipName(int colour)
{
    return std::string(GameNames::kColourKeys[colour]) + GameNames::kPieceMonsterSuffix;
}

std::string PopClipName(int colour)
{
    return GameNames::kPopEffects[colour];
}

KitTexel BodyColour(int colour)
{
    return kBodies[colour];
}

const std::vector<KitSpriteRegion>& PageRegions()
{
    static const std::vector<KitSpriteRegion> regions = [] {
        std::vector<KitSpriteRegion> made;
        int i = 0;
        for (const Entry& entry : Entries())
        {
            // The name pointer refers to the string held in Entries(), not to a temporary.
            made.push_back({entry.name.c_str(), (i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell});
            ++i;
        }
        return made;
    }();
    return regions;
}

KitTexel SpriteTexel(const std::string& name, int u, int v)
{
    const Look* look = Find(name);
    if (look == nullptr || u < 0 || v < 0 || u >= kCell || v >= kCell)
        return kClear;
    switch (look->kind)
    {
    case Look::kSingle:
    case Look::kLinked: return PieceTexel(*look, u, v);
    case Look::kMonster: return MonsterTexel(*look, u, v);
    case Look::kPop: return PopTexel(*look, u, v);
    default: return kClear;
    }
}

KitTexel PageTexel(int x, int y)
{
    const size_t index = size_t(y / kCell) * kColumns + size_t(x / kCell);
    const std::vector<Entry>& entries = Entries();
    // Columns fill 24 * 21 = 504 of the page's 512 texels. Without the x test, x = 504 would give
    // column 24, which is the first sprite of the next row.
    if (x >= kColumns * kCell || index >= entries.size())
        return kClear;
    return SpriteTexel(entries[index].name, x % kCell, y % kCell);
}

KitTexel TileTexel(int, int)
{
    return {70, 82, 128, 255};
}

namespace
{
// Whether the texel at (x, y) of the bottle's texture lies inside the bottle: x and y in texels
// from the lower left corner of cell (0, 0).
bool InsideBottle(int x, int y)
{
    const int t = kBottleTexels;
    const int neckLeft = (kBottleColumns - kNeckColumns) / 2 * t;
    const bool body = x >= 0 && x < kBottleColumns * t && y >= 0 && y < kBottleRows * t;
    const bool neck = x >= neckLeft && x < neckLeft + kNeckColumns * t && y >= kBottleRows * t && y < (kBottleRows + kNeckRows) * t;
    return body || neck;
}
} // namespace

KitTexel BottleTexel(int x, int y)
{
    // Moves the origin from the texture's corner to cell (0, 0)'s corner: texel (80, 176) becomes
    // (0, 0).
    const int bx = x - kBottleColumns * kBottleTexels, by = y - (kBottleRows + kNeckRows) * kBottleTexels;
    if (InsideBottle(bx, by))
        return kClear;
    // Above the neck's top the bottle is open: capsules come in through it.
    if (by >= (kBottleRows + kNeckRows) * kBottleTexels)
        return kBottleOutside;
    // A texel outside is wall if any of its eight neighbours is inside; counting diagonals closes
    // the corners, as at (-1, -1). The open-top test has to come first, or the row just above the
    // neck would turn into wall.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (InsideBottle(bx + dx, by + dy))
                return kBottleWall;
    return kBottleOutside;
}

// A centre lies four texels from its cell's edge and the wall is one texel thick, so this gives
// clear or kBottleOutside, never kBottleWall. Cell (-1, 0) samples bx = -4, which is outside.
KitTexel BottleAtCell(int column, int row)
{
    const int centre = kBottleTexels / 2;
    return BottleTexel((column + kBottleColumns) * kBottleTexels + centre, (row + kBottleRows + kNeckRows) * kBottleTexels + centre);
}
} // namespace GameArt
