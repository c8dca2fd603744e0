// The text-mesh kit scene: a kit camera of one pixel a unit over a text mesh of a bitmap font,
// "Score ^cF00FF9", centred on its object: "Score " in white, then "F9" in red (the caret code
// takes four hex digits, F00F: red, opaque). Its glyphs are 5 x 8 texels, a texel a unit, each
// advancing 6; the font is of version 2, so the centring offset snaps to whole texels. The text
// is 8 glyphs of 6 = 48 pixels wide, its drawn box 47 x 8 pixels from 24 left of the anchor and
// 4 below it: centred on the anchor within half a pixel. Each glyph has one transparent texel of
// its own, where the background shows through, so each glyph's place is probed too.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"


namespace
{
using Tarnix::Collector;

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
constexpr int kPageWidth = kGlyphWidth * kGlyphCount, kPageHeight = kGlyphHeight;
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

Pennaro::pnroGlyph* NewGlyph(int n)
{
    auto* glyph = static_cast<Pennaro::pnroGlyph*>(Pennaro::pnroGlyph::StaticClass()->NewObject());
    const bool space = kDrawn[n] == ' ';
    // Corner A the upper left, B the lower right, from the pen on the baseline.
    glyph->cornerA = {0.0f, space ? 0.0f : float(kGlyphHeight), 0.0f};
    glyph->cornerB = {space ? 0.0f : float(kGlyphWidth), 0.0f, 0.0f};
    glyph->texA = {float(n * kGlyphWidth) / kPageWidth, 1.0f, 0.0f};
    glyph->texB = {float((n + 1) * kGlyphWidth) / kPageWidth, 0.0f, 0.0f};
    glyph->stepX = float(kAdvance);
    return glyph;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("glyph page", kPageWidth, kPageHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("glyph page", *page, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    auto* font = builder.AddScript<Pennaro::pnroFontData>(builder.AddGameObject("Font", Vector3f(0, 0, 0)));
    auto* text = builder.AddScript<Pennaro::pnroTextMesh>(builder.AddGameObject("Score", Vector3f(kAnchorX, kAnchorY, 0), {"MeshFilter", "MeshRenderer"}));
    if (font == nullptr || text == nullptr)
    {
        error = "a kit component could not be added";
        return false;
    }
    font->fontVersion = 2;
    font->lineStep = float(kGlyphHeight);
    font->texelScale = {1.0f, 1.0f};
    Collector::StoreReference(&font->fontMaterial, static_cast<TrelmEngine::Material*>(Scripting::ScriptingWrapperFor(material)));
    auto* keys = Tarnix::List<int32_t>::New();
    auto* values = Tarnix::List<Pennaro::pnroGlyph*>::New();
    for (int n = 0; n < kGlyphCount; ++n)
    {
        keys->Add(kDrawn[n]);
        values->Add(NewGlyph(n));
    }
    Collector::StoreReference(&font->glyphKeys, keys);
    Collector::StoreReference(&font->glyphValues, values);
    font->useGlyphMap = true;

    // Stored as current data (no older fields to move in), set before the text wakes.
    Pennaro::pnroTextRecord* record = text->textRecord;
    record->layoutVersion = 1;
    Collector::StoreReference(&record->fontAsset, font);
    Collector::StoreReference(&record->content, Tarnix::String::New(kContent));
    record->alignment = Pennaro::pnroTextAlignment::AlignMiddleCentre;
    record->colourCodes = true;
    return true;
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
    kFrames, kWidth, kHeight, &Write, &Probes, {},
};
