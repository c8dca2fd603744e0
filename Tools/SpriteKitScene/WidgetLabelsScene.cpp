// The widget-labels kit scene: the widget kit's labels at a texel a pixel (320 x 180, an
// orthographic camera of size 1 under a root that makes a widget unit a pixel), in DejaVu Sans
// baked at 16 pixels (KitBakedFont.h): Game.ScoreCounter raises "Score 0" by 10 each update; a
// centred "OK" has an eight-way outline in red; a label is wrapped into two lines and one has a
// coloured markup span, which the reviewed frame shows; "SHRINK" at size 16 is too long for its
// box and shrinks in steps of 2 until it fits. Probes computed from the same numbers: the score's
// ink (the baked glyphs' box) in each frame and a pixel that tells each score from the next, the
// outlined label's ink (the glyphs' box grown by the outline's pixel all round), and the shrunk
// label's ink: none round its box, and inside it the unshrunk line's ink box scaled, to within
// two pixels an edge.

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
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <cmath>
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
constexpr Placed kShrunk = {"Shrunk", "SHRINK", -150, 0, 40, kLabelHeight, kDejaVuSize, kShrink, kTopLeft};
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
    Oxbel::UIFontAsset* baked = AddKitBakedFont(builder, error);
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
    if (score == nullptr || outlined == nullptr || wrapped == nullptr || marked == nullptr || AddLabel(builder, panelObject, baked, kShrunk, 5) == nullptr)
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

// Ink is any coverage of the glyphs, a little above the blend's rounding.
constexpr int kInkTolerance = 8;

// "SHRINK" at size 16 is wider than its box: the label tries sizes 14, 12... and draws at the
// first whose line's advance fits, its glyphs scaled by size / 16 about the pen on the line's top.
float ShrunkScale(const BakedFont& face)
{
    const int advance = KitBakedWidth(face, kShrunk.text);
    int size = kShrunk.fontSize;
    while (size > 2 && advance * size > kShrunk.width * kShrunk.fontSize)
        size -= 2;
    return float(size) / float(kShrunk.fontSize);
}

// The shrunk label's ink, without predicting its scaled glyphs to the pixel: none in a band round
// its box, and inside it the unshrunk line's ink box scaled by the same factor across and down,
// each edge within two pixels (so the ink is at most the box's width, clearly narrower than the
// unshrunk line's, and as much shorter).
void AddShrunkProbes(std::vector<KitInkProbe>& probes, const BakedFont& face)
{
    const int left = KitPixelX(kView, kShrunk.x), top = KitPixelY(kView, kShrunk.y);
    const KitPixelRect box = {left, top - kShrunk.height, kShrunk.width, kShrunk.height};
    const KitPixelRect full = KitBakedInk(face, kShrunk.text, left, top, kWhite, kBackground, kInkTolerance);
    const float s = ShrunkScale(face);
    auto along = [s](int from, int at) { return from + int(std::lround(float(at - from) * s)); };
    const int inkLeft = along(left, full.x), inkRight = along(left, full.x + full.width);
    const int inkTop = along(top, full.y + full.height), inkBottom = along(top, full.y);
    const KitPixelRect shrunk = {inkLeft, inkBottom, inkRight - inkLeft, inkTop - inkBottom};
    constexpr int kSlack = 2;
    probes.push_back({kFrames, box, kBackground, kInkTolerance, shrunk,
                      "\"SHRINK\" shrunk by " + std::to_string(s) + ": the " + std::to_string(full.width) + " x " + std::to_string(full.height) +
                          " ink of its unshrunk line scaled",
                      kSlack});
    constexpr int kBand = 4;
    const KitPixelRect none = {0, 0, 0, 0};
    const KitPixelRect bands[] = {
        {box.x - kBand, box.y - kBand, kBand, box.height + 2 * kBand}, {box.x + box.width, box.y - kBand, kBand, box.height + 2 * kBand},
        {box.x, box.y - kBand, box.width, kBand}, {box.x, box.y + box.height, box.width, kBand}};
    const char* sides[] = {"left of", "right of", "below", "above"};
    for (int i = 0; i < 4; ++i)
        probes.push_back({kFrames, bands[i], kBackground, kInkTolerance, none, std::string("no ink ") + sides[i] + " the shrunk label's box"});
}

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
    AddShrunkProbes(probes, *face);
    return probes;
}
} // namespace

extern const KitScene kWidgetLabelsScene = {
    "widget-labels",
    "the widget kit's labels in DejaVu Sans baked at 16 pixels (a score raised each update, a centred label with an eight-way outline, two wrapped lines, a coloured span) and one shrunk to fit its box",
    kFrames, kWidth, kHeight, &Write, nullptr,
    // Every label in the one baked font: one draw call.
    {"draws: frame 3, 1 draw calls"}, nullptr, false, false, nullptr, nullptr, &InkProbes,
};
