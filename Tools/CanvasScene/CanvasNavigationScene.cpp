// The canvas-navigation canvas scene: the keys move the selection between buttons. On a 320 x 480
// screen the overlay canvas (constant pixel size 1, its graphic raycaster; an event system with a
// standalone input module whose first selection is the top button) holds three buttons in a
// column, "Top", "Middle" and "Bottom", 160 x 60 each at y 360, 240 and 120: plain images (a quad
// in the tint) with automatic navigation and a colour tint of no fade, grey when not selected
// and amber when selected, each with Game.SelectionLogger. The replay presses the down arrow
// twice (Top to Middle to Bottom), once more (nothing lies below Bottom, so nothing changes) and
// the up arrow once (back to Middle). The run's "frame " lines must be exactly the logged
// selections, and each button's middle is probed in the frame before each change and the frame
// that first shows it. The window test (CanvasWindowNavigation) presses the same keys in a window.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Game/SelectionLogger.h"
#include "Tools/CanvasScene/OverlayCanvas.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 320, kHeight = 480;
constexpr KitTexel kBackground = {20, 40, 60, 255};
// The tints: 0.4 and (1, 0.8, 0.2) of 255.
constexpr KitTexel kGrey = {102, 102, 102, 255}, kAmber = {255, 204, 51, 255};

struct Column
{
    const char* name;
    int y;
};
constexpr Column kButtons[3] = {{"Top", 360}, {"Middle", 240}, {"Bottom", 120}};
constexpr int kButtonX = 160, kButtonWidth = 160, kButtonHeight = 60;

// The keys, each pressed before its tick; a key line before tick t reaches the updates of
// captured frame t + 2, as a touch does, whose engine frame count (the logged one) is t + 3. The
// selected button after each (0 top, 2 bottom).
struct Press
{
    int tick;
    const char* key;
    int selected;
};
constexpr Press kPresses[] = {{6, "down", 1}, {12, "down", 2}, {18, "down", 2}, {24, "up", 1}};
constexpr int kFrames = 30;

TE::Color ColorOf(KitTexel t)
{
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    CanvasUI::EventSystem* events = nullptr;
    TE::GameObject* canvasObject = AddOverlayCanvasWithEvents(builder, error, nullptr, &events);
    if (canvasObject == nullptr)
        return false;
    for (const Column& column : kButtons)
    {
        TE::GameObject* object = builder.AddGameObject(column.name, Vector3f(0, 0, 0), {}, canvasObject);
        auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
        GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
        auto& rect = *static_cast<UI::RectTransform*>(native.GetTransformPtr());
        rect.SetSizeDelta(Vector2f(float(kButtonWidth), float(kButtonHeight)));
        rect.SetAnchoredPosition(Vector2f(float(kButtonX - kWidth / 2), float(column.y - kHeight / 2)));
        auto* image = AddCanvasRenderer(native, false) != nullptr ? builder.AddScript<CanvasUI::Image>(object) : nullptr;
        auto* button = image != nullptr ? builder.AddScript<CanvasUI::Button>(object) : nullptr;
        if (button == nullptr || builder.AddScript<Game::SelectionLogger>(object) == nullptr)
        {
            error = std::string("the button ") + column.name + " could not be made";
            return false;
        }
        button->m_Navigation.m_Mode = CanvasUI::NavigationMode::Automatic;
        button->m_Transition = CanvasUI::TransitionKind::ColorTint;
        Tarnix::Collector::StoreReference(&button->m_TargetGraphic, static_cast<CanvasUI::Graphic*>(image));
        // A pointer over a button in the window changes nothing but the selection does.
        button->m_Colors.m_NormalColor = ColorOf(kGrey);
        button->m_Colors.m_HighlightedColor = ColorOf(kGrey);
        button->m_Colors.m_PressedColor = ColorOf(kGrey);
        button->m_Colors.m_SelectedColor = ColorOf(kAmber);
        button->m_Colors.m_FadeDuration = 0.0f;
        if (&column == &kButtons[0])
            Tarnix::Collector::StoreReference(&events->m_FirstSelected, object);
    }
    return true;
}

std::vector<KitInputLine> InputLines()
{
    std::vector<KitInputLine> lines;
    for (const Press& press : kPresses)
        lines.push_back({press.tick, std::string("key ") + press.key + " down"});
    return lines;
}

// Each button's middle: amber when selected, grey otherwise.
void AddColumnProbes(std::vector<KitProbe>& probes, int frame, int selected)
{
    for (int i = 0; i < 3; ++i)
    {
        const KitTexel t = i == selected ? kAmber : kGrey;
        probes.push_back({frame, kButtonX, kButtons[i].y, t.r, t.g, t.b, t.a, 1,
                          std::string(kButtons[i].name) + (i == selected ? " selected" : " not selected")});
    }
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    AddColumnProbes(probes, 1, 0);
    int before = 0;
    for (const Press& press : kPresses)
    {
        AddColumnProbes(probes, press.tick + 1, before);
        AddColumnProbes(probes, press.tick + 2, press.selected);
        before = press.selected;
    }
    AddColumnProbes(probes, kFrames, before);
    probes.push_back({kFrames, 10, 10, kBackground.r, kBackground.g, kBackground.b, 255, 0, "the clear"});
    return probes;
}
} // namespace

extern const KitScene kCanvasNavigationScene = {
    "canvas-navigation",
    "three buttons in a column whose selection the arrow keys move by the selectables' automatic navigation (down, down, down at the end, up), each selection logged and shown in its tint",
    kFrames, kWidth, kHeight, &Write, &Probes,
    // The first selection, then each key's move (the third down finds nothing below Bottom), and
    // the quit's disable, which clears the selection.
    {"frame 1: Top select", "frame 9: Top deselect", "frame 9: Middle select", "frame 15: Middle deselect", "frame 15: Bottom select",
     "frame 27: Bottom deselect", "frame 27: Middle select", "frame 31: Middle deselect"},
    nullptr, false, true, &InputLines, "frame ",
};
