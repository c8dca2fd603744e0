#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIMask.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace PennaroTest
{
using Tarnix::Collector;

namespace
{
std::string ShowNumber(float value)
{
    if (std::fabs(value) < 0.0005f)
        value = 0.0f;
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
    std::string shown = text;
    while (shown.back() == '0')
        shown.pop_back();
    if (shown.back() == '.')
        shown.pop_back();
    return shown;
}

void RunHookOnce()
{
    if (s_UIHook)
    {
        std::function<void()> hook = std::move(s_UIHook);
        s_UIHook = nullptr;
        hook();
    }
}

std::string NameOrNone(TE::Object* object)
{
    return Alive(object) ? Pennaro::Utf8(object->GetName()) : "none";
}
} // namespace

std::string Show(TE::Vector3 value)
{
    return "(" + ShowNumber(value.x) + ", " + ShowNumber(value.y) + ", " + ShowNumber(value.z) + ")";
}

void ResizeRecordingSprite::ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    Recorded().push_back(NameOrNone(this) + " resize " + Show(deltaMin) + " " + Show(deltaMax));
    RunHookOnce();
}

void LayoutListener::Edges(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    Recorded().push_back(Pennaro::Utf8(tag) + " " + Show(deltaMin) + " " + Show(deltaMax));
    RunHookOnce();
}

void LayoutListener::Control(TE::Object* control)
{
    Recorded().push_back(Pennaro::Utf8(tag) + " " + NameOrNone(control));
    RunHookOnce();
}

void LayoutListener::Signal()
{
    Recorded().push_back(Pennaro::Utf8(tag));
    RunHookOnce();
}

void ControlReceiver::OnUIItemSignal(TE::Object* control)
{
    Recorded().push_back(NameOrNone(this) + " OnUIItemSignal " + NameOrNone(control));
    RunHookOnce();
}

Tarnix::Object* NewLayoutListener(Tarnix::Class* delegateClass, const std::string& tag, const char* method, int parameters)
{
    auto* listener = static_cast<LayoutListener*>(LayoutListener::StaticClass()->NewObject());
    Collector::StoreReference(&listener->tag, Pennaro::Text(tag));
    return Tarnix::Delegate::Create(delegateClass, listener, LayoutListener::StaticClass()->FindOwnMethod(method, parameters));
}

void RegisterLayoutTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<ResizeRecordingSprite>(game, "", "ResizeRecordingSprite")
        .Method("ResizeBy", &ResizeRecordingSprite::ResizeBy, MethodAttributes::Public | MethodAttributes::Virtual);
    ClassBuilder<LayoutListener>(game, "Game", "LayoutListener")
        .Field("tag", &LayoutListener::tag)
        .Method("Edges", &LayoutListener::Edges)
        .Method("Control", &LayoutListener::Control)
        .Method("Signal", &LayoutListener::Signal);
    ClassBuilder<ControlReceiver>(game, "Game", "ControlReceiver").Method("OnUIItemSignal", &ControlReceiver::OnUIItemSignal);
}

void LayoutFixture::SetUp()
{
    SpriteFixture::SetUp();
    s_UIHook = nullptr;
    Take();
}

void LayoutFixture::TearDown()
{
    s_UIHook = nullptr;
    Take();
    SpriteFixture::TearDown();
}

Pennaro::pnroUIMask* LayoutFixture::NewMask(const char* name, const std::function<void(Pennaro::pnroUIMask*)>& configure)
{
    TE::GameObject* object = NewSleepingObject(name);
    auto* mask = object->AddComponent<Pennaro::pnroUIMask>();
    if (configure)
        configure(mask);
    object->SetActive(true);
    return mask;
}

TE::GameObject* LayoutFixture::NewChild(const char* name, TE::Vector3 position, TE::GameObject* parent)
{
    TE::GameObject* object = NewWrapped(name);
    if (parent != nullptr)
        object->GetTransform()->SetParent(parent->GetTransform());
    object->GetTransform()->SetPosition(position);
    return object;
}

Pennaro::pnroUILayoutSlot* LayoutFixture::NewSlot(TE::GameObject* target, const char* pins)
{
    auto* slot = static_cast<Pennaro::pnroUILayoutSlot*>(Pennaro::pnroUILayoutSlot::StaticClass()->NewObject());
    slot->Ctor();
    Collector::StoreReference(&slot->target, target);
    slot->pinLeft = std::strchr(pins, 'l') != nullptr;
    slot->pinRight = std::strchr(pins, 'r') != nullptr;
    slot->pinTop = std::strchr(pins, 't') != nullptr;
    slot->pinBottom = std::strchr(pins, 'b') != nullptr;
    return slot;
}

Pennaro::pnroUILayoutSlot* LayoutFixture::AddSlot(Pennaro::pnroUILayout* layout, TE::GameObject* target, const char* pins)
{
    Pennaro::pnroUILayoutSlot* slot = NewSlot(target, pins);
    layout->slots->Add(slot);
    return slot;
}

void LayoutFixture::ListenEdges(Pennaro::pnroUILayout* layout, const std::string& tag)
{
    layout->add_EdgesMoved(ListenLayout<Pennaro::pnroUILayoutSignal>(tag, "Edges", 2));
}
} // namespace PennaroTest
