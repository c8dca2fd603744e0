// The text-mesh kit scene: a kit camera of one pixel a unit over a text mesh of a bitmap font,
// "Score ^cF00FF9", centred on its object: "Score " in white, then "F9" in red (the caret code
// takes four hex digits, F00F: red, opaque). Its glyphs are 5 x 8 texels, a texel a unit, each
// advancing 6; the font is of version 2, so the centring offset snaps to whole texels. The text
// is 8 glyphs of 6 = 48 pixels wide, its drawn box 47 x 8 pixels from 24 left of the anchor and
// 4 below it: centred on the anchor within half a pixel. Each glyph has one transparent texel of
// its own, where the background shows through, so each glyph's place is probed too.

#include "Tools/SpriteKitScene/KitFont.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"


namespace
{
constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr KitTexel kWhite = {255, 255, 255, 255};
constexpr KitTexel kRed = {255, 0, 0, 255};
const char* const kContent = "Score ^cF00FF9";
// The glyphs drawn, in order, and the first one drawn in red.
const char kDrawn[] = "Score F9";
constexpr int kFirstRed = 6;
constexpr int kGlyphWidth = 5, kGlyphHeight = 8, kAdvance = 6;
constexpr int kGlyphCount = int(sizeof(kDrawn)) - 1;
const KitGlyphRow kGlyphs = {kDrawn, kGlyphWidth, kGlyphHeight, kAdvance};
constexpr float kAnchorX = 0.0f, kAnchorY = 0.0f;
constexpr int kFrames = 2;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

// Glyph n's hole: one texel of its cell, each glyph's in another place.
int HoleX(int n) { return n % kGlyphWidth; }
int HoleY(int n) { return kGlyphHeight - 1 - n / kGlyphWidth; }

// Glyph n (of kDrawn) fills cell n of the page; the space's cell is never drawn.
KitTexel PageTexel(int x, int y)
{
    const int n = x / kGlyphWidth;
    return x % kGlyphWidth == HoleX(n) && y == HoleY(n) ? KitTexel{0, 0, 0, 0} : kWhite;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("glyph page", kGlyphs.PageWidth(), kGlyphHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("glyph page", *page, KitShader::Sprites, error) : nullptr;
    Pennaro::pnroFontData* font = material != nullptr ? AddKitFont(builder, "Font", *material, kGlyphs, error) : nullptr;
    return font != nullptr && AddKitText(builder, "Score", *font, kContent, true, Vector3f(kAnchorX, kAnchorY, 0), nullptr, error) != nullptr;
}

KitProbe Probe(int x, int y, KitTexel t, const std::string& what)
{
    return {kFrames, x, y, t.r, t.g, t.b, t.a, 0, what};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const int width = kGlyphCount * kAdvance;
    const int left = KitPixelX(kView, kAnchorX) - width / 2, bottom = KitPixelY(kView, kAnchorY) - kGlyphHeight / 2;
    const int right = left + (kGlyphCount - 1) * kAdvance + kGlyphWidth, top = bottom + kGlyphHeight;
    for (int n = 0; n < kGlyphCount; ++n)
    {
        if (kDrawn[n] == ' ')
            continue;
        const KitTexel colour = n >= kFirstRed ? kRed : kWhite;
        const std::string glyph = std::string("'") + kDrawn[n] + "'";
        const int x = left + n * kAdvance;
        // A texel beside the hole, and the hole.
        const int solidX = x + (HoleX(n) + 1) % kGlyphWidth;
        probes.push_back(Probe(solidX, bottom + HoleY(n), colour, glyph + (n >= kFirstRed ? " in red" : " in white")));
        probes.push_back(Probe(x + HoleX(n), bottom + HoleY(n), kBackground, glyph + "'s hole (background)"));
    }
    // The drawn box: its first and last columns and rows, and the background around it.
    const int middleY = bottom + kGlyphHeight / 2 - 1;
    probes.push_back(Probe(left, middleY, kWhite, "the box's left column ('S')"));
    probes.push_back(Probe(left - 1, middleY, kBackground, "left of the box (background)"));
    probes.push_back(Probe(right - 1, middleY, kRed, "the box's right column ('9', red)"));
    probes.push_back(Probe(right, middleY, kBackground, "right of the box (background)"));
    probes.push_back(Probe(left + 2, bottom, kWhite, "the box's bottom row"));
    probes.push_back(Probe(left + 2, bottom - 1, kBackground, "below the box (background)"));
    probes.push_back(Probe(left + 2, top - 1, kWhite, "the box's top row"));
    probes.push_back(Probe(left + 2, top, kBackground, "above the box (background)"));
    return probes;
}
} // namespace

extern const KitScene kTextMeshScene = {
    "text-mesh",
    "a kit camera of one pixel a unit over a text mesh \"Score ^cF00FF9\" centred on its object: \"F9\" in red, the box centred within a pixel",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
