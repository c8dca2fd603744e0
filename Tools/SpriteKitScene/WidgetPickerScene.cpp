// The widget-picker kit scene: a colour picker, a binding and a viewport camera through the player
// (240 x 240, an orthographic camera of size 1 with the event camera in UI2D under a root of the
// screen's height, a widget unit a pixel). A UIColorPicker on a 64 x 64 texture widget (its 2-D
// box the widget's size) with a 4 x 4 black marker; a white swatch whose colour a
// PropertyBinding (OnUpdate) takes from the picker's value; a UIViewportCamera drawing layer 8
// (its own clear colour and a swatch a tenth of a unit across there) into the rectangle of two markers under the root.
// The replayed finger presses the picker two sevenths across and half way up, where the band is
// pure green, before tick 10 and lifts it before tick 12.
// Probes: the swatch white before the press and green from the frame after it, the marker's
// centre on the pressed point, and the viewport camera's picture on the inside of each edge of the
// markers' rectangle and the main background just outside it.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/PropertyBinding.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIColorPicker.h"
#include "Scripts/Kits/Oxbel/layout/UIViewportCamera.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <string>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 240;
constexpr KitTexel kBackground = {20, 24, 36, 255};
constexpr KitTexel kViewportClear = {30, 120, 110, 255};
constexpr KitTexel kMarkerColour = {0, 0, 0, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};
constexpr int kViewportLayer = 8;
constexpr float kFarScale = 0.05f;

// The layout, in widget units (pixels) from the screen's centre.
constexpr float kPickerX = -60, kPickerY = 40;
constexpr int kPickerSize = 64, kMarkerSize = 4;
constexpr float kSwatchX = 60, kSwatchY = 40;
constexpr int kSwatchSize = 40;
// The markers' rectangle: (140, 20)-(220, 100) in screen pixels.
constexpr float kTopLeftX = 20, kTopLeftY = -20, kBottomRightX = 100, kBottomRightY = -100;
// Where the band is pure green: two sevenths across, half way up.
constexpr float kGreenX = kPickerX - kPickerSize / 2.0f + kPickerSize * 2.0f / 7.0f, kGreenY = kPickerY;

constexpr int kPressTick = 10, kReleaseTick = 12, kFrameOfTick = 2;
constexpr int kPressFrame = kPressTick + kFrameOfTick;
constexpr int kFrames = kPressFrame + 4;

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = AddKitWidgetCamera(builder, kBackground);
    auto* camera = cameraObject->GetComponent<TE::Camera>();
    camera->SetCullingMask(~(1 << kViewportLayer));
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
    TE::GameObject* panelObject = builder.AddGameObject("Picker panel", Vector3f(0, 0, 0), {}, rootObject);
    auto* panel = builder.AddScript<Oxbel::UIPanel>(panelObject);
    // Layer 8, far from the main camera's view: what the viewport camera draws.
    TE::GameObject* farObject = builder.AddGameObject("Far", Vector3f(1000, 0, 0));
    auto* farPanel = builder.AddScript<Oxbel::UIPanel>(farObject);
    if (root == nullptr || panel == nullptr || farPanel == nullptr)
    {
        error = "the root or a panel could not be added";
        return false;
    }
    root->scaling = int32_t(Oxbel::UIRoot::Scaling::ScreenHeight);
    root->minHeight = kHeight;
    farObject->SetLayer(kViewportLayer);

    TE::GameObject* pickerObject = builder.AddGameObject("Picker", Vector3f(kPickerX, kPickerY, 0), {}, panelObject);
    auto* texture = builder.AddScript<Oxbel::UITexture>(pickerObject);
    auto* picker = texture != nullptr && builder.AddBoxCollider2D(pickerObject, kPickerSize, kPickerSize) ? builder.AddScript<Oxbel::UIColorPicker>(pickerObject) : nullptr;
    Game::WidgetSwatch* marker = picker != nullptr ? AddKitWidgetSwatch(builder, panelObject, "Marker", 0, 0, kMarkerSize, kMarkerSize, KitColour(kMarkerColour), 2, material) : nullptr;
    Game::WidgetSwatch* bound = marker != nullptr ? AddKitWidgetSwatch(builder, panelObject, "Bound", kSwatchX, kSwatchY, kSwatchSize, kSwatchSize, {1, 1, 1, 1}, 1, material) : nullptr;
    auto* binding = bound != nullptr ? builder.AddScript<Oxbel::PropertyBinding>(bound->GetGameObject()) : nullptr;
    TE::GameObject* topLeft = builder.AddGameObject("Top left", Vector3f(kTopLeftX, kTopLeftY, 0), {}, rootObject);
    TE::GameObject* bottomRight = builder.AddGameObject("Bottom right", Vector3f(kBottomRightX, kBottomRightY, 0), {}, rootObject);
    TE::GameObject* viewObject = builder.AddGameObject("Viewport", Vector3f(1000, 0, -10), {"Camera"});
    auto* viewport = binding != nullptr ? builder.AddScript<Oxbel::UIViewportCamera>(viewObject) : nullptr;
    Game::WidgetSwatch* far = viewport != nullptr ? AddKitWidgetSwatch(builder, farObject, "Far swatch", 0, 0, 2, 2, {1, 1, 1, 1}, 0, material) : nullptr;
    if (far == nullptr)
    {
        error = "the picker, the binding or the viewport camera could not be added";
        return false;
    }
    far->GetGameObject()->SetLayer(kViewportLayer);
    // A tenth of a unit across: the middle of the viewport's picture, its edges the clear colour.
    farObject->GetTransform()->SetLocalScale(TE::Vector3{kFarScale, kFarScale, 1});
    texture->width = kPickerSize;
    texture->height = kPickerSize;
    texture->depth = 0;
    Collector::StoreReference(&picker->selectionWidget, static_cast<Oxbel::UIWidget*>(marker));
    Collector::StoreReference(&binding->source, Oxbel::PropertyReference::New(picker, Tarnix::String::New("value")));
    Collector::StoreReference(&binding->target, Oxbel::PropertyReference::New(bound, Tarnix::String::New("color")));
    binding->update = int32_t(Oxbel::BindingUpdate::OnUpdate);
    auto* view = viewObject->GetComponent<TE::Camera>();
    view->SetOrthographic(true);
    view->SetOrthographicSize(1.0f);
    view->SetClearFlags(TE::CameraClearFlags::Color);
    view->SetBackgroundColor(KitColour(kViewportClear));
    view->SetCullingMask(1 << kViewportLayer);
    view->SetDepth(1.0f);
    Collector::StoreReference(&viewport->sourceCamera, camera);
    Collector::StoreReference(&viewport->topLeft, topLeft->GetTransform());
    Collector::StoreReference(&viewport->bottomRight, bottomRight->GetTransform());
    return true;
}

std::vector<KitTouch> Touches()
{
    // Screen pixels count from the lower left; the finger lands on the pure green point itself.
    const float x = kWidth * 0.5f + kGreenX, y = kHeight * 0.5f + kGreenY;
    return {{kPressTick, 0, 0, x, y}, {kReleaseTick, 0, 3, x, y}};
}

KitProbe At(int frame, int x, int y, KitTexel t, int tolerance, const std::string& what)
{
    return {frame, x, y, t.r, t.g, t.b, t.a, tolerance, "frame " + std::to_string(frame) + ": " + what};
}

KitProbe AtUnits(int frame, float x, float y, KitTexel t, int tolerance, const std::string& what)
{
    return At(frame, KitPixelX(kView, x), KitPixelY(kView, y), t, tolerance, what);
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    probes.push_back(AtUnits(kPressFrame - 1, kSwatchX, kSwatchY, {255, 255, 255, 255}, 1, "the bound swatch white before the press"));
    probes.push_back(AtUnits(kPressFrame + 1, kSwatchX, kSwatchY, {0, 255, 0, 255}, 2, "the bound swatch pure green after the press"));
    probes.push_back(AtUnits(kPressFrame + 1, kGreenX, kGreenY, kMarkerColour, 1, "the marker on the pressed point"));
    // The markers' rectangle in pixels: left and right, bottom and top edges.
    const int left = KitPixelX(kView, kTopLeftX), right = KitPixelX(kView, kBottomRightX);
    const int bottom = KitPixelY(kView, kBottomRightY), top = KitPixelY(kView, kTopLeftY);
    const int midX = (left + right) / 2, midY = (bottom + top) / 2;
    const int frame = kFrames - 1;
    probes.push_back(At(frame, midX, midY, {255, 255, 255, 255}, 1, "layer 8's swatch in the viewport's middle"));
    probes.push_back(At(frame, left, midY, kViewportClear, 1, "the viewport's left edge, inside"));
    probes.push_back(At(frame, left - 1, midY, kBackground, 1, "left of the viewport"));
    probes.push_back(At(frame, right - 1, midY, kViewportClear, 1, "the viewport's right edge, inside"));
    probes.push_back(At(frame, right, midY, kBackground, 1, "right of the viewport"));
    probes.push_back(At(frame, midX, bottom, kViewportClear, 1, "the viewport's bottom edge, inside"));
    probes.push_back(At(frame, midX, bottom - 1, kBackground, 1, "below the viewport"));
    probes.push_back(At(frame, midX, top - 1, kViewportClear, 1, "the viewport's top edge, inside"));
    probes.push_back(At(frame, midX, top, kBackground, 1, "above the viewport"));
    return probes;
}
} // namespace

extern const KitScene kWidgetPickerScene = {
    "widget-picker",
    "a colour picker pressed by a replayed finger on pure green: a swatch bound to its value turns green, its marker moves there, and a viewport camera fills two markers' rectangle",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, &Touches,
};
