// The ui-masks canvas scene: stencil masks and a rect mask drawn by the overlay canvas. On a
// 160 x 120 screen (the canvas's origin at its centre) a camera clears to the background; the
// canvas holds, in drawing order:
// - mask A, a disc (Game.UIShape) of radius 20 with a mask, around a larger red square: the
//   red shows only inside the disc;
// - mask B, a square drawing no colour (showGraphic off), around a wide green bar that also
//   reaches over A's disc: the green shows only inside B's square, and not over A's disc, whose
//   stencil bit A's pop material cleared before B drew;
// - a rect mask around a yellow bar that runs past its right edge: the bar is cut there.
// The probes read the frame back pixel by pixel.

#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/Mask.h"
#include "Scripts/Engine/UI/RectMask2D.h"
#include "Scripts/Game/UIShape.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 160, kHeight = 120;
constexpr int kFrames = 3;
constexpr KitTexel kBackground = {20, 40, 60, 255};
constexpr KitTexel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kYellow = {255, 255, 0, 255}, kBlue = {0, 0, 255, 255};

// A rectangle of the canvas in screen pixels: its centre and size.
struct Box
{
    float x, y, width, height;
};
constexpr Box kDiscA = {30, 80, 40, 40};
constexpr Box kRedSquare = {30, 80, 50, 50};
constexpr Box kSquareB = {75, 80, 30, 30};
constexpr Box kGreenBar = {50, 80, 100, 20};
constexpr Box kClip = {120, 40, 40, 40};
constexpr Box kYellowBar = {130, 40, 60, 20};

TE::Color ColorOf(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

// A rect-transform object of the box (given in screen pixels) under parent, whose own centre
// lies at parentCentre on the screen.
TE::GameObject* AddRect(KitSceneBuilder& builder, const char* name, TE::GameObject* parent, const Box& box, float parentX, float parentY)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(0, 0, 0), {}, parent);
    auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
    GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
    auto& rect = *static_cast<UI::RectTransform*>(native.GetTransformPtr());
    rect.SetSizeDelta(Vector2f(box.width, box.height));
    rect.SetAnchoredPosition(Vector2f(box.x - parentX, box.y - parentY));
    return object;
}

Game::UIShape* AddShape(KitSceneBuilder& builder, const char* name, TE::GameObject* parent, const Box& box, float parentX, float parentY,
                        KitTexel color, bool disc)
{
    TE::GameObject* object = AddRect(builder, name, parent, box, parentX, parentY);
    if (AddCanvasRenderer(*static_cast<::GameObject*>(object->m_CachedPtr), false) == nullptr)
        return nullptr;
    auto* shape = builder.AddScript<Game::UIShape>(object);
    if (shape != nullptr)
    {
        shape->m_Color = ColorOf(color);
        shape->disc = disc;
    }
    return shape;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    TE::GameObject* canvasObject = builder.AddGameObject("Canvas", Vector3f(0, 0, 0));
    UI::CanvasStoredValues overlay;
    overlay.renderMode = UI::kScreenSpaceOverlay;
    if (AddCanvas(*static_cast<::GameObject*>(canvasObject->m_CachedPtr), overlay) == nullptr)
    {
        error = "the canvas could not be made";
        return false;
    }
    const float cx = kWidth * 0.5f, cy = kHeight * 0.5f;
    Game::UIShape* discA = AddShape(builder, "Mask A", canvasObject, kDiscA, cx, cy, kBlue, true);
    Game::UIShape* squareB = discA != nullptr ? AddShape(builder, "Mask B", canvasObject, kSquareB, cx, cy, kBlue, false) : nullptr;
    if (squareB == nullptr || AddShape(builder, "Red", discA->GetGameObject(), kRedSquare, kDiscA.x, kDiscA.y, kRed, false) == nullptr ||
        AddShape(builder, "Green", squareB->GetGameObject(), kGreenBar, kSquareB.x, kSquareB.y, kGreen, false) == nullptr)
    {
        error = "the masked shapes could not be made";
        return false;
    }
    CanvasUI::Mask* maskA = builder.AddScript<CanvasUI::Mask>(discA->GetGameObject());
    CanvasUI::Mask* maskB = builder.AddScript<CanvasUI::Mask>(squareB->GetGameObject());
    if (maskA == nullptr || maskB == nullptr)
    {
        error = "the masks could not be added";
        return false;
    }
    maskB->m_ShowGraphic = false;

    TE::GameObject* clip = AddRect(builder, "Clip", canvasObject, kClip, cx, cy);
    if (builder.AddScript<CanvasUI::RectMask2D>(clip) == nullptr || AddShape(builder, "Yellow", clip, kYellowBar, kClip.x, kClip.y, kYellow, false) == nullptr)
    {
        error = "the rect mask could not be made";
        return false;
    }
    return true;
}

KitProbe Probe(int x, int y, KitTexel t, const char* what)
{
    return {kFrames, x, y, t.r, t.g, t.b, t.a, 1, what};
}

std::vector<KitProbe> Probes()
{
    return {
        Probe(30, 80, kRed, "the red square inside mask A's disc"),
        Probe(30, 64, kRed, "the red square near the disc's lower edge"),
        Probe(46, 96, kBackground, "the red square's corner outside the disc"),
        Probe(75, 80, kGreen, "the green bar inside mask B's square"),
        Probe(52, 80, kBackground, "the green bar between the masks"),
        Probe(75, 93, kBackground, "mask B's square above the bar, drawn without colour"),
        Probe(40, 80, kRed, "the green bar over mask A's disc, whose bit was cleared: the red shows"),
        Probe(120, 40, kYellow, "the yellow bar inside the rect mask"),
        Probe(150, 40, kBackground, "the yellow bar cut at the rect mask's right edge"),
        Probe(10, 10, kBackground, "the camera's clear"),
    };
}
} // namespace

extern const KitScene kUIMasksScene = {
    "ui-masks",
    "stencil masks (a disc, a square without colour) and a rect mask over bars that run past them, drawn by the overlay canvas",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
