// The canvas-scaler canvas scenes: one overlay canvas laid out for 320 x 240 and scaled to the
// screen by its canvas scaler (scale with the screen, width and height blended half and half, so
// the scale is the geometric mean of the two ratios), shown on two screens:
//   canvas-scaler       480 x 360:  sqrt(1.5 * 1.5) = 1.5, the canvas 320 x 240 units;
//   canvas-scaler-wide  1280 x 240: sqrt(4 * 1) = 2, the canvas 640 x 120 units.
// The canvas holds three plain images (no sprite: a quad in the image's colour):
//   red    anchored at the lower left corner, pivot (0, 0), at (10, 10), 40 x 20;
//   green  anchored at the upper right corner, pivot (1, 1), at (-10, -10), 60 x 30;
//   blue   anchored from a quarter to three quarters of the width at half the height, its size
//          delta (-20, 40): half the canvas's width less 20, 40 high, centred.
// The probes are each image's pixel rectangle, worked out by hand below for each screen from
// those numbers (not by the layout's code), as the ink of an area around it.

#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/Image.h"
#include "Tools/CanvasScene/OverlayCanvas.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kFrames = 3;
constexpr KitTexel kBackground = {20, 40, 60, 255};

struct Placed
{
    const char* name;
    Vector2f anchorMin, anchorMax, pivot, position, size;
    TE::Color colour;
};
const Placed kImages[] = {
    {"Red", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {40, 20}, {1, 0, 0, 1}},
    {"Green", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {60, 30}, {0, 1, 0, 1}},
    {"Blue", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, 40}, {0, 0, 1, 1}},
};

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    CanvasUI::CanvasScaler* scaler = nullptr;
    TE::GameObject* canvasObject = AddOverlayCanvasWithEvents(builder, error, &scaler);
    if (canvasObject == nullptr)
        return false;
    scaler->m_UiScaleMode = CanvasUI::CanvasScaleMode::ScaleWithScreen;
    scaler->m_ReferenceResolution = {320.0f, 240.0f};
    scaler->m_ScreenMatchMode = CanvasUI::ScreenMatch::BlendWidthHeight;
    scaler->m_MatchWidthOrHeight = 0.5f;

    for (const Placed& placed : kImages)
    {
        TE::GameObject* object = builder.AddGameObject(placed.name, Vector3f(0, 0, 0), {}, canvasObject);
        auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
        GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
        auto& rect = *static_cast<UI::RectTransform*>(native.GetTransformPtr());
        rect.SetAnchorMin(placed.anchorMin);
        rect.SetAnchorMax(placed.anchorMax);
        rect.SetPivot(placed.pivot);
        rect.SetSizeDelta(placed.size);
        rect.SetAnchoredPosition(placed.position);
        auto* image = AddCanvasRenderer(native, false) != nullptr ? builder.AddScript<CanvasUI::Image>(object) : nullptr;
        if (image == nullptr)
        {
            error = std::string("the image ") + placed.name + " could not be made";
            return false;
        }
        image->m_Color = placed.colour;
    }
    return true;
}

// An image's pixel rectangle on one screen, from the lower left.
struct Expected
{
    const char* name;
    KitPixelRect rect;
};

// Each area is the rectangle grown by 8 pixels, which meets no other image on either screen.
std::vector<KitInkProbe> InkOf(const Expected (&images)[3])
{
    std::vector<KitInkProbe> probes;
    for (int frame : {1, kFrames})
        for (const Expected& image : images)
        {
            const KitPixelRect& r = image.rect;
            probes.push_back({frame, {r.x - 8, r.y - 8, r.width + 16, r.height + 16}, kBackground, 8, r,
                              std::string("the ") + image.name + " image's rectangle at the scaler's scale"});
        }
    return probes;
}

// 480 x 360, scale 1.5, the canvas 320 x 240:
//   red    (10, 10) * 1.5 = (15, 15), 40 x 20 * 1.5 = 60 x 30;
//   green  its upper right corner at (480 - 15, 360 - 15) = (465, 345), 90 x 45: from (375, 300);
//   blue   (320 / 2 - 20) * 1.5 = 210 wide, 60 high, centred on (240, 180): from (135, 150).
std::vector<KitInkProbe> InkProbes()
{
    const Expected images[3] = {{"red", {15, 15, 60, 30}}, {"green", {375, 300, 90, 45}}, {"blue", {135, 150, 210, 60}}};
    return InkOf(images);
}

// 1280 x 240, scale 2, the canvas 640 x 120:
//   red    (20, 20), 80 x 40;
//   green  its upper right corner at (1260, 220), 120 x 60: from (1140, 160);
//   blue   (640 / 2 - 20) * 2 = 600 wide, 80 high, centred on (640, 120): from (340, 80).
std::vector<KitInkProbe> WideInkProbes()
{
    const Expected images[3] = {{"red", {20, 20, 80, 40}}, {"green", {1140, 160, 120, 60}}, {"blue", {340, 80, 600, 80}}};
    return InkOf(images);
}

// The images' own colours in their middles, and the clear between them.
std::vector<KitProbe> ColourProbes(int redX, int redY, int greenX, int greenY, int blueX, int blueY)
{
    return {{kFrames, redX, redY, 255, 0, 0, 255, 0, "the red image's middle"},
            {kFrames, greenX, greenY, 0, 255, 0, 255, 0, "the green image's middle"},
            {kFrames, blueX, blueY, 0, 0, 255, 255, 0, "the blue image's middle"},
            {kFrames, 2, 2, kBackground.r, kBackground.g, kBackground.b, 255, 0, "the clear at the lower left corner"}};
}

std::vector<KitProbe> Probes()
{
    return ColourProbes(45, 30, 420, 322, 240, 180);
}

std::vector<KitProbe> WideProbes()
{
    return ColourProbes(60, 40, 1200, 190, 640, 120);
}
} // namespace

extern const KitScene kCanvasScalerScene = {
    "canvas-scaler",
    "an overlay canvas laid out for 320 x 240, scaled with the screen by its canvas scaler on a 480 x 360 screen (scale 1.5): three anchored images' pixel rectangles",
    kFrames, 480, 360, &Write, &Probes, {}, nullptr, false, false, nullptr, nullptr, &InkProbes,
};

extern const KitScene kCanvasScalerWideScene = {
    "canvas-scaler-wide",
    "the canvas-scaler scene on a 1280 x 240 screen (scale 2, the canvas 640 x 120): the same images' pixel rectangles",
    kFrames, 1280, 240, &Write, &WideProbes, {}, nullptr, false, false, nullptr, nullptr, &WideInkProbes,
};
