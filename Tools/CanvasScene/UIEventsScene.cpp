// The ui-events canvas scene: a replayed finger through the event system. An orthographic camera
// of a pixel a unit carries a 2-D physics raycaster; an event system object carries the event
// system and a standalone input module; two overlapping 40 x 40 boxes, each a 2-D box collider
// with Game.UIEventLogger, lie side by side: Front (nearer the camera) on the left, Back on the
// right, overlapping by 10 units. The finger taps Front where only it lies, then presses Front
// again and drags right across the overlap (Front, the nearer, still hit) onto Back, and lifts
// there. The run must print exactly the loggers' expected lines, in order, each in its frame.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/PhysicsRaycasters.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Game/UIEventLogger.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 160, kHeight = 120;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};
constexpr KitTexel kBackground = {20, 40, 60, 255};
constexpr float kBoxSize = 40.0f;

struct Box
{
    const char* name;
    float x, z;
};
constexpr Box kFront = {"Front", -15.0f, -1.0f};
constexpr Box kBack = {"Back", 15.0f, 0.0f};

// The tap on Front's left part, then the drag from there onto Back's right part in steps of 10
// units a tick (the event system's drag threshold is 10 pixels).
constexpr int kTapTick = 4;
constexpr int kDragTick = 10;
constexpr float kStart = -25.0f;
constexpr int kDragSteps = 5;
constexpr float kStep = 10.0f;
constexpr int kFrames = kDragTick + kDragSteps + 6;

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(kView.x, kView.y, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kHeight * 0.5f);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));
    TE::GameObject* events = builder.AddGameObject("EventSystem", Vector3f(0, 0, 0));
    if (builder.AddScript<CanvasUI::Physics2DRaycaster>(cameraObject) == nullptr || builder.AddScript<CanvasUI::EventSystem>(events) == nullptr ||
        builder.AddScript<CanvasUI::StandaloneInputModule>(events) == nullptr)
    {
        error = "the event system's components could not be added";
        return false;
    }
    for (const Box& box : {kFront, kBack})
    {
        TE::GameObject* object = builder.AddGameObject(box.name, Vector3f(box.x, 0.0f, box.z));
        if (!builder.AddBoxCollider2D(object, kBoxSize, kBoxSize) || builder.AddScript<Game::UIEventLogger>(object) == nullptr)
        {
            error = std::string("the box ") + box.name + " could not be made";
            return false;
        }
    }
    return true;
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches;
    AddKitTap(touches, kTapTick, kView, kStart, 0.0f);
    const float y = KitPixelY(kView, 0.0f) + 0.5f;
    auto x = [](int step) { return KitPixelX(kView, kStart + step * kStep) + 0.5f; };
    touches.push_back({kDragTick, 0, 0, x(0), y});
    for (int step = 1; step <= kDragSteps; ++step)
        touches.push_back({kDragTick + step, 0, 1, x(step), y});
    touches.push_back({kDragTick + kDragSteps + 1, 0, 3, x(kDragSteps), y});
    return touches;
}

std::vector<std::string> Lines()
{
    // A touch that begins enters and presses in the frame after its tick; one that ends
    // releases, clicks when it ends over what it pressed, and exits. The drag begins with the
    // first move of the threshold's 10 pixels; over the overlap Front, the nearer, stays hit;
    // the drag's events go to Front, where it began, while the hover moves onto Back.
    return {
        "frame 7: Front enter",      "frame 7: Front down",       "frame 8: Front up",   "frame 8: Front click 1", "frame 8: Front exit",
        "frame 13: Front enter",     "frame 13: Front down",      "frame 14: Front begin-drag", "frame 14: Front drag", "frame 15: Front drag",
        "frame 16: Front exit",      "frame 16: Back enter",      "frame 16: Front drag", "frame 17: Front drag",  "frame 18: Front drag",
        "frame 19: Front up",        "frame 19: Front end-drag",  "frame 19: Back exit",
    };
}

std::vector<KitProbe> Probes()
{
    // Nothing draws but the camera's clear.
    return {{kFrames, KitPixelX(kView, 0.0f), KitPixelY(kView, 0.0f), kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the camera's clear"}};
}
} // namespace

extern const KitScene kUIEventsScene = {
    "ui-events",
    "the event system under a replayed finger: a tap on the nearer of two overlapping 2-D boxes and a drag across both, every pointer event logged with its frame",
    kFrames, kWidth, kHeight, &Write, &Probes, Lines(), &Touches, false, true, nullptr, "frame ",
};
