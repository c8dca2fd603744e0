// The widget-labels kit scene: the widget kit's labels at a texel a pixel (320 x 180, an
// orthographic camera of size 1 under a root that makes a widget unit a pixel), in DejaVu Sans
// baked at 16 pixels (KitBakedFont.h): Game.ScoreCounter raises "Score 0" by 10 each update; a
// centred "OK" has an eight-way outline in red; a label is wrapped into two lines and one has a
// coloured markup span, which the reviewed frame shows. "SHRINK" at size 16 is too long for its
// box and shrinks (in steps of 2) to its font's own size: a block font (one row of cells 5 x 7, a
// cell per glyph, advancing 6), whose shrunk glyphs land on whole texels, so its cells are
// probed exactly. Probes computed from the same numbers: the score's ink (the baked glyphs' box)
// in each frame and a pixel that tells each score from the next, the outlined label's ink (the
// glyphs' box grown by the outline's pixel all round), and each block glyph cell, the gaps
// between and after them.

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
constexpr KitTexel kWhite = {255, 255, 255, 255};

// The block font of the shrunk label: glyph n fills cell n of the page's one row, in white.
constexpr const char* kGlyphs = " SHRINK";
constexpr int kCellWidth = 5, kCellHeight = 7, kAdvance = 6, kLineHeight = 8;
constexpr int kGlyphCount = 7;
constexpr int kPageHeight = kLineHeight;
constexpr KitWidgetGlyphs kFont{kGlyphs, kCellWidth, kCellHeight, kAdvance, kLineHeight};
static_assert(sizeof(" SHRINK") == kGlyphCount + 1);

// x and y from the page's lower left; cells from its top row.
KitTexel PageTexel(int x, int y)
{
    const int cell = x / kAdvance, column = x % kAdvance, row = kPageHeight - 1 - y;
    if (cell >= kGlyphCount || column >= kCellWidth || row >= kCellHeight || kGlyphs[cell] == ' ')
        return {0, 0, 0, 0};
    return kWhite;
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
// The baked face (KitBakedFont.h): DejaVu Sans at 16 pixels.
constexpr int kDejaVuSize = kKitBakedSize;
constexpr int kLabelHeight = 20;
constexpr Placed kScore = {"Score", "Score 0", -150, 80, 120, kLabelHeight, kDejaVuSize, kClamp, kTopLeft};
constexpr Placed kOutlined = {"Outlined", "OK", 0, 40, 60, kLabelHeight, kDejaVuSize, kClamp, kCentre};
constexpr Placed kShrunk = {"Shrunk", "SHRINK", -150, 0, 40, 20, 2 * kLineHeight, kShrink, kTopLeft};
constexpr int kScoreStep = 10;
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
    Oxbel::UIFontAsset* baked = font != nullptr ? AddKitBakedFont(builder, error) : nullptr;
    if (baked == nullptr)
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
    Oxbel::UILabel* score = AddLabel(builder, panelObject, baked, kScore, 0);
    Oxbel::UILabel* outlined = AddLabel(builder, panelObject, baked, kOutlined, 1);
    Oxbel::UILabel* wrapped = AddLabel(builder, panelObject, baked, kWrapped, 3);
    Oxbel::UILabel* marked = AddLabel(builder, panelObject, baked, kMarked, 4);
    if (score == nullptr || outlined == nullptr || wrapped == nullptr || marked == nullptr || AddLabel(builder, panelObject, font, kShrunk, 5) == nullptr)
    {
        error = "a label could not be added";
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
        const KitTexel t = shown[i] == ' ' ? kBackground : kWhite;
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
    // Shrunk from size 16 to the font's 8: whole cells again.
    ProbeCells(probes, kFrames, kShrunk, kShrunk.text);
    return probes;
}

// Ink is any coverage of the glyphs, a little above the blend's rounding.
constexpr int kInkTolerance = 8;

std::vector<KitInkProbe> InkProbes()
{
    std::string error;
    const BakedFont* face = KitBakedFace(error);
    if (face == nullptr)
        // A box outside its own area, which no frame can show: the check fails with the reason.
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the baked font: " + error}};
    std::vector<KitInkProbe> probes;
    // Frame k shows the text of update k + 1 (the frame rule): "Score 20", "Score 30", "Score 40".
    const int penX = KitPixelX(kView, kScore.x), lineTop = KitPixelY(kView, kScore.y);
    const KitPixelRect area = {penX - 3, lineTop - kLabelHeight, kScore.width + 6, kLabelHeight};
    auto shown = [](int frame) { return "Score " + std::to_string(kScoreStep * (frame + 1)); };
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        probes.push_back({frame, area, kBackground, kInkTolerance, KitBakedInk(*face, shown(frame), penX, lineTop, kWhite, kBackground, kInkTolerance),
                          "frame " + std::to_string(frame) + ": the ink of \"" + shown(frame) + "\""});
        if (frame == kFrames)
            continue;
        KitPixelRect pixel;
        bool inA = false;
        if (!KitBakedTellApart(*face, shown(frame), shown(frame + 1), penX, lineTop, kScore.width, kLabelHeight, kWhite, kBackground, kInkTolerance, &pixel, &inA))
            return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "no pixel tells " + shown(frame) + " from " + shown(frame + 1)}};
        const KitPixelRect none = {0, 0, 0, 0};
        probes.push_back({frame, pixel, kBackground, kInkTolerance, inA ? pixel : none, "frame " + std::to_string(frame) + ": a pixel of \"" + shown(frame) + "\""});
        probes.push_back({frame + 1, pixel, kBackground, kInkTolerance, inA ? none : pixel,
                          "frame " + std::to_string(frame + 1) + ": the same pixel of \"" + shown(frame + 1) + "\""});
    }
    // "OK" centred in its 60: its pen where centring the line's advance puts it (half a pixel on
    // when the free width and the width differ in parity), its line's top half the font's size
    // above its middle; the red outline, a copy a pixel off in each of the eight directions,
    // grows the ink's box by a pixel all round (red moves the blend as far as white does).
    const int free = kOutlined.width - KitBakedWidth(*face, kOutlined.text);
    const int okPen = KitPixelX(kView, kOutlined.x - kOutlined.width / 2.0f) + (free + (free % 2 != kOutlined.width % 2 ? 1 : 0)) / 2;
    const int okTop = KitPixelY(kView, kOutlined.y) + kDejaVuSize / 2;
    const KitPixelRect glyphs = KitBakedInk(*face, kOutlined.text, okPen, okTop, kWhite, kBackground, kInkTolerance);
    const KitPixelRect ring = {glyphs.x - 1, glyphs.y - 1, glyphs.width + 2, glyphs.height + 2};
    const KitPixelRect okArea = {KitPixelX(kView, kOutlined.x - kOutlined.width / 2.0f) - 3, okTop - kLabelHeight - 2, kOutlined.width + 6, kLabelHeight + 4};
    probes.push_back({kFrames, okArea, kBackground, kInkTolerance, ring, "the outlined \"OK\": its glyphs' ink grown by the outline's pixel"});
    return probes;
}
} // namespace

extern const KitScene kWidgetLabelsScene = {
    "widget-labels",
    "the widget kit's labels in DejaVu Sans baked at 16 pixels (a score raised each update, a centred label with an eight-way outline, two wrapped lines, a coloured span) and one in a block font shrunk to fit its box",
    kFrames, kWidth, kHeight, &Write, &Probes,
    // The baked font's labels, then the block font's (drawn last, the deepest): two draw calls.
    {"draws: frame 3, 2 draw calls"}, nullptr, false, false, nullptr, nullptr, &InkProbes,
};
