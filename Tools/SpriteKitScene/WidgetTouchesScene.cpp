// The widget-touches kit scene: the widget kit's event camera (2-D point tests) on an orthographic
// camera over a root that makes a widget unit a pixel, and a panel of three sprites, A, B and C,
// each carrying a Game.WidgetEventPrinter, which gives its sprite the 2-D box the camera tests
// and prints every notification with the frame it came in. A replayed finger taps A, slides
// from A onto B by 60 pixels, holds C past the camera's tooltip delay, taps A twice (the second
// a double tap) and taps empty space. The run's output holds each message the event camera
// sends for that, in order, each in the frame the replay's tick reaches (README.md); the probes
// check the sprites are drawn.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/WidgetEventPrinter.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 160;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {20, 20, 30, 255};
// Widget units are pixels: the probes and touches count from the middle of the screen.
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kPage = 2;
constexpr const char* kSpriteName = "white";
constexpr float kTooltipDelay = 0.5f;

struct Spot
{
    const char* name;
    float x, y;
    KitTexel colour;
};
constexpr int kSize = 40;
constexpr Spot kA = {"A", -60, 20, {255, 0, 0, 255}};
constexpr Spot kB = {"B", 0, 20, {0, 255, 0, 255}};
constexpr Spot kC = {"C", 60, 20, {0, 0, 255, 255}};
constexpr float kEmptyX = 0, kEmptyY = -50;

// The replay's ticks: a tap is down before its tick and up before the next.
constexpr int kTapTick = 4;
constexpr int kSlideTick = 10; // down on A, then at A + 50 (on B), A + 60, up there
constexpr int kHoldTick = 20, kHoldTicks = 40;
constexpr int kFirstTapTick = 70, kDoubleTapTick = 80;
constexpr int kEmptyTapTick = 90;
// The engine's frame count in the updates of tick 0's frame (README.md: tick t's frame is
// captured as frame t + 2, and the count is one ahead of the captures).
constexpr int kFrameOfTick0 = 3;
constexpr int kFrames = kEmptyTapTick + 4;
// The headless clock ticks 30 times a second; the long press fires in the frame in which the
// press has lasted the delay (its press time is that of the frame before its tick's).
constexpr int kTicksPerSecond = 30;
constexpr int kLongPressTick = kHoldTick + int(kTooltipDelay * kTicksPerSecond);

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = AddKitWidgetCamera(builder, kBackground);
    auto* events = builder.AddScript<Oxbel::UICamera>(cameraObject);
    Texture2D* page = events != nullptr ? builder.AddAtlasPage("white page", kPage, kPage, &WhiteTexel, error) : nullptr;
    Material* material = page != nullptr ? builder.AddMaterial("sprite atlas", *page, KitShader::Widgets, error) : nullptr;
    auto* atlas = material != nullptr ? builder.AddScriptAsset<Oxbel::UIAtlasAsset>() : nullptr;
    if (atlas == nullptr)
    {
        if (error.empty())
            error = "the event camera could not be added";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    events->tooltipDelay = kTooltipDelay;
    Collector::StoreReference(&atlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material)));
    Oxbel::UISpriteData* white = Oxbel::UISpriteData::New();
    Collector::StoreReference(&white->name, Tarnix::String::New(kSpriteName));
    white->SetRect(0, 0, kPage, kPage);
    atlas->sprites->Add(white);

    // The root makes the camera's two units of height the screen's 160 pixels.
    TE::GameObject* rootObject = builder.AddGameObject("Root", Vector3f(0, 0, 0));
    auto* root = builder.AddScript<Oxbel::UIRoot>(rootObject);
    TE::GameObject* panelObject = builder.AddGameObject("Panel", Vector3f(0, 0, 0), {}, rootObject);
    if (root == nullptr || builder.AddScript<Oxbel::UIPanel>(panelObject) == nullptr)
    {
        error = "the root or the panel could not be added";
        return false;
    }
    root->minHeight = kHeight;
    for (const Spot& s : {kA, kB, kC})
    {
        Oxbel::UISprite* sprite = AddKitWidgetSprite(builder, panelObject, atlas, s.name, kSpriteName, s.x, s.y, kSize, kSize, 0, 0, KitColour(s.colour));
        if (sprite == nullptr || builder.AddScript<Game::WidgetEventPrinter>(sprite->GetGameObject()) == nullptr)
        {
            error = "a sprite could not be made";
            return false;
        }
    }
    return true;
}

KitTouch At(int tick, int phase, float worldX, float worldY)
{
    return {tick, 0, phase, KitPixelX(kView, worldX) + 0.5f, KitPixelY(kView, worldY) + 0.5f};
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches;
    AddKitTap(touches, kTapTick, kView, kA.x, kA.y);
    touches.push_back(At(kSlideTick, 0, kA.x, kA.y));
    touches.push_back(At(kSlideTick + 1, 1, kA.x + 50, kA.y));
    touches.push_back(At(kSlideTick + 2, 1, kA.x + 60, kA.y));
    touches.push_back(At(kSlideTick + 3, 3, kA.x + 60, kA.y));
    touches.push_back(At(kHoldTick, 0, kC.x, kC.y));
    touches.push_back(At(kHoldTick + kHoldTicks, 3, kC.x, kC.y));
    AddKitTap(touches, kFirstTapTick, kView, kA.x, kA.y);
    KitTouch down = At(kDoubleTapTick, 0, kA.x, kA.y), up = At(kDoubleTapTick + 1, 3, kA.x, kA.y);
    down.taps = up.taps = 2;
    touches.push_back(down);
    touches.push_back(up);
    AddKitTap(touches, kEmptyTapTick, kView, kEmptyX, kEmptyY);
    return touches;
}

std::string Line(const char* text, int tick)
{
    return std::string("WidgetEventPrinter: ") + text + " frame " + std::to_string(tick + kFrameOfTick0);
}

std::vector<std::string> Lines()
{
    return {
        Line("A OnPress true", kTapTick),
        Line("A OnSelect true", kTapTick),
        Line("A OnPress false", kTapTick + 1),
        Line("A OnClick", kTapTick + 1),
        // The slide: the drag starts at once as the finger leaves A, its first movement all of it.
        Line("A OnPress true", kSlideTick),
        Line("A OnDragStart", kSlideTick + 1),
        Line("A OnDragOver A", kSlideTick + 1),
        Line("A OnDragOut A", kSlideTick + 1),
        Line("B OnDragOver A", kSlideTick + 1),
        Line("A OnDrag (50, 0)", kSlideTick + 1),
        Line("A OnDrag (10, 0)", kSlideTick + 2),
        Line("B OnDragOut A", kSlideTick + 3),
        Line("A OnDragEnd", kSlideTick + 3),
        Line("A OnPress false", kSlideTick + 3),
        Line("B OnDrop A", kSlideTick + 3),
        // The hold: a long press, and no click when it lifts.
        Line("C OnPress true", kHoldTick),
        Line("A OnSelect false", kHoldTick),
        Line("C OnSelect true", kHoldTick),
        Line("C OnLongPress", kLongPressTick),
        Line("C OnPress false", kHoldTick + kHoldTicks),
        Line("A OnPress true", kFirstTapTick),
        Line("C OnSelect false", kFirstTapTick),
        Line("A OnSelect true", kFirstTapTick),
        Line("A OnClick", kFirstTapTick + 1),
        Line("A OnPress true", kDoubleTapTick),
        Line("A OnClick", kDoubleTapTick + 1),
        Line("A OnDoubleClick", kDoubleTapTick + 1),
        // Empty space: the fallback receiver (the camera's object) takes the selection.
        Line("A OnSelect false", kEmptyTapTick),
    };
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (const Spot& s : {kA, kB, kC})
    {
        const KitTexel c = s.colour;
        probes.push_back({3, KitPixelX(kView, s.x), KitPixelY(kView, s.y), c.r, c.g, c.b, c.a, 1, std::string(s.name) + " at its centre"});
        probes.push_back({kFrames, KitPixelX(kView, s.x + kSize / 2 - 1), KitPixelY(kView, s.y), c.r, c.g, c.b, c.a, 1,
                          std::string(s.name) + " at its right edge, after the touches"});
    }
    const KitTexel b = kBackground;
    probes.push_back({3, KitPixelX(kView, kEmptyX), KitPixelY(kView, kEmptyY), b.r, b.g, b.b, b.a, 1, "the empty space"});
    return probes;
}
} // namespace

extern const KitScene kWidgetTouchesScene = {
    "widget-touches",
    "the widget kit's event camera: a replayed finger taps, slides, holds and double-taps three swatches, each printing what it is sent",
    kFrames, kWidth, kHeight, &Write, &Probes, Lines(), &Touches, false, true,
};
