/*
 * Keeps an event's calls and finds the methods behind its stored listeners. Runtime calls go
 * straight into the call list, while stored listeners become calls only when calls are gathered
 * with the dirty flag set; Invoke gathers first and so triggers that step. Lookup runs from
 * ResolveStoredMethod through ResolveMethod, which maps the mode to parameter types, to
 * LookUpMethod, which searches the target's class chain. Ctor has to run before calls are attached
 * or gathered, as the call list is used without a null check.
 */
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/BoundCalls.h"
#include "Scripts/Engine/Core/Events/EventTexts.h"

#include <string>
#include <vector>

namespace TrelmEngine::Events
{
namespace
{
template<class T>
T* NewConstructed()
{
    auto* object = static_cast<T*>(T::StaticClass()->NewObject());
    if (!object)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    object->Ctor();
    return object;
}

// The query asked of both the requested type and the parameter's type.
bool IsValueTypeClass(const Tarnix::Class* klass)
{
    return klass && klass->IsValueType();
}
} // namespace

// With a count of 0 the loop never reads classes, so callers pass null there to describe a method
// without parameters.
Tarnix::ArrayOf<Tarnix::TypeObject*>* TypeArray(Tarnix::Class* const* classes, int32_t count)
{
    auto* types = Tarnix::ArrayOf<Tarnix::TypeObject*>::New(count);
    if (!types)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    for (int32_t i = 0; i < count; ++i)
        types->Data()[i] = classes[i]->GetTypeObject();
    return types;
}

void TrelmEventBase::Ctor()
{
    // Starting dirty makes the first GatherCalls register the listeners that scene data stored.
    m_CallsDirty = true;
    m_Calls = NewConstructed<BoundCallList>();
    m_StoredListeners = NewConstructed<StoredListenerGroup>();
}

// The exception takes the place of a result, so an event class that does not override this fails
// at its first EventSignature lookup.
Tarnix::MethodInfo* TrelmEventBase::ResolveEventMethod(Tarnix::String*, Tarnix::Object*)
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "TrelmEventBase.ResolveEventMethod is abstract");
}

BoundCallBase* TrelmEventBase::MakeBoundCall(Tarnix::Object*, Tarnix::MethodInfo*)
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "TrelmEventBase.MakeBoundCall is abstract");
}

void TrelmEventBase::AttachCall(BoundCallBase* call)
{
    m_Calls->AddRuntimeCall(call);
}

void TrelmEventBase::DetachListener(Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    m_Calls->RemoveMatching(target, method);
}

void TrelmEventBase::DetachAllListeners()
{
    m_Calls->ClearRuntime();
}

Tarnix::List<BoundCallBase*>* TrelmEventBase::GatherCalls()
{
    RebuildStoredListenersIfDirty();
    return m_Calls->GatherCalls();
}

void TrelmEventBase::RebuildStoredListenersIfDirty()
{
    // Once registered, stored listeners are not read again until MarkStoredListenersDirty runs, so
    // an edit made in between does not reach the calls.
    if (!m_CallsDirty)
        return;
    if (m_StoredListeners)
        m_StoredListeners->RegisterInto(m_Calls, this);
    m_CallsDirty = false;
}

void TrelmEventBase::MarkStoredListenersDirty()
{
    // The old stored calls have to go, because the next gather registers the whole group again and
    // would otherwise add them a second time.
    m_Calls->ClearStored();
    m_CallsDirty = true;
}

Tarnix::MethodInfo* TrelmEventBase::ResolveStoredMethod(StoredListener* listener)
{
    if (!listener->m_Arguments)
        RaiseNullReference();
    // The type is resolved for every mode but used only for ObjectArgument. MakeObjectArgumentCall
    // resolves it the same way, so the method's parameter and the call's T come from one class.
    Tarnix::Class* type = listener->m_Arguments->ResolveObjectArgumentType();
    return ResolveMethod(listener->m_MethodName, listener->m_Target, listener->m_Mode, type->GetTypeObject());
}

Tarnix::MethodInfo* TrelmEventBase::ResolveMethod(Tarnix::String* name, Tarnix::Object* target, ListenerMode mode, Tarnix::TypeObject* argumentType)
{
    Tarnix::Class* parameter = nullptr;
    switch (mode)
    {
        case ListenerMode::EventSignature:
            return ResolveEventMethod(name, target);
        case ListenerMode::NoArgument:
            return LookUpMethod(target, name, TypeArray(nullptr, 0));
        case ListenerMode::ObjectArgument:
            parameter = argumentType ? Tarnix::GetClassFromTypeObject(argumentType) : TrelmEngine::Object::StaticClass();
            break;
        case ListenerMode::IntArgument:
            parameter = Tarnix::ClassOf<int32_t>();
            break;
        case ListenerMode::FloatArgument:
            parameter = Tarnix::ClassOf<float>();
            break;
        case ListenerMode::StringArgument:
            parameter = Tarnix::String::StaticClass();
            break;
        case ListenerMode::BoolArgument:
            parameter = Tarnix::ClassOf<bool>();
            break;
        default:
            return nullptr;
    }
    return parameter ? LookUpMethod(target, name, TypeArray(&parameter, 1)) : nullptr;
}

Tarnix::MethodInfo* TrelmEventBase::LookUpMethod(Tarnix::Object* target, Tarnix::String* name, Tarnix::ArrayOf<Tarnix::TypeObject*>* argumentTypes)
{
    if (!target || !argumentTypes)
        RaiseNullReference();
    const std::string methodName = TextOf(name);
    const int32_t count = argumentTypes->GetLength();
    std::vector<const Tarnix::Class*> classes(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        classes[static_cast<size_t>(i)] = Tarnix::GetClassFromTypeObject(argumentTypes->Data()[i]);
    constexpr int32_t kFlags = Tarnix::BindingFlags::Instance | Tarnix::BindingFlags::Public | Tarnix::BindingFlags::NonPublic;
    // The search starts at the target's own class and moves up, so a match in a derived class wins
    // over one in its parent. It ends on reaching Tarnix::Object.
    for (const Tarnix::Class* type = target->GetClass(); type && type != Tarnix::Object::StaticClass(); type = type->GetParent())
    {
        const Tarnix::Method* method = Tarnix::FindMethod(type, methodName.c_str(), kFlags, classes.data(), count);
        if (!method)
            continue;
        // A match counts only if each parameter is a value type exactly where the requested one
        // is. For a requested int32_t, a method taking a reference class compares true with false,
        // is passed over, and the search goes on with the parent class. Without parameters the
        // loop does not run and the match stands.
        bool agrees = true;
        for (int32_t i = 0; i < count && agrees; ++i)
            agrees = IsValueTypeClass(classes[static_cast<size_t>(i)]) == IsValueTypeClass(method->GetParameterType(i)->klass);
        if (agrees)
            return method->GetMethodInfo();
    }
    return nullptr;
}

Tarnix::String* TrelmEventBase::ToString()
{
    std::string text = TextOf(Tarnix::Object::ToString());
    text += EventTexts::kToStringSeparator;
    text += GetClass()->GetFullName();
    return Tarnix::String::New(text.c_str());
}

// --- TrelmEvent<> ------------------------------------------------------------------------------

void TrelmEvent<>::Ctor()
{
    m_InvokeArgs = nullptr;
    TrelmEventBase::Ctor();
}

void TrelmEvent<>::Subscribe(TrelmAction<>* action)
{
    AttachCall(MakeBoundCall(action));
}

BoundCallBase* TrelmEvent<>::MakeBoundCall(TrelmAction<>* action)
{
    return BoundCall<>::New(action);
}

Tarnix::MethodInfo* TrelmEvent<>::ResolveEventMethod(Tarnix::String* name, Tarnix::Object* target)
{
    return LookUpMethod(target, name, TypeArray(nullptr, 0));
}

BoundCallBase* TrelmEvent<>::MakeBoundCall(Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    return BoundCall<>::New(target, method);
}

void TrelmEvent<>::Invoke()
{
    Tarnix::List<BoundCallBase*>* calls = GatherCalls();
    for (int32_t i = 0; i < calls->Count(); ++i)
    {
        BoundCallBase* call = (*calls)[i];
        // BoundCall<> needs no arguments and runs directly. Other kinds, such as the
        // cached-argument calls of stored listeners, go through the general Invoke, which takes an
        // argument array.
        if (call->GetClass()->HasParent(BoundCall<>::StaticClass()))
            static_cast<BoundCall<>*>(call)->Invoke();
        else
        {
            // The array is created at the first call that needs it and kept for later ones; with
            // length 0 it holds nothing that belongs to a particular call.
            if (!m_InvokeArgs)
            {
                m_InvokeArgs = Tarnix::ArrayOf<Tarnix::Object*>::New(0);
                if (!m_InvokeArgs)
                    Tarnix::Raise(Tarnix::GetOutOfMemoryException());
            }
            call->Invoke(m_InvokeArgs);
        }
    }
}

TrelmEvent<>* TrelmEvent<>::New()
{
    return NewConstructed<TrelmEvent>();
}
} // namespace TrelmEngine::Events
