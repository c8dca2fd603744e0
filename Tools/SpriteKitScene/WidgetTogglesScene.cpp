// The widget-toggles kit scene: toggles through the player (240 x 240, an orthographic camera of
// size 1 with the event camera in UI2D under a root of the screen's height, a widget unit a
// pixel). A radio group of three toggles "Easy", "Normal", "Hard" (group 1), each a grey 30 x 30
// box with its 2-D box and a green 16 x 16 check mark as its state widget, which fades in 0.15 s;
// a UISavedOption on their parent "Difficulty" keeps the checked one's name under "difficulty"
// (nothing stored: all start unchecked). A fourth toggle, alone, whose state animation is a
// legacy clip "Slide" of 0.5 s moving a 32 x 16 blue bar from x -60 to 60, played through
// ActiveAnimation.
// The replayed finger taps "Hard", then "Easy", then the fourth toggle (a press and, two ticks
// later, the release that clicks).
// Probes: every check mark unchecked (the grey box) before the first click, the first click's
// mark in each frame of its fade, the clicked one's mark green and the others grey once its fade
// is over, after each click; the bar at its start
// before the fourth click, covering the middle half way through the clip, and at its end after
// it. The run leaves "Easy" stored under "difficulty" in its preferences.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UISavedOption.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimationWriter.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <cmath>
#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 240;
constexpr KitTexel kBackground = {20, 24, 36, 255};
constexpr KitTexel kBoxColour = {90, 90, 100, 255};
constexpr KitTexel kCheckColour = {40, 220, 80, 255};
constexpr KitTexel kBarColour = {50, 90, 230, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};

// The layout, in widget units (pixels) from the screen's centre.
constexpr const char* kNames[] = {"Easy", "Normal", "Hard"};
constexpr float kGroupY = 50, kSpacing = 60;
constexpr int kBoxSize = 30, kCheckSize = 16;
constexpr float kFourthX = 0, kFourthY = -10;
constexpr float kBarFrom = -60, kBarTo = 60, kBarY = -60;
constexpr int kBarWidth = 32, kBarHeight = 16;
constexpr float kClipSeconds = 0.5f;
constexpr char kStorageKey[] = "difficulty";

float ToggleX(int i)
{
    return kSpacing * float(i - 1);
}

// The headless clock ticks 30 times a second; a touch before tick t shows in frame t + 2.
constexpr int kTicksPerSecond = 30, kFrameOfTick = 2, kReleaseDelay = 2;
struct Tap
{
    int toggle; // 0-2 the group, 3 the fourth
    int pressTick;
};
constexpr Tap kTaps[] = {{2, 10}, {0, 30}, {3, 50}};
constexpr int ClickFrame(const Tap& tap)
{
    return tap.pressTick + kReleaseDelay + kFrameOfTick;
}
// A fade of 0.15 s is over within 5 ticks of its click; the clip within 15 (a tick of slack).
constexpr int kFadeFrames = 7;
constexpr float kFadeSeconds = 0.15f, kFadeStep = 1.0f / kTicksPerSecond / kFadeSeconds;
static_assert(kFadeSeconds == Oxbel::UIToggle::kFadeSeconds);
constexpr int kClipFrames = int(kClipSeconds * kTicksPerSecond) + 2;
constexpr int kFrames = ClickFrame(kTaps[2]) + kClipFrames + 1;

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

// "Slide": the bar's local position from (kBarFrom, kBarY) to (kBarTo, kBarY), linear.
AnimationClip* SlideClip(std::string& error)
{
    AnimationClipDef def;
    def.name = "Slide";
    def.legacy = true;
    def.wrapMode = 1;
    AnimationClipCurveDef curve;
    curve.kind = AnimationClipCurveDef::kPosition;
    AnimationClipKeyDef from, to;
    from.value = {kBarFrom, kBarY, 0, 0};
    to.time = kClipSeconds;
    to.value = {kBarTo, kBarY, 0, 0};
    const float slope = (kBarTo - kBarFrom) / kClipSeconds;
    from.outSlope = to.inSlope = {slope, 0, 0, 0};
    curve.keys = {from, to};
    def.curves = {curve};
    return AddAnimationClip(def, &error);
}

// A toggle at (x, y): its grey box with a 2-D box, its check mark as its state widget.
Oxbel::UIToggle* AddToggle(KitSceneBuilder& builder, TE::GameObject* parent, const char* name, float x, float y, TE::Material* material)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    Game::WidgetSwatch* box = AddKitWidgetSwatch(builder, object, (std::string(name) + " box").c_str(), 0, 0, kBoxSize, kBoxSize, KitColour(kBoxColour), 1, material);
    Game::WidgetSwatch* check =
        box != nullptr ? AddKitWidgetSwatch(builder, object, (std::string(name) + " check").c_str(), 0, 0, kCheckSize, kCheckSize, KitColour(kCheckColour), 2, material) : nullptr;
    auto* toggle = check != nullptr && builder.AddBoxCollider2D(object, kBoxSize, kBoxSize) ? builder.AddScript<Oxbel::UIToggle>(object) : nullptr;
    if (toggle == nullptr)
        return nullptr;
    Collector::StoreReference(&toggle->stateWidget, static_cast<Oxbel::UIWidget*>(check));
    // Unchecked until Start shows the initial value.
    check->color.a = 0.0f;
    return toggle;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = AddKitWidgetCamera(builder, kBackground);
    auto* events = builder.AddScript<Oxbel::UICamera>(cameraObject);
    Texture2D* white = events != nullptr ? builder.AddAtlasPage("white page", 2, 2, &WhiteTexel, error) : nullptr;
    Material* swatchMaterial = white != nullptr ? builder.AddMaterial("swatches", *white, KitShader::Widgets, error) : nullptr;
    if (swatchMaterial == nullptr)
    {
        if (error.empty())
            error = "the event camera could not be added";
        return false;
    }
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
    auto* material = static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(swatchMaterial));

    TE::GameObject* rootObject = builder.AddGameObject("Root", Vector3f(0, 0, 0));
    auto* root = builder.AddScript<Oxbel::UIRoot>(rootObject);
    TE::GameObject* panelObject = builder.AddGameObject("Toggles", Vector3f(0, 0, 0), {}, rootObject);
    auto* panel = builder.AddScript<Oxbel::UIPanel>(panelObject);
    TE::GameObject* groupObject = builder.AddGameObject("Difficulty", Vector3f(0, kGroupY, 0), {}, panelObject);
    auto* option = builder.AddScript<Oxbel::UISavedOption>(groupObject);
    if (root == nullptr || panel == nullptr || option == nullptr)
    {
        error = "the root, the panel or the saved option could not be added";
        return false;
    }
    root->scaling = int32_t(Oxbel::UIRoot::Scaling::ScreenHeight);
    root->minHeight = kHeight;
    Collector::StoreReference(&option->storageKey, Tarnix::String::New(kStorageKey));
    for (int i = 0; i < 3; ++i)
    {
        Oxbel::UIToggle* toggle = AddToggle(builder, groupObject, kNames[i], ToggleX(i), 0, material);
        if (toggle == nullptr)
        {
            error = std::string("the toggle ") + kNames[i] + " could not be added";
            return false;
        }
        toggle->group = 1;
    }

    Oxbel::UIToggle* fourth = AddToggle(builder, panelObject, "Slider switch", kFourthX, kFourthY, material);
    Game::WidgetSwatch* bar = fourth != nullptr ? AddKitWidgetSwatch(builder, panelObject, "Bar", kBarFrom, kBarY, kBarWidth, kBarHeight, KitColour(kBarColour), 1, material) : nullptr;
    AnimationClip* clip = bar != nullptr ? SlideClip(error) : nullptr;
    if (clip == nullptr)
    {
        if (error.empty())
            error = "the fourth toggle or its bar could not be added";
        return false;
    }
    builder.AddAsset(*clip);
    AnimationSettings settings;
    settings.clips = {clip};
    settings.defaultClip = clip;
    settings.playAutomatically = false;
    ::Animation* animation = AddAnimation(*static_cast<::GameObject*>(bar->GetGameObject()->GetNativePointer()), settings);
    if (animation == nullptr)
    {
        error = "the bar's animation could not be added";
        return false;
    }
    Collector::StoreReference(&fourth->stateAnimation, static_cast<TE::Animation*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(animation))));
    return true;
}

KitTouch TouchOf(int toggle, int tick, int phase)
{
    const float x = toggle < 3 ? ToggleX(toggle) : kFourthX, y = toggle < 3 ? kGroupY : kFourthY;
    return {tick, 0, phase, kWidth * 0.5f + x, kHeight * 0.5f + y};
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches;
    for (const Tap& tap : kTaps)
    {
        touches.push_back(TouchOf(tap.toggle, tap.pressTick, 0));
        touches.push_back(TouchOf(tap.toggle, tap.pressTick + kReleaseDelay, 3));
    }
    return touches;
}

KitProbe AtUnits(int frame, float x, float y, KitTexel t, const std::string& what)
{
    return {frame, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, 1, "frame " + std::to_string(frame) + ": " + what};
}

// Each group check mark at the frame: checked (green) only for `checked` (-1: none).
void GroupProbes(std::vector<KitProbe>& probes, int frame, int checked, const std::string& when)
{
    for (int i = 0; i < 3; ++i)
        probes.push_back(AtUnits(frame, ToggleX(i), kGroupY, i == checked ? kCheckColour : kBoxColour,
                                 std::string(kNames[i]) + (i == checked ? " checked " : " unchecked ") + when));
}

// The check mark over its box with the fade's alpha a: colour channels mixed by a, and the target's
// alpha a * a + (1 - a), as the widgets' blending writes it.
KitTexel Faded(float a)
{
    auto mix = [a](uint8_t over, uint8_t under) { return uint8_t(std::lround(under + (float(over) - float(under)) * a)); };
    return {mix(kCheckColour.r, kBoxColour.r), mix(kCheckColour.g, kBoxColour.g), mix(kCheckColour.b, kBoxColour.b),
            uint8_t(std::lround(255.0f * (a * a + 1.0f - a)))};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    GroupProbes(probes, ClickFrame(kTaps[0]) - 1, -1, "before the first click");
    // The fade runs from the frame after the click's, a tick's worth of 0.15 s each frame.
    for (int step = 1; step * kFadeStep < 1.0f; ++step)
    {
        KitProbe probe = AtUnits(ClickFrame(kTaps[0]) + step, ToggleX(2), kGroupY, Faded(float(step) * kFadeStep), "Hard's mark fading in");
        probe.tolerance = 2;
        probes.push_back(probe);
    }
    GroupProbes(probes, ClickFrame(kTaps[0]) + kFadeFrames, 2, "after the click on Hard");
    GroupProbes(probes, ClickFrame(kTaps[1]) - 1, 2, "before the click on Easy");
    GroupProbes(probes, ClickFrame(kTaps[1]) + kFadeFrames, 0, "after the click on Easy");
    const int click = ClickFrame(kTaps[2]);
    probes.push_back(AtUnits(click - 1, kFourthX, kFourthY, kBoxColour, "the fourth toggle unchecked before its click"));
    probes.push_back(AtUnits(click - 1, kBarFrom, kBarY, kBarColour, "the bar at its start before the click"));
    probes.push_back(AtUnits(click - 1, 0, kBarY, kBackground, "the bar not yet in the middle"));
    // Half way through the clip (7.5 ticks after the click, a tick either way) the bar, 32 wide,
    // covers the middle.
    probes.push_back(AtUnits(click + int(kClipSeconds * kTicksPerSecond / 2), 0, kBarY, kBarColour, "the bar half way"));
    probes.push_back(AtUnits(click + kClipFrames, kBarTo, kBarY, kBarColour, "the bar at its end"));
    probes.push_back(AtUnits(click + kClipFrames, kBarFrom, kBarY, kBackground, "the bar gone from its start"));
    probes.push_back(AtUnits(click + kFadeFrames, kFourthX, kFourthY, kCheckColour, "the fourth toggle checked after its click"));
    GroupProbes(probes, click + kClipFrames, 0, "at the end");
    return probes;
}
} // namespace

extern const KitScene kWidgetTogglesScene = [] {
    KitScene scene = {
        "widget-toggles",
        "a radio group of three toggles whose check marks fade, tapped by a replayed finger, with the checked name saved, and a fourth toggle sliding a bar through a legacy clip",
        kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches,
    };
    scene.preferences = {std::string("@ ") + kStorageKey + " " + kNames[0]};
    return scene;
}();
