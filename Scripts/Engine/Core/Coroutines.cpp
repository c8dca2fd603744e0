#include "Scripts/Engine/Core/Coroutines.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"

#include <cstring>
#include <new>
#include <string>

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<void(void*)> s_ReleaseCoroutine("TrelmEngine.Coroutine::ReleaseCoroutine(System.IntPtr)");

const Tarnix::Method* EnumeratorMoveNext()
{
    static const Tarnix::Method* s_MoveNext = Tarnix::IEnumerator::StaticClass()->FindOwnMethod("MoveNext", 0);
    return s_MoveNext;
}

const Tarnix::Method* FindInstanceMethod(Tarnix::Class* klass, const std::string& name, int parameterCount)
{
    for (Tarnix::Class* c = klass; c != nullptr; c = c->GetParent())
    {
        const Tarnix::Method* method = c->FindOwnMethod(name.c_str(), parameterCount);
        if (method != nullptr && method->IsInstance())
            return method;
    }
    return nullptr;
}

std::string Utf8(Tarnix::String* text)
{
    return Tarnix::Utf8Of(text);
}
} // namespace

void Coroutine::Finalize()
{
    s_ReleaseCoroutine(m_Ptr);
}

WaitForEndOfFrame* WaitForEndOfFrame::New()
{
    return static_cast<WaitForEndOfFrame*>(StaticClass()->NewObject());
}

WaitForFixedUpdate* WaitForFixedUpdate::New()
{
    return static_cast<WaitForFixedUpdate*>(StaticClass()->NewObject());
}

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    auto* wait = static_cast<WaitForSeconds*>(StaticClass()->NewObject());
    if (wait != nullptr)
        wait->m_Seconds = seconds;
    return wait;
}

namespace
{
// The subclass's override of the base's abstract boolean property; a null exception slot lets
// what the property raises go on to the scheduler.
bool InvokeOverriddenProperty(Tarnix::Object* instance, const Tarnix::Method* abstractProperty)
{
    const Tarnix::Method* property = Tarnix::GetVirtualMethod(instance->GetClass(), abstractProperty);
    if (property == nullptr || property == abstractProperty)
        Tarnix::RaiseNew(Tarnix::MissingMethodException::StaticClass(), "the yield instruction does not say whether it waits");
    return Tarnix::UnboxAs<bool>(Tarnix::Invoke(property, instance, nullptr, nullptr));
}
} // namespace

bool EnumeratorYieldInstruction::MoveNext()
{
    static const Tarnix::Method* s_IsWaiting = StaticClass()->FindOwnMethod("get_isWaiting", 0);
    return InvokeOverriddenProperty(this, s_IsWaiting);
}

bool CustomYieldInstruction::MoveNext()
{
    static const Tarnix::Method* s_KeepWaiting = StaticClass()->FindOwnMethod("get_keepWaiting", 0);
    return InvokeOverriddenProperty(this, s_KeepWaiting);
}

void WaitForRealSeconds::Ctor(float time)
{
    m_EndTime = -1.0f;
    m_Duration = time;
}

WaitForRealSeconds* WaitForRealSeconds::New(float time)
{
    auto* wait = static_cast<WaitForRealSeconds*>(StaticClass()->NewObject());
    if (wait == nullptr)
        throw std::bad_alloc();
    wait->Ctor(time);
    return wait;
}

bool WaitForRealSeconds::GetIsWaiting()
{
    if (m_EndTime < 0.0f)
        m_EndTime = Time::GetRealtimeSinceStartup() + m_Duration;
    const bool waiting = Time::GetRealtimeSinceStartup() < m_EndTime;
    if (!waiting)
        m_EndTime = -1.0f;
    return waiting;
}

void SetupCoroutine::InvokeMoveNext(Tarnix::Object* enumerator, void* returnValueAddress)
{
    if (returnValueAddress == nullptr)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "the address of the result must not be zero (returnValueAddress)");
    if (enumerator == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "the enumerator is null");
    const Tarnix::Method* moveNext = Tarnix::GetVirtualMethod(enumerator->GetClass(), EnumeratorMoveNext());
    if (moveNext == nullptr)
        Tarnix::RaiseNew(Tarnix::MissingMethodException::StaticClass(), "the enumerator has no MoveNext");
    // A null exception slot lets the enumerator's exception pass on to the engine.
    Tarnix::Object* result = Tarnix::Invoke(moveNext, enumerator, nullptr, nullptr);
    bool movedOn = false;
    if (result != nullptr)
        std::memcpy(&movedOn, reinterpret_cast<const char*>(result) + 16, sizeof(movedOn));
    *static_cast<uint8_t*>(returnValueAddress) = movedOn ? 1 : 0;
}

Tarnix::Object* SetupCoroutine::InvokeMember(Tarnix::Object* target, Tarnix::String* name, Tarnix::Object* argument)
{
    if (target == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "the target is null");
    const std::string methodName = Utf8(name);
    const int parameterCount = argument != nullptr ? 1 : 0;
    const Tarnix::Method* method = FindInstanceMethod(target->GetClass(), methodName, parameterCount);
    if (method == nullptr)
        Tarnix::RaiseNew(Tarnix::MissingMethodException::StaticClass(), ("no instance method " + methodName + " takes that argument").c_str());
    if (argument == nullptr)
        return Tarnix::Invoke(method, target, nullptr, nullptr);
    void* arguments[1] = { argument };
    Tarnix::Class* argumentClasses[1] = { nullptr }; // a reference: it converts by unboxing
    return Tarnix::InvokeWithConversion(method, target, arguments, argumentClasses, 1, nullptr);
}

void RegisterCoroutines(Tarnix::Image* core)
{
    using namespace Tarnix;
    using RegistrationHelpers::kConstructor;
    using RegistrationHelpers::kOverride;
    ClassBuilder<YieldInstruction>(core, "TrelmEngine", "YieldInstruction");
    ClassBuilder<Coroutine>(core, "TrelmEngine", "Coroutine", TypeAttributes::Public | TypeAttributes::Sealed)
        .FieldAs("m_Ptr", &Coroutine::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Finalizer<&Coroutine::Finalize>();
    ClassBuilder<WaitForEndOfFrame>(core, "TrelmEngine", "WaitForEndOfFrame", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<WaitForFixedUpdate>(core, "TrelmEngine", "WaitForFixedUpdate", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<WaitForSeconds>(core, "TrelmEngine", "WaitForSeconds", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("m_Seconds", &WaitForSeconds::m_Seconds, FieldAttributes::Private);
    ClassBuilder<EnumeratorYieldInstruction>(core, "TrelmEngine", "EnumeratorYieldInstruction", TypeAttributes::Public | TypeAttributes::Abstract)
        .Interface<IEnumerator>()
        .Method("MoveNext", &EnumeratorYieldInstruction::MoveNext, kOverride)
        .Method("get_Current", &EnumeratorYieldInstruction::GetCurrent, kOverride)
        .Method("Reset", &EnumeratorYieldInstruction::Reset, kOverride)
        .AbstractMethod<bool()>("get_isWaiting");
    ClassBuilder<CustomYieldInstruction>(core, "TrelmEngine", "CustomYieldInstruction", TypeAttributes::Public | TypeAttributes::Abstract)
        .Interface<IEnumerator>()
        .Method("MoveNext", &CustomYieldInstruction::MoveNext, kOverride)
        .Method("get_Current", &CustomYieldInstruction::GetCurrent, kOverride)
        .Method("Reset", &CustomYieldInstruction::Reset, kOverride)
        .AbstractMethod<bool()>("get_keepWaiting");
    ClassBuilder<WaitForRealSeconds>(core, "TrelmEngine", "WaitForRealSeconds")
        .Field("duration", &WaitForRealSeconds::m_Duration, FieldAttributes::Private)
        .Field("endTime", &WaitForRealSeconds::m_EndTime, FieldAttributes::Private)
        .Method(".ctor", &WaitForRealSeconds::Ctor, kConstructor)
        .Method("get_duration", &WaitForRealSeconds::GetDuration)
        .Method("set_duration", &WaitForRealSeconds::SetDuration)
        .Method("get_isWaiting", &WaitForRealSeconds::GetIsWaiting, kOverride);
    ClassBuilder<SetupCoroutine>(core, "TrelmEngine", "SetupCoroutine", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext)
        .Method("InvokeMember", &SetupCoroutine::InvokeMember);
}
} // namespace TrelmEngine
