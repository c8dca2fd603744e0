#pragma once
// Script classes of the event camera's tests ("OxbelTests"): a behaviour that records every
// notification it receives (and may act on one: destroy an object, notify again), a parameterless
// click handler, the input a test sets behind the camera's hooks, and hook subscribers.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tarnix
{
class Image;
}

namespace OxbelTest
{
namespace TE = TrelmEngine;

class EventRecorder : public TE::MonoBehaviour
{
    TARNIX_CLASS(EventRecorder, TE::MonoBehaviour)
public:
    void OnHover(bool state);
    void OnPress(bool state);
    void OnSelect(bool state);
    void OnClick();
    void OnDoubleClick();
    void OnLongPress();
    void OnDragStart();
    void OnDrag(TE::Vector2 delta);
    void OnDragOver(TE::GameObject* dragged);
    void OnDragOut(TE::GameObject* dragged);
    void OnDragEnd();
    void OnDrop(TE::GameObject* dragged);
    void OnScroll(float delta);
    void OnKey(TE::KeyCode key);
    void OnNavigate(TE::KeyCode key);
    void OnPan(TE::Vector2 delta);
    void OnTooltip(bool state);
    void OnScreenSizeChanged();
    // Sends itself "OnRelay" again, one level deeper each time.
    void OnRelay(int32_t depth);
};

// What the recorders heard, "object message [argument]", in order; and an action a test runs
// when a given "object message" is heard (after it is recorded).
std::vector<std::string>& Heard();
std::map<std::string, std::function<void()>>& Reactions();

// The input behind the camera's hooks.
struct HookInput
{
    std::vector<Oxbel::TouchSample> touches;
    std::vector<int32_t> down, up, held;
    std::map<std::string, float> axes;
    bool anyKey = false;
};
HookInput& Input();

class EventHooks : public Tarnix::Object
{
    TARNIX_CLASS(EventHooks, Tarnix::Object)
public:
    static int32_t TouchCount();
    static Oxbel::TouchSample TouchAt(int32_t index);
    static bool KeyDown(int32_t key);
    static bool KeyUp(int32_t key);
    static bool Key(int32_t key);
    static float Axis(Tarnix::String* name);
    static bool AnyKey();
    static void Hover(TE::GameObject* go, bool state);
    static void Click(TE::GameObject* go);
    static void Resized();
};

// The camera's touch and key hooks, or its hover, click and resize hooks, on EventHooks.
void InstallInputHooks();
void InstallRecordingHooks();

void RegisterEventTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
