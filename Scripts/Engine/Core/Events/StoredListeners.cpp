/*
 * Turns the listeners that scene data stored on an event into bound calls the event can run.
 * RegisterInto skips incomplete listeners and asks each of the others for its call;
 * MakeRuntimeCall has the event resolve the method first, then picks the call class by mode.
 * Object arguments need a call class instantiated at run time from the stored type name. Method
 * lookup and call creation must agree on that type, so both get it from ResolveObjectArgumentType.
 */
#include "Scripts/Engine/Core/Events/StoredListeners.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/BoundCalls.h"
#include "Scripts/Engine/Core/Events/EventTexts.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"

#include <climits>
#include <cstring>
#include <string>

namespace TrelmEngine::Events
{
namespace
{
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// T is deduced from the third argument, so the C++ type the caller passes decides which
// CachedArgumentCall is created: an int32_t field gives CachedArgumentCall<int32_t>.
template<class T>
BoundCallBase* NewCachedCall(TrelmEngine::Object* target, Tarnix::MethodInfo* method, T argument)
{
    auto* call = static_cast<CachedArgumentCall<T>*>(CachedArgumentCall<T>::StaticClass()->NewObject());
    if (!call)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    call->Ctor(target, method, argument);
    return call;
}
// CachedArgumentCall<String>: the shared body of reference arguments, as String's instance.
BoundCallBase* NewStringCall(TrelmEngine::Object* target, Tarnix::MethodInfo* method, Tarnix::String* argument)
{
    using Shared = CachedArgumentCall<Tarnix::Canon<0>*>;
    // The run-time class is built over String, while the C++ type that constructs it is the shared
    // body, so the argument is converted to the shared form for Ctor.
    Tarnix::Class* stringClass = Tarnix::String::StaticClass();
    Tarnix::Class* callClass = Tarnix::MakeGenericInstance(GetCachedArgumentCallDefinition(), &stringClass, 1);
    auto* call = static_cast<Shared*>(callClass ? callClass->NewObject() : nullptr);
    if (!call)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    call->Ctor(target, method, Tarnix::FromObject<Tarnix::Canon<0>*>(argument));
    return call;
}
} // namespace

void StoredArguments::NormalizeTypeName()
{
    if (!m_ObjectArgumentTypeName || m_ObjectArgumentTypeName->GetLength() == 0)
        return;
    std::string name = TextOf(m_ObjectArgumentTypeName);
    // INT_MAX stands for no marker found. The loop keeps the smallest position, so the order of
    // the markers does not matter: hits at 40 and 25 cut the name at 25.
    size_t cut = static_cast<size_t>(INT_MAX);
    for (const char* marker : EventTexts::kAssemblyDetailMarkers)
    {
        const size_t at = name.find(marker);
        if (at != std::string::npos && at < cut)
            cut = at;
    }
    if (cut != static_cast<size_t>(INT_MAX))
        name.resize(cut);
    // This has to follow the cut, since the suffix test looks at the end of the name and would
    // fail with version details still behind it. Everything from the marker on is replaced.
    const size_t facade = name.find(EventTexts::kFacadeAssemblyMarker);
    if (facade != std::string::npos && EndsWith(name, EventTexts::kFacadeAssemblySuffix))
        name = name.substr(0, facade) + EventTexts::kFacadeAssemblyReplacement;
    m_ObjectArgumentTypeName = Tarnix::String::New(name.c_str());
}

Tarnix::Class* StoredArguments::ResolveObjectArgumentType() const
{
    Tarnix::Class* type = TrelmEngine::Object::StaticClass();
    if (!m_ObjectArgumentTypeName || m_ObjectArgumentTypeName->GetLength() == 0)
        return type;
    const std::string name = TextOf(m_ObjectArgumentTypeName);
    // A comma is taken as the sign of an assembly part. "Game.Door" is looked up as "Game.Door, "
    // plus the core module's name, then as plain "Game.Door"; a name with a comma is the same text
    // in both lookups.
    const std::string qualified = name.find(',') == std::string::npos ? name + ", " + EventTexts::kCoreModuleAssemblyName : name;
    if (Tarnix::Class* found = Tarnix::FindTypeByQualifiedName(qualified.c_str()))
        return found;
    if (Tarnix::Class* found = Tarnix::FindTypeByQualifiedName(name.c_str()))
        return found;
    return type;
}

void StoredListener::Ctor()
{
    m_Mode = ListenerMode::EventSignature;
    m_Arguments = static_cast<StoredArguments*>(StoredArguments::StaticClass()->NewObject());
    if (!m_Arguments)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    m_Arguments->Ctor();
    m_CallState = ListenerCallState::OnByDefault;
}

bool StoredListener::IsComplete()
{
    // The engine's inequality operator is used rather than a pointer comparison, because a
    // destroyed target can still have a non-null wrapper.
    return TrelmEngine::Object::op_Inequality(m_Target, nullptr) && m_MethodName && m_MethodName->GetLength() > 0;
}

BoundCallBase* StoredListener::MakeRuntimeCall(TrelmEventBase* event)
{
    if (!event || m_CallState == ListenerCallState::Off)
        return nullptr;
    // Resolving raises a null reference when m_Arguments is null, whatever the mode, so the cases
    // below read its fields unchecked.
    Tarnix::MethodInfo* method = event->ResolveStoredMethod(this);
    if (!method)
        return nullptr;
    switch (m_Mode)
    {
        case ListenerMode::EventSignature:
            return event->MakeBoundCall(m_Target, method);
        case ListenerMode::NoArgument:
            return BoundCall<>::New(m_Target, method);
        case ListenerMode::ObjectArgument:
            return MakeObjectArgumentCall(m_Target, method, m_Arguments);
        case ListenerMode::IntArgument:
            return NewCachedCall(m_Target, method, m_Arguments->m_IntArgument);
        case ListenerMode::FloatArgument:
            return NewCachedCall(m_Target, method, m_Arguments->m_FloatArgument);
        case ListenerMode::StringArgument:
            return NewStringCall(m_Target, method, m_Arguments->m_StringArgument);
        case ListenerMode::BoolArgument:
        {
            // The stored byte may hold any value: read it as a byte, not as a bool.
            const uint8_t stored = *reinterpret_cast<const uint8_t*>(&m_Arguments->m_BoolArgument);
            return NewCachedCall(m_Target, method, stored != 0);
        }
    }
    return nullptr;
}

BoundCallBase* StoredListener::MakeObjectArgumentCall(TrelmEngine::Object* target, Tarnix::MethodInfo* method, StoredArguments* arguments)
{
    if (!arguments)
        RaiseNullReference();
    Tarnix::Class* type = arguments->ResolveObjectArgumentType();
    Tarnix::Class* callClass = Tarnix::MakeGenericInstance(GetCachedArgumentCallDefinition(), &type, 1);
    // The constructor is found by its parameter classes because T is known only at run time. If
    // there is none, the result is null and RegisterInto adds nothing for this listener.
    const Tarnix::Class* parameters[] = {TrelmEngine::Object::StaticClass(), Tarnix::MethodInfo::StaticClass(), type};
    const Tarnix::Method* constructor = callClass ? Tarnix::FindConstructor(callClass, parameters, 3) : nullptr;
    if (!constructor)
        return nullptr;
    // A stored object that is no T is passed as null, also a destroyed one: its wrapper must
    // not reach a parameter of another class.
    TrelmEngine::Object* argument = arguments->m_ObjectArgument;
    if (argument && !type->IsAssignableFrom(argument->GetClass()))
        argument = nullptr;
    // A value type named by the data gets its default value, as a null argument converts.
    void* value = argument;
    if (type->IsValueType())
    {
        Tarnix::Object* defaultValue = type->NewObject();
        if (!defaultValue)
            Tarnix::Raise(Tarnix::GetOutOfMemoryException());
        // Invoke takes a reference argument as the object itself but a value type as the address
        // of its data, hence the unboxed pointer.
        value = Tarnix::Unbox(defaultValue);
    }
    Tarnix::Object* call = callClass->NewObject();
    if (!call)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    void* values[] = {target, method, value};
    Tarnix::Invoke(constructor, call, values, nullptr);
    return call->GetClass()->HasParent(BoundCallBase::StaticClass()) ? static_cast<BoundCallBase*>(call) : nullptr;
}

void StoredListenerGroup::Ctor()
{
    m_Listeners = Tarnix::List<StoredListener*>::New();
    if (!m_Listeners)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
}

void StoredListenerGroup::RegisterInto(BoundCallList* calls, TrelmEventBase* event)
{
    if (!m_Listeners)
        return; // nothing stored
    for (StoredListener* listener : *m_Listeners)
    {
        // This test must stay ahead of MakeRuntimeCall: method lookup raises on a null target,
        // which would keep the listeners after it from being registered.
        if (!listener || !listener->IsComplete())
            continue;
        if (BoundCallBase* call = listener->MakeRuntimeCall(event))
            calls->AddStoredCall(call);
    }
}
} // namespace TrelmEngine::Events
