// The sprite mesh builder: each kind's geometry against values computed here from the kinds'
// formulas, colours, collider boxes and meshes, the tile counts of degenerate entries, refused
// writes into short arrays, and a property test that counts and writers agree on random entries.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteMeshKernels.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace PennaroMeshTest
{
using namespace Pennaro;
using TE::Vector2;
using TE::Vector3;
using TE::Vector4;
using Tarnix::Collector;
using Builder = pnroSpriteMeshBuilder;

// The formulas' own helpers, written out here.
float Lerp(float a, float b, float t)
{
    // Clamping t means a fraction outside 0..1 ends on a or b instead of extrapolating: Lerp(-0.5,
    // 0.5, 1.25) is 0.5.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // Results from here are mostly compared with exact float equality, so the form of the sum
    // matters. Rewriting it as a * (1 - t) + b * t can round differently in the last bit and fail
    // cases whose geometry is right.
    return a + (b - a) * t;
}

// Turns a position inside the trimmed box into a fraction of it. A cut that falls outside the box
// lands on the nearer edge, which is how a shape can end up with no width.
float Clamp01(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The array gets exactly as many elements as the list, so the list's length is also how a test
// gives an entry too few corners or coordinates.
template<class T>
Tarnix::ArrayOf<T>* Values(std::initializer_list<T> items)
{
    auto* array = Tarnix::ArrayOf<T>::New(int32_t(items.size()));
    int32_t i = 0;
    for (const T& item : items)
        (*array)[i++] = item;
    return array;
}

// Presets each element to a marker value, so that a test can tell an element the builder left
// alone from one it wrote, even where the written value is zero.
template<class T>
Tarnix::ArrayOf<T>* Filled(int32_t length, T value)
{
    auto* array = Tarnix::ArrayOf<T>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*array)[i] = value;
    return array;
}

// Describes a one-by-one quad from (-0.5, -0.25) to (0.5, 0.75), with full bounds that match it.
// The corners and coordinates are binary fractions, so float holds them exactly, and the
// coordinate ranges differ (0.25 wide, 0.375 high) so that swapped axes show up.
struct QuadSpec
{
    Vector2 lo{-0.5f, -0.25f};
    Vector2 hi{0.5f, 0.75f};
    float z = 0.0f;
    Vector2 uvLo{0.25f, 0.5f};
    Vector2 uvHi{0.5f, 0.875f};
    // Untrimmed when the trimmed box is left at the full one.
    Vector3 fullCentre{0.0f, 0.25f, 0.0f};
    // Bounds hold a centre and a whole size, not a half size: centre y 0.25 with height 1 runs
    // from -0.25 to 0.75, the same as lo.y to hi.y. A test that changes one without the other
    // detaches the quad from its bounds.
    Vector3 fullSize{1.0f, 1.0f, 0.0f};
    bool trimmed = false;
    Vector3 trimmedCentre{};
    Vector3 trimmedSize{};
    // At 0.1 units a texel, the default one-unit tile is 10 texels wide, which is why the sizes in
    // the tests below are mostly read in tens.
    Vector2 texelScale{0.1f, 0.1f};
    pnroUvTurn turn = pnroUvTurn::Upright;
};

// Builds the entry in the corner order the tests rely on: lower left, lower right, upper left,
// upper right, so corner k is column k % 2 and row k / 2. The triangle indices are not set here,
// yet tests read six of them, so they depend on what New() gives a fresh entry.
pnroSpriteEntry* Quad(const QuadSpec& s)
{
    pnroSpriteEntry* entry = pnroSpriteEntry::New();
    Collector::StoreReference(&entry->spriteName, Tarnix::String::New("tile"));
    Collector::StoreReference(&entry->vertexPositions, Values<Vector3>({{s.lo.x, s.lo.y, s.z}, {s.hi.x, s.lo.y, s.z}, {s.lo.x, s.hi.y, s.z}, {s.hi.x, s.hi.y, s.z}}));
    Collector::StoreReference(&entry->vertexUvs, Values<Vector2>({{s.uvLo.x, s.uvLo.y}, {s.uvHi.x, s.uvLo.y}, {s.uvLo.x, s.uvHi.y}, {s.uvHi.x, s.uvHi.y}}));
    Collector::StoreReference(&entry->fullBounds, Values<Vector3>({s.fullCentre, s.fullSize}));
    // An untrimmed spec stores the full box as its trimmed box too, so fractions of the one are
    // fractions of the other.
    Collector::StoreReference(&entry->trimmedBounds, Values<Vector3>({s.trimmed ? s.trimmedCentre : s.fullCentre, s.trimmed ? s.trimmedSize : s.fullSize}));
    entry->texelScale = s.texelScale;
    entry->uvTurn = s.turn;
    return entry;
}

// Compares floats exactly, which works because the expected values repeat the builder's
// arithmetic. A NaN component fails even against another NaN, so marker values need their own
// check.
void ExpectVector(Vector3 expected, Vector3 actual, const std::string& what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.z, actual.z) << what;
}

void ExpectVector(Vector2 expected, Vector2 actual, const std::string& what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
}

// Picks out the messages whose mode shares a bit with the mask, in the order they were logged.
// Modes and messages are read with the same index, so the two lists must stay parallel.
std::vector<std::string> Reported(const TestLogCapture& log, int32_t mask)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < log.Count(); ++i)
        if ((log.Modes()[i] & mask) != 0)
            found.push_back(log.Messages()[i]);
    return found;
}

// Output for one quad at offset 0. The arrays have exactly four elements, and each instance makes
// new ones, so nothing carries over from one case to the next.
struct Quad4
{
    Tarnix::ArrayOf<Vector3>* positions = Tarnix::ArrayOf<Vector3>::New(4);
    Tarnix::ArrayOf<Vector2>* uvs = Tarnix::ArrayOf<Vector2>::New(4);
    Vector3 centre{};
    Vector3 halfSize{};
};

// Recomputes each case from the formulas with a scale, then repeats four of them at scale 1, where
// the outcome can be stated directly. The first part catches wrong arithmetic, the second guards
// against a mistake shared by the formulas and the builder.
TEST(pnroSpriteMeshBuilderTests, ClippedQuadsCutTheEntryByFractionsOfItsUntrimmedRectangle)
{
    struct Case
    {
        const char* name;
        QuadSpec spec;
        Vector2 clipMin, clipMax;
    };
    QuadSpec untrimmed;
    // The full box spans x -0.5 to 0.5 and the trimmed one only 0 to 0.5, while the quad's corners
    // keep their default places. The clip is measured against the full box but the cut is a
    // fraction of the trimmed one, so this case tells the two apart.
    QuadSpec rightHalfTrimmed;
    rightHalfTrimmed.trimmed = true;
    rightHalfTrimmed.trimmedCentre = {0.25f, 0.25f, 0.0f};
    rightHalfTrimmed.trimmedSize = {0.5f, 1.0f, 0.0f};
    QuadSpec turned;
    turned.turn = pnroUvTurn::QuarterTurnA;
    QuadSpec turnedB = turned;
    turnedB.turn = pnroUvTurn::QuarterTurnB;
    const Case cases[] = {
        {"whole", untrimmed, {0, 0}, {1, 1}},
        {"outside the trimmed part", rightHalfTrimmed, {0.0f, 0.0f}, {0.25f, 1.0f}},
        {"mirrored", untrimmed, {1, 1}, {0, 0}},
        {"turned, left half", turned, {0.0f, 0.0f}, {0.5f, 1.0f}},
        {"turned the other way, left half", turnedB, {0.0f, 0.0f}, {0.5f, 1.0f}},
        {"upright, left half", untrimmed, {0.0f, 0.0f}, {0.5f, 1.0f}},
    };
    const Vector3 scale{2.0f, 3.0f, 1.0f};
    for (const Case& c : cases)
    {
        pnroSpriteEntry* entry = Quad(c.spec);
        Quad4 out;
        Builder::WriteClippedGeometry(out.positions, out.uvs, 0, out.centre, out.halfSize, entry, scale, c.clipMin, c.clipMax, 0.5f, 0.25f);

        // The formulas, step by step.
        const QuadSpec& s = c.spec;
        const Vector3 tc = s.trimmed ? s.trimmedCentre : s.fullCentre;
        const Vector3 ts = s.trimmed ? s.trimmedSize : s.fullSize;
        const float umin = s.fullCentre.x - s.fullSize.x * 0.5f, umax = s.fullCentre.x + s.fullSize.x * 0.5f;
        const float vmin = s.fullCentre.y - s.fullSize.y * 0.5f, vmax = s.fullCentre.y + s.fullSize.y * 0.5f;
        const float tminx = tc.x - ts.x * 0.5f, tminy = tc.y - ts.y * 0.5f;
        // The clip fraction becomes a position in the full box, then a fraction of the trimmed
        // box. With the right half trimmed, clip x 0 and 0.25 give -0.5 and -0.25, then -1 and
        // -0.5, both clamped to 0. The trimmed size is a divisor, so no case here may have a zero
        // width or height.
        const float fx0 = Clamp01((Lerp(umin, umax, c.clipMin.x) - tminx) / ts.x);
        const float fy0 = Clamp01((Lerp(vmin, vmax, c.clipMin.y) - tminy) / ts.y);
        const float fx1 = Clamp01((Lerp(umin, umax, c.clipMax.x) - tminx) / ts.x);
        const float fy1 = Clamp01((Lerp(vmin, vmax, c.clipMax.y) - tminy) / ts.y);
        // The cut is applied to the quad's own corners first and the scale after it. For the whole
        // quad at scale (2, 3) the corners become (-1, -0.75) and (1, 2.25).
        const float lox = scale.x * Lerp(s.lo.x, s.hi.x, fx0), loy = scale.y * Lerp(s.lo.y, s.hi.y, fy0);
        const float hix = scale.x * Lerp(s.lo.x, s.hi.x, fx1), hiy = scale.y * Lerp(s.lo.y, s.hi.y, fy1);
        const Vector3 expected[4] = {{lox, loy, 0}, {hix, loy, 0}, {lox, hiy, 0}, {hix, hiy, 0}};
        for (int32_t k = 0; k < 4; ++k)
            ExpectVector(expected[k], (*out.positions)[k], std::string(c.name) + " position " + std::to_string(k));
        // The bounds come from the scaled corners, with the two depth arguments as z. The whole
        // quad gives centre (0, 0.75, 0.5).
        ExpectVector(Vector3{lox + (hix - lox) * 0.5f, loy + (hiy - loy) * 0.5f, 0.5f}, out.centre, c.name);
        // No absolute value is taken: with the clip corners exchanged, hix - lox is -2, so the
        // expected half width is -1. Making it positive here would hide a change in the sign
        // callers receive.
        ExpectVector(Vector3{(hix - lox) * 0.5f, (hiy - loy) * 0.5f, 0.25f}, out.halfSize, c.name);
        Vector2 uv[4];
        // Both turns swap the axes in the same way: the vertical fraction drives u and the
        // horizontal one drives v. The left half has x fractions 0 to 0.5, so u keeps 0.25 to 0.5
        // while v is cut to 0.5 to 0.6875. Upright, the same clip cuts u to 0.25 to 0.375 and
        // leaves v whole.
        if (s.turn != pnroUvTurn::Upright)
        {
            const float uLo = Lerp(s.uvLo.x, s.uvHi.x, fy0), uHi = Lerp(s.uvLo.x, s.uvHi.x, fy1);
            const float vLo = Lerp(s.uvLo.y, s.uvHi.y, fx0), vHi = Lerp(s.uvLo.y, s.uvHi.y, fx1);
            // Going from corner 0 to corner 1 moves right in space but along v in the texture, so
            // the middle two corners are exchanged compared with the upright order below.
            uv[0] = {uLo, vLo}, uv[1] = {uLo, vHi}, uv[2] = {uHi, vLo}, uv[3] = {uHi, vHi};
        }
        else
        {
            const float uLo = Lerp(s.uvLo.x, s.uvHi.x, fx0), uHi = Lerp(s.uvLo.x, s.uvHi.x, fx1);
            const float vLo = Lerp(s.uvLo.y, s.uvHi.y, fy0), vHi = Lerp(s.uvLo.y, s.uvHi.y, fy1);
            uv[0] = {uLo, vLo}, uv[1] = {uHi, vLo}, uv[2] = {uLo, vHi}, uv[3] = {uHi, vHi};
        }
        for (int32_t k = 0; k < 4; ++k)
            ExpectVector(uv[k], (*out.uvs)[k], std::string(c.name) + " uv " + std::to_string(k));
    }

    // What the cases show, said plainly.
    Quad4 whole;
    // A full clip at scale 1 must give back the entry's own corners and coordinates, which is
    // checked against a second entry made from the same spec.
    Builder::WriteClippedGeometry(whole.positions, whole.uvs, 0, whole.centre, whole.halfSize, Quad(untrimmed), Vector3{1, 1, 1}, {0, 0}, {1, 1}, 0, 0);
    pnroSpriteEntry* plain = Quad(untrimmed);
    for (int32_t k = 0; k < 4; ++k)
    {
        ExpectVector((*plain->vertexPositions)[k], (*whole.positions)[k], "the entry's own quad");
        ExpectVector((*plain->vertexUvs)[k], (*whole.uvs)[k], "the entry's own coordinates");
    }
    Quad4 outside;
    Builder::WriteClippedGeometry(outside.positions, outside.uvs, 0, outside.centre, outside.halfSize, Quad(rightHalfTrimmed), Vector3{1, 1, 1},
                                  {0.0f, 0.0f}, {0.25f, 1.0f}, 0, 0);
    // Both fractions clamp to 0, so corners 0 and 1 meet at x -0.5. The quad still has its four
    // vertices; it just covers no area, and the counts need not know about the clip.
    EXPECT_EQ((*outside.positions)[0].x, (*outside.positions)[1].x) << "collapsed to the trimmed quad's left edge";
    Quad4 mirrored;
    Builder::WriteClippedGeometry(mirrored.positions, mirrored.uvs, 0, mirrored.centre, mirrored.halfSize, Quad(untrimmed), Vector3{1, 1, 1}, {1, 1},
                                  {0, 0}, 0, 0);
    // Exchanged clip corners put corner 0 at x 0.5 and corner 1 at -0.5. The vertex order is kept,
    // so the triangles built on it turn over.
    EXPECT_GT((*mirrored.positions)[0].x, (*mirrored.positions)[1].x) << "corner 0 keeps its place, now at the right";
    Quad4 turnedHalf;
    Builder::WriteClippedGeometry(turnedHalf.positions, turnedHalf.uvs, 0, turnedHalf.centre, turnedHalf.halfSize, Quad(turned), Vector3{1, 1, 1},
                                  {0.0f, 0.0f}, {0.5f, 1.0f}, 0, 0);
    // Corner 3 of the turned left half should read (0.5, 0.6875): the full u and half of the v
    // range.
    EXPECT_EQ(turned.uvHi.x, (*turnedHalf.uvs)[3].x) << "u keeps its whole range";
    EXPECT_EQ(Lerp(turned.uvLo.y, turned.uvHi.y, 0.5f), (*turnedHalf.uvs)[3].y) << "the cut runs along the atlas v axis";
}

// Takes one corner away from a normal entry and shows how the kinds differ: clipped and sliced
// shapes become empty, the plain kind carries on with what the entry has, and tiling raises once a
// tile needs the fourth corner.
TEST(pnroSpriteMeshBuilderTests, ShapesOfEntriesWithoutFourCornersAreEmpty)
{
    pnroSpriteEntry* triangle = Quad(QuadSpec{});
    // Only the positions are replaced. The entry keeps its four coordinates and six indices, which
    // is why the plain counts further down are 3 and 6.
    Collector::StoreReference(&triangle->vertexPositions, Values<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    int32_t vertices = -1, indices = -1;
    Builder::ClippedCounts(vertices, indices, triangle);
    EXPECT_EQ(0, vertices + indices);
    Builder::SlicedCounts(vertices, indices, triangle, false);
    EXPECT_EQ(0, vertices + indices);
    // Starts the bounds at non-zero values, so the zeros expected afterwards must have been
    // written by the call and are not left over from initialisation.
    Vector3 centre{1, 1, 1}, halfSize{1, 1, 1};
    // With no vertices to write there is nothing to put in the arrays, so null is passed. The
    // bounds still have to be set, since the caller would otherwise keep those of an earlier
    // shape.
    Builder::WriteSlicedGeometry(nullptr, nullptr, 0, centre, halfSize, triangle, 0, {1, 1, 1}, {10, 10}, {0, 0}, {0, 0}, 1, 1);
    ExpectVector(Vector3{}, centre, "zero bounds");
    ExpectVector(Vector3{}, halfSize, "zero bounds");
    Builder::PlainCounts(vertices, indices, triangle);
    EXPECT_EQ(3, vertices);
    EXPECT_EQ(6, indices);
    // Tiling reads all four corners only for tiles it writes.
    Builder::WriteTiledGeometry(Tarnix::ArrayOf<Vector3>::New(0), Tarnix::ArrayOf<Vector2>::New(0), 0, centre, halfSize, triangle, 0, {1, 1, 1},
                                {0, 0}, 0, 0);
    // An area of 10 x 10 texels at 0.1 is exactly one tile and the arrays hold its four vertices,
    // so the exception can only come from the entry's missing fourth corner.
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.", PennaroTest::Raised([&] {
                  Builder::WriteTiledGeometry(Tarnix::ArrayOf<Vector3>::New(4), Tarnix::ArrayOf<Vector2>::New(4), 0, centre, halfSize, triangle, 0,
                                              {1, 1, 1}, {10, 10}, 0, 0);
              }));
}

// Rebuilds the 4 x 4 grid of each case from its border and anchor values and compares the 16
// positions and coordinates, row by row from the bottom. The cases vary the anchor's row and
// column, an odd size and borders that overlap.
TEST(pnroSpriteMeshBuilderTests, SlicedGridsFollowTheBordersAndTheTruncatedAnchor)
{
    struct Case
    {
        const char* name;
        int32_t anchor;
        Vector2 size, borderMin, borderMax;
    };
    const Case cases[] = {
        {"lower left", 0, {40, 30}, {0.25f, 0.25f}, {0.25f, 0.5f}},
        {"centre, odd width 5", 4, {5, 7}, {0.1f, 0.1f}, {0.1f, 0.1f}},
        {"top right", 8, {40, 30}, {0.25f, 0.25f}, {0.25f, 0.25f}},
        {"borders wider than the shape", 0, {4, 4}, {0.75f, 0.75f}, {0.75f, 0.75f}},
        {"anchor outside the pins", 9, {40, 30}, {0.25f, 0.25f}, {0.25f, 0.25f}},
    };
    QuadSpec spec;
    // The negative y scale flips the shape, and the signs follow through to the bounds: a height
    // of 3 units gives a half height of -1.5.
    const Vector3 scale{2.0f, -1.0f, 1.0f};
    for (const Case& c : cases)
    {
        pnroSpriteEntry* entry = Quad(spec);
        auto* positions = Tarnix::ArrayOf<Vector3>::New(16);
        auto* uvs = Tarnix::ArrayOf<Vector2>::New(16);
        Vector3 centre, halfSize;
        Builder::WriteSlicedGeometry(positions, uvs, 0, centre, halfSize, entry, c.anchor, scale, c.size, c.borderMin, c.borderMax, 0.5f, 0.25f);
        // The size is in texels, so 40 x 30 at 0.1 makes 4 x 3 units. The anchor shift below is
        // worked out in texels and only then converted.
        const float width = c.size.x * spec.texelScale.x, height = c.size.y * spec.texelScale.y;
        // Pins count row by row from the lower left: 4 is column 1 and row 1, 8 is column 2 and
        // row 2. Without the range test, 9 would give row 3; here it takes column 0 and row 0,
        // which means no shift.
        const int col = c.anchor >= 0 && c.anchor <= 8 ? c.anchor % 3 : 0;
        const int row = c.anchor >= 0 && c.anchor <= 8 ? c.anchor / 3 : 0;
        // The shift is cut to whole texels, toward zero: width 5 at the centre gives 2.5 and so
        // -2, height 7 gives -3. Dropping the truncation would move odd-sized shapes by half a
        // texel.
        const float sx = col == 1 ? -std::trunc(c.size.x * 0.5f) : col == 2 ? -std::trunc(c.size.x) : 0.0f;
        const float sy = row == 1 ? -std::trunc(c.size.y * 0.5f) : row == 2 ? -std::trunc(c.size.y) : 0.0f;
        const float ax = spec.texelScale.x * sx, ay = spec.texelScale.y * sy;
        ExpectVector(Vector3{scale.x * (width * 0.5f + ax), scale.y * (height * 0.5f + ay), 0.5f}, centre, c.name);
        ExpectVector(Vector3{scale.x * width * 0.5f, scale.y * height * 0.5f, 0.25f}, halfSize, c.name);
        const float gw = spec.hi.x - spec.lo.x, gh = spec.hi.y - spec.lo.y;
        // Borders are fractions of the entry's own geometry and don't stretch with the size. In
        // the lower left case the quad is 1 unit wide and the shape 4, so the columns stand at 0,
        // 0.25, 3.75 and 4.
        const float xs[4] = {ax, ax + c.borderMin.x * gw, ax + width - c.borderMax.x * gw, ax + width};
        const float ys[4] = {ay, ay + c.borderMin.y * gh, ay + height - c.borderMax.y * gh, ay + height};
        const Vector2 du{spec.uvHi.x - spec.uvLo.x, 0.0f}, dv{0.0f, spec.uvHi.y - spec.uvLo.y};
        // The texture is cut at the same fractions as the geometry, the far border counted back
        // from 1. With borders 0.25 and 0.5 the rows sit at 0, 0.25, 0.5 and 1 of the v range,
        // that is at v 0.5, 0.59375, 0.6875 and 0.875.
        const float ry[4] = {0.0f, c.borderMin.y, 1.0f - c.borderMax.y, 1.0f};
        const float cx[4] = {0.0f, c.borderMin.x, 1.0f - c.borderMax.x, 1.0f};
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t k = 0; k < 4; ++k)
            {
                const std::string at = std::string(c.name) + " (" + std::to_string(r) + ", " + std::to_string(k) + ")";
                ExpectVector(Vector3{xs[k] * scale.x, ys[r] * scale.y, 0.0f}, (*positions)[4 * r + k], at);
                // A row starts at its left end and du is added along the columns. Row 1 of the
                // lower left case starts at (0.25, 0.59375), and column 1 adds a quarter of 0.25,
                // giving u 0.3125.
                const Vector2 start = r == 0 ? spec.uvLo : r == 3 ? spec.uvLo + dv : spec.uvLo + dv * ry[r];
                ExpectVector(start + du * cx[k], (*uvs)[4 * r + k], at);
            }
        if (c.anchor == 4)
        {
            // Two texels of 0.1 at scale 2 make -0.4; an untruncated shift of 2.5 texels would
            // make -0.5.
            EXPECT_EQ(-2.0f * spec.texelScale.x * scale.x, (*positions)[0].x) << "shifted by -2 texels";
        }
        if (c.borderMin.x + c.borderMax.x > 1.0f)
        {
            // The borders are not shrunk to fit. A shape 0.4 wide with borders of 0.75 puts column
            // 1 at 0.75 and column 2 at -0.35. The loop above has already matched these values to
            // the builder's output.
            EXPECT_GT(xs[1], xs[2]) << "the inner columns cross";
        }
    }
}

// Works on grid places rather than positions, so the result does not depend on size, scale or
// borders. Vertex v of the grid stands at column v % 4 and row v / 4.
TEST(pnroSpriteMeshBuilderTests, SlicedIndicesCoverTheNineCellsWithTheCentreLast)
{
    pnroSpriteEntry* entry = Quad(QuadSpec{});
    int32_t vertices = 0, indices = 0;
    Builder::SlicedCounts(vertices, indices, entry, true);
    EXPECT_EQ(16, vertices);
    // Eight border cells of two triangles make 48 indices; the centre cell adds six more. The
    // vertices stay at 16 either way, because the border cells use the centre cell's corners too.
    EXPECT_EQ(48, indices);
    Builder::SlicedCounts(vertices, indices, entry, false);
    EXPECT_EQ(54, indices);
    // The two extra elements are the ones before offset 2, so an index i of the shape is read back
    // at 2 + i.
    auto* all = Tarnix::ArrayOf<int32_t>::New(54 + 2);
    Builder::WriteSlicedIndices(all, 2, 100, entry, false);
    auto* border = Filled<int32_t>(48, -1);
    Builder::WriteSlicedIndices(border, 0, 100, entry, true);
    // With firstVertex 100 these are grid vertices 5, 6, 9 and 10, the corners of the middle cell.
    const std::set<int32_t> centre = {105, 106, 109, 110};
    for (int32_t t = 0; t < 16; ++t)
    {
        // A border triangle may share some corners with the centre cell, so it only counts as
        // lying inside when all three of its corners are in the set.
        std::set<int32_t> corners = {(*border)[3 * t], (*border)[3 * t + 1], (*border)[3 * t + 2]};
        bool inCentre = true;
        for (int32_t v : corners)
            inCentre = inCentre && centre.count(v) == 1;
        EXPECT_FALSE(inCentre) << "border triangle " << t;
        // Ties the two lists together: the border list is expected to be the start of the full
        // one, so leaving out the centre means stopping six indices earlier.
        EXPECT_EQ((*all)[2 + 3 * t], (*border)[3 * t]);
    }
    for (int32_t i = 48; i < 54; ++i)
        EXPECT_EQ(1u, centre.count((*all)[2 + i])) << "the centre cell is last";
    // Every one of the 18 triangles faces the same way as the entry's quad (clockwise in x, y).
    for (int32_t t = 0; t < 18; ++t)
    {
        const int32_t a = (*all)[2 + 3 * t] - 100, b = (*all)[2 + 3 * t + 1] - 100, c = (*all)[2 + 3 * t + 2] - 100;
        const int32_t abx = b % 4 - a % 4, aby = b / 4 - a / 4, acx = c % 4 - a % 4, acy = c / 4 - a / 4;
        // The z part of the cross product is negative for a clockwise turn with y up. Grid
        // vertices 0, 4 and 1 give ab (0, 1) and ac (1, 0), so 0 * 0 - 1 * 1 = -1. A single cell
        // with its order reversed would fail here.
        EXPECT_LT(abx * acy - aby * acx, 0) << "triangle " << t;
    }
}

// Checks the counts first and sizes the arrays exactly from them, so the writers have no spare
// room if they arrive at a different number of tiles.
TEST(pnroSpriteMeshBuilderTests, TiledAreasTakeWholeTilesAndCutTheLastOnes)
{
    QuadSpec spec; // a tile of 1 x 1 units at 0.1 units a texel
    const Vector3 scale{1.0f, 2.0f, 1.0f};
    struct Case
    {
        const char* name;
        Vector2 size;
        int32_t columns, rows;
        float cutX, cutY; // 1: every tile full
    };
    // The tile count is the size in tiles rounded up. 25 texels make 2.5 tiles, so 3 columns with
    // the last cut at 0.5. 29.95 texels make 2.995, also 3 columns, but the last tile is expected
    // whole and not cut at 0.995.
    const Case cases[] = {
        {"exact multiple", {30.0f, 20.0f}, 3, 2, 1.0f, 1.0f},
        {"a twentieth of a texel short", {29.95f, 19.95f}, 3, 2, 1.0f, 1.0f},
        {"2.5 tiles", {25.0f, 10.0f}, 3, 1, 0.5f, 1.0f},
        {"2.5 tiles each way", {25.0f, 25.0f}, 3, 3, 0.5f, 0.5f},
        {"size zero", {0.0f, 10.0f}, 0, 1, 1.0f, 1.0f},
        // The counts take no tolerance: a twentieth of a texel over adds a sliver of a column.
        {"a twentieth of a texel over", {30.05f, 10.0f}, 4, 1, std::fmod(1.0f * (30.05f * 0.1f), 1.0f), 1.0f},
    };
    for (const Case& c : cases)
    {
        pnroSpriteEntry* entry = Quad(spec);
        int32_t vertices = -1, indices = -1;
        Builder::TiledCounts(vertices, indices, entry, c.size);
        // A size of zero gives 0 columns and 1 row, so no tiles. The loops below then don't run,
        // which also keeps t % c.columns from dividing by zero.
        const int32_t tiles = c.columns * c.rows;
        EXPECT_EQ(4 * tiles, vertices) << c.name;
        EXPECT_EQ(6 * tiles, indices) << c.name;
        auto* positions = Tarnix::ArrayOf<Vector3>::New(vertices);
        auto* uvs = Tarnix::ArrayOf<Vector2>::New(vertices);
        Vector3 centre, halfSize;
        Builder::WriteTiledGeometry(positions, uvs, 0, centre, halfSize, entry, 0, scale, c.size, 0.5f, 0.25f);
        // The bounds follow the requested size and not the number of tiles: 25 x 25 texels at
        // scale (1, 2) make 2.5 x 5 units, with the centre at (1.25, 2.5), although three tiles
        // were started each way.
        const float w = scale.x * (c.size.x * spec.texelScale.x), h = scale.y * (c.size.y * spec.texelScale.y);
        ExpectVector(Vector3{w * 0.5f, h * 0.5f, 0.5f}, centre, c.name);
        // Moves the first tile so that its lower left corner lands on the anchor point. The quad
        // starts at (-0.5, -0.25), which is (-0.5, -0.5) once scaled, so the shift is (0.5, 0.5).
        const Vector3 origin = Vector3{0, 0, 0} - Vector3{spec.lo.x * scale.x, spec.lo.y * scale.y, 0};
        // Tiles step by the full size, not by the size of the quad, so trimmed margins would
        // remain as gaps between them.
        const Vector3 tile{spec.fullSize.x * scale.x, spec.fullSize.y * scale.y, 0};
        for (int32_t t = 0; t < tiles; ++t)
        {
            // Tiles run along a row before going up: with three columns, tile 4 is column 1 of row
            // 1.
            const int32_t col = t % c.columns, row = t / c.columns;
            const bool lastCol = col == c.columns - 1, lastRow = row == c.rows - 1;
            const float fx = lastCol ? c.cutX : 1.0f, fy = lastRow ? c.cutY : 1.0f;
            const Vector3 base = Vector3{tile.x * col, tile.y * row, 0} + origin;
            const std::string at = std::string(c.name) + " tile " + std::to_string(t);
            // The far edge moves in while the near one stays. In the last column of the 2.5-tile
            // case the cut edge is at 0 in the quad's own space; with the base at 2.5 that gives x
            // 2.5, the full width.
            const float hx = scale.x * Lerp(spec.lo.x, spec.hi.x, fx), hy = scale.y * Lerp(spec.lo.y, spec.hi.y, fy);
            const float lx = scale.x * spec.lo.x, ly = scale.y * spec.lo.y;
            // Positions are allowed a few units in the last place, since base and corner are added
            // here in an order that may round differently. The coordinates below are still
            // compared exactly.
            EXPECT_FLOAT_EQ(base.x + lx, (*positions)[4 * t].x) << at;
            EXPECT_FLOAT_EQ(base.y + ly, (*positions)[4 * t].y) << at;
            // Corner 3 is the upper right one and moves with both cuts, so checking it along with
            // corner 0 fixes the tile's rectangle.
            EXPECT_FLOAT_EQ(base.x + hx, (*positions)[4 * t + 3].x) << at;
            EXPECT_FLOAT_EQ(base.y + hy, (*positions)[4 * t + 3].y) << at;
            EXPECT_EQ(Lerp(spec.uvLo.x, spec.uvHi.x, fx), (*uvs)[4 * t + 3].x) << at;
            EXPECT_EQ(Lerp(spec.uvLo.y, spec.uvHi.y, fy), (*uvs)[4 * t + 3].y) << at;
        }
        auto* out = Tarnix::ArrayOf<int32_t>::New(indices);
        Builder::WriteTiledIndices(out, 0, 7, entry, c.size);
        // A tile repeats the entry's six indices, moved by firstVertex and by four for each tile
        // before it: tile 2 adds 7 + 8 = 15.
        for (int32_t t = 0; t < tiles; ++t)
            for (int32_t k = 0; k < 6; ++k)
                EXPECT_EQ((*entry->triangleIndices)[k] + 7 + 4 * t, (*out)[6 * t + k]) << c.name;
    }
}

// Runs the counts and both writers with the same size and expects the three to agree on no tiles.
// A disagreement would appear as a refused write, because the arrays given are empty.
TEST(pnroSpriteMeshBuilderTests, EntriesThatCannotTileGetNoTilesAndOneErrorEach)
{
    struct Case
    {
        const char* name;
        Vector3 fullSize;
        Vector2 size;
        // The error's text after "pnroSpriteMeshBuilder: sprite 'tile' ", "" for none.
        const char* said;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const char* untileable = "cannot be tiled at this size";
    // The limit applies to tiles: 1290 x 1280 texels make 129 x 128 = 16512, just above 16384. The
    // 16384 x 16384 case makes 1,610,612,736 indices, which still fit in an int32_t, so an
    // overflow check alone would let it pass. In the negative case both sides round to -2, and
    // their plain product would be 4 tiles.
    const Case cases[] = {
        {"untrimmed width 0", {0.0f, 1.0f, 0.0f}, {10, 10}, untileable},
        {"negative untrimmed height", {1.0f, -1.0f, 0.0f}, {10, 10}, untileable},
        {"infinite untrimmed width", {inf, 1.0f, 0.0f}, {10, 10}, untileable},
        {"NaN untrimmed width", {std::nanf(""), 1.0f, 0.0f}, {10, 10}, untileable},
        // A mesh with 16-bit indices holds 65,536 vertices: 16,384 tiles.
        {"one column more than a mesh holds", {1.0f, 1.0f, 0.0f}, {1290.0f, 1280.0f},
         "is 129 x 128 tiles at this size, more than the 16384 (65536 vertices) one mesh holds; it gets no tiles"},
        {"16,384 x 16,384 tiles", {1.0f, 1.0f, 0.0f}, {163840.0f, 163840.0f},
         "is 16384 x 16384 tiles at this size, more than the 16384 (65536 vertices) one mesh holds; it gets no tiles"},
        {"more tiles than a 32-bit count", {1e-6f, 1e-6f, 0.0f}, {1e6f, 1e6f},
         "is 2147483648 x 2147483648 tiles at this size, more than"},
        {"negative size", {1.0f, 1.0f, 0.0f}, {-25.0f, -25.0f}, ""},
    };
    for (const Case& c : cases)
    {
        QuadSpec spec;
        spec.fullSize = c.fullSize;
        pnroSpriteEntry* entry = Quad(spec);
        // A new capture for each case, opened after the entry is built, so the number of errors
        // belongs to these three calls alone.
        TestLogCapture log;
        int32_t vertices = -1, indices = -1;
        Builder::TiledCounts(vertices, indices, entry, c.size);
        EXPECT_EQ(0, vertices) << c.name;
        EXPECT_EQ(0, indices) << c.name;
        auto* positions = Tarnix::ArrayOf<Vector3>::New(0);
        auto* uvs = Tarnix::ArrayOf<Vector2>::New(0);
        Vector3 centre, halfSize;
        Builder::WriteTiledGeometry(positions, uvs, 0, centre, halfSize, entry, 0, {1, 1, 1}, c.size, 0, 0);
        Builder::WriteTiledIndices(Tarnix::ArrayOf<int32_t>::New(0), 0, 0, entry, c.size);
        const std::vector<std::string> errors = Reported(log, LogMode::kErrorMask);
        // TiledCounts, WriteTiledGeometry and WriteTiledIndices each work out the tiles for
        // themselves and each report the entry. A negative size is simply empty and gives no
        // error.
        EXPECT_EQ(*c.said != 0 ? 3u : 0u, errors.size()) << c.name << ": one for each call";
        if (!errors.empty())
        {
            // Tests that the message starts with the text, so a case may give only its beginning,
            // as the one with 2147483648 tiles does.
            EXPECT_EQ(0u, errors[0].find(std::string("pnroSpriteMeshBuilder: sprite 'tile' ") + c.said)) << errors[0];
        }
        EXPECT_TRUE(Reported(log, LogMode::kAssertMask).empty()) << c.name << ": counts and writers agree";
    }
}

// Writes at offset 1 into arrays of five, so element 0 shows that nothing is written before the
// offset.
TEST(pnroSpriteMeshBuilderTests, PlainGeometryCopiesTheEntryScaledWithItsNormalsAndTangents)
{
    pnroSpriteEntry* entry = Quad(QuadSpec{});
    Collector::StoreReference(&entry->vertexNormals, Filled<Vector3>(4, Vector3{0, 0, -1}));
    Collector::StoreReference(&entry->vertexTangents, Filled<Vector4>(4, Vector4{1, 0, 0, -1}));
    auto* positions = Tarnix::ArrayOf<Vector3>::New(5);
    auto* uvs = Tarnix::ArrayOf<Vector2>::New(5);
    auto* normals = Tarnix::ArrayOf<Vector3>::New(5);
    const Vector3 scale{2, 3, 4};
    // The entry has tangents but the destination is null, so that part must be skipped without
    // stopping the positions, coordinates and normals.
    Builder::WritePlainGeometry(positions, uvs, normals, nullptr, 1, entry, scale);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 p = (*entry->vertexPositions)[i];
        ExpectVector(Vector3{p.x * 2, p.y * 3, p.z * 4}, (*positions)[1 + i], "position");
        ExpectVector((*entry->vertexUvs)[i], (*uvs)[1 + i], "uv");
        // Normals are copied as they are: with a z scale of 4 the expected value is still -1, not
        // -4.
        ExpectVector(Vector3{0, 0, -1}, (*normals)[1 + i], "normal");
    }
    ExpectVector(Vector3{}, (*positions)[0], "before the offset");
    auto* indices = Tarnix::ArrayOf<int32_t>::New(6);
    Builder::WritePlainIndices(indices, 0, 10, entry);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(10 + (*entry->triangleIndices)[i], (*indices)[i]);
}

// Writes two elements into the middle of four, first with the colour as it is and then with r, g
// and b multiplied by alpha.
TEST(pnroSpriteMeshBuilderTests, ColoursAreTintedOncePremultipliedOrNot)
{
    const TE::Color tint{1.0f, 0.5f, 0.25f, 0.5f};
    // The conversion drops the fraction: 0.5 * 255 = 127.5 becomes 127. Rounding to nearest would
    // give 128 and fail.
    auto bytes = [](float c) { return uint8_t(Clamp01(c) * 255.0f); };
    for (bool premultiply : {false, true})
    {
        auto* colors = Tarnix::ArrayOf<TE::Color32>::New(4);
        Builder::FillColors(colors, 1, 2, tint, premultiply);
        // The factor applies to r, g and b. Alpha itself is stored unmultiplied in both modes,
        // otherwise it would take effect twice.
        const float k = premultiply ? tint.a : 1.0f;
        for (int32_t i = 1; i < 3; ++i)
        {
            EXPECT_EQ(bytes(tint.r * k), (*colors)[i].r);
            EXPECT_EQ(bytes(tint.g * k), (*colors)[i].g);
            EXPECT_EQ(bytes(tint.b * k), (*colors)[i].b);
            EXPECT_EQ(bytes(tint.a), (*colors)[i].a);
        }
        EXPECT_EQ(0, (*colors)[3].a) << "nothing past the count";
    }
    auto* plain = Tarnix::ArrayOf<TE::Color32>::New(1);
    Builder::FillColors(plain, 0, 1, tint, false);
    // Fixed numbers, independent of the lambda above: 0.25 * 255 = 63.75 gives 63.
    EXPECT_EQ((std::vector<int>{255, 127, 63, 127}), (std::vector<int>{(*plain)[0].r, (*plain)[0].g, (*plain)[0].b, (*plain)[0].a}));
    Builder::FillColors(plain, 0, 1, tint, true);
    // Multiplied by alpha 0.5, the channels become 0.5, 0.25 and 0.125, so 127, 63 and 31, with
    // alpha still 127.
    EXPECT_EQ((std::vector<int>{127, 63, 31, 127}), (std::vector<int>{(*plain)[0].r, (*plain)[0].g, (*plain)[0].b, (*plain)[0].a}));
}

// Checks the corners and the chosen index list for each mix of signs, then checks the two lists
// themselves, so that the names upright and mirrored are backed by geometry.
TEST(pnroSpriteMeshBuilderTests, BoxCollidersPlaceTheUnitBoxAndTurnTheirTrianglesWhenMirrored)
{
    struct Case
    {
        const char* name;
        float m00, m11, m22;
        Vector3 scale;
        bool mirrored;
    };
    // The choice depends on how many of the six factors, three on the diagonal and three in the
    // scale, are negative. An odd number turns the box inside out and needs the mirrored list; two
    // negatives cancel, even when one is in the transform and the other in the scale.
    const Case cases[] = {
        {"upright", 1, 1, 1, {1, 1, 1}, false},
        {"one negative diagonal element", -1, 1, 1, {1, 1, 1}, true},
        {"two negative diagonal elements", -1, -1, 1, {1, 1, 1}, false},
        {"negative scale", 1, 1, 1, {1, -2, 1}, true},
        {"both", 1, 1, -1, {-1, 1, 1}, false},
    };
    const Vector3 centre{0.5f, 1.0f, 0.0f}, halfSize{2.0f, 1.0f, 0.5f};
    for (const Case& c : cases)
    {
        TE::Matrix4x4 transform = TE::Matrix4x4::GetIdentity();
        transform.m00 = c.m00;
        transform.m11 = c.m11;
        transform.m22 = c.m22;
        // A translation along x shows that the whole transform is applied and not just its
        // diagonal.
        transform.m03 = 10.0f;
        // One element more than the 8 corners and 36 indices, to make room for writing at offset
        // 1.
        auto* positions = Tarnix::ArrayOf<Vector3>::New(9);
        auto* indices = Tarnix::ArrayOf<int32_t>::New(37);
        Builder::WriteBoxColliderGeometry(positions, indices, 1, 1, 5, transform, centre, halfSize, c.scale);
        for (int32_t i = 0; i < 8; ++i)
        {
            const Vector3 u = SpriteMesh::kUnitBoxCorners[i];
            // Centre and half size are both scaled before the transform. A corner with u.x = 1 in
            // the upright case lies at 1 * 2 + 0.5 = 2.5, and at 12.5 after the translation.
            const Vector3 local{u.x * (halfSize.x * c.scale.x) + centre.x * c.scale.x, u.y * (halfSize.y * c.scale.y) + centre.y * c.scale.y,
                                u.z * (halfSize.z * c.scale.z) + centre.z * c.scale.z};
            ExpectVector(Vector3{c.m00 * local.x + 10.0f, c.m11 * local.y, c.m22 * local.z}, (*positions)[1 + i], c.name);
        }
        const int32_t* expected = c.mirrored ? SpriteMesh::kBoxIndicesMirrored : SpriteMesh::kBoxIndicesUpright;
        for (int32_t j = 0; j < 36; ++j)
            EXPECT_EQ(expected[j] + 5, (*indices)[1 + j]) << c.name;
    }
    // The upright list faces outward: each triangle's normal points away from the box centre.
    for (int32_t t = 0; t < 12; ++t)
    {
        const Vector3 a = SpriteMesh::kUnitBoxCorners[SpriteMesh::kBoxIndicesUpright[3 * t]];
        const Vector3 b = SpriteMesh::kUnitBoxCorners[SpriteMesh::kBoxIndicesUpright[3 * t + 1]];
        const Vector3 c = SpriteMesh::kUnitBoxCorners[SpriteMesh::kBoxIndicesUpright[3 * t + 2]];
        const Vector3 ab = b - a, ac = c - a;
        const Vector3 n{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
        // The sum of the three corners points from the origin toward the middle of the triangle,
        // so a positive dot product with the normal means the face looks outward.
        EXPECT_GT(n.x * (a.x + b.x + c.x) + n.y * (a.y + b.y + c.y) + n.z * (a.z + b.z + c.z), 0.0f) << t;
        // (3 - k) % 3 maps 0, 1, 2 to 0, 2, 1: the first corner stays and the other two change
        // places, which reverses the winding.
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(SpriteMesh::kBoxIndicesUpright[3 * t + k], SpriteMesh::kBoxIndicesMirrored[3 * t + (3 - k) % 3]) << "the same triangle turned";
    }
}

// The two index lists differ in length, three against six, so the counts alone show which was
// chosen. Counts and writer must be given the same transform, or the array could be sized for the
// wrong list.
TEST(pnroSpriteMeshBuilderTests, MeshCollidersTakeBackIndicesUnderAMirroringTransformOnly)
{
    pnroSpriteEntry* entry = Quad(QuadSpec{});
    Collector::StoreReference(&entry->colliderVertices, Values<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    Collector::StoreReference(&entry->colliderFrontIndices, Values<int32_t>({0, 1, 2}));
    Collector::StoreReference(&entry->colliderBackIndices, Values<int32_t>({0, 2, 1, 0, 1, 2}));
    for (float m00 : {1.0f, -1.0f})
    {
        TE::Matrix4x4 transform = TE::Matrix4x4::GetIdentity();
        transform.m00 = m00;
        int32_t vertices = 0, indices = 0;
        Builder::MeshColliderCounts(vertices, indices, entry, transform);
        EXPECT_EQ(3, vertices);
        EXPECT_EQ(m00 < 0 ? 6 : 3, indices);
        auto* positions = Tarnix::ArrayOf<Vector3>::New(vertices);
        auto* out = Tarnix::ArrayOf<int32_t>::New(indices);
        // A negative scale does not count for the mesh's choice.
        Builder::WriteMeshColliderGeometry(positions, out, 0, 0, 4, entry, transform, Vector3{-2, 1, 1});
        // Point 1 is (1, 0, 0). Scale -2 takes it to -2, and a transform with m00 = -1 takes it on
        // to 2.
        ExpectVector(Vector3{-2.0f * m00, 0, 0}, (*positions)[1], "scaled, then transformed");
        // The second index tells the lists apart as well: the front list has 1, so 5 with
        // firstVertex 4, and the back list has 2, so 6.
        EXPECT_EQ(m00 < 0 ? 6 : 5, (*out)[1]);
    }
}

// Vertex 2 lies at a quarter across and halfway up, where the four weights differ by axis, so
// exchanged axes or corners would change the result.
TEST(pnroSpriteMeshBuilderTests, NormalsBlendFromTheFourCorners)
{
    auto* mesh = Values<Vector3>({{0, 0, 0}, {1, 0, 0}, {0.25f, 0.5f, 0}, {1, 1, 0}});
    auto* entryNormals = Values<Vector3>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
    auto* entryTangents = Values<Vector4>({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, -1}});
    auto* normals = Tarnix::ArrayOf<Vector3>::New(3); // shorter than the mesh: the rest is skipped
    auto* tangents = Tarnix::ArrayOf<Vector4>::New(4);
    Builder::InterpolateNormals(mesh, entryNormals, entryTangents, normals, tangents, {0, 0, 0}, {1, 1, 0});
    const float m = 0.25f, t = 0.5f;
    // The weights follow the corner order lower left, lower right, upper left, upper right, here
    // 0.375, 0.125, 0.375 and 0.125, and add up to 1.
    const float w[4] = {(1 - m) * (1 - t), m * (1 - t), (1 - m) * t, m * t};
    // The expected normal is (0.5, 0.25, 0.5), whose length is 0.75: the blend is not brought back
    // to unit length.
    ExpectVector(Vector3{w[0] + w[3], w[1] + w[3], w[2] + w[3]}, (*normals)[2], "blended normal");
    // Tangent w is blended like the other parts instead of keeping a sign of 1 or -1: 0.375 +
    // 0.125 + 0.375 - 0.125 = 0.75.
    EXPECT_EQ(w[0] + w[1] + w[2] - w[3], (*tangents)[2].w);
    ExpectVector(Vector3{1, 1, 1}, Vector3{(*tangents)[3].x, (*tangents)[3].y, (*tangents)[3].z}, "the upper right corner");
    // Entry values other than four leave the destination alone.
    auto* untouched = Filled<Vector3>(4, Vector3{7, 7, 7});
    // One normal instead of four means there are no corners to blend between, so the sevens must
    // survive. The tangent source and destination are null, so that part is skipped too.
    Builder::InterpolateNormals(mesh, Values<Vector3>({{1, 0, 0}}), nullptr, untouched, nullptr, {0, 0, 0}, {1, 1, 0});
    ExpectVector(Vector3{7, 7, 7}, (*untouched)[0], "untouched");
}

// Counts and writers agree: over random entries, sizes and offsets (fixed seed), every writer
// writes each element from its offset up to offset + counts and none past them.
TEST(pnroSpriteMeshBuilderTests, CountsAndWritersAgreeOnRandomEntries)
{
    // Each round draws from this one generator, so adding, removing or reordering a draw changes
    // the values of the rounds after it.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> texels(0.0f, 200.0f);
    // Elements kept behind the expected end. A writer that runs past its count by up to three
    // elements overwrites a marker here and fails the check.
    constexpr int32_t kGuard = 3;
    // NaN serves as the marker because these finite inputs should not produce it, whereas zero is
    // a perfectly ordinary position or coordinate. It has to be detected with isnan, since NaN is
    // not equal to itself.
    const float sentinel = std::numeric_limits<float>::quiet_NaN();
    auto checkWritten = [&](auto* array, int32_t offset, int32_t count, auto isSentinel, const std::string& what) {
        for (int32_t i = 0; i < int32_t(array->GetLength()); ++i)
        {
            const bool inside = i >= offset && i < offset + count;
            // Works both ways: inside the range a remaining marker means a gap, and outside it a
            // missing marker means a stray write.
            EXPECT_EQ(inside, !isSentinel((*array)[i])) << what << " element " << i << " of offset " << offset << " + " << count;
        }
    };
    // An element counts as unwritten only while its components are all still NaN, so a write to a
    // single component outside the range is noticed.
    auto vector3Sentinel = [](const Vector3& v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z); };
    auto vector2Sentinel = [](const Vector2& v) { return std::isnan(v.x) && std::isnan(v.y); };
    auto indexSentinel = [](int32_t i) { return i == std::numeric_limits<int32_t>::min(); };
    TestLogCapture log;
    for (int32_t round = 0; round < 200; ++round)
    {
        QuadSpec spec;
        spec.lo = {unit(random), unit(random)};
        // At least 0.1 is added, so the quad never has zero or negative width or height.
        spec.hi = {spec.lo.x + 0.1f + std::fabs(unit(random)), spec.lo.y + 0.1f + std::fabs(unit(random))};
        spec.fullSize = {0.05f + std::fabs(unit(random)), 0.05f + std::fabs(unit(random)), 0.0f};
        spec.trimmed = round % 2 == 1;
        spec.trimmedCentre = {unit(random), unit(random), 0.0f};
        spec.trimmedSize = {0.05f + std::fabs(unit(random)), 0.05f + std::fabs(unit(random)), 0.0f};
        // The sizes and scales permit up to 204 x 204 tiles (200 texels of 0.051 over a tile of
        // 0.05), more than the 16384 a mesh holds. Another seed or wider ranges may draw such an
        // area, which would log an error and give no tiles.
        spec.texelScale = {0.001f + std::fabs(unit(random)) * 0.05f, 0.001f + std::fabs(unit(random)) * 0.05f};
        spec.turn = pnroUvTurn(round % 3);
        pnroSpriteEntry* entry = Quad(spec);
        const Vector2 size{texels(random), texels(random)};
        const Vector3 scale{unit(random) * 2.0f, unit(random) * 2.0f, 1.0f};
        const int32_t offset = int32_t(random() % 5);
        // Draws 0 to 9: the nine pins and one value outside them.
        const int32_t anchor = int32_t(random() % 10);
        const bool borderOnly = round % 4 == 0;
        const std::string at = "round " + std::to_string(round);

        struct Kind
        {
            const char* name;
            int32_t vertices, indices;
        };
        // The order here must match both the count calls below and the branches on k, since k is
        // what pairs a kind's counts with its writers.
        Kind kinds[4] = {{"plain", 0, 0}, {"clipped", 0, 0}, {"sliced", 0, 0}, {"tiled", 0, 0}};
        Builder::PlainCounts(kinds[0].vertices, kinds[0].indices, entry);
        Builder::ClippedCounts(kinds[1].vertices, kinds[1].indices, entry);
        Builder::SlicedCounts(kinds[2].vertices, kinds[2].indices, entry, borderOnly);
        Builder::TiledCounts(kinds[3].vertices, kinds[3].indices, entry, size);
        for (int32_t k = 0; k < 4; ++k)
        {
            const Kind& kind = kinds[k];
            auto* positions = Filled<Vector3>(offset + kind.vertices + kGuard, Vector3{sentinel, sentinel, sentinel});
            auto* uvs = Filled<Vector2>(offset + kind.vertices + kGuard, Vector2{sentinel, sentinel});
            auto* indices = Filled<int32_t>(offset + kind.indices + kGuard, std::numeric_limits<int32_t>::min());
            Vector3 centre, halfSize;
            if (k == 0)
            {
                // The offset is passed as firstVertex too, as a batcher would when it places a
                // shape's vertices there, so the indices should point at the range just written.
                // Normals and tangents are null and left out.
                Builder::WritePlainGeometry(positions, uvs, nullptr, nullptr, offset, entry, scale);
                Builder::WritePlainIndices(indices, offset, offset, entry);
            }
            else if (k == 1)
            {
                // Clip fractions from -1 to 1 include cuts outside the rectangle and mirrored
                // ones. The counts were taken without knowing the clip, so four vertices must be
                // written in each of these cases.
                Builder::WriteClippedGeometry(positions, uvs, offset, centre, halfSize, entry, scale, {unit(random), unit(random)},
                                              {unit(random), unit(random)}, 0, 0);
                Builder::WriteClippedIndices(indices, offset, offset, entry);
            }
            else if (k == 2)
            {
                Builder::WriteSlicedGeometry(positions, uvs, offset, centre, halfSize, entry, anchor, scale, size, {0.2f, 0.3f}, {0.4f, 0.1f}, 0, 0);
                Builder::WriteSlicedIndices(indices, offset, offset, entry, borderOnly);
            }
            else
            {
                // Both tiled writers derive the tiles from the size again, so they must get the
                // same size the counts were taken from, or they would need more or fewer elements
                // than the arrays provide.
                Builder::WriteTiledGeometry(positions, uvs, offset, centre, halfSize, entry, anchor, scale, size, 0, 0);
                Builder::WriteTiledIndices(indices, offset, offset, entry, size);
            }
            checkWritten(positions, offset, kind.vertices, vector3Sentinel, at + " " + kind.name + " positions");
            checkWritten(uvs, offset, kind.vertices, vector2Sentinel, at + " " + kind.name + " uvs");
            checkWritten(indices, offset, kind.indices, indexSentinel, at + " " + kind.name + " indices");
            // Every index names a vertex the shape wrote.
            for (int32_t i = offset; i < offset + kind.indices; ++i)
            {
                // A lower index would point into whatever shape stands before this one in the
                // shared arrays, and one past the upper limit into the next.
                EXPECT_GE((*indices)[i], offset) << at << " " << kind.name;
                EXPECT_LT((*indices)[i], offset + kind.vertices) << at << " " << kind.name;
            }
        }
    }
    // The capture spans the 200 rounds, so a single refused write or untileable entry in one of
    // them fails here.
    EXPECT_EQ(0u, log.Count()) << "no refusal and no error";
}

// Covers the reasons for refusing a write: an array one element short, an offset that leaves too
// little room, a negative offset and a null array. The markers show that a refusal leaves no
// partial shape behind.
TEST(pnroSpriteMeshBuilderTests, WritersRefuseArraysTooShortAndWriteNothing)
{
    pnroSpriteEntry* entry = Quad(QuadSpec{});
    TestLogCapture log;
    // One short of the 16 vertices a sliced shape needs, while the coordinate array is long
    // enough. The coordinates must stay untouched as well, so the lengths have to be checked
    // before the first write to either array.
    auto* positions = Filled<Vector3>(15, Vector3{9, 9, 9});
    auto* uvs = Filled<Vector2>(16, Vector2{9, 9});
    Vector3 centre, halfSize;
    Builder::WriteSlicedGeometry(positions, uvs, 0, centre, halfSize, entry, 0, {1, 1, 1}, {10, 10}, {0, 0}, {0, 0}, 0, 0);
    for (int32_t i = 0; i < 15; ++i)
        ExpectVector(Vector3{9, 9, 9}, (*positions)[i], "nothing written");
    ExpectVector(Vector2{9, 9}, (*uvs)[0], "nothing written");
    auto* indices = Filled<int32_t>(6, -1);
    // Six elements would be enough at offset 0; at offset 1 the six indices need seven.
    Builder::WriteClippedIndices(indices, 1, 0, entry);
    Builder::WritePlainIndices(indices, -1, 0, entry);
    Builder::FillColors(nullptr, 0, 1, TE::Color{1, 1, 1, 1}, false);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(-1, (*indices)[i]);
    // The records are compared as a whole and in call order, so an extra report, a missing one or
    // a change in wording fails.
    EXPECT_EQ((std::vector<std::string>{
                  "pnroSpriteMeshBuilder.WriteSlicedGeometry: the position array holds 15 elements, too few for offset 0 and 16 elements; nothing was written",
                  "pnroSpriteMeshBuilder.WriteClippedIndices: the index array holds 6 elements, too few for offset 1 and 6 elements; nothing was written",
                  "pnroSpriteMeshBuilder.WritePlainIndices: the index array holds 6 elements, too few for offset -1 and 6 elements; nothing was written",
                  "pnroSpriteMeshBuilder.FillColors: the colour array is null, with offset 0 and 1 elements; nothing was written",
              }),
              Reported(log, LogMode::kAssertMask));
    // Entry data a kind needs but lacks is an index error before anything is written.
    Collector::StoreReference(&entry->vertexUvs, Values<Vector2>({{0, 0}, {1, 0}}));
    // The position array is still one element short, yet the exception is what comes out: the
    // entry's coordinates are checked before the lengths of the arrays.
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.",
              PennaroTest::Raised([&] { Builder::WriteSlicedGeometry(positions, uvs, 0, centre, halfSize, entry, 0, {1, 1, 1}, {10, 10}, {0, 0}, {0, 0}, 0, 0); }));
    ExpectVector(Vector3{9, 9, 9}, (*positions)[0], "nothing written");
}
} // namespace PennaroMeshTest
