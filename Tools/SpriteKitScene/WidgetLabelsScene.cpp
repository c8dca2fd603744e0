// The widget-labels kit scene: labels of a block font at a texel a pixel (320 x 180, an
// orthographic camera of size 1 under a root that makes a widget unit a pixel). The font's page is
// one row of cells 5 x 7 (a cell per glyph, advancing 6), letters white and each digit its own
// colour, so a probe tells the digits apart. Game.ScoreCounter raises "Score 0" by 10 each update;
// a centred "OK" has an eight-way outline in red; "SHRINK" at size 16 is too long for its box and
// shrinks (in steps of 2) to the font's own size. Beside them, in DejaVu Sans baked at 16 pixels
// (Tools/DataBuilder/BitmapFontBaker.h), a label wrapped into two lines and one with a coloured
// markup span, which the reviewed frame shows. Probes computed from the same numbers: each block
// glyph cell, the gaps between and after them, the outline's ring and what lies past it, and the
// score's digits in the frames before and after each change.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Game/ScoreCounter.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Tools/SpriteKitScene/KitBakedFont.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetFont.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <cstring>
#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 320, kHeight = 180;
constexpr KitTexel kBackground = {30, 40, 60, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};
constexpr int kFrames = 3;
constexpr KitTexel kWhite = {255, 255, 255, 255}, kRed = {255, 0, 0, 255};

// The block font: glyph n fills cell n of the page's one row.
constexpr const char* kGlyphs = " ScoreOKHRIN0123456789";
constexpr int kCellWidth = 5, kCellHeight = 7, kAdvance = 6, kLineHeight = 8;
constexpr int kGlyphCount = 22;
constexpr int kPageHeight = kLineHeight;
constexpr KitWidgetGlyphs kFont{kGlyphs, kCellWidth, kCellHeight, kAdvance, kLineHeight};
static_assert(sizeof(" ScoreOKHRIN0123456789") == kGlyphCount + 1);

KitTexel GlyphColour(char glyph)
{
    if (glyph >= '0' && glyph <= '9')
    {
        const int d = glyph - '0';
        return {uint8_t(40 + 20 * d), uint8_t(200 - 15 * d), uint8_t(100 + 10 * d), 255};
    }
    return kWhite;
}

// x and y from the page's lower left; cells from its top row.
KitTexel PageTexel(int x, int y)
{
    const int cell = x / kAdvance, column = x % kAdvance, row = kPageHeight - 1 - y;
    if (cell >= kGlyphCount || column >= kCellWidth || row >= kCellHeight || kGlyphs[cell] == ' ')
        return {0, 0, 0, 0};
    return GlyphColour(kGlyphs[cell]);
}

// The labels: top-left pivots at (x, y) but the outlined one, centred.
struct Placed
{
    const char* name;
    const char* text;
    float x, y;
    int width, height, fontSize, overflow, pivot;
};
constexpr int kClamp = 1, kShrink = 0, kTopLeft = 0, kCentre = 4;
constexpr Placed kScore = {"Score", "Score 0", -150, 80, 120, 10, kLineHeight, kClamp, kTopLeft};
constexpr Placed kOutlined = {"Outlined", "OK", 0, 40, 60, 10, kLineHeight, kClamp, kCentre};
constexpr Placed kShrunk = {"Shrunk", "SHRINK", -150, 0, 40, 20, 2 * kLineHeight, kShrink, kTopLeft};
constexpr int kScoreStep = 10;

// The baked face (KitBakedFont.h): DejaVu Sans at 16 pixels.
constexpr int kDejaVuSize = kKitBakedSize;
constexpr Placed kWrapped = {"Wrapped", "Wrapped onto two lines", 20, -20, 130, 40, kDejaVuSize, kClamp, kTopLeft};
constexpr Placed kMarked = {"Marked", "A [FF6040]coloured[-] span", 20, -70, 200, 20, kDejaVuSize, kClamp, kTopLeft};

Oxbel::UILabel* AddLabel(KitSceneBuilder& builder, TE::GameObject* panel, Oxbel::UIFontAsset* font, const Placed& p, int depth)
{
    TE::GameObject* object = builder.AddGameObject(p.name, Vector3f(p.x, p.y, 0), {}, panel);
    auto* label = builder.AddScript<Oxbel::UILabel>(object);
    if (label == nullptr)
        return nullptr;
    Collector::StoreReference(&label->fontRef, static_cast<TE::Object*>(font));
    Collector::StoreReference(&label->text, Tarnix::String::New(p.text));
    label->width = p.width;
    label->height = p.height;
    label->fontSize = p.fontSize;
    label->overflowMethod = p.overflow;
    label->pivot = p.pivot;
    label->maxLineCount = 1;
    label->depth = depth;
    label->color = {1, 1, 1, 1};
    return label;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    AddKitWidgetCamera(builder, kBackground);
    Oxbel::UIFontAsset* font = AddKitWidgetFontPage(builder, kFont, &PageTexel, error);
    if (font == nullptr)
        return false;

    TE::GameObject* rootObject = builder.AddGameObject("Root", Vector3f(0, 0, 0));
    auto* root = builder.AddScript<Oxbel::UIRoot>(rootObject);
    TE::GameObject* panelObject = builder.AddGameObject("Panel", Vector3f(0, 0, 0), {}, rootObject);
    auto* panel = builder.AddScript<Oxbel::UIPanel>(panelObject);
    if (root == nullptr || panel == nullptr)
    {
        error = "the root or the panel could not be added";
        return false;
    }
    root->minHeight = kHeight;
    Oxbel::UILabel* score = AddLabel(builder, panelObject, font, kScore, 0);
    Oxbel::UILabel* outlined = AddLabel(builder, panelObject, font, kOutlined, 1);
    if (score == nullptr || outlined == nullptr || AddLabel(builder, panelObject, font, kShrunk, 2) == nullptr)
    {
        error = "a label could not be added";
        return false;
    }
    Oxbel::UIFontAsset* baked = AddKitBakedFont(builder, error);
    if (baked == nullptr)
        return false;
    Oxbel::UILabel* wrapped = AddLabel(builder, panelObject, baked, kWrapped, 3);
    Oxbel::UILabel* marked = AddLabel(builder, panelObject, baked, kMarked, 4);
    if (wrapped == nullptr || marked == nullptr)
    {
        error = "a label of the baked font could not be added";
        return false;
    }
    wrapped->maxLineCount = 0;
    outlined->effectStyle = int32_t(Oxbel::LabelEffect::Outline8);
    outlined->effectColor = {1, 0, 0, 1};
    outlined->effectDistance = {1, 1};
    auto* counter = builder.AddScript<Game::ScoreCounter>(score->GetGameObject());
    if (counter == nullptr)
    {
        error = "the score counter could not be added";
        return false;
    }
    Collector::StoreReference(&counter->target, score);
    Collector::StoreReference(&counter->prefix, Tarnix::String::New("Score "));
    counter->step = kScoreStep;
    return true;
}

KitProbe At(int frame, float x, float y, KitTexel t, const std::string& what)
{
    return {frame, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, 0, what};
}

// Glyph i of a top-left label at (x, y): columns x + 6i .. + 4, rows y - 7 .. y - 1.
void ProbeCells(std::vector<KitProbe>& probes, int frame, const Placed& p, const std::string& shown)
{
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const float x0 = p.x + float(kAdvance * int(i)), top = p.y - 1;
        const std::string which = std::string(p.name) + " glyph " + std::to_string(i) + " '" + shown[i] + "' ";
        const KitTexel t = shown[i] == ' ' ? kBackground : GlyphColour(shown[i]);
        probes.push_back(At(frame, x0, top, t, which + "top left"));
        probes.push_back(At(frame, x0 + kCellWidth - 1, top - kCellHeight + 1, t, which + "bottom right"));
        probes.push_back(At(frame, x0 + kCellWidth, top - 3, kBackground, which + "gap after"));
    }
    probes.push_back(At(frame, p.x + 2, p.y, kBackground, std::string(p.name) + " above its first glyph"));
    probes.push_back(At(frame, p.x + 2, p.y - kCellHeight - 1, kBackground, std::string(p.name) + " below its first glyph"));
    probes.push_back(At(frame, p.x + float(kAdvance * int(shown.size())), p.y - 3, kBackground, std::string(p.name) + " past its last glyph"));
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // Frame k shows the text of update k + 1 (the frame rule): "Score 20", "Score 30", "Score 40".
    for (int frame = 1; frame <= kFrames; ++frame)
        ProbeCells(probes, frame, kScore, "Score " + std::to_string(kScoreStep * (frame + 1)));
    // Shrunk from size 16 to the font's 8: whole cells again.
    ProbeCells(probes, kFrames, kShrunk, kShrunk.text);
    // "OK" centred in 60 about its centre: "O" at columns -6 .. -2, "K" at 0 .. 4, rows 37 .. 43;
    // the outline one pixel around, filling the gap between them.
    const float y = kOutlined.y;
    probes.push_back(At(kFrames, -6, y, kWhite, "the outlined O's left column"));
    probes.push_back(At(kFrames, -2, y, kWhite, "the outlined O's right column"));
    probes.push_back(At(kFrames, -7, y, kRed, "the outline left of O"));
    probes.push_back(At(kFrames, -8, y, kBackground, "past the outline left of O"));
    probes.push_back(At(kFrames, -1, y, kRed, "the outline filling the gap between O and K"));
    probes.push_back(At(kFrames, 0, y, kWhite, "the outlined K's left column"));
    probes.push_back(At(kFrames, 4, y, kWhite, "the outlined K's right column"));
    probes.push_back(At(kFrames, 5, y, kRed, "the outline right of K"));
    probes.push_back(At(kFrames, 6, y, kBackground, "past the outline right of K"));
    probes.push_back(At(kFrames, -4, y + 3, kWhite, "the outlined O's top row"));
    probes.push_back(At(kFrames, -4, y + 4, kRed, "the outline above O"));
    probes.push_back(At(kFrames, -4, y + 5, kBackground, "past the outline above O"));
    probes.push_back(At(kFrames, 2, y - 3, kWhite, "the outlined K's bottom row"));
    probes.push_back(At(kFrames, 2, y - 4, kRed, "the outline below K"));
    probes.push_back(At(kFrames, 2, y - 5, kBackground, "past the outline below K"));
    probes.push_back(At(kFrames, -7, y + 4, kRed, "the outline's diagonal corner above left of O"));
    return probes;
}
} // namespace

extern const KitScene kWidgetLabelsScene = {
    "widget-labels",
    "the widget kit's labels in a block font (a score raised each update, a centred label with an eight-way outline, one shrunk to fit its box) and in DejaVu Sans baked at 16 pixels (two wrapped lines, a coloured span)",
    kFrames, kWidth, kHeight, &Write, &Probes,
    // The block font's labels, then the baked font's: two draw calls.
    {"draws: frame 3, 2 draw calls"}, nullptr,
};
