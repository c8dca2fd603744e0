/*
 * The callback methods here write a line to the shared Recorded() list before doing anything else,
 * so a test can check which calls ran, in what order and with what arguments. RegisterTestScripts
 * describes the classes to the game image, and the names it gives are the ones CallbackOf looks
 * up. RemoveSelf and AppendTwo change the list in the static running, which a test has to set
 * before they are called.
 */
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"

#include <string>

namespace OxbelTest
{
using Oxbel::EventDelegate;
using ScriptKitTest::Recorded;
using ScriptKitTest::Utf8;

void CallRecorder::OnPlay()
{
    Recorded().push_back(Utf8(GetName()) + " play");
}

void CallRecorder::Count(int32_t count)
{
    Recorded().push_back(Utf8(GetName()) + " count " + std::to_string(count));
}

void CallRecorder::Named(Tarnix::String* name, float amount)
{
    // A null name is written as the word null, and std::to_string gives the amount six decimals:
    // 1.5 is recorded as "1.500000".
    Recorded().push_back(Utf8(GetName()) + " named " + (name ? Utf8(name) : "null") + " " + std::to_string(amount));
}

int32_t CallRecorder::Result()
{
    Recorded().push_back(Utf8(GetName()) + " result");
    return 5;
}

void CallRecorder::Fail()
{
    Recorded().push_back(Utf8(GetName()) + " fail");
    // The line is recorded before the raise, so it stays in the list although the call does not
    // return normally.
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "broken");
}

void CallRecorder::TakeOut(int32_t& value)
{
    // The incoming value is recorded before it is overwritten: a caller passing 7 leaves "out 7"
    // in the list and gets 42 back.
    Recorded().push_back(Utf8(GetName()) + " out " + std::to_string(value));
    value = 42;
}

void CallRecorder::RemoveSelf()
{
    Recorded().push_back(Utf8(GetName()) + " remove self");
    // A new entry with the same target and method name is passed, so the removal depends on
    // entries matching by content and not by identity.
    EventDelegate::Remove(running, EventDelegate::New(this, Tarnix::String::New("RemoveSelf")));
}

void CallRecorder::AppendTwo()
{
    Recorded().push_back(Utf8(GetName()) + " append");
    EventDelegate::Add(running, CallbackOf(this, "OnPlay"));
    EventDelegate::Add(running, CallbackOf(this, "OnPlayOnce"), true);
}

void CallRecorder::DestroySelf()
{
    Recorded().push_back(Utf8(GetName()) + " destroy");
    // The name is read above, while the object still exists; the destruction happens inside this
    // call, so the list that called goes on with a destroyed target.
    TE::Object::DestroyImmediate(GetGameObject());
}

void CallRecorder::OnPlayOnce()
{
    Recorded().push_back(Utf8(GetName()) + " once");
}

Tarnix::String* CallRecorder::GetLabel()
{
    return label;
}

void RawListener::Ping()
{
    Recorded().push_back("raw ping");
}

RawListener* RawListener::New()
{
    return static_cast<RawListener*>(StaticClass()->NewObject());
}

Oxbel::EventDelegateCallback* CallbackOf(Tarnix::Object* target, const char* method)
{
    // The 0 asks for a method without parameters, so "Count" would not be found. The target is
    // dereferenced for its class and must not be null.
    return static_cast<Oxbel::EventDelegateCallback*>(
        Tarnix::CreateDelegate(Oxbel::EventDelegateCallback::StaticClass(), target, target->GetClass()->FindOwnMethod(method, 0)));
}

void RegisterTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Out(0) applies to the method named just before it, TakeOut, so it has to stay directly
    // behind that line.
    ClassBuilder<CallRecorder>(game, "OxbelTests", "CallRecorder")
        .Field("score", &CallRecorder::score)
        .Field("label", &CallRecorder::label)
        .StaticField("running", &CallRecorder::running, RH::kPrivateStatic)
        .Method("OnPlay", &CallRecorder::OnPlay)
        .Method("Count", &CallRecorder::Count)
        .Method("Named", &CallRecorder::Named, MethodAttributes::Private)
        .Method("Result", &CallRecorder::Result)
        .Method("Fail", &CallRecorder::Fail)
        .Method("TakeOut", &CallRecorder::TakeOut)
        .Out(0)
        .Method("RemoveSelf", &CallRecorder::RemoveSelf)
        .Method("AppendTwo", &CallRecorder::AppendTwo)
        .Method("DestroySelf", &CallRecorder::DestroySelf)
        .Method("OnPlayOnce", &CallRecorder::OnPlayOnce)
        .Method("get_label", &CallRecorder::GetLabel, RH::kAccessor);
    ClassBuilder<CallbackHolder>(game, "OxbelTests", "CallbackHolder").Field("onPlay", &CallbackHolder::onPlay);
    // The empty namespace puts this class at global scope, unlike the others.
    ClassBuilder<UIProbe>(game, "", "UIProbe");
    ClassBuilder<RawListener>(game, "OxbelTests", "RawListener").Method("Ping", &RawListener::Ping);
}
} // namespace OxbelTest
