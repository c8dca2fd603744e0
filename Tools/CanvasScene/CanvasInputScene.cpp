// The canvas-input canvas scene: an input field made at run time, typed into through the
// on-screen keyboard of the replay. On a 320 x 480 screen a camera clears to the background; the
// overlay canvas (a canvas scaler at a constant pixel size of 1, the canvas's graphic raycaster)
// holds Game.EchoField, whose Start makes a field by UiControlFactory.CreateInputField (160 x
// 30, white without a sprite, its text in the built-in font at 14 inset by 10 and 6 / 7) at
// kFieldPosition with a character limit of 8, and an echo text in the built-in font that the
// field's end-edit event fills. An event system with a standalone input module takes the
// finger, which taps the field; the keyboard (platform 8) then gets "hello wo" and "rld" (the
// limit keeps "hello wo") and its Done. The probes are computed here: the field's text and the
// caret by the text generator's layout, the caret's blink on the engine's frames of 1/30 s, and
// the echo's ink.

#include "Modules/TextRendering/Public/Font.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/UiControlFactory.h"
#include "Scripts/Game/EchoField.h"
#include "Tools/CanvasScene/BuiltinTextLayout.h"
#include "Tools/CanvasScene/OverlayCanvas.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using F = CanvasUI::UiControlFactory;

constexpr int kWidth = 320, kHeight = 480;
constexpr double kFrame = 1.0 / 30.0;
constexpr KitTexel kBackground = {20, 40, 60, 255};
// The field's image without a sprite: the factory's selectable colour, white, tinted by the
// default highlighted grey from the press until the edit ends (the fade of 0.1 s over by the
// typing).
constexpr KitTexel kFieldBack = {255, 255, 255, 255}, kFieldTinted = {245, 245, 245, 255};
// The factory's text colour, which the caret takes.
constexpr KitTexel kCaretInk = {50, 50, 50, 255};
constexpr KitTexel kEchoInk = {230, 230, 210, 255};

// The field's centre from the screen's centre: half a pixel up, so that its text rect (17 high,
// pivoted at its middle) has its pivot, and so the generator's glyphs, on whole pixels.
constexpr float kFieldX = 0.0f, kFieldY = 80.5f;
constexpr int kLimit = 8;
constexpr const char* kTyped = "hello wo";
constexpr const char* kTypedMore = "rld";
// The factory's text rect: the field's rect inset by 10 at the sides, 6 below and 7 above.
constexpr int kFieldWidth = int(F::kThickSize.x), kFieldHeight = int(F::kThickSize.y);
constexpr int kInsetX = 10, kInsetBottom = 6, kInsetTop = 7;
constexpr int kTextWidth = kFieldWidth - 2 * kInsetX, kTextHeight = kFieldHeight - kInsetBottom - kInsetTop;
constexpr float kTextPivotY = kHeight / 2 + kFieldY - kFieldHeight / 2.0f + kInsetBottom + kTextHeight / 2.0f;
constexpr BuiltinTextBox kTextBox = {kWidth / 2 + int(kFieldX), int(kTextPivotY), kTextWidth, kTextHeight, 0.5f, 0.5f};
static_assert(kTextPivotY == float(int(kTextPivotY)), "the text's pivot lies on a whole pixel");
constexpr int kFontSize = 14;

// The echo: upper left in its rect below the field.
constexpr BuiltinTextBox kEchoBox = {90, 260, 140, 30, 0.0f, 1.0f};

// The finger presses the field before tick 3 and lifts before tick 4; the keyboard gets its text
// and its Done at the ticks below. A line delivered before tick t reaches the updates of
// captured frame t + 2, whose late update hands the keyboard's text to the field.
constexpr int kPressTick = 3, kLiftTick = 4, kTypeTick = 8, kTypeMoreTick = 36, kDoneTick = 46;
constexpr int FrameOf(int tick)
{
    return tick + 2;
}
// Once the edit ends the field is deselected and fades back to white over 0.1 s.
constexpr int kFrames = FrameOf(kDoneTick) + 5;

// The caret blinks at the field's default rate: shown for the first half of each period from
// the last change of the label. The keyboard refuses "rld" at the limit it was given, so only
// the first typing restarts it.
constexpr float kBlinkRate = 0.85f;
bool CaretShown(int frame)
{
    const double period = 1.0 / kBlinkRate;
    return std::fmod((frame - FrameOf(kTypeTick)) * kFrame, period) < period / 2.0;
}

TE::Color ColorOf(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

bool AddEcho(KitSceneBuilder& builder, TE::GameObject* canvas, TE::Font* font, Game::EchoField& behaviour, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject("Echo", Vector3f(0, 0, 0), {}, canvas);
    auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
    GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
    auto& rect = *static_cast<UI::RectTransform*>(native.GetTransformPtr());
    rect.SetPivot(Vector2f(kEchoBox.pivotX, kEchoBox.pivotY));
    rect.SetSizeDelta(Vector2f(float(kEchoBox.width), float(kEchoBox.height)));
    rect.SetAnchoredPosition(Vector2f(float(kEchoBox.x - kWidth / 2), float(kEchoBox.y - kHeight / 2)));
    auto* echo = AddCanvasRenderer(native, false) != nullptr ? builder.AddScript<CanvasUI::Text>(object) : nullptr;
    if (echo == nullptr)
    {
        error = "the echo text could not be made";
        return false;
    }
    CanvasUI::TextFontSettings& settings = *echo->m_FontSettings;
    Tarnix::Collector::StoreReference(&settings.m_Font, font);
    settings.m_FontSize = kFontSize;
    settings.m_Alignment = TE::TextAnchor::UpperLeft;
    Tarnix::Collector::StoreReference(&echo->m_Text, Tarnix::String::New(""));
    echo->m_Color = ColorOf(kEchoInk);
    Tarnix::Collector::StoreReference(&behaviour.echo, echo);
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    // The echo's font; the factory's text finds the same built-in font by name at run time.
    auto* font = CreateObjectFromCode<TextRendering::Font>();
    if (!builder.PlaceBuiltin(*font, BuiltinFontAsset::kFontLocalIdentifier))
    {
        error = "the built-in font could not be referred to";
        return false;
    }
    TE::GameObject* canvasObject = AddOverlayCanvasWithEvents(builder, error);
    auto* behaviour = canvasObject != nullptr ? builder.AddScript<Game::EchoField>(canvasObject) : nullptr;
    if (behaviour == nullptr)
    {
        error = error.empty() ? "the echo field could not be added" : error;
        return false;
    }
    behaviour->fieldPosition = {kFieldX, kFieldY};
    behaviour->characterLimit = kLimit;
    return AddEcho(builder, canvasObject, static_cast<TE::Font*>(Scripting::ScriptingWrapperFor(font)), *behaviour, error);
}

std::vector<KitTouch> Touches()
{
    const float x = kTextBox.x + 0.5f, y = kTextBox.y + 0.5f;
    return {{kPressTick, 0, 0, x, y}, {kLiftTick, 0, 3, x, y}};
}

std::vector<KitInputLine> InputLines()
{
    return {{kTypeTick, std::string("text ") + kTyped}, {kTypeMoreTick, std::string("text ") + kTypedMore}, {kDoneTick, "keyboard done"}};
}

// The ink probes, the caret's among them: its column must be exactly the caret's quad where
// the caret shows, and empty elsewhere. Ink is any coverage of the glyphs above the blend's
// rounding: the faint first column of the "h" differs from the flat grey by 6.
constexpr int kInkTolerance = 2;

std::vector<KitInkProbe> InkProbes()
{
    BuiltinTextLayout typed;
    BuiltinTextLayout echoed;
    if (!LayOutBuiltinText(kTyped, kFontSize, kTextBox, typed) || !LayOutBuiltinText(kTyped, kFontSize, kEchoBox, echoed))
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the text generator could not lay the texts out"}};
    std::vector<KitInkProbe> probes;
    const KitPixelRect textArea = {kTextBox.x - kTextWidth / 2, kTextBox.y - kTextHeight / 2, kTextWidth, kTextHeight + 1};
    // The caret's column and the one after it (the "o" before it inks the column on its left), over
    // the text rect's height.
    const KitPixelRect caretArea = {typed.caret.x, textArea.y, 2, textArea.height};
    const KitPixelRect none = {0, 0, 0, 0};
    const int typedFrame = FrameOf(kTypeTick), doneFrame = FrameOf(kDoneTick);
    for (int frame = typedFrame; frame < doneFrame; ++frame)
    {
        const bool shown = CaretShown(frame);
        probes.push_back({frame, caretArea, kFieldTinted, kInkTolerance, shown ? typed.caret : none,
                          "frame " + std::to_string(frame) + ": the caret " + (shown ? "after \"hello wo\"" : "hidden in its blink")});
        if (!shown)
            probes.push_back({frame, textArea, kFieldTinted, kInkTolerance, typed.ink, "the field's text ink: the generator's bounds of \"hello wo\""});
    }
    const KitPixelRect echoArea = {kEchoBox.x, kEchoBox.y - kEchoBox.height, kEchoBox.width, kEchoBox.height};
    for (int frame : {typedFrame, doneFrame - 1})
        probes.push_back({frame, echoArea, kBackground, kInkTolerance, none, "the echo empty before the edit ends"});
    for (int frame : {doneFrame, kFrames})
        probes.push_back({frame, echoArea, kBackground, kInkTolerance, echoed.ink, "the echo's ink: the generator's bounds of \"hello wo\""});
    probes.push_back({kFrames, caretArea, kFieldBack, kInkTolerance, none, "the caret gone once the edit ended"});
    probes.push_back({kFrames, textArea, kFieldBack, kInkTolerance, typed.ink, "the field's text ink after the edit: \"hello wo\""});
    return probes;
}

KitProbe Probe(int frame, int x, int y, KitTexel t, const std::string& what)
{
    return {frame, x, y, t.r, t.g, t.b, t.a, 0, what};
}

// The caret's own colour at its middle, where it shows.
std::vector<KitProbe> Probes()
{
    BuiltinTextLayout typed;
    if (!LayOutBuiltinText(kTyped, kFontSize, kTextBox, typed))
        return {Probe(1, 0, 0, kFieldBack, "the text generator could not lay the field's text out")};
    const int x = typed.caret.x, y = typed.caret.y + typed.caret.height / 2;
    return {
        Probe(FrameOf(kTypeTick), x, y, kCaretInk, "the caret in the text's colour once \"hello wo\" is typed"),
        Probe(FrameOf(kDoneTick) - 1, x, y, kCaretInk, "the caret shown again in its blink's next period"),
        Probe(1, kTextBox.x, kTextBox.y - kTextHeight / 2 - 3, kFieldBack, "the field's white image below its text before the press"),
        Probe(FrameOf(kTypeTick), kTextBox.x, kTextBox.y - kTextHeight / 2 - 3, kFieldTinted, "the field's image in the highlighted grey while editing"),
        Probe(1, kTextBox.x, int(kTextPivotY) + 30, kBackground, "the background above the field"),
    };
}
} // namespace

extern const KitScene kCanvasInputScene = {
    "canvas-input",
    "an input field made by the control factory at run time, tapped and typed into through the replayed on-screen keyboard, its end-edit event echoed on a text",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches, false, false, &InputLines, nullptr, &InkProbes,
};
