// The widget-menu kit scene: a menu tapped end to end (320 x 480, an orthographic camera of size 1
// with the event camera in UI2D under a root of the screen's height, a widget unit a pixel). A
// panel holds a sliced background sprite, the label "Score 0" in DejaVu Sans baked at 16 pixels
// (KitBakedFont.h) and a play button: a sliced sprite (a white middle, grey borders)
// whose UIButton tweens its colour to the pressed one over 0.1 s, the label "PLAY" and a 2-D box
// (Game.WidgetEventPrinter fits it at Start and prints the button's messages); its stored click
// entry names (Game.MenuPlay, "OnPlay"). Both sprites come from one point-sampled atlas page with
// borders of 4 texels, so the slice lines sit 4 pixels in from each edge. A popup panel of
// a higher depth holds a swatch at scale 0.01 and alpha 0 whose TweenScale (to 1) and TweenAlpha
// (to 1) run 0.25 s on the unscaled clock once OnPlay plays them. The replayed finger presses the
// button before tick 10 and lifts it before tick 14; OnPlay shows "Score 10" and plays the popup.
// Probes: the button's normal colour before the press and its pressed colour once its tween has
// ended, in its middle and on its border (the border's grey tinted by the same colour, the middle
// past the slice line), the background's border and middle, the popup absent before the click,
// part grown two frames after it (its edge where the frame's scale puts it) and whole at its end;
// and the ink of "Score 0", of "Score 10" after the click and of the centred "PLAY", each the box
// the baked glyphs' coverage gives at the pen's place.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/MenuPlay.h"
#include "Scripts/Game/WidgetEventPrinter.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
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

constexpr int kWidth = 320, kHeight = 480;
constexpr KitTexel kBackground = {20, 24, 36, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

// The menu's atlas page (32 x 16) and its two sliced sprites, x and y from its lower left: the
// background's middle its colour and its borders lighter; the button's middle white (it shows the
// tint) and its borders grey (the tint at half).
constexpr int kMenuPageWidth = 32, kMenuPageHeight = 16, kBorder = 4;
constexpr KitSpriteRegion kPanelRegion = {"panel", 0, 0, 12, 12};
constexpr KitSpriteRegion kButtonRegion = {"button", 16, 0, 12, 12};
constexpr KitTexel kPanelColour = {50, 60, 80, 255}, kPanelEdge = {110, 120, 150, 255};
constexpr KitTexel kButtonMiddle = {255, 255, 255, 255}, kButtonEdge = {128, 128, 128, 255};

bool InBorder(const KitSpriteRegion& r, int x, int y)
{
    return x - r.x < kBorder || x - r.x >= r.width - kBorder || y - r.y < kBorder || y - r.y >= r.height - kBorder;
}

KitTexel MenuTexel(int x, int y)
{
    for (const KitSpriteRegion* r : {&kPanelRegion, &kButtonRegion})
        if (x >= r->x && x < r->x + r->width && y >= r->y && y < r->y + r->height)
        {
            if (r == &kPanelRegion)
                return InBorder(*r, x, y) ? kPanelEdge : kPanelColour;
            return InBorder(*r, x, y) ? kButtonEdge : kButtonMiddle;
        }
    return {0, 0, 0, 0};
}

// The layout, in widget units (pixels) from the screen's centre.
constexpr int kPanelWidth = 240, kPanelHeight = 300;
constexpr float kScoreX = -60, kScoreY = 120; // the label's top left
constexpr int kLabelWidth = 120, kLabelHeight = 20;
constexpr float kButtonX = 0, kButtonY = -60;
constexpr int kButtonWidth = 120, kButtonHeight = 40;
constexpr KitTexel kNormal = {51, 102, 204, 255}, kPressed = {255, 153, 0, 255};
constexpr float kColourDuration = 0.1f;
constexpr float kPopupX = 0, kPopupY = 40;
constexpr int kPopupWidth = 100, kPopupHeight = 60;
constexpr KitTexel kPopupColour = {240, 220, 40, 255};
constexpr float kPopupDuration = 0.25f, kPopupStart = 0.01f;

// The replay: down before tick 10, up before tick 14. Tick t's frame is captured as frame t + 2
// (README.md); the headless clock ticks 30 times a second.
constexpr int kPressTick = 10, kReleaseTick = 14;
constexpr int kFrameOfTick = 2;
constexpr int kTicksPerSecond = 30;
constexpr int kPressFrame = kPressTick + kFrameOfTick, kClickFrame = kReleaseTick + kFrameOfTick;
// The colour tween and the popup's run in whole frames, and the frames probed.
constexpr int kColourFrames = 3, kPopupFrames = 8;
// The press's tween samples 0 in its frame and 1 three frames on (before the lift turns it back).
constexpr int kPressedShows = kPressFrame + kColourFrames;
constexpr int kGrowingFrame = kClickFrame + 2;
constexpr int kGrownFrame = kClickFrame + kPopupFrames + 1;
constexpr int kFrames = kGrownFrame + 1;

constexpr int kSliced = int(Oxbel::SpriteType::Sliced);

TE::Color ColourOf(KitTexel t, float alpha = 1.0f)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, alpha};
}

Oxbel::UILabel* AddLabel(KitSceneBuilder& builder, TE::GameObject* parent, Oxbel::UIFontAsset* font, const char* name, const char* text, float x, float y,
                         int pivot, int depth)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    auto* label = builder.AddScript<Oxbel::UILabel>(object);
    if (label == nullptr)
        return nullptr;
    Collector::StoreReference(&label->fontRef, static_cast<TE::Object*>(font));
    Collector::StoreReference(&label->text, Tarnix::String::New(text));
    label->width = kLabelWidth;
    label->height = kLabelHeight;
    label->fontSize = kKitBakedSize;
    label->overflowMethod = 1;
    label->pivot = pivot;
    label->maxLineCount = 1;
    label->depth = depth;
    label->color = {1, 1, 1, 1};
    return label;
}

Oxbel::UISpriteData* Record(const KitSpriteRegion& region)
{
    Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
    Collector::StoreReference(&sprite->name, Tarnix::String::New(region.name));
    // Records count rows from the page's top.
    sprite->SetRect(region.x, kMenuPageHeight - region.y - region.height, region.width, region.height);
    sprite->SetBorder(kBorder, kBorder, kBorder, kBorder);
    return sprite;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = AddKitWidgetCamera(builder, kBackground);
    auto* events = builder.AddScript<Oxbel::UICamera>(cameraObject);
    Oxbel::UIFontAsset* font = events != nullptr ? AddKitBakedFont(builder, error) : nullptr;
    Texture2D* white = font != nullptr ? builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error) : nullptr;
    Material* swatchMaterial = white != nullptr ? builder.AddMaterial("swatches", *white, KitShader::Widgets, error) : nullptr;
    Texture2D* menuPage = swatchMaterial != nullptr ? builder.AddAtlasPage("menu page", kMenuPageWidth, kMenuPageHeight, &MenuTexel, error) : nullptr;
    Material* menuMaterial = menuPage != nullptr ? builder.AddMaterial("menu atlas", *menuPage, KitShader::Widgets, error) : nullptr;
    auto* atlas = menuMaterial != nullptr ? builder.AddScriptAsset<Oxbel::UIAtlasAsset>() : nullptr;
    if (atlas == nullptr)
    {
        if (error.empty())
            error = "the event camera could not be added";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    auto* material = static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(swatchMaterial));
    Collector::StoreReference(&atlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(menuMaterial)));
    for (const KitSpriteRegion& region : {kPanelRegion, kButtonRegion})
        atlas->sprites->Add(Record(region));

    TE::GameObject* rootObject = builder.AddGameObject("Root", Vector3f(0, 0, 0));
    auto* root = builder.AddScript<Oxbel::UIRoot>(rootObject);
    TE::GameObject* panelObject = builder.AddGameObject("Menu", Vector3f(0, 0, 0), {}, rootObject);
    auto* panel = builder.AddScript<Oxbel::UIPanel>(panelObject);
    TE::GameObject* popupObject = builder.AddGameObject("Popup", Vector3f(0, 0, 0), {}, rootObject);
    auto* popup = builder.AddScript<Oxbel::UIPanel>(popupObject);
    if (root == nullptr || panel == nullptr || popup == nullptr)
    {
        error = "the root or a panel could not be added";
        return false;
    }
    root->scaling = int32_t(Oxbel::UIRoot::Scaling::ScreenHeight);
    root->minHeight = kHeight;
    popup->depth = 1;

    Oxbel::UILabel* score = AddLabel(builder, panelObject, font, "Score", "Score 0", kScoreX, kScoreY, 0, 2);
    Oxbel::UISprite* background = AddKitWidgetSprite(builder, panelObject, atlas, "Background", kPanelRegion.name, 0, 0, kPanelWidth, kPanelHeight, kSliced, 0, {1, 1, 1, 1});
    Oxbel::UISprite* face = AddKitWidgetSprite(builder, panelObject, atlas, "Play", kButtonRegion.name, kButtonX, kButtonY, kButtonWidth, kButtonHeight, kSliced, 1,
                                                    ColourOf(kNormal));
    Oxbel::UILabel* caption = face != nullptr ? AddLabel(builder, face->GetGameObject(), font, "Caption", "PLAY", 0, 0, 4, 3) : nullptr;
    Game::WidgetSwatch* content = AddKitWidgetSwatch(builder, popupObject, "Content", kPopupX, kPopupY, kPopupWidth, kPopupHeight, ColourOf(kPopupColour, 0.0f), 0, material);
    if (score == nullptr || background == nullptr || caption == nullptr || content == nullptr)
    {
        error = "a widget could not be added";
        return false;
    }
    TE::GameObject* button = face->GetGameObject();
    // The box is there as the scene wakes (the button's Start reads it as its enabled switch);
    // the printer's Start fits it to the face with AddWidgetCollider.
    auto* printer = builder.AddBoxCollider2D(button, 1, 1) ? builder.AddScript<Game::WidgetEventPrinter>(button) : nullptr;
    auto* play = builder.AddScript<Oxbel::UIButton>(button);
    auto* menu = builder.AddScript<Game::MenuPlay>(panelObject);
    auto* scale = builder.AddScript<Oxbel::TweenScale>(content->GetGameObject());
    auto* alpha = builder.AddScript<Oxbel::TweenAlpha>(content->GetGameObject());
    if (play == nullptr || printer == nullptr || menu == nullptr || scale == nullptr || alpha == nullptr)
    {
        error = "the button, the menu or the popup's tweens could not be added";
        return false;
    }
    Collector::StoreReference(&play->tweenTarget, button);
    play->pressed = ColourOf(kPressed);
    play->hover = ColourOf(kPressed);
    play->duration = kColourDuration;
    play->onClick->Add(Oxbel::EventDelegate::New(menu, Tarnix::String::New("OnPlay")));
    content->GetTransform()->SetLocalScale(TE::Vector3{kPopupStart, kPopupStart, 1});
    scale->from = TE::Vector3{kPopupStart, kPopupStart, 1};
    scale->to = TE::Vector3{1, 1, 1};
    scale->duration = kPopupDuration;
    alpha->from = 0.0f;
    alpha->to = 1.0f;
    alpha->duration = kPopupDuration;
    // Played by OnPlay, not as the scene starts.
    scale->SetEnabled(false);
    alpha->SetEnabled(false);
    Collector::StoreReference(&menu->scoreLabel, score);
    Collector::StoreReference(&menu->popupScale, static_cast<Oxbel::UITweener*>(scale));
    Collector::StoreReference(&menu->popupAlpha, static_cast<Oxbel::UITweener*>(alpha));
    return true;
}

std::vector<KitTouch> Touches()
{
    // Off the face's centre, where only the fitted box reaches.
    const float x = KitPixelX(kView, kButtonX + 50) + 0.5f, y = KitPixelY(kView, kButtonY + 15) + 0.5f;
    return {{kPressTick, 0, 0, x, y}, {kReleaseTick, 0, 3, x, y}};
}

KitProbe At(int frame, float x, float y, KitTexel t, int tolerance, const std::string& what)
{
    return {frame, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, tolerance, "frame " + std::to_string(frame) + ": " + what};
}

// A texel of the page tinted by a widget's colour.
KitTexel Tinted(KitTexel texel, KitTexel tint)
{
    auto times = [](uint8_t a, uint8_t b) { return uint8_t(std::lround(a * b / 255.0)); };
    return {times(texel.r, tint.r), times(texel.g, tint.g), times(texel.b, tint.b), 255};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // The button's middle, well past its slice lines; its left border at mid-height on either
    // side of the left slice line.
    const float left = kButtonX - kButtonWidth / 2;
    const float faceX = left + 10, faceY = kButtonY + kButtonHeight / 2 - 10;
    for (int frame : {3, kPressFrame - 1})
    {
        probes.push_back(At(frame, faceX, faceY, kNormal, 1, "the button's normal colour"));
        probes.push_back(At(frame, left + kBorder - 1, kButtonY, Tinted(kButtonEdge, kNormal), 2, "the button's border, before its left slice line, tinted normal"));
        probes.push_back(At(frame, left + kBorder, kButtonY, kNormal, 1, "the button's middle, past its left slice line"));
    }
    // The background: its left border and its middle, on either side of the slice line.
    const float panelLeft = -kPanelWidth / 2;
    probes.push_back(At(3, panelLeft + kBorder - 1, 0, kPanelEdge, 1, "the background's border, before its left slice line"));
    probes.push_back(At(3, panelLeft + kBorder, 0, kPanelColour, 1, "the background's middle, past its left slice line"));
    probes.push_back(At(3, 0, -kPanelHeight / 2 + kBorder - 1, kPanelEdge, 1, "the background's border, below its bottom slice line"));
    // The frames of the colour tween: a third of the way more each frame, within 2 of the line.
    for (int k = 1; k < kColourFrames; ++k)
    {
        const float f = float(k) / float(kColourFrames);
        auto lerp = [f](uint8_t from, uint8_t to) { return uint8_t(std::lround(from + (to - from) * f)); };
        const KitTexel between = {lerp(kNormal.r, kPressed.r), lerp(kNormal.g, kPressed.g), lerp(kNormal.b, kPressed.b), 255};
        probes.push_back(At(kPressFrame + k, faceX, faceY, between, 2, "the button's colour " + std::to_string(k) + "/3 of its way to pressed"));
    }
    probes.push_back(At(kPressedShows, faceX, faceY, kPressed, 1, "the button's pressed colour after its tween"));
    probes.push_back(At(kPressedShows, left + kBorder - 1, kButtonY, Tinted(kButtonEdge, kPressed), 2, "the button's border tinted pressed after its tween"));
    // The popup: absent, then grown by the frames' share of its run, then whole.
    probes.push_back(At(kClickFrame - 1, kPopupX, kPopupY, kPanelColour, 1, "no popup before the click"));
    // The tweens advance in the click's frame too: their own updates run after the click's.
    const float run = std::min(1.0f, float(kGrowingFrame - kClickFrame + 1) / (kPopupDuration * kTicksPerSecond));
    const float grown = kPopupStart + (1.0f - kPopupStart) * run;
    const float half = kPopupWidth * grown / 2;
    // Its alpha runs with its scale: the panel shows through by the rest.
    const float a = run;
    auto mix = [a](uint8_t over, uint8_t under) { return uint8_t(std::lround(over * a + under * (1.0f - a))); };
    const KitTexel blended = {mix(kPopupColour.r, kPanelColour.r), mix(kPopupColour.g, kPanelColour.g), mix(kPopupColour.b, kPanelColour.b),
                              uint8_t(std::lround(255.0f * (a * a + 1.0f - a)))};
    probes.push_back(At(kGrowingFrame, kPopupX + half - 3, kPopupY, blended, 3, "the growing popup inside its edge, part transparent"));
    probes.push_back(At(kGrowingFrame, kPopupX + half + 3, kPopupY, kPanelColour, 1, "the growing popup's edge"));
    probes.push_back(At(kGrownFrame, kPopupX + kPopupWidth / 2 - 1, kPopupY, kPopupColour, 1, "the whole popup at its right edge"));
    probes.push_back(At(kGrownFrame, kPopupX + kPopupWidth / 2 + 1, kPopupY, kPanelColour, 1, "beyond the whole popup"));
    return probes;
}
// Ink is any coverage of the glyphs, a little above the blend's rounding.
constexpr int kInkTolerance = 8;
constexpr KitTexel kWhite = {255, 255, 255, 255};

// The labels' ink. "Score" hangs from its top left; "PLAY" is centred on the button: its line's
// top half the printed line's height (the font's size) above the button's middle, its pen where
// centring the line's advance in the label's width puts it (half a pixel on when the free width
// and the width differ in parity: whole pixels either way).
std::vector<KitInkProbe> InkProbes()
{
    std::string error;
    const BakedFont* face = KitBakedFace(error);
    if (face == nullptr)
        // A box outside its own area, which no frame can show: the check fails with the reason.
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the baked font: " + error}};
    const int penX = KitPixelX(kView, kScoreX), lineTop = KitPixelY(kView, kScoreY);
    const KitPixelRect area = {penX - 4, lineTop - kLabelHeight - 4, kLabelWidth + 8, kLabelHeight + 8};
    std::vector<KitInkProbe> probes;
    const KitPixelRect zero = KitBakedInk(*face, "Score 0", penX, lineTop, kWhite, kPanelColour, kInkTolerance);
    const KitPixelRect ten = KitBakedInk(*face, "Score 10", penX, lineTop, kWhite, kPanelColour, kInkTolerance);
    for (int frame : {3, kClickFrame - 1})
        probes.push_back({frame, area, kPanelColour, kInkTolerance, zero, "the ink of \"Score 0\""});
    for (int frame : {kClickFrame + 1, kFrames})
        probes.push_back({frame, area, kPanelColour, kInkTolerance, ten, "the ink of \"Score 10\""});
    const int free = kLabelWidth - KitBakedWidth(*face, "PLAY");
    const int capPen = KitPixelX(kView, kButtonX - kLabelWidth / 2) + (free + (free % 2 != kLabelWidth % 2 ? 1 : 0)) / 2;
    const int capTop = KitPixelY(kView, kButtonY) + kKitBakedSize / 2;
    // Inside the button's borders, where its middle shows the tint.
    const KitPixelRect face0 = {KitPixelX(kView, kButtonX - kButtonWidth / 2 + kBorder), KitPixelY(kView, kButtonY - kButtonHeight / 2 + kBorder),
                                kButtonWidth - 2 * kBorder, kButtonHeight - 2 * kBorder};
    probes.push_back({3, face0, kNormal, kInkTolerance, KitBakedInk(*face, "PLAY", capPen, capTop, kWhite, kNormal, kInkTolerance),
                      "the ink of the centred \"PLAY\" on the button"});
    return probes;
}
} // namespace

extern const KitScene kWidgetMenuScene = {
    "widget-menu",
    "a menu tapped end to end: a button pressed by a replayed finger turns to its pressed colour, its click raises the score label and grows a popup in",
    kFrames, kWidth, kHeight, &Write, &Probes, {"MenuPlay: OnPlay frame"}, &Touches, false, false, nullptr, nullptr, &InkProbes,
};
