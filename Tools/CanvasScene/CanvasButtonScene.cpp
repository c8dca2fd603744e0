// The canvas-button canvas scene: the canvas UI's images, text and button on the player's screen
// under a replayed finger. On a 320 x 480 screen a camera clears to the background; the overlay
// canvas (a canvas scaler at a constant pixel size of 1, the canvas's graphic raycaster) holds,
// in drawing order:
// - a sliced panel over most of the screen, from a 12 x 12 sprite of the scene's point-sampled
//   page with borders of 4 (a dark outer texel, three ring texels, a light centre), a texel a
//   pixel;
// - a simple image stretching an 8 x 8 sprite of two halves (red left, green right) to 32 x 32;
// - a raw image of the page's 2 x 2 texel block (its uvRect) over 40 x 40;
// - a text "Taps: 0" in the built-in font at size 24, upper left in its rect;
// - a button whose image (a solid sprite) is its colour-tint target, fading over 0 s to its
//   pressed colour (0.5, 0.5, 0.5, 1); its stored click listener calls Game.TapCounter's
//   Increment, which shows "Taps: <n>" on the text.
// An event system with a standalone input module takes the finger, which presses the button
// before tick 3 and lifts before tick 4. The probes are computed here: the page's texels, the
// tinted button, and the text's ink against the text generator's layout of the same settings.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/UI/Canvas.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/StoredListeners.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/GraphicRaycaster.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/RawImage.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Game/TapCounter.h"
#include "Tools/CanvasScene/BuiltinTextLayout.h"
#include "Tools/CanvasScene/OverlayCanvas.h"
#include "Tools/DataBuilder/BuiltinFontAsset.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
namespace TE = TrelmEngine;
namespace Events = TrelmEngine::Events;

constexpr int kWidth = 320, kHeight = 480;
constexpr KitTexel kBackground = {20, 40, 60, 255};

// The page: the panel's 12 x 12 sprite at (0, 0), the simple image's 8 x 8 at (12, 0), the
// button's 4 x 4 at (20, 0), the raw image's 2 x 2 block at (24, 0); magenta elsewhere, so a
// wrong texture coordinate shows.
constexpr int kPageWidth = 32, kPageHeight = 16;
constexpr KitTexel kPanelEdge = {30, 30, 90, 255}, kPanelRing = {70, 90, 160, 255}, kPanelCentre = {230, 230, 210, 255};
constexpr KitTexel kSimpleLeft = {200, 40, 40, 255}, kSimpleRight = {40, 200, 40, 255};
constexpr KitTexel kButtonTexel = {200, 120, 40, 255};
// The raw image's block: lower left, lower right, upper left, upper right.
constexpr KitTexel kRawTexels[4] = {{250, 200, 0, 255}, {0, 200, 250, 255}, {250, 0, 200, 255}, {120, 250, 120, 255}};
constexpr KitTexel kUnused = {255, 0, 255, 255};
constexpr KitSpriteRegion kPanelRegion = {"Panel", 0, 0, 12, 12};
constexpr KitSpriteRegion kSimpleRegion = {"Simple", 12, 0, 8, 8};
constexpr KitSpriteRegion kButtonRegion = {"Button", 20, 0, 4, 4};
constexpr int kRawX = 24, kRawY = 0;
constexpr int kBorder = 4;

KitTexel PageTexel(int x, int y)
{
    if (x < kPanelRegion.width && y < kPanelRegion.height)
    {
        const int fromEdge = std::min({x, y, kPanelRegion.width - 1 - x, kPanelRegion.height - 1 - y});
        return fromEdge == 0 ? kPanelEdge : fromEdge < kBorder ? kPanelRing : kPanelCentre;
    }
    if (x >= kSimpleRegion.x && x < kSimpleRegion.x + kSimpleRegion.width && y < kSimpleRegion.height)
        return x < kSimpleRegion.x + kSimpleRegion.width / 2 ? kSimpleLeft : kSimpleRight;
    if (x >= kButtonRegion.x && x < kButtonRegion.x + kButtonRegion.width && y < kButtonRegion.height)
        return kButtonTexel;
    if (x >= kRawX && x < kRawX + 2 && y >= kRawY && y < kRawY + 2)
        return kRawTexels[(y - kRawY) * 2 + (x - kRawX)];
    return kUnused;
}

// A rectangle of the canvas in screen pixels: its pivot's place, its size and pivot.
struct Box
{
    const char* name;
    int x, y, width, height;
    float pivotX = 0.5f, pivotY = 0.5f;
    int Left() const { return x - int(pivotX * width); }
    int Bottom() const { return y - int(pivotY * height); }
    int CentreX() const { return Left() + width / 2; }
    int CentreY() const { return Bottom() + height / 2; }
};
constexpr Box kPanel = {"Panel", 160, 240, 240, 400};
constexpr Box kSimple = {"Simple Image", 100, 330, 32, 32};
constexpr Box kRaw = {"Raw Image", 220, 330, 40, 40};
constexpr Box kLabel = {"Taps", 60, 420, 200, 40, 0.0f, 1.0f};
constexpr Box kButton = {"Button", 160, 160, 120, 60};

constexpr int kFontSize = 24;
constexpr KitTexel kInk = {20, 20, 20, 255};
constexpr TE::Color kPressedColor = {0.5f, 0.5f, 0.5f, 1.0f};

// The finger: pressed before tick 3, lifted before tick 4. A touch delivered before tick t
// reaches the updates of captured frame t + 2: frame 5 shows the press, frame 6 the click.
constexpr int kPressTick = 3, kLiftTick = 4;
constexpr int kPressFrame = kPressTick + 2, kClickFrame = kLiftTick + 2;
constexpr int kFrames = kClickFrame + 2;

TE::Color ColorOf(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

template<class T>
T* WrapperOf(Object* object)
{
    return static_cast<T*>(Scripting::ScriptingWrapperFor(object));
}

// A rect-transform object of the box with a canvas renderer, under the canvas (its origin at the
// screen's centre).
TE::GameObject* AddRect(KitSceneBuilder& builder, const Box& box, TE::GameObject* canvas)
{
    TE::GameObject* object = builder.AddGameObject(box.name, Vector3f(0, 0, 0), {}, canvas);
    auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
    GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
    auto& rect = *static_cast<UI::RectTransform*>(native.GetTransformPtr());
    rect.SetPivot(Vector2f(box.pivotX, box.pivotY));
    rect.SetSizeDelta(Vector2f(float(box.width), float(box.height)));
    rect.SetAnchoredPosition(Vector2f(float(box.x - kWidth / 2), float(box.y - kHeight / 2)));
    return AddCanvasRenderer(native, false) != nullptr ? object : nullptr;
}

// A sprite of the page's region, a texel a canvas pixel (the canvas's reference pixels per unit
// is 100), written after the page.
TE::Sprite* AddSprite(KitSceneBuilder& builder, Texture2D& page, const KitSpriteRegion& region, int border, std::string& error)
{
    SpriteDef def;
    def.name = region.name;
    def.rect = Rectf(float(region.x), float(region.y), float(region.width), float(region.height));
    def.border = Vector4f(float(border), float(border), float(border), float(border));
    Sprite* sprite = ::AddSprite(def, &page, &error);
    if (sprite == nullptr)
        return nullptr;
    builder.AddAsset(*sprite);
    return WrapperOf<TE::Sprite>(sprite);
}

CanvasUI::Image* AddImage(KitSceneBuilder& builder, const Box& box, TE::GameObject* canvas, TE::Sprite* sprite, CanvasUI::ImageType type)
{
    TE::GameObject* object = sprite != nullptr ? AddRect(builder, box, canvas) : nullptr;
    auto* image = object != nullptr ? builder.AddScript<CanvasUI::Image>(object) : nullptr;
    if (image != nullptr)
    {
        Tarnix::Collector::StoreReference(&image->m_Sprite, sprite);
        image->m_Type = type;
    }
    return image;
}

// The button's stored click listener: the counter's Increment, without an argument.
void ListenForClicks(CanvasUI::Button& button, Game::TapCounter& counter)
{
    auto* listener = static_cast<Events::StoredListener*>(Events::StoredListener::StaticClass()->NewObject());
    listener->Ctor();
    Tarnix::Collector::StoreReference(&listener->m_Target, static_cast<TE::Object*>(&counter));
    Tarnix::Collector::StoreReference(&listener->m_MethodName, Tarnix::String::New("Increment"));
    listener->m_Mode = Events::ListenerMode::NoArgument;
    button.GetOnClick()->m_StoredListeners->m_Listeners->Add(listener);
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    Texture2D* page = builder.AddAtlasPage("canvas page", kPageWidth, kPageHeight, &PageTexel, error);
    TE::Sprite* panelSprite = page != nullptr ? AddSprite(builder, *page, kPanelRegion, kBorder, error) : nullptr;
    TE::Sprite* simpleSprite = panelSprite != nullptr ? AddSprite(builder, *page, kSimpleRegion, 0, error) : nullptr;
    TE::Sprite* buttonSprite = simpleSprite != nullptr ? AddSprite(builder, *page, kButtonRegion, 0, error) : nullptr;
    // The text's font is the built-in one, which the player loads from the built-in resources.
    auto* font = buttonSprite != nullptr ? CreateObjectFromCode<TextRendering::Font>() : nullptr;
    if (font == nullptr || !builder.PlaceBuiltin(*font, BuiltinFontAsset::kFontLocalIdentifier))
    {
        error = error.empty() ? "the built-in font could not be referred to" : error;
        return false;
    }

    TE::GameObject* canvasObject = AddOverlayCanvasWithEvents(builder, error);
    if (canvasObject == nullptr)
        return false;

    CanvasUI::Image* panel = AddImage(builder, kPanel, canvasObject, panelSprite, CanvasUI::ImageType::Sliced);
    CanvasUI::Image* simple = panel != nullptr ? AddImage(builder, kSimple, canvasObject, simpleSprite, CanvasUI::ImageType::Simple) : nullptr;
    TE::GameObject* rawObject = simple != nullptr ? AddRect(builder, kRaw, canvasObject) : nullptr;
    auto* raw = rawObject != nullptr ? builder.AddScript<CanvasUI::RawImage>(rawObject) : nullptr;
    TE::GameObject* labelObject = raw != nullptr ? AddRect(builder, kLabel, canvasObject) : nullptr;
    auto* label = labelObject != nullptr ? builder.AddScript<CanvasUI::Text>(labelObject) : nullptr;
    CanvasUI::Image* buttonImage = label != nullptr ? AddImage(builder, kButton, canvasObject, buttonSprite, CanvasUI::ImageType::Simple) : nullptr;
    auto* button = buttonImage != nullptr ? builder.AddScript<CanvasUI::Button>(buttonImage->GetGameObject()) : nullptr;
    auto* counter = button != nullptr ? builder.AddScript<Game::TapCounter>(canvasObject) : nullptr;
    if (counter == nullptr)
    {
        error = error.empty() ? "the canvas's images, text or button could not be made" : error;
        return false;
    }
    Tarnix::Collector::StoreReference(&raw->m_Texture, WrapperOf<TE::Texture>(page));
    raw->m_UVRect = {float(kRawX) / kPageWidth, float(kRawY) / kPageHeight, 2.0f / kPageWidth, 2.0f / kPageHeight};

    CanvasUI::TextFontSettings& settings = *label->m_FontSettings;
    Tarnix::Collector::StoreReference(&settings.m_Font, WrapperOf<TE::Font>(font));
    settings.m_FontSize = kFontSize;
    settings.m_Alignment = TE::TextAnchor::UpperLeft;
    Tarnix::Collector::StoreReference(&label->m_Text, Tarnix::String::New("Taps: 0"));
    label->m_Color = ColorOf(kInk);

    // The finger's tap leaves nothing selected (no navigation), so the lift shows the normal
    // colour again.
    button->m_Navigation.m_Mode = CanvasUI::NavigationMode::None;
    button->m_Transition = CanvasUI::TransitionKind::ColorTint;
    Tarnix::Collector::StoreReference(&button->m_TargetGraphic, static_cast<CanvasUI::Graphic*>(buttonImage));
    button->m_Colors.m_PressedColor = kPressedColor;
    button->m_Colors.m_FadeDuration = 0.0f;
    Tarnix::Collector::StoreReference(&counter->text, label);
    ListenForClicks(*button, *counter);
    return true;
}

std::vector<KitTouch> Touches()
{
    const float x = kButton.CentreX() + 0.5f, y = kButton.CentreY() + 0.5f;
    return {{kPressTick, 0, 0, x, y}, {kLiftTick, 0, 3, x, y}};
}

KitProbe Probe(int frame, int x, int y, KitTexel t, const std::string& what, int tolerance = 0)
{
    return {frame, x, y, t.r, t.g, t.b, t.a, tolerance, what};
}

// The texel times a tint colour, as the blend unit's 8-bit product gives it.
KitTexel Tinted(KitTexel t, TE::Color tint)
{
    const auto channel = [](uint8_t texel, float c) { return uint8_t(std::lround(texel * std::lround(c * 255.0f) / 255.0)); };
    return {channel(t.r, tint.r), channel(t.g, tint.g), channel(t.b, tint.b), channel(t.a, tint.a)};
}

// The panel (texel a pixel on its borders: the outer texel, the ring, the centre beyond the
// slice line), the simple image's halves either side of its centre and the raw image's block.
void AddStillProbes(std::vector<KitProbe>& probes, int frame)
{
    const int left = kPanel.Left(), bottom = kPanel.Bottom(), right = left + kPanel.width - 1, top = bottom + kPanel.height - 1;
    const int midY = kPanel.CentreY() - 60, midX = kPanel.CentreX() - 60;
    probes.push_back(Probe(frame, left, midY, kPanelEdge, "the panel's left edge texel"));
    probes.push_back(Probe(frame, left + 1, midY, kPanelRing, "the panel's left ring"));
    probes.push_back(Probe(frame, left + kBorder - 1, midY, kPanelRing, "the panel's left ring's last texel"));
    probes.push_back(Probe(frame, left + kBorder, midY, kPanelCentre, "the panel's centre past the left slice line"));
    probes.push_back(Probe(frame, right, midY, kPanelEdge, "the panel's right edge texel"));
    probes.push_back(Probe(frame, right - kBorder + 1, midY, kPanelRing, "the panel's right ring's first texel"));
    probes.push_back(Probe(frame, right - kBorder, midY, kPanelCentre, "the panel's centre before the right slice line"));
    probes.push_back(Probe(frame, midX, bottom, kPanelEdge, "the panel's bottom edge texel"));
    probes.push_back(Probe(frame, midX, bottom + kBorder, kPanelCentre, "the panel's centre past the bottom slice line"));
    probes.push_back(Probe(frame, midX, top, kPanelEdge, "the panel's top edge texel"));
    probes.push_back(Probe(frame, midX, top - kBorder + 1, kPanelRing, "the panel's top ring's first texel"));
    probes.push_back(Probe(frame, left, bottom, kPanelEdge, "the panel's lower left corner"));
    probes.push_back(Probe(frame, left + 2, top - 2, kPanelRing, "the panel's upper left corner piece"));
    probes.push_back(Probe(frame, kPanel.CentreX(), kPanel.CentreY() - 40, kPanelCentre, "the panel's centre"));
    probes.push_back(Probe(frame, left - 1, midY, kBackground, "left of the panel"));
    probes.push_back(Probe(frame, midX, top + 1, kBackground, "above the panel"));

    probes.push_back(Probe(frame, kSimple.CentreX() - 1, kSimple.CentreY(), kSimpleLeft, "the simple image's centre, its left half"));
    probes.push_back(Probe(frame, kSimple.CentreX(), kSimple.CentreY(), kSimpleRight, "the simple image's centre, its right half"));
    probes.push_back(Probe(frame, kSimple.Left(), kSimple.Bottom(), kSimpleLeft, "the simple image's lower left pixel"));
    probes.push_back(Probe(frame, kSimple.Left() - 1, kSimple.CentreY(), kPanelCentre, "left of the simple image"));

    const int quarter = kRaw.width / 4;
    const char* const names[4] = {"lower left", "lower right", "upper left", "upper right"};
    for (int i = 0; i < 4; ++i)
        probes.push_back(Probe(frame, kRaw.Left() + quarter * (1 + 2 * (i % 2)), kRaw.Bottom() + quarter * (1 + 2 * (i / 2)), kRawTexels[i],
                               std::string("the raw image's ") + names[i] + " texel of its UV rectangle"));
}

// The button in a frame, in its normal colour (its texel) or pressed (the texel times the
// pressed colour, within the 8-bit rounding of the tint).
void AddButtonProbes(std::vector<KitProbe>& probes, int frame, bool pressed)
{
    const KitTexel colour = pressed ? Tinted(kButtonTexel, kPressedColor) : kButtonTexel;
    const std::string look = pressed ? "pressed" : "normal";
    probes.push_back(Probe(frame, kButton.CentreX(), kButton.CentreY(), colour, "the button " + look + ", its centre", pressed ? 1 : 0));
    probes.push_back(Probe(frame, kButton.Left(), kButton.Bottom(), colour, "the button " + look + ", its lower left pixel", pressed ? 1 : 0));
    probes.push_back(Probe(frame, kButton.Left() - 1, kButton.CentreY(), kPanelCentre, "left of the button"));
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (int frame : {1, kFrames})
        AddStillProbes(probes, frame);
    AddButtonProbes(probes, 1, false);
    AddButtonProbes(probes, kPressFrame - 1, false);
    AddButtonProbes(probes, kPressFrame, true);
    AddButtonProbes(probes, kClickFrame, false);
    AddButtonProbes(probes, kFrames, false);
    return probes;
}

// The label's box for the text generator's layout.
constexpr BuiltinTextBox kLabelBox = {kLabel.x, kLabel.y, kLabel.width, kLabel.height, kLabel.pivotX, kLabel.pivotY};

// Ink is any coverage of the glyphs, a little above the blend's rounding.
constexpr int kInkTolerance = 8;

KitInkProbe InkAt(int frame, int x, int y, bool ink, const std::string& what)
{
    const KitPixelRect pixel = {x, y, 1, 1};
    return {frame, pixel, kPanelCentre, kInkTolerance, ink ? pixel : KitPixelRect{0, 0, 0, 0}, what};
}

// The label's ink: its box over the label's rect is the generator's glyph bounds of the text
// shown, and the last glyph's cell shows a '0' (its centre column empty, ink a quarter of its
// quad in from its left and right at its middle) or a '1' (ink in the centre column, none where
// the '0' had its left stroke).
std::vector<KitInkProbe> InkProbes()
{
    BuiltinTextLayout zero, one;
    if (!LayOutBuiltinText("Taps: 0", kFontSize, kLabelBox, zero) || !LayOutBuiltinText("Taps: 1", kFontSize, kLabelBox, one))
        // A box outside its own area, which no frame can show: the check fails with the reason.
        return {{1, {0, 0, 1, 1}, kBackground, 0, {1, 1, 1, 1}, "the text generator could not lay the label out"}};
    std::vector<KitInkProbe> probes;
    const KitPixelRect area = {kLabel.Left(), kLabel.Bottom(), kLabel.width, kLabel.height};
    const int middle = zero.last.y + zero.last.height / 2;
    const int zeroLeft = zero.last.x + zero.last.width / 4, zeroRight = zero.last.x + zero.last.width * 3 / 4;
    for (int frame : {1, kClickFrame - 1})
    {
        probes.push_back({frame, area, kPanelCentre, kInkTolerance, zero.ink, "the label's ink: the generator's bounds of \"Taps: 0\""});
        probes.push_back(InkAt(frame, zero.lastCellCentre, middle, false, "the '0': its centre empty"));
        probes.push_back(InkAt(frame, zeroLeft, middle, true, "the '0': its left stroke at its middle"));
        probes.push_back(InkAt(frame, zeroRight, middle, true, "the '0': its right stroke at its middle"));
    }
    for (int frame : {kClickFrame, kFrames})
    {
        probes.push_back({frame, area, kPanelCentre, kInkTolerance, one.ink, "the label's ink: the generator's bounds of \"Taps: 1\""});
        probes.push_back(InkAt(frame, one.lastCellCentre, middle, true, "the '1': ink in its centre column"));
        probes.push_back(InkAt(frame, zeroLeft, middle, false, "the '1': nothing where the '0' had its left stroke"));
    }
    return probes;
}
} // namespace

extern const KitScene kCanvasButtonScene = {
    "canvas-button",
    "an overlay canvas's sliced panel, simple and raw images, text in the built-in font and a button whose stored click listener counts a replayed finger's tap on the text",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches, false, false, nullptr, nullptr, &InkProbes,
};
