// The canvas-animator canvas scene: a button whose animation transition drives a real animator.
// On a 320 x 480 screen the overlay canvas (constant pixel size 1, its graphic raycaster; an
// event system with a standalone input module) holds one button, 160 x 60 at the middle: a plain
// image (a quad in the image's colour) with the animation transition and an Animator on the same
// object playing the controller "Button-states": the five triggers of the button's transition
// ("Normal", "Highlighted", "Pressed", "Selected", "Disabled") and a state of each name, each
// reached from any state by its trigger at once (no blend), each playing a clip that holds the
// image's colour (the Image script's "m_Color") at a colour of its own. Game.AnimatorStateLogger
// prints the animator's state by name whenever it changes.
// The replayed finger presses the background, slides onto the button (the pointer enters it
// without pressing it: highlighted), slides off again (normal), lifts, then presses the button
// (pressed) and lifts on it (the press selected it: selected). The run's "frame " lines must be
// exactly those states, and the button's middle is probed in each state's colour in the frame
// that first shows it and in the previous state's colour in the frame before.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Game/AnimatorStateLogger.h"
#include "Tools/CanvasScene/OverlayCanvas.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/AnimatorWriter.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using Description = orvane::ControllerDescription;

constexpr int kWidth = 320, kHeight = 480;
constexpr KitTexel kBackground = {20, 40, 60, 255};
constexpr int kButtonX = 160, kButtonY = 240, kButtonWidth = 160, kButtonHeight = 60;
constexpr const char kMachine[] = "Base";

// The states in the order of the transition's triggers, each with its clip's colour (fifths, so
// each channel is a whole 8-bit value).
struct StateColour
{
    const char* name;
    float r, g, b, a;
};
constexpr StateColour kStates[5] = {
    {"Normal", 0.4f, 0.4f, 0.4f, 1.0f},   {"Highlighted", 0.2f, 0.6f, 1.0f, 1.0f}, {"Pressed", 1.0f, 0.4f, 0.2f, 1.0f},
    {"Selected", 0.2f, 0.8f, 0.4f, 1.0f}, {"Disabled", 0.6f, 0.6f, 0.6f, 1.0f},
};
enum : int
{
    kNormal,
    kHighlighted,
    kPressed,
    kSelected,
};

// The finger: down on the background, onto the button, off it, up; then down on the button and
// up. A touch before tick t reaches the updates of captured frame t + 2.
constexpr float kOffX = 40.5f, kOffY = 60.5f, kOnX = kButtonX + 0.5f, kOnY = kButtonY + 0.5f;
struct Step
{
    int tick, phase;
    float x, y;
    int state; // the state it leads to, or -1 for none
};
constexpr Step kSteps[] = {
    {3, 0, kOffX, kOffY, -1},        {6, 1, kOnX, kOnY, kHighlighted}, {9, 1, kOffX, kOffY, kNormal}, {10, 3, kOffX, kOffY, -1},
    {14, 0, kOnX, kOnY, kPressed},   {17, 3, kOnX, kOnY, kSelected},
};
constexpr int kFrames = 22;

AnimationClipDef HoldColour(const StateColour& state, int32_t imageScript)
{
    AnimationClipDef def;
    def.name = std::string("Button-") + state.name;
    def.loopTime = true;
    const char* const channels[4] = {"m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a"};
    const float values[4] = {state.r, state.g, state.b, state.a};
    for (int i = 0; i < 4; ++i)
    {
        AnimationClipCurveDef curve;
        curve.kind = AnimationClipCurveDef::kFloat;
        curve.attribute = channels[i];
        curve.classID = MonoBehaviour::GetTypeStatic()->classID;
        curve.scriptInstanceID = imageScript;
        curve.keys = {AnimationClipKeyDef{0.0f, {values[i]}, {0}, {0}}, AnimationClipKeyDef{1.0f, {values[i]}, {0}, {0}}};
        def.curves.push_back(curve);
    }
    return def;
}

// A state per trigger, each reached from any state by its trigger with no blend.
Description ButtonStates()
{
    Description d;
    Description::StateMachine machine;
    machine.name = kMachine;
    for (int i = 0; i < 5; ++i)
    {
        d.parameters.push_back({kStates[i].name, orvane::kTriggerType});
        Description::BlendNode leaf;
        leaf.clipIndex = i;
        leaf.duration = 1.0f;
        Description::State state;
        state.name = kStates[i].name;
        state.loop = true;
        state.blendTrees = {{{leaf}}};
        state.blendTreePerLayer = {0};
        machine.states.push_back(state);
        Description::Transition to;
        to.destination = uint32_t(i);
        to.conditions = {{orvane::kConditionIf, kStates[i].name, 0.0f}};
        to.duration = 0.0f;
        to.hasFixedDuration = true;
        machine.anyStateTransitions.push_back(to);
    }
    d.stateMachines = {machine};
    d.layers = {Description::Layer{}};
    return d;
}

template<class T>
T* WrapperOf(::Object* object)
{
    return static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(object)));
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    TE::GameObject* canvasObject = AddOverlayCanvasWithEvents(builder, error);
    if (canvasObject == nullptr)
        return false;
    TE::GameObject* object = builder.AddGameObject("Button", Vector3f(0, 0, 0), {}, canvasObject);
    auto& native = *static_cast<::GameObject*>(object->m_CachedPtr);
    GameObjectUtility::AddComponent(native, UI::RectTransform::GetTypeStatic());
    auto& rect = *static_cast<UI::RectTransform*>(native.GetTransformPtr());
    rect.SetSizeDelta(Vector2f(float(kButtonWidth), float(kButtonHeight)));
    rect.SetAnchoredPosition(Vector2f(float(kButtonX - kWidth / 2), float(kButtonY - kHeight / 2)));
    auto* image = AddCanvasRenderer(native, false) != nullptr ? builder.AddScript<CanvasUI::Image>(object) : nullptr;
    auto* button = image != nullptr ? builder.AddScript<CanvasUI::Button>(object) : nullptr;
    MonoScript* imageScript = button != nullptr ? MonoManager::FindRuntimeScript(CanvasUI::Image::StaticClass()) : nullptr;
    if (imageScript == nullptr)
    {
        error = "the button or its image could not be made";
        return false;
    }
    image->m_Color = {kStates[kNormal].r, kStates[kNormal].g, kStates[kNormal].b, kStates[kNormal].a};
    button->m_Transition = CanvasUI::TransitionKind::Animation;
    Tarnix::Collector::StoreReference(&button->m_TargetGraphic, static_cast<CanvasUI::Graphic*>(image));

    std::vector<int32_t> clips;
    for (const StateColour& state : kStates)
    {
        AnimationClip* clip = AddAnimationClip(HoldColour(state, imageScript->GetInstanceID()), &error);
        if (clip == nullptr)
            return false;
        builder.AddAsset(*clip);
        clips.push_back(clip->GetInstanceID());
    }
    AnimatorController* controller = AddAnimatorController({"Button-states", ButtonStates(), clips}, &error);
    if (controller == nullptr)
        return false;
    builder.AddAsset(*controller);
    AnimatorSettings settings;
    settings.controller = controller;
    ::Animator* animator = AddAnimator(native, settings);
    auto* logger = animator != nullptr ? builder.AddScript<Game::AnimatorStateLogger>(object) : nullptr;
    if (logger == nullptr)
    {
        error = "the button's animator or its logger could not be added";
        return false;
    }
    Tarnix::Collector::StoreReference(&logger->animator, WrapperOf<TE::Animator>(animator));
    Tarnix::Collector::StoreReference(&logger->selectable, static_cast<CanvasUI::Selectable*>(button));
    Tarnix::Collector::StoreReference(&logger->machine, Tarnix::String::New(kMachine));
    return true;
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches;
    for (const Step& step : kSteps)
        touches.push_back({step.tick, 0, step.phase, step.x, step.y});
    return touches;
}

KitProbe ButtonIn(int frame, int state, const char* when)
{
    const StateColour& s = kStates[state];
    auto byte = [](float c) { return uint8_t(c * 255.0f + 0.5f); };
    return {frame, kButtonX, kButtonY, byte(s.r), byte(s.g), byte(s.b), byte(s.a), 1, std::string("the button ") + s.name + ", " + when};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes = {ButtonIn(1, kNormal, "at the start")};
    int before = kNormal;
    for (const Step& step : kSteps)
    {
        if (step.state < 0)
            continue;
        probes.push_back(ButtonIn(step.tick + 1, before, "the frame before the change"));
        probes.push_back(ButtonIn(step.tick + 2, step.state, "the frame that first shows it"));
        before = step.state;
    }
    probes.push_back(ButtonIn(kFrames, before, "at the end"));
    probes.push_back({kFrames, 10, 10, kBackground.r, kBackground.g, kBackground.b, 255, 0, "the clear"});
    return probes;
}
} // namespace

extern const KitScene kCanvasAnimatorScene = {
    "canvas-animator",
    "a button whose animation transition sets its animator's triggers: a finger sliding over it (highlighted), off it (normal), pressing it (pressed) and lifting (selected), each state logged by name and shown in its clip's colour",
    kFrames, kWidth, kHeight, &Write, &Probes,
    // The engine's frame count of captured frame k is k + 1: each change logged in tick + 3.
    {"frame 1: animator state Normal", "frame 9: animator state Highlighted", "frame 12: animator state Normal", "frame 17: animator state Pressed",
     "frame 20: animator state Selected"},
    &Touches, false, true, nullptr, "frame ",
};
