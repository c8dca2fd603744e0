#pragma once
// The typed forms of the event machinery: BoundCall<T0..T3> over a TrelmAction of the same
// arguments, CachedArgumentCall<T> (a call that always passes its stored argument), and
// TrelmEvent<T0..T3>. Reference type arguments share one body, instantiated over Canon<N>*
// (SharedGenerics.h), enumerations of a 32-bit underlying type one body over EnumCanon<N>:
// such a body reads the classes of its type arguments from its own class, never from the C++
// type. Every other value type argument (bool, int, float, Color, Vector2, Scene) has a body of
// its own. Main thread.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/BoundCalls.h"
#include "Scripts/Engine/Core/Events/EventTexts.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "Scripts/Engine/Core/ScriptCasts.h"

#include <tuple>
#include <utility>

namespace TrelmEngine::Events
{
// The generic definitions "BoundCall`1" ... "BoundCall`4", "CachedArgumentCall`1" and
// "TrelmEvent`1" ... "TrelmEvent`4".
Tarnix::Class* GetBoundCallDefinition(int32_t arity);
Tarnix::Class* GetCachedArgumentCallDefinition();
Tarnix::Class* GetEventDefinition(int32_t arity);

// The instance of `definition` over the type arguments of `instance` (a class of the same arity).
Tarnix::Class* SameArgumentsInstance(Tarnix::Class* definition, const Tarnix::Class* instance);

namespace TypedDetail
{
// The class of type argument k of `instance`: what a shared body stands for at run time.
inline Tarnix::Class* TypeArgument(const Tarnix::Class* instance, int32_t k)
{
    return instance->GetGenericArguments()[static_cast<size_t>(k)];
}

// Element k converted to the parameter type: a strict cast for references, unboxing for values
// (null raises NullReferenceException, a box of another type InvalidCastException).
template<class T>
T FromArgument(Tarnix::Object* element, Tarnix::Class* type)
{
    if constexpr (std::is_pointer_v<T>)
        return Tarnix::FromObject<T>(CastClass(element, type));
    else
        return *static_cast<T*>(Tarnix::UnboxChecked(element, type));
}

// A value is boxed as `type`, the class the body stands for (an enumeration placeholder's
// argument is the enumeration).
template<class T>
Tarnix::Object* ToArgument(T& value, Tarnix::Class* type)
{
    if constexpr (std::is_pointer_v<T>)
        return Tarnix::ToObject(value);
    else
    {
        Tarnix::Object* box = Tarnix::Box(type, &value);
        if (!box)
            Tarnix::Raise(Tarnix::GetOutOfMemoryException());
        return box;
    }
}
} // namespace TypedDetail

template<class... T>
class BoundCall : public BoundCallBase
{
public:
    using TarnixSelf = BoundCall;
    using TarnixBase = BoundCallBase;
    using Action = TrelmAction<T...>;
    static constexpr int32_t kArity = sizeof...(T);
    static Tarnix::Class* StaticClass();
    Tarnix::Class* GetClass() const override { return m_Class; }

    // Binds a delegate of the matching TrelmAction class (checked; a misfit raises).
    void Ctor(Tarnix::Object* target, Tarnix::MethodInfo* method)
    {
        BoundCallBase::Ctor(target, method);
        m_Action = reinterpret_cast<Action*>(BindAction(ActionClass(), target, method));
    }
    // Takes the delegate unchecked; it may be null.
    void Ctor(Action* action)
    {
        BoundCallBase::Ctor();
        AddAction(action);
    }
    void AddAction(Action* action) { ExchangeAction(m_Action, ActionClass(), action, true); }
    void RemoveAction(Action* action) { ExchangeAction(m_Action, ActionClass(), action, false); }

    void Invoke(Tarnix::ArrayOf<Tarnix::Object*>* arguments) override { InvokeFromArray(arguments, std::index_sequence_for<T...>{}); }
    // Registered as the typed "Invoke".
    virtual void InvokeTyped(T... arguments)
    {
        if (AllowsInvoke(m_Action))
            m_Action->Invoke(arguments...);
    }
    bool Matches(Tarnix::Object* target, Tarnix::MethodInfo* method) override { return ActionMatches(m_Action, target, method); }

    Tarnix::Class* m_Class;
    Action* m_Action;

protected:
    Tarnix::Class* ActionClass() const { return SameArgumentsInstance(GetActionDefinition(kArity), m_Class); }

private:
    template<size_t... I>
    void InvokeFromArray(Tarnix::ArrayOf<Tarnix::Object*>* arguments, std::index_sequence<I...>)
    {
        if (!arguments)
            RaiseNullReference();
        if (arguments->GetLength() != kArity)
            Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), EventTexts::kArgumentCountMessage);
        (CheckArgumentType(arguments->Data()[I], TypedDetail::TypeArgument(m_Class, I)), ...);
        if (!AllowsInvoke(m_Action))
            return;
        // Braced initialisation converts the elements in order.
        std::tuple<T...> values{TypedDetail::FromArgument<T>(arguments->Data()[I], TypedDetail::TypeArgument(m_Class, I))...};
        m_Action->Invoke(std::get<I>(values)...);
    }
};

template<class T>
class CachedArgumentCall : public BoundCall<T>
{
public:
    using TarnixSelf = CachedArgumentCall;
    using TarnixBase = BoundCall<T>;
    static Tarnix::Class* StaticClass();

    void Ctor(TrelmEngine::Object* target, Tarnix::MethodInfo* method, T argument)
    {
        BoundCall<T>::Ctor(target, method);
        m_Argument = argument;
    }
    void Invoke(Tarnix::ArrayOf<Tarnix::Object*>*) override { BoundCall<T>::InvokeTyped(m_Argument); }
    void InvokeTyped(T) override { BoundCall<T>::InvokeTyped(m_Argument); }

    T m_Argument;
};

template<class... T>
class TrelmEvent : public TrelmEventBase
{
public:
    using TarnixSelf = TrelmEvent;
    using TarnixBase = TrelmEventBase;
    using Action = TrelmAction<T...>;
    using Call = BoundCall<T...>;
    static constexpr int32_t kArity = sizeof...(T);
    static Tarnix::Class* StaticClass();
    Tarnix::Class* GetClass() const override { return m_Class; }

    void Ctor()
    {
        m_InvokeArgs = nullptr;
        TrelmEventBase::Ctor();
    }
    void Subscribe(Action* action) { AttachCall(NewCall(SameArgumentsInstance(GetBoundCallDefinition(kArity), m_Class), action)); }
    // Detaches every runtime listener with the delegate's target and method; null raises.
    void Unsubscribe(Action* action)
    {
        if (!action)
            RaiseNullReference();
        DetachListener(action->GetTarget(), action->GetMethod()->GetMethodInfo());
    }
    // A bound call over the delegate: of the delegate's own type arguments (a shared body has no
    // others in a static call), of this C++ body's when the delegate is null.
    static BoundCallBase* MakeBoundCall(Action* action)
    {
        Tarnix::Class* callClass = action ? SameArgumentsInstance(GetBoundCallDefinition(kArity), action->GetClass()) : Call::StaticClass();
        return NewCall(callClass, action);
    }
    Tarnix::MethodInfo* ResolveEventMethod(Tarnix::String* name, Tarnix::Object* target) override
    {
        return LookUpMethod(target, name, TypeArray(m_Class->GetGenericArguments().data(), kArity));
    }
    BoundCallBase* MakeBoundCall(Tarnix::Object* target, Tarnix::MethodInfo* method) override
    {
        auto* call = static_cast<Call*>(NewObjectOf(SameArgumentsInstance(GetBoundCallDefinition(kArity), m_Class)));
        call->Ctor(target, method);
        return call;
    }

    void Invoke(T... arguments)
    {
        Tarnix::List<BoundCallBase*>* calls = GatherCalls();
        Tarnix::Class* ownCall = SameArgumentsInstance(GetBoundCallDefinition(kArity), m_Class);
        for (int32_t i = 0; i < calls->Count(); ++i)
        {
            BoundCallBase* call = (*calls)[i];
            if (call->GetClass()->HasParent(ownCall))
                static_cast<Call*>(call)->InvokeTyped(arguments...);
            else if (call->GetClass()->HasParent(BoundCall<>::StaticClass()))
                static_cast<BoundCall<>*>(call)->Invoke();
            else
            {
                if (!m_InvokeArgs)
                    m_InvokeArgs = NewArgumentArray();
                Tarnix::Object** slots = m_InvokeArgs->Data();
                int32_t k = 0;
                ((slots[k] = TypedDetail::ToArgument(arguments, TypedDetail::TypeArgument(m_Class, k)), ++k), ...);
                call->Invoke(m_InvokeArgs);
            }
        }
    }

    // A constructed event of this body's own class.
    static TrelmEvent* New() { return New(StaticClass()); }
    // A constructed event of `klass`, an instance served by this body.
    static TrelmEvent* New(Tarnix::Class* klass)
    {
        auto* event = static_cast<TrelmEvent*>(NewObjectOf(klass));
        event->Ctor();
        return event;
    }

    Tarnix::Class* m_Class;
    Tarnix::ArrayOf<Tarnix::Object*>* m_InvokeArgs;

private:
    static Tarnix::Object* NewObjectOf(Tarnix::Class* klass)
    {
        Tarnix::Object* object = klass ? klass->NewObject() : nullptr;
        if (!object)
            Tarnix::Raise(Tarnix::GetOutOfMemoryException());
        return object;
    }
    static BoundCallBase* NewCall(Tarnix::Class* callClass, Action* action)
    {
        auto* call = static_cast<Call*>(NewObjectOf(callClass));
        call->Ctor(action);
        return call;
    }
    static Tarnix::ArrayOf<Tarnix::Object*>* NewArgumentArray()
    {
        auto* array = Tarnix::ArrayOf<Tarnix::Object*>::New(kArity);
        if (!array)
            Tarnix::Raise(Tarnix::GetOutOfMemoryException());
        return array;
    }
};

// --- registration ------------------------------------------------------------------------------

template<class... T>
Tarnix::Class* BoundCall<T...>::StaticClass()
{
    using namespace Tarnix;
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    static Class* const s_Class = ClassBuilder<BoundCall>(GetBoundCallDefinition(kArity), {ClassOf<T>()...})
                                      .ClassField(&BoundCall::m_Class)
                                      .Field("action", &BoundCall::m_Action, FieldAttributes::Private)
                                      .Method(".ctor", static_cast<void (BoundCall::*)(Tarnix::Object*, MethodInfo*)>(&BoundCall::Ctor), kConstructor)
                                      .Method(".ctor", static_cast<void (BoundCall::*)(Action*)>(&BoundCall::Ctor), kConstructor)
                                      .Method("AddAction", &BoundCall::AddAction)
                                      .Method("RemoveAction", &BoundCall::RemoveAction)
                                      .Method("Invoke", static_cast<void (BoundCall::*)(ArrayOf<Tarnix::Object*>*)>(&BoundCall::Invoke),
                                              MethodAttributes::Public | MethodAttributes::Virtual)
                                      .Method("Invoke", &BoundCall::InvokeTyped, MethodAttributes::Public | MethodAttributes::Virtual)
                                      .Method("Matches", &BoundCall::Matches, MethodAttributes::Public | MethodAttributes::Virtual)
                                      .Get();
    return s_Class;
}

template<class T>
Tarnix::Class* CachedArgumentCall<T>::StaticClass()
{
    using namespace Tarnix;
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    static Class* const s_Class =
        ClassBuilder<CachedArgumentCall>(GetCachedArgumentCallDefinition(), {ClassOf<T>()})
            .Field("argument", &CachedArgumentCall::m_Argument, FieldAttributes::Private)
            .Method(".ctor", static_cast<void (CachedArgumentCall::*)(TrelmEngine::Object*, MethodInfo*, T)>(&CachedArgumentCall::Ctor), kConstructor)
            .Method("Invoke", static_cast<void (CachedArgumentCall::*)(ArrayOf<Tarnix::Object*>*)>(&CachedArgumentCall::Invoke),
                    MethodAttributes::Public | MethodAttributes::Virtual)
            .Method("Invoke", &CachedArgumentCall::InvokeTyped, MethodAttributes::Public | MethodAttributes::Virtual)
            .Get();
    return s_Class;
}

template<class... T>
Tarnix::Class* TrelmEvent<T...>::StaticClass()
{
    using namespace Tarnix;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    Call::StaticClass(); // the event's own bound call serves every raise
    static Class* const s_Class =
        ClassBuilder<TrelmEvent>(GetEventDefinition(kArity), {ClassOf<T>()...})
            .ClassField(&TrelmEvent::m_Class)
            .Field("invokeArgs", &TrelmEvent::m_InvokeArgs, FieldAttributes::Private | FieldAttributes::NotSerialized)
            .template Constructor<&TrelmEvent::Ctor>()
            .Method("Subscribe", &TrelmEvent::Subscribe)
            .Method("Unsubscribe", &TrelmEvent::Unsubscribe)
            .Method("MakeBoundCall", static_cast<BoundCallBase* (*)(Action*)>(&TrelmEvent::MakeBoundCall))
            .Method("ResolveEventMethod", &TrelmEvent::ResolveEventMethod, kVirtual)
            .Method("MakeBoundCall", static_cast<BoundCallBase* (TrelmEvent::*)(Tarnix::Object*, MethodInfo*)>(&TrelmEvent::MakeBoundCall), kVirtual)
            .Method("Invoke", &TrelmEvent::Invoke)
            .Get();
    return s_Class;
}
} // namespace TrelmEngine::Events
