/*
 * Turns what the event camera sends out into plain text lines a test can compare, and feeds the
 * camera scripted input. Recorder notifications go through Hear, which appends to Heard and then
 * runs a matching entry of Reactions; the hook subscribers append to the same list, so one order
 * covers both. In the other direction the input hooks answer from Input. RegisterEventTestScripts
 * has to run before either Install function, because these look up the EventHooks methods by name.
 */
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <algorithm>

namespace OxbelTest
{
using ScriptKitTest::Utf8;
using namespace Oxbel;

// Built on the first call and shared by the recorders and the hook subscribers. Nothing here
// empties it, so lines stay until the caller clears them; the same holds for Reactions and Input.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

std::map<std::string, std::function<void()>>& Reactions()
{
    static std::map<std::string, std::function<void()>> s_Reactions;
    return s_Reactions;
}

HookInput& Input()
{
    static HookInput s_Input;
    return s_Input;
}

namespace
{
// An object that fails the engine's conversion to bool is written as "none", without a call to
// GetName.
std::string NameOf(TE::Object* object)
{
    return TE::Object::op_Implicit(object) ? Utf8(object->GetName()) : "none";
}

// The lookup key leaves the argument out: a hover on an object named Button records "Button
// OnHover true" but looks up "Button OnHover", so one reaction serves both states. The line is
// stored before the reaction runs, which keeps the order right when the reaction causes further
// notifications. The function runs in place inside the map, so a reaction must not erase or
// replace its own entry.
void Hear(EventRecorder* self, const std::string& message, const std::string& argument = "")
{
    const std::string key = NameOf(self) + " " + message;
    Heard().push_back(argument.empty() ? key : key + " " + argument);
    if (auto found = Reactions().find(key); found != Reactions().end())
        found->second();
}

std::string Text(bool value)
{
    return value ? "true" : "false";
}

// %g keeps six significant digits and drops trailing zeros, so (1.5, -2.0) becomes "(1.5, -2)".
std::string Text(TE::Vector2 value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%g, %g)", double(value.x), double(value.y));
    return buffer;
}

bool Holds(const std::vector<int32_t>& keys, int32_t key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
} // namespace

void EventRecorder::OnHover(bool state) { Hear(this, "OnHover", Text(state)); }
void EventRecorder::OnPress(bool state) { Hear(this, "OnPress", Text(state)); }
void EventRecorder::OnSelect(bool state) { Hear(this, "OnSelect", Text(state)); }
void EventRecorder::OnClick() { Hear(this, "OnClick"); }
void EventRecorder::OnDoubleClick() { Hear(this, "OnDoubleClick"); }
void EventRecorder::OnLongPress() { Hear(this, "OnLongPress"); }
void EventRecorder::OnDragStart() { Hear(this, "OnDragStart"); }
void EventRecorder::OnDrag(TE::Vector2 delta) { Hear(this, "OnDrag", Text(delta)); }
void EventRecorder::OnDragOver(TE::GameObject* dragged) { Hear(this, "OnDragOver", NameOf(dragged)); }
void EventRecorder::OnDragOut(TE::GameObject* dragged) { Hear(this, "OnDragOut", NameOf(dragged)); }
void EventRecorder::OnDragEnd() { Hear(this, "OnDragEnd"); }
void EventRecorder::OnDrop(TE::GameObject* dragged) { Hear(this, "OnDrop", NameOf(dragged)); }
// to_string writes six decimals, so 0.5 is recorded as "0.500000", unlike the vector components.
void EventRecorder::OnScroll(float delta) { Hear(this, "OnScroll", std::to_string(delta)); }
// Key codes are recorded as their numbers, so a test has to expect the integer and not the key's
// name.
void EventRecorder::OnKey(TE::KeyCode key) { Hear(this, "OnKey", std::to_string(int32_t(key))); }
void EventRecorder::OnNavigate(TE::KeyCode key) { Hear(this, "OnNavigate", std::to_string(int32_t(key))); }
void EventRecorder::OnPan(TE::Vector2 delta) { Hear(this, "OnPan", Text(delta)); }
void EventRecorder::OnTooltip(bool state) { Hear(this, "OnTooltip", Text(state)); }
void EventRecorder::OnScreenSizeChanged() { Hear(this, "OnScreenSizeChanged"); }

// OnRelay(0) records depth 0 and then notifies its own object with a boxed 1, which arrives as
// OnRelay(1). The method sets no limit of its own: the chain goes on for as long as Notify
// delivers it.
void EventRecorder::OnRelay(int32_t depth)
{
    Hear(this, "OnRelay", std::to_string(depth));
    UICamera::Notify(GetGameObject(), Tarnix::String::New("OnRelay"), Tarnix::Box(depth + 1));
}

int32_t EventHooks::TouchCount() { return int32_t(Input().touches.size()); }
// An index outside the list throws std::out_of_range; a negative one becomes a huge size_t and
// throws too.
TouchSample EventHooks::TouchAt(int32_t index) { return Input().touches.at(size_t(index)); }
// The three key lists are independent: a key put in down does not count as held unless the test
// also adds it to held.
bool EventHooks::KeyDown(int32_t key) { return Holds(Input().down, key); }
bool EventHooks::KeyUp(int32_t key) { return Holds(Input().up, key); }
bool EventHooks::Key(int32_t key) { return Holds(Input().held, key); }
// One entry in down is enough without the flag; held keys alone do not count.
bool EventHooks::AnyKey() { return Input().anyKey || !Input().down.empty(); }

// An axis the test has not set reads as 0. The lookup uses find, so asking for a name adds no
// entry to the map.
float EventHooks::Axis(Tarnix::String* name)
{
    auto found = Input().axes.find(Utf8(name));
    return found != Input().axes.end() ? found->second : 0.0f;
}

void EventHooks::Hover(TE::GameObject* go, bool state)
{
    Heard().push_back("hook " + NameOf(go) + " hover " + Text(state));
}

// The recorded line names the object but the reaction key does not: "hook click" fires for a click
// on whichever object.
void EventHooks::Click(TE::GameObject* go)
{
    Heard().push_back("hook " + NameOf(go) + " click");
    if (auto found = Reactions().find("hook click"); found != Reactions().end())
        found->second();
}

void EventHooks::Resized()
{
    Heard().push_back("hook resized");
}

namespace
{
// The delegate gets a null target because the EventHooks methods are static. The method is found
// by name and parameter count, so both must match the registration below. The cast to Hook is
// unchecked: the caller has to pick the hook type with the method's signature.
template<class Hook>
Hook* HookOn(const char* method, int32_t parameters)
{
    return static_cast<Hook*>(Tarnix::Delegate::Create(Hook::StaticClass(), nullptr, EventHooks::StaticClass()->FindOwnMethod(method, parameters)));
}
} // namespace

void InstallInputHooks()
{
    using Tarnix::Collector;
    // KeyDown, KeyUp and Key share one hook type, so the compiler would not notice if two of their
    // names were swapped.
    Collector::StoreReference(&UICamera::GetInputTouchCount, HookOn<UICameraTouchCountHook>("TouchCount", 0));
    Collector::StoreReference(&UICamera::GetInputTouch, HookOn<UICameraTouchSampleHook>("TouchAt", 1));
    Collector::StoreReference(&UICamera::GetKeyDown, HookOn<UICameraKeyStateHook>("KeyDown", 1));
    Collector::StoreReference(&UICamera::GetKeyUp, HookOn<UICameraKeyStateHook>("KeyUp", 1));
    Collector::StoreReference(&UICamera::GetKey, HookOn<UICameraKeyStateHook>("Key", 1));
    Collector::StoreReference(&UICamera::GetAxis, HookOn<UICameraAxisHook>("Axis", 1));
    Collector::StoreReference(&UICamera::GetAnyKeyDown, HookOn<UICameraAnyKeyHook>("AnyKey", 0));
}

void InstallRecordingHooks()
{
    using Tarnix::Collector;
    Collector::StoreReference(&UICamera::onHover, HookOn<UICameraBoolHook>("Hover", 2));
    Collector::StoreReference(&UICamera::onClick, HookOn<UICameraObjectHook>("Click", 1));
    Collector::StoreReference(&UICamera::onScreenResize, HookOn<UICameraScreenResizeHook>("Resized", 0));
}

void RegisterEventTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = EventRecorder;
    // The method names are those of EventTexts::kMessageNames, plus OnRelay, which only the
    // recorder itself sends here.
    ClassBuilder<Self>(game, "OxbelTests", "EventRecorder")
        .Method("OnHover", &Self::OnHover)
        .Method("OnPress", &Self::OnPress)
        .Method("OnSelect", &Self::OnSelect)
        .Method("OnClick", &Self::OnClick)
        .Method("OnDoubleClick", &Self::OnDoubleClick)
        .Method("OnLongPress", &Self::OnLongPress)
        .Method("OnDragStart", &Self::OnDragStart)
        .Method("OnDrag", &Self::OnDrag)
        .Method("OnDragOver", &Self::OnDragOver)
        .Method("OnDragOut", &Self::OnDragOut)
        .Method("OnDragEnd", &Self::OnDragEnd)
        .Method("OnDrop", &Self::OnDrop)
        .Method("OnScroll", &Self::OnScroll)
        .Method("OnKey", &Self::OnKey)
        .Method("OnNavigate", &Self::OnNavigate)
        .Method("OnPan", &Self::OnPan)
        .Method("OnTooltip", &Self::OnTooltip)
        .Method("OnScreenSizeChanged", &Self::OnScreenSizeChanged)
        .Method("OnRelay", &Self::OnRelay);
    // HookOn searches for these exact names; a renamed method has to be changed in the Install
    // functions as well.
    ClassBuilder<EventHooks>(game, "OxbelTests", "EventHooks")
        .Method("TouchCount", &EventHooks::TouchCount)
        .Method("TouchAt", &EventHooks::TouchAt)
        .Method("KeyDown", &EventHooks::KeyDown)
        .Method("KeyUp", &EventHooks::KeyUp)
        .Method("Key", &EventHooks::Key)
        .Method("Axis", &EventHooks::Axis)
        .Method("AnyKey", &EventHooks::AnyKey)
        .Method("Hover", &EventHooks::Hover)
        .Method("Click", &EventHooks::Click)
        .Method("Resized", &EventHooks::Resized);
}
} // namespace OxbelTest
