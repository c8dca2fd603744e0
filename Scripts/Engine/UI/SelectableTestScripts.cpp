/*
 * Turns event callbacks into text entries that a test can compare, and lets a listener change or
 * destroy objects while the event is still being raised. Each callback appends to the shared
 * recorded list first and only then acts on whichever target fields are set. The action builders
 * wrap those callbacks in delegates by looking them up by name and parameter count, so the class
 * has to be registered, under the same names, before a builder is called.
 */
#include "Scripts/Engine/UI/SelectableTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/Button.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <cstdio>
#include <string>

namespace CanvasUITest
{
// The entry is pushed before any side effect, so the click is on record whatever the targets do.
// The three steps are independent and run in a fixed order, so one call can disable, lock and
// destroy. Destruction comes last, and nothing of this object is read after it.
void ClickCounter::Count()
{
    ScriptKitTest::Recorded().push_back("click");
    if (disable != nullptr)
        disable->SetEnabled(false);
    if (lock != nullptr)
        lock->SetInteractable(false);
    if (destroy != nullptr)
        TrelmEngine::Object::DestroyImmediate(destroy->GetGameObject());
}

void ClickCounter::TakeColor(TrelmEngine::Color color)
{
    char text[64];
    // Opaque white is recorded as "1.00 1.00 1.00 1.00". The write is bounded by the buffer size,
    // so an extremely large component would shorten the text rather than overrun it.
    std::snprintf(text, sizeof(text), "%.2f %.2f %.2f %.2f", color.r, color.g, color.b, color.a);
    ScriptKitTest::Recorded().push_back(text);
}

void ClickCounter::TakeFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", value);
    ScriptKitTest::Recorded().push_back(text);
    if (destroyOnValue != nullptr)
        TrelmEngine::Object::DestroyImmediate(destroyOnValue);
}

// The object's name is part of the entry, so several listeners writing to one list can be told
// apart. It is read before the destruction, which may hit this very object.
void ClickCounter::TakeBool(bool value)
{
    ScriptKitTest::Recorded().push_back(Tarnix::Utf8Of(GetName()) + (value ? " on" : " off"));
    if (destroyOnValue != nullptr)
        TrelmEngine::Object::DestroyImmediate(destroyOnValue);
}

namespace
{
// The caller must pick the Action type that fits the method's signature, because the static cast
// does not check it.
template<class Action>
Action* ActionOf(ClickCounter* counter, const char* method, int parameters)
{
    return static_cast<Action*>(Tarnix::Delegate::Create(Action::StaticClass(), counter, counter->GetClass()->FindOwnMethod(method, parameters)));
}
} // namespace

TrelmEngine::Events::TrelmAction<>* ClickCounter::CountAction()
{
    return ActionOf<TrelmEngine::Events::TrelmAction<>>(this, "Count", 0);
}

TrelmEngine::Events::TrelmAction<TrelmEngine::Color>* ClickCounter::ColorAction()
{
    return ActionOf<TrelmEngine::Events::TrelmAction<TrelmEngine::Color>>(this, "TakeColor", 1);
}

TrelmEngine::Events::TrelmAction<float>* ClickCounter::FloatAction()
{
    return ActionOf<TrelmEngine::Events::TrelmAction<float>>(this, "TakeFloat", 1);
}

TrelmEngine::Events::TrelmAction<bool>* ClickCounter::BoolAction()
{
    return ActionOf<TrelmEngine::Events::TrelmAction<bool>>(this, "TakeBool", 1);
}

void ClickCounter::TakeVector(TrelmEngine::Vector2 value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f %.2f", value.x, value.y);
    ScriptKitTest::Recorded().push_back(text);
    if (destroyOnValue != nullptr)
        TrelmEngine::Object::DestroyImmediate(destroyOnValue);
}

// Whole numbers are recorded without decimals, so 3 gives "3" where the float callback gives
// "3.00".
void ClickCounter::TakeInt(int32_t value)
{
    ScriptKitTest::Recorded().push_back(std::to_string(value));
    if (destroyOnValue != nullptr)
        TrelmEngine::Object::DestroyImmediate(destroyOnValue);
}

TrelmEngine::Events::TrelmAction<TrelmEngine::Vector2>* ClickCounter::VectorAction()
{
    return ActionOf<TrelmEngine::Events::TrelmAction<TrelmEngine::Vector2>>(this, "TakeVector", 1);
}

TrelmEngine::Events::TrelmAction<int32_t>* ClickCounter::IntAction()
{
    return ActionOf<TrelmEngine::Events::TrelmAction<int32_t>>(this, "TakeInt", 1);
}

// The method strings are the keys the action builders search for; renaming one here without
// changing its builder breaks that lookup.
void RegisterSelectableTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<ClickCounter>(game, "CanvasUITests", "ClickCounter")
        .Field("disable", &ClickCounter::disable)
        .Field("lock", &ClickCounter::lock)
        .Field("destroy", &ClickCounter::destroy)
        .Field("destroyOnValue", &ClickCounter::destroyOnValue)
        .Method("Count", &ClickCounter::Count)
        .Method("TakeColor", &ClickCounter::TakeColor)
        .Method("TakeFloat", &ClickCounter::TakeFloat)
        .Method("TakeBool", &ClickCounter::TakeBool)
        .Method("TakeVector", &ClickCounter::TakeVector)
        .Method("TakeInt", &ClickCounter::TakeInt);
}
} // namespace CanvasUITest
