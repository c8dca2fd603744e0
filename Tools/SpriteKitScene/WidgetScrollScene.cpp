// The widget-scroll kit scene: a list dragged by a replayed finger coasts past its end and springs
// back (240 x 320, a kit camera of a pixel a unit with the event camera in UI2D). A soft-edged
// panel (200 x 200, softness 4) carries a vertical UIScrollView that coasts and springs; under it a
// UIGrid lays out 12 rows of 40 in one column, each a sliced sprite (a black border of 2 around a
// centre tinted the row's own colour) with its number in a label of DejaVu Sans baked at 16
// pixels (KitBakedFont.h), a 2-D box and a
// UIDragScrollView. A vertical UIScrollBar beside the panel follows the list. The replayed finger
// presses a row near the clip's bottom, moves up 20 pixels a tick for 10 ticks and lifts.
// The probes come from the same numbers and the kit's drag and coast rules, stepped frame by frame
// (Motion below): the rows' edges and the bar's handle in the frame of the last movement, the frame
// of the lift (the first step of the coast), the one after it and after the spring has brought the
// last row's bottom onto the clip's bottom edge; beyond the clip nothing of the rows is drawn; and
// the ink of the first rows' numbers at rest and of the last row's once settled, each the box of
// the baked glyphs' coverage at the pen's place.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIDragScrollView.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Tools/SpriteKitScene/KitBakedFont.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 320;
constexpr KitTexel kBackground = {16, 20, 28, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};

// The sprite page: "row", 8 x 8 with a black border of 2 around white, and "solid" white.
constexpr int kSpritePageWidth = 16, kSpritePageHeight = 8, kBorder = 2;
constexpr KitSpriteRegion kRowRegion = {"row", 0, 0, 8, 8};
constexpr KitSpriteRegion kSolidRegion = {"solid", 8, 0, 8, 8};
constexpr KitTexel kBorderColour = {0, 0, 0, 255};

KitTexel SpriteTexel(int x, int y)
{
    if (x < kRowRegion.width && (x < kBorder || x >= kRowRegion.width - kBorder || y < kBorder || y >= kRowRegion.height - kBorder))
        return kBorderColour;
    return {255, 255, 255, 255};
}

// The list: the panel's clip centred on its object, the grid's first cell at the clip's top.
constexpr float kPanelX = -15, kPanelY = 0;
constexpr float kClipSize = 200, kSoftness = 4;
constexpr int kRows = 12, kRowHeight = 40, kRowWidth = 180;
constexpr float kGridY = kClipSize / 2 - kRowHeight / 2.0f;
// The content's travel before its last row's bottom reaches the clip's bottom edge, inside its
// soft edge (the panel's softness pads the area it keeps the content in).
constexpr float kTravel = kRows * kRowHeight - kClipSize + kSoftness;
// A list that flicks far: twice the view's default gain.
constexpr float kMomentumGain = 70, kMomentumDamping = 9;
constexpr float kLabelX = -80, kLabelY = 8;
constexpr int kLabelWidth = 40, kLabelHeight = 20;

// The bar beside the panel: track and handle, 8 x 200, the handle's part counted from the top.
constexpr float kBarX = 100, kBarY = 0;
constexpr int kBarWidth = 8, kBarHeight = 200;
constexpr KitTexel kTrackColour = {60, 64, 80, 255}, kHandleColour = {200, 210, 230, 255};

KitTexel RowColour(int row)
{
    static const KitTexel colours[kRows] = {
        {230, 60, 60, 255},  {240, 140, 40, 255}, {230, 210, 40, 255}, {120, 200, 50, 255}, {40, 180, 90, 255},   {40, 190, 190, 255},
        {50, 130, 230, 255}, {90, 80, 220, 255},  {160, 70, 210, 255}, {220, 70, 170, 255}, {150, 110, 80, 255}, {170, 170, 170, 255},
    };
    return colours[row];
}

// The replay: the finger down on the fifth row 10.5 pixels above its bottom, up 20 pixels before
// each of the next 10 ticks, lifted where it stopped a tick later.
constexpr int kPressTick = 5, kSteps = 10, kStep = 20;
constexpr int kLiftTick = kPressTick + kSteps + 1;
constexpr float kFingerX = kPanelX + 40, kFingerY = -89.5f;
// Tick t's frame is captured as frame t + 2 (README.md); the headless clock ticks 30 times a second.
constexpr int kFrameOfTick = 2;
constexpr float kDeltaTime = 1.0f / 30.0f;
constexpr int kFrames = 120;

// The bar's value and handle for the list moved up by travel: the content's parts beyond the
// view's inner edges (vertical: 0 at the top).
struct BarState
{
    double value, handle;
};

BarState BarFor(double travel)
{
    const double size = double(kRows) * kRowHeight;
    const double below = std::clamp((kTravel - travel) / size, 0.0, 1.0);
    const double above = std::clamp((travel + kSoftness) / size, 0.0, 1.0);
    const double overhang = below + above;
    return {overhang > 0.001 ? 1.0 - below / overhang : 0.0, std::clamp(1.0 - overhang, 0.0, 1.0)};
}

float RestValue()
{
    return float(BarFor(0).value);
}

Oxbel::UISpriteData* Record(const KitSpriteRegion& region, int pageHeight, int border)
{
    Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
    Collector::StoreReference(&sprite->name, Tarnix::String::New(region.name));
    // Records count rows from the page's top.
    sprite->SetRect(region.x, pageHeight - region.y - region.height, region.width, region.height);
    if (border > 0)
        sprite->SetBorder(border, border, border, border);
    return sprite;
}

Oxbel::UISprite* AddSprite(KitSceneBuilder& builder, TE::GameObject* parent, Oxbel::UIAtlasAsset* atlas, const char* name, const char* sprite, float x,
                           float y, int width, int height, int type, int depth, KitTexel tint)
{
    return AddKitWidgetSprite(builder, parent, atlas, name, sprite, x, y, width, height, type, depth, KitColour(tint));
}

bool AddRow(KitSceneBuilder& builder, TE::GameObject* grid, Oxbel::UIAtlasAsset* atlas, Oxbel::UIFontAsset* font, int row)
{
    const std::string name = "Row " + std::to_string(row + 1);
    // Where the grid puts it at Start, so that the stored scene shows it there too.
    Oxbel::UISprite* sprite = AddSprite(builder, grid, atlas, name.c_str(), kRowRegion.name, 0, float(-kRowHeight * row), kRowWidth, kRowHeight, 1, 1,
                                        RowColour(row));
    if (sprite == nullptr)
        return false;
    TE::GameObject* object = sprite->GetGameObject();
    if (!builder.AddBoxCollider2D(object, kRowWidth, kRowHeight) || builder.AddScript<Oxbel::UIDragScrollView>(object) == nullptr)
        return false;
    TE::GameObject* labelObject = builder.AddGameObject("Number", Vector3f(kLabelX, kLabelY, 0), {}, object);
    auto* label = builder.AddScript<Oxbel::UILabel>(labelObject);
    if (label == nullptr)
        return false;
    Collector::StoreReference(&label->fontRef, static_cast<TE::Object*>(font));
    Collector::StoreReference(&label->text, Tarnix::String::New(std::to_string(row + 1).c_str()));
    label->width = kLabelWidth;
    label->height = kLabelHeight;
    label->fontSize = kKitBakedSize;
    label->overflowMethod = 1;
    label->pivot = 0;
    label->maxLineCount = 1;
    label->depth = 2;
    label->color = {1, 1, 1, 1};
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    Pennaro::pnroCamera* camera = builder.AddKitCamera("Camera", kView.x, kView.y, 1.0f, kBackground, kWidth, kHeight);
    auto* events = camera != nullptr ? builder.AddScript<Oxbel::UICamera>(camera->GetGameObject()) : nullptr;
    if (events == nullptr)
    {
        error = "the event camera could not be added";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    Oxbel::UIFontAsset* font = AddKitBakedFont(builder, error);
    Texture2D* page = font != nullptr ? builder.AddAtlasPage("sprite page", kSpritePageWidth, kSpritePageHeight, &SpriteTexel, error) : nullptr;
    Material* material = page != nullptr ? builder.AddMaterial("sprite atlas", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return false;
    auto* atlas = builder.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&atlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material)));
    atlas->sprites->Add(Record(kRowRegion, kSpritePageHeight, kBorder));
    atlas->sprites->Add(Record(kSolidRegion, kSpritePageHeight, 0));

    TE::GameObject* frameObject = builder.AddGameObject("Frame", Vector3f(0, 0, 0));
    TE::GameObject* listObject = builder.AddGameObject("List", Vector3f(kPanelX, kPanelY, 0), {}, frameObject);
    auto* frame = builder.AddScript<Oxbel::UIPanel>(frameObject);
    auto* list = builder.AddScript<Oxbel::UIPanel>(listObject);
    auto* view = builder.AddScript<Oxbel::UIScrollView>(listObject);
    if (frame == nullptr || list == nullptr || view == nullptr)
    {
        error = "the panels or the scroll view could not be added";
        return false;
    }
    list->depth = 1;
    list->clipping = int32_t(Oxbel::UIPanel::ClipMode::SoftEdges);
    list->baseClipRegion = {0, 0, kClipSize, kClipSize};
    list->clipSoftness = {kSoftness, kSoftness};
    view->axes = int32_t(Oxbel::UIScrollView::ScrollAxes::Vertical);
    // Stored as current data stores it: no older axis scale for the wake to convert.
    view->legacyAxisScale = {0, 0, 0};
    view->releaseEffect = int32_t(Oxbel::UIScrollView::ReleaseEffect::CoastAndSpring);
    view->momentumGain = kMomentumGain;
    view->momentumDamping = kMomentumDamping;

    TE::GameObject* gridObject = builder.AddGameObject("Grid", Vector3f(0, kGridY, 0), {}, listObject);
    auto* grid = builder.AddScript<Oxbel::UIGrid>(gridObject);
    if (grid == nullptr)
    {
        error = "the grid could not be added";
        return false;
    }
    grid->arrangement = int32_t(Oxbel::UIGrid::Arrangement::Vertical);
    grid->maxPerLine = 0;
    grid->cellWidth = kRowWidth;
    grid->cellHeight = kRowHeight;
    for (int row = 0; row < kRows; ++row)
        if (!AddRow(builder, gridObject, atlas, font, row))
        {
            error = "row " + std::to_string(row + 1) + " could not be made";
            return false;
        }

    TE::GameObject* barObject = builder.AddGameObject("Bar", Vector3f(kBarX, kBarY, 0), {}, frameObject);
    auto* bar = builder.AddScript<Oxbel::UIScrollBar>(barObject);
    Oxbel::UISprite* track = AddSprite(builder, barObject, atlas, "Track", kSolidRegion.name, 0, 0, kBarWidth, kBarHeight, 0, 0, kTrackColour);
    Oxbel::UISprite* handle = AddSprite(builder, barObject, atlas, "Handle", kSolidRegion.name, 0, 0, kBarWidth, kBarHeight, 0, 1, kHandleColour);
    if (bar == nullptr || track == nullptr || handle == nullptr)
    {
        error = "the scroll bar could not be made";
        return false;
    }
    Collector::StoreReference(&bar->background, static_cast<Oxbel::UIWidget*>(track));
    Collector::StoreReference(&bar->foreground, static_cast<Oxbel::UIWidget*>(handle));
    bar->fillDirection = int32_t(Oxbel::UIProgressBar::FillDirection::TopToBottom);
    // The value the list at rest gives its bar (as the editor stores it): the bar's start sets
    // the list's position from it.
    bar->storedValue = RestValue();
    Collector::StoreReference(&view->verticalBar, static_cast<Oxbel::UIProgressBar*>(bar));
    return true;
}

KitTouch At(int tick, int phase, float worldX, float worldY)
{
    return {tick, 0, phase, KitPixelX(kView, worldX) + 0.5f, KitPixelY(kView, worldY) + 0.5f};
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches = {At(kPressTick, 0, kFingerX, kFingerY)};
    for (int k = 1; k <= kSteps; ++k)
        touches.push_back(At(kPressTick + k, 1, kFingerX, kFingerY + float(kStep * k)));
    touches.push_back(At(kLiftTick, 3, kFingerX, kFingerY + float(kStep * kSteps)));
    return touches;
}

// The list's travel up from where it starts, frame by frame, by the kit's rules: the drag begins
// as the finger leaves the row it pressed (the second step) without moving the content, which
// then follows the finger; each movement adds 0.67 of a hundredth of the gain times its length
// to the momentum, which the view damps at 9 while held. Released, the content coasts by 0.06 of
// the momentum's damped travel a frame; past its end a spring of strength 8 pulls it back to
// whole units, the target restated as the coast goes on. Damping over a frame's 33 milliseconds
// at strength s keeps (1 - s / 1000)^33 of the momentum and travels its integral over them.
struct Motion
{
    // The travel each captured frame shows (index: the frame).
    std::vector<double> travel;
    // The first frame from which the list stays within half a pixel of its end.
    int settledFrame = 0;
};

Motion Simulate()
{
    const int ms = int(std::lround(kDeltaTime * 1000.0f));
    auto kept = [ms](double strength) { return std::pow(1.0 - 0.001 * strength, ms); };
    auto travelled = [&kept](double strength) { return (kept(strength) - 1.0) / std::log(1.0 - 0.001 * strength); };
    Motion motion;
    motion.travel.assign(kFrames + 1, 0.0);
    double travel = 0, momentum = 0, target = 0, gathered = 0;
    bool pressed = false, spring = false;
    const int dragStartTick = kPressTick + 2;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        const int tick = frame - kFrameOfTick;
        // The event camera's update: the touches.
        if (tick == kPressTick)
        {
            pressed = true;
            momentum = 0;
            spring = false;
        }
        else if (tick > dragStartTick && tick <= kPressTick + kSteps)
        {
            momentum += 0.67 * kStep * 0.01 * kMomentumGain;
            travel += kStep;
        }
        else if (tick == kLiftTick)
        {
            pressed = false;
        }
        // The spring's update.
        if (spring)
        {
            gathered += kDeltaTime;
            const double factor = 1.0 - std::pow(1.0 - 0.008, std::lround(std::min(gathered, 1.0) * 1000.0));
            double after = std::round(travel + (target - travel) * factor);
            bool step = true;
            if ((travel - target) * (travel - target) < 0.01)
            {
                after = target;
                spring = false;
            }
            else if ((after - travel) * (after - travel) < 0.01)
                step = false;
            if (step)
            {
                gathered = 0;
                travel = after;
            }
        }
        // The panels' late updates, which come before the view's (their components were added
        // first), take the list where its drag and spring left it: a coasting step shows in the
        // frame after the one that made it.
        motion.travel[frame] = travel;
        // The view's late update.
        if (pressed)
            momentum *= kept(9.0);
        else if (std::fabs(momentum) > 0.0001)
        {
            travel += momentum * travelled(kMomentumDamping) * 0.06;
            momentum *= kept(kMomentumDamping);
            if (travel - kTravel > std::sqrt(0.1))
            {
                target = kTravel;
                spring = true;
            }
        }
    }
    // Settled: from this frame on within half a pixel of the end.
    for (int frame = kFrames; frame > kLiftTick && std::fabs(motion.travel[frame] - kTravel) < 0.5; --frame)
        motion.settledFrame = frame;
    return motion;
}

KitProbe At(int frame, float x, int pixelY, KitTexel t, int tolerance, const std::string& what)
{
    return {frame, KitPixelX(kView, x), pixelY, t.r, t.g, t.b, t.a, tolerance, "frame " + std::to_string(frame) + ": " + what};
}

// The pixel rows whose centres lie at least half a pixel inside [lo, hi) (screen y).
int FirstInside(double lo)
{
    return int(std::floor(lo + 1.0));
}
int LastInside(double hi)
{
    return int(std::ceil(hi - 1.0)) - 1;
}
double ScreenY(double worldY)
{
    return kHeight / 2.0 + worldY;
}

void AddFrameProbes(std::vector<KitProbe>& probes, int frame, double travel, const std::string& when)
{
    // Rows are probed where the soft edge leaves them whole.
    const double inside = ScreenY(kPanelY - kClipSize / 2 + kSoftness) + 1, insideTop = ScreenY(kPanelY + kClipSize / 2 - kSoftness) - 1;
    const float x = kFingerX;
    for (int row = 0; row < kRows; ++row)
    {
        const double bottom = ScreenY(kPanelY + kGridY - kRowHeight / 2.0 - kRowHeight * row + travel), top = bottom + kRowHeight;
        const std::string name = when + ", row " + std::to_string(row + 1);
        const auto add = [&](int y, KitTexel colour, const std::string& what) {
            if (y >= inside && y + 1 <= insideTop)
                probes.push_back(At(frame, x, y, colour, 2, name + " " + what));
        };
        add(FirstInside(bottom), kBorderColour, "bottom border");
        add(FirstInside(bottom + kBorder), RowColour(row), "just above its bottom border");
        add(LastInside(top - kBorder), RowColour(row), "just below its top border");
        add(LastInside(top), kBorderColour, "top border");
    }
    // Beyond the clip the rows are not drawn.
    const int above = int(ScreenY(kPanelY + kClipSize / 2)) + 1, below = int(ScreenY(kPanelY - kClipSize / 2)) - 2;
    probes.push_back(At(frame, x, above, kBackground, 1, when + ", above the clip"));
    probes.push_back(At(frame, x, below, kBackground, 1, when + ", below the clip"));
    // The bar's handle, its part of the track counted from the top.
    const BarState state = BarFor(travel);
    const double half = state.handle / 2;
    const double centre = half + (1.0 - 2 * half) * state.value;
    const double barBottom = ScreenY(kBarY - kBarHeight / 2.0);
    const double handleTop = barBottom + kBarHeight * (1.0 - (centre - half)), handleBottom = barBottom + kBarHeight * (1.0 - (centre + half));
    const std::string bar = when + ", the bar's ";
    probes.push_back(At(frame, kBarX, LastInside(handleTop), kHandleColour, 2, bar + "handle at its top"));
    probes.push_back(At(frame, kBarX, FirstInside(handleBottom), kHandleColour, 2, bar + "handle at its bottom"));
    if (handleTop < barBottom + kBarHeight - 1)
        probes.push_back(At(frame, kBarX, FirstInside(handleTop), kTrackColour, 2, bar + "track above the handle"));
    if (handleBottom > barBottom + 1)
        probes.push_back(At(frame, kBarX, LastInside(handleBottom), kTrackColour, 2, bar + "track below the handle"));
}

std::vector<KitProbe> Probes()
{
    const Motion motion = Simulate();
    std::vector<KitProbe> probes;
    const int lastMove = kPressTick + kSteps + kFrameOfTick, lift = kLiftTick + kFrameOfTick;
    AddFrameProbes(probes, 3, 0, "at rest");
    AddFrameProbes(probes, lastMove, motion.travel[lastMove], "the last movement");
    AddFrameProbes(probes, lift, motion.travel[lift], "the lift");
    AddFrameProbes(probes, lift + 1, motion.travel[lift + 1], "coasting");
    AddFrameProbes(probes, motion.settledFrame, motion.travel[motion.settledFrame], "settled");
    AddFrameProbes(probes, kFrames, motion.travel[kFrames], "at the end");
    return probes;
}
// Ink is any coverage of the glyphs, a little above the blend's rounding.
constexpr int kInkTolerance = 8;

// A row's number (white on the row's tint) where the list's travel puts the row: the label hangs
// from its top left, kLabelY above the row's middle; the area stays inside the row's border.
KitInkProbe NumberInk(const BakedFont& face, int frame, int row, double travel, const std::string& when)
{
    const int middle = int(std::lround(ScreenY(kPanelY + kGridY - kRowHeight * row + travel)));
    const int penX = KitPixelX(kView, kPanelX + kLabelX), lineTop = middle + int(kLabelY);
    const KitPixelRect area = {penX - 4, lineTop - kLabelHeight, kLabelWidth + 8, kLabelHeight + 4};
    const std::string number = std::to_string(row + 1);
    return {frame, area, RowColour(row), kInkTolerance, KitBakedInk(face, number, penX, lineTop, {255, 255, 255, 255}, RowColour(row), kInkTolerance),
            "frame " + std::to_string(frame) + ": " + when + ", the ink of row " + number + "'s number"};
}

std::vector<KitInkProbe> InkProbes()
{
    std::string error;
    const BakedFont* face = KitBakedFace(error);
    if (face == nullptr)
        // A box outside its own area, which no frame can show: the check fails with the reason.
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the baked font: " + error}};
    const Motion motion = Simulate();
    std::vector<KitInkProbe> probes;
    for (int row = 0; row < 4; ++row)
        probes.push_back(NumberInk(*face, 3, row, 0, "at rest"));
    probes.push_back(NumberInk(*face, kFrames, kRows - 1, motion.travel[kFrames], "at the end"));
    return probes;
}
} // namespace

extern const KitScene kWidgetScrollScene = {
    "widget-scroll",
    "a list of twelve rows dragged up by a replayed finger coasts past its end and springs back, its scroll bar following",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches, false, false, nullptr, nullptr, &InkProbes,
};
