// The widget-effects kit scene: the widget kit's text and sprite effects revealed frame by frame
// (240 x 160, an orthographic camera of size 1 under a root of the screen's height, a widget unit
// a pixel). A TypewriterEffect reveals "HELLO WORLD" (DejaVu Sans baked at 16 pixels,
// KitBakedFont.h) at 10 characters a second without a fade; a UISpriteAnimation flips a 32 x 32
// sprite through the atlas's "flip0" to "flip3" at 5 frames a second; a UISpriteCollection draws
// the entries "left", "middle" and "right" (24 x 24, 40 apart) that Game.CollectionFiller adds at
// Start and hides the middle of in its eighth update. All sprites are solid 8 x 8 cells of one
// point-sampled page.
// Probes: the label's ink in frame 3i the baked glyphs' box of the characters before i, and from
// frame 3i + 2 of those up to i (character i is due on the tick 0.1 i s after the first; the
// typewriter's sums of 0.1 s meet the clock's ticks exactly or just after them, so the character
// first shows in frame 3i + 1 or 3i + 2), the flip-book's colour in frames 2, 8, 14 and 20 (the
// middles of its frames), the middle entry drawn in frame 6 and gone from frame 7, the others in
// both.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/CollectionFiller.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/text/TypewriterEffect.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UISpriteAnimation.h"
#include "Scripts/Kits/Oxbel/widgets/UISpriteCollection.h"
#include "Tools/SpriteKitScene/KitBakedFont.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 160;
constexpr KitTexel kBackground = {20, 24, 36, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};

// The effects' page (64 x 8): four flip-book cells, then three dots, 8 x 8 each.
constexpr int kCell = 8, kPageWidth = 64, kPageHeight = 8;
constexpr const char* kFlipNames[] = {"flip0", "flip1", "flip2", "flip3"};
constexpr KitTexel kFlipColours[] = {{220, 40, 40, 255}, {40, 200, 60, 255}, {40, 80, 220, 255}, {230, 210, 40, 255}};
constexpr const char* kDotNames[] = {"dot a", "dot b", "dot c"};
constexpr KitTexel kDotColours[] = {{200, 40, 200, 255}, {40, 200, 200, 255}, {240, 140, 30, 255}};

KitTexel EffectsTexel(int x, int)
{
    const int cell = x / kCell;
    return cell < 4 ? kFlipColours[cell] : cell < 7 ? kDotColours[cell - 4] : KitTexel{0, 0, 0, 0};
}

// The layout, in widget units (pixels) from the screen's centre.
constexpr float kTextX = -100, kTextY = 60; // the label's top left
constexpr int kTextWidth = 160, kTextHeight = 20;
constexpr const char* kText = "HELLO WORLD";
constexpr int kTextLength = 11;
constexpr int kCharsPerSecond = 10;
constexpr float kFlipX = -60, kFlipY = -30;
constexpr int kFlipSize = 32, kFlipsPerSecond = 5;
constexpr float kCollectionX = 40, kCollectionY = -30;

// The headless clock ticks 30 times a second; captured frame k shows k + 1 updates (README.md).
constexpr int kTicksPerSecond = 30;
constexpr int kTicksPerCharacter = kTicksPerSecond / kCharsPerSecond;
constexpr int kTicksPerFlip = kTicksPerSecond / kFlipsPerSecond;
static_assert(kTicksPerCharacter * kCharsPerSecond == kTicksPerSecond && kTicksPerFlip * kFlipsPerSecond == kTicksPerSecond);
// Character i shows from frame 3i + 1, or a tick later when the typewriter's sum of its delays
// lies just past the clock's tick; a frame after the last probed one ends the run.
constexpr int kLastShown = kTicksPerCharacter * (kTextLength - 1) + 2;
constexpr int kFrames = kLastShown + 1;
// The middle entry goes in update 8, which frame 7 first shows.
constexpr int kHiddenFrame = Game::CollectionFiller::kHideUpdate - 1;

Oxbel::UISpriteData* Record(const char* name, int x)
{
    Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
    Collector::StoreReference(&sprite->name, Tarnix::String::New(name));
    sprite->SetRect(x, 0, kCell, kCell);
    return sprite;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    AddKitWidgetCamera(builder, kBackground);
    Oxbel::UIFontAsset* font = AddKitBakedFont(builder, error);
    Texture2D* page = font != nullptr ? builder.AddAtlasPage("effects page", kPageWidth, kPageHeight, &EffectsTexel, error) : nullptr;
    Material* pageMaterial = page != nullptr ? builder.AddMaterial("effects atlas", *page, KitShader::Widgets, error) : nullptr;
    auto* atlas = pageMaterial != nullptr ? builder.AddScriptAsset<Oxbel::UIAtlasAsset>() : nullptr;
    if (atlas == nullptr)
    {
        if (error.empty())
            error = "the effects' atlas could not be added";
        return false;
    }
    Collector::StoreReference(&atlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(pageMaterial)));
    for (int i = 0; i < 4; ++i)
        atlas->sprites->Add(Record(kFlipNames[i], kCell * i));
    for (int i = 0; i < 3; ++i)
        atlas->sprites->Add(Record(kDotNames[i], kCell * (4 + i)));

    TE::GameObject* rootObject = builder.AddGameObject("Root", Vector3f(0, 0, 0));
    auto* root = builder.AddScript<Oxbel::UIRoot>(rootObject);
    TE::GameObject* panelObject = builder.AddGameObject("Effects", Vector3f(0, 0, 0), {}, rootObject);
    auto* panel = builder.AddScript<Oxbel::UIPanel>(panelObject);
    if (root == nullptr || panel == nullptr)
    {
        error = "the root or the panel could not be added";
        return false;
    }
    root->scaling = int32_t(Oxbel::UIRoot::Scaling::ScreenHeight);
    root->minHeight = kHeight;

    TE::GameObject* textObject = builder.AddGameObject("Typed", Vector3f(kTextX, kTextY, 0), {}, panelObject);
    auto* label = builder.AddScript<Oxbel::UILabel>(textObject);
    auto* typewriter = label != nullptr ? builder.AddScript<Oxbel::TypewriterEffect>(textObject) : nullptr;
    Oxbel::UISprite* flip = typewriter != nullptr
                                ? AddKitWidgetSprite(builder, panelObject, atlas, "Flip-book", kFlipNames[0], kFlipX, kFlipY, kFlipSize, kFlipSize, 0, 1, {1, 1, 1, 1})
                                : nullptr;
    auto* animation = flip != nullptr ? builder.AddScript<Oxbel::UISpriteAnimation>(flip->GetGameObject()) : nullptr;
    TE::GameObject* collectionObject = builder.AddGameObject("Collection", Vector3f(kCollectionX, kCollectionY, 0), {}, panelObject);
    auto* collection = animation != nullptr ? builder.AddScript<Oxbel::UISpriteCollection>(collectionObject) : nullptr;
    auto* filler = collection != nullptr ? builder.AddScript<Game::CollectionFiller>(collectionObject) : nullptr;
    if (filler == nullptr)
    {
        error = "an effect could not be added";
        return false;
    }
    Collector::StoreReference(&label->fontRef, static_cast<TE::Object*>(font));
    Collector::StoreReference(&label->text, Tarnix::String::New(kText));
    label->width = kTextWidth;
    label->height = kTextHeight;
    label->fontSize = kKitBakedSize;
    label->overflowMethod = int32_t(Oxbel::LabelOverflow::ClampContent);
    label->pivot = int32_t(Oxbel::UIWidget::Pivot::TopLeft);
    label->maxLineCount = 1;
    label->depth = 2;
    label->color = {1, 1, 1, 1};
    typewriter->charsPerSecond = kCharsPerSecond;
    animation->framesPerSecond = kFlipsPerSecond;
    Collector::StoreReference(&animation->namePrefix, Tarnix::String::New("flip"));
    animation->snap = false;
    Collector::StoreReference(&collection->atlas, static_cast<TE::Object*>(atlas));
    collection->width = 120;
    collection->height = 30;
    collection->depth = 3;
    collection->color = {1, 1, 1, 1};
    Collector::StoreReference(&filler->collection, collection);
    return true;
}

KitProbe At(int frame, float x, float y, KitTexel t, const std::string& what)
{
    return {frame, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, 1, "frame " + std::to_string(frame) + ": " + what};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // The flip-book in the middle of each of its frames.
    for (int n = 0; n < 4; ++n)
    {
        const int frame = kTicksPerFlip * n + 2;
        probes.push_back(At(frame, kFlipX, kFlipY, kFlipColours[n], std::string("the flip-book showing ") + kFlipNames[n]));
    }
    // The collection's entries before and after the middle one is hidden.
    for (int frame : {kHiddenFrame - 1, kHiddenFrame})
        for (int i = 0; i < 3; ++i)
        {
            const float x = kCollectionX + Game::CollectionFiller::kSpacing * float(i - 1);
            const bool hidden = i == 1 && frame >= kHiddenFrame;
            probes.push_back(At(frame, x, kCollectionY, hidden ? kBackground : kDotColours[i],
                                std::string("the entry of ") + kDotNames[i] + (hidden ? " hidden" : " drawn")));
        }
    return probes;
}
// Ink is any coverage of the glyphs, a little above the blend's rounding.
constexpr int kInkTolerance = 8;

// The typed label's ink before and after each character shows: the baked glyphs' box of the text
// revealed so far (a space adds none).
std::vector<KitInkProbe> InkProbes()
{
    std::string error;
    const BakedFont* face = KitBakedFace(error);
    if (face == nullptr)
        // A box outside its own area, which no frame can show: the check fails with the reason.
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the baked font: " + error}};
    const int penX = KitPixelX(kView, kTextX), lineTop = KitPixelY(kView, kTextY);
    const KitPixelRect area = {penX - 4, lineTop - kTextHeight - 4, kTextWidth + 8, kTextHeight + 8};
    const KitTexel white = {255, 255, 255, 255};
    std::vector<KitInkProbe> probes;
    const std::string text = kText;
    for (int i = 0; i < kTextLength; ++i)
    {
        if (kText[i] == ' ')
            continue;
        const int due = kTicksPerCharacter * i;
        const std::string glyph = std::string("\"") + kText[i] + "\" (character " + std::to_string(i) + ")";
        if (due >= 1)
            probes.push_back({due, area, kBackground, kInkTolerance, KitBakedInk(*face, text.substr(0, i), penX, lineTop, white, kBackground, kInkTolerance),
                              "frame " + std::to_string(due) + ": the ink before " + glyph + " is revealed"});
        probes.push_back({due + 2, area, kBackground, kInkTolerance, KitBakedInk(*face, text.substr(0, i + 1), penX, lineTop, white, kBackground, kInkTolerance),
                          "frame " + std::to_string(due + 2) + ": the ink with " + glyph + " revealed"});
    }
    return probes;
}
} // namespace

extern const KitScene kWidgetEffectsScene = {
    "widget-effects",
    "the widget kit's effects frame by frame: a typewriter revealing a label, a sprite flip-book and a sprite collection whose middle entry a behaviour hides",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr, false, false, nullptr, nullptr, &InkProbes,
};
