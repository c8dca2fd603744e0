/*
 * Runs sprite buttons against replayed or hand-set input and records what they report. SetUp swaps
 * in a physics table whose rays only meet ColliderDouble components, and NewButton wires a
 * button's delegates and its message to a probe on the same object. Replay turns script lines into
 * platform touches and calls Frame for each tick; Frame advances clock, input, buttons and delayed
 * calls in a fixed order. Events come back through Record, which appends to a shared log and may
 * run a one-time hook. Log, hooks, tick and cast pointer are statics, so SetUp and TearDown must
 * reset what could leak between tests.
 */
#include "Scripts/Kits/Pennaro/sprites/ButtonTestSupport.h"

#include "Platform/Host/HostInputFile.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonPhysicsCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/PennaroPhysicsBinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace PennaroTest
{
namespace
{
constexpr int32_t kMouseButton0 = 323;
constexpr float kScreenWidth = 200.0f;
constexpr float kScreenHeight = 100.0f;

// Points at the running fixture's casts vector, because the lambdas in kDoubles capture nothing.
// It is null outside SetUp to TearDown, and casts then go unrecorded.
std::vector<std::string>* s_Casts = nullptr;
// The frame a record belongs to: a replay's first frame is 0.
int32_t s_Tick = 0;
// Holds at most one pending hook per event name; Record removes it as it fires.
std::map<std::string, std::function<void()>> s_Hooks;

// The cast is unchecked, so it holds only for components that came from this table's own get and
// add calls.
ColliderDouble* DoubleOf(TE::Component* collider)
{
    return static_cast<ColliderDouble*>(collider);
}

// The distance along the ray to the double's plane when the ray passes inside its rectangle.
bool Hits(ColliderDouble* collider, const TE::Ray& ray, float maxDistance, float* distance)
{
    // Destroyed and disabled doubles let the ray through.
    if (!Alive(collider) || !collider->GetIsActiveAndEnabled())
        return false;
    const TE::Vector3 at = collider->GetTransform()->GetPosition();
    const TE::Vector3 half = collider->size * 0.5f;
    // The ray is taken to run along +z and its direction is not read: from z -10 a double at depth
    // 0 lies at distance 10.
    const float along = at.z - ray.m_Origin.z;
    // Edges count as inside: a 20 wide double at x 50 is hit from x 40 to x 60. On a miss the
    // distance is left unwritten.
    if (std::abs(ray.m_Origin.x - at.x) > half.x || std::abs(ray.m_Origin.y - at.y) > half.y || along < 0.0f || along > maxDistance)
        return false;
    *distance = along;
    return true;
}

TE::Component* GetDouble(TE::GameObject* object)
{
    ColliderDouble* found = object->GetComponent<ColliderDouble>();
    return Alive(found) ? found : nullptr;
}

// The entries are positional, so their order must follow the fields of ButtonPhysicsCalls. The
// table is static, which keeps the installed pointer valid.
const Pennaro::ButtonPhysicsCalls kDoubles{
    &GetDouble,
    [](TE::GameObject* object) -> TE::Component* {
        ColliderDouble* box = object->AddComponent<ColliderDouble>();
        box->size = {3.0f, 4.0f, 1.0f};
        return box;
    },
    [](TE::Component* box) { return DoubleOf(box)->size; },
    [](TE::Component* box, const TE::Vector3& size) { DoubleOf(box)->size = size; },
    [](TE::Component* collider, const TE::Ray& ray, float maxDistance, float* distance) { return Hits(DoubleOf(collider), ray, maxDistance, distance); },
    [](const TE::Ray& ray, float maxDistance, int32_t layerMask) {
        // Logged before the search, so a cast that hits nothing is recorded too.
        if (s_Casts != nullptr)
            s_Casts->push_back("mask " + std::to_string(layerMask));
        for (ColliderDouble* collider : *TE::Object::FindObjectsOfType<ColliderDouble>())
        {
            float distance = 0.0f;
            // The mask holds one bit per layer: mask 4 reaches only layer 2. The first match ends
            // the search, so the answer is whether anything is hit, not what is nearest.
            if ((layerMask & (1 << collider->GetGameObject()->GetLayer())) != 0 && Hits(collider, ray, maxDistance, &distance))
                return true;
        }
        return false;
    },
};

// Writes a line such as "clicked 2 @5", with "-" for the index when the button or its sprite is
// null or destroyed. The line goes in before the hook runs, so it shows the state from before the
// hook's changes.
void Record(const std::string& what, Pennaro::pnroButton* button)
{
    const bool shown = Alive(button) && Alive(button->targetSprite);
    ButtonLog().push_back(what + " " + (shown ? std::to_string(button->targetSprite->get_spriteIndex()) : "-") + " @" + std::to_string(s_Tick));
    if (auto hook = s_Hooks.find(what); hook != s_Hooks.end())
    {
        // Moved out and erased before the call, so the hook runs once and may register a new hook
        // for the same event without overwriting the function being executed.
        std::function<void()> run = std::move(hook->second);
        s_Hooks.erase(hook);
        run();
    }
}

// Looks the method up by name on the script class, so the name must be one that
// RegisterButtonTestScripts registers.
Pennaro::pnroButtonHandler* Handler(ButtonProbe* probe, const char* method)
{
    return static_cast<Pennaro::pnroButtonHandler*>(
        Tarnix::Delegate::Create(Pennaro::pnroButtonHandler::StaticClass(), probe, ButtonProbe::StaticClass()->FindOwnMethod(method, 1)));
}
} // namespace

void ButtonProbe::PressStarted(Pennaro::pnroButton* button) { Record("started", button); }
void ButtonProbe::PressEnded(Pennaro::pnroButton* button) { Record("ended", button); }
void ButtonProbe::Clicked(Pennaro::pnroButton* button) { Record("clicked", button); }
void ButtonProbe::WhileHeld(Pennaro::pnroButton* button) { Record("held", button); }
// The message carries no button, so the probe reports the one NewButton stored in watched.
void ButtonProbe::OnButtonClick() { Record("message", watched); }

std::vector<std::string>& ButtonLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

std::vector<std::string> TakeButtonLog()
{
    return ScriptKitTest::Take(ButtonLog());
}

// A second hook for the same name replaces the pending one. The name must equal the word given to
// Record, which also uses "message".
void OnNextButtonEvent(const std::string& what, std::function<void()> hook)
{
    s_Hooks[what] = std::move(hook);
}

void RegisterButtonTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<ColliderDouble>(game, "", "ColliderDouble").Field("size", &ColliderDouble::size);
    ClassBuilder<ButtonProbe>(game, "", "ButtonProbe")
        .Field("watched", &ButtonProbe::watched)
        .Method("PressStarted", &ButtonProbe::PressStarted)
        .Method("PressEnded", &ButtonProbe::PressEnded)
        .Method("Clicked", &ButtonProbe::Clicked)
        .Method("WhileHeld", &ButtonProbe::WhileHeld)
        .Method("OnButtonClick", &ButtonProbe::OnButtonClick);
}

void ButtonFixture::SetUp()
{
    SpriteFixture::SetUp();
    Screen(int(kScreenWidth), int(kScreenHeight));
    // Frame adds to this value, so it must be set before the first Frame.
    platform.clock = 100.0;
    platform.multiTouchEnabled = true;
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    Pennaro::SetButtonPhysicsCalls(&kDoubles);
    s_Casts = &casts;
    // Hooks and log outlive a fixture, so leftovers of an earlier test are dropped here.
    s_Hooks.clear();
    ButtonLog().clear();
    camera = NewEngineCamera("button camera");
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kScreenHeight / 2.0f);
    // Half height 50 about the centre (100, 50) shows x 0 to 200 and y 0 to 100, so a touch at
    // pixel (30, 40) points at world (30, 40).
    camera->GetTransform()->SetPosition(TE::Vector3{kScreenWidth / 2.0f, kScreenHeight / 2.0f, -10.0f});
    looks = Collection("looks", {QuadEntry("button_up"), QuadEntry("button_down"), QuadEntry("button_hit")});
    // Two frames in: the frames a test runs are measured ones.
    Frame();
    Frame();
}

void ButtonFixture::TearDown()
{
    // Hooks may capture locals of the finished test, so none may stay registered.
    s_Hooks.clear();
    // The vector dies with the fixture, so the static pointer must let go of it.
    s_Casts = nullptr;
    // Back to the calls the kit registered.
    Pennaro::InstallPennaroPhysicsBinding();
    buttons.clear();
    blockers.clear();
    SpriteFixture::TearDown();
    // The slot is emptied before the manager is destroyed, so no lookup can return a dead manager.
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    ::Object::DestroyObject(time);
}

Pennaro::pnroButton* ButtonFixture::NewButton(const char* name, float x, float y, const std::function<void(Pennaro::pnroButton*)>& configure)
{
    Pennaro::pnroButton* button = nullptr;
    NewSprite(name, looks, 0, [&](Pennaro::pnroSprite* sprite) {
        TE::GameObject* object = sprite->GetGameObject();
        object->GetTransform()->SetPosition(TE::Vector3{x, y, 0.0f});
        // In place before the button's SetUp below, so a collider lookup there finds this box.
        object->AddComponent<ColliderDouble>()->size = {20.0f, 20.0f, 1.0f};
        button = object->AddComponent<Pennaro::pnroButton>();
        Tarnix::Collector::StoreReference(&button->viewCamera, camera);
        ButtonProbe* probe = object->AddComponent<ButtonProbe>();
        Tarnix::Collector::StoreReference(&probe->watched, button);
        // The probe sits on the same object, so the message named below can reach its
        // OnButtonClick.
        Tarnix::Collector::StoreReference(&button->messageTarget, object);
        Tarnix::Collector::StoreReference(&button->messageName, Pennaro::Text("OnButtonClick"));
        button->add_PressStarted(Handler(probe, "PressStarted"));
        button->add_PressEnded(Handler(probe, "PressEnded"));
        button->add_Clicked(Handler(probe, "Clicked"));
        button->add_WhileHeld(Handler(probe, "WhileHeld"));
        // Runs after the defaults are wired, so a test can replace any of them.
        if (configure)
            configure(button);
    });
    button->SetUp();
    // Frame polls only the buttons in this list, in creation order.
    buttons.push_back(button);
    return button;
}

TE::GameObject* ButtonFixture::NewBlocker(const char* name, float x, float y, float z)
{
    TE::GameObject* object = NewWrapped(name);
    object->GetTransform()->SetPosition(TE::Vector3{x, y, z});
    object->AddComponent<ColliderDouble>()->size = {20.0f, 20.0f, 1.0f};
    blockers.push_back(object);
    return object;
}

// The order matters: time and input are brought up to date before the buttons read them, and the
// input frame ends last, after buttons and delayed calls have run.
void ButtonFixture::Frame(double seconds)
{
    ++s_Tick;
    *platform.clock += seconds;
    time->Update();
    input->ProcessInput();
    // A hook may destroy or disable a button during this loop, so each is checked just before its
    // update. Hooks must not call NewButton here, since growing the list would invalidate the
    // iteration.
    for (Pennaro::pnroButton* button : buttons)
        if (Alive(button) && button->GetIsActiveAndEnabled())
            button->Update();
    delayedCalls->Update(kRunDynamicFrameRate);
    input->InputEndFrame();
}

// Only sets input state; the buttons react at the next Frame.
void ButtonFixture::MouseButton(bool down, float x, float y)
{
    input->SetMousePosition(x, y);
    input->SetKeyState(kMouseButton0, down);
}

void ButtonFixture::Replay(const std::string& script, int32_t extraFrames)
{
    HostInputFile file;
    std::string error;
    // A script that does not parse ends Replay here with a fatal failure and no frame run, but the
    // calling test continues after the call.
    ASSERT_TRUE(ParseHostInputFile(script, file, error)) << error;
    const double scale = file.screen.scale;
    const double height = file.screen.height * scale;
    // Relies on events being sorted by tick. With no events, last is -1, so only the extra frames
    // run: 3 of them give ticks 0 to 2.
    const long last = file.events.empty() ? -1 : file.events.back().tick;
    std::map<int, NativeTouch> down;
    size_t next = 0;
    // Frame increments before anything is logged, so the first replayed frame is 0.
    s_Tick = -1;
    for (long tick = 0; tick <= last + extraFrames; ++tick)
    {
        // Fingers without a line in this tick must not repeat last frame's phase; lines read below
        // overwrite this.
        for (auto& [finger, touch] : down)
            touch.phase = kTouchStationary;
        for (; next < file.events.size() && file.events[next].tick == tick; ++next)
        {
            const HostInputEvent& line = file.events[next];
            if (line.kind != HostInputEvent::Kind::kTouch)
                continue;
            NativeTouch touch;
            std::memset(&touch, 0, sizeof(touch));
            touch.fingerId = line.finger;
            touch.phase = line.phase;
            touch.position[0] = float(line.x * scale);
            // File y runs down from the top, touch y up from the bottom: with height 50 and scale
            // 2, y 15 becomes 100 - 30 = 70.
            touch.position[1] = float(height - line.y * scale);
            // Keyed by finger, so the last of several lines for one finger in a tick wins.
            down[line.finger] = touch;
        }
        platform.touches.clear();
        for (auto& [finger, touch] : down)
            platform.touches.push_back(touch);
        Frame();
        // Removed only after the frame, so the buttons see an ended or cancelled touch for exactly
        // one frame.
        std::erase_if(down, [](const auto& entry) { return entry.second.phase == kTouchEnded || entry.second.phase == kTouchCanceled; });
    }
    // Fingers still down vanish without an end phase, so later frames start with no touches.
    platform.touches.clear();
}
} // namespace PennaroTest
