#pragma once
// TrelmEngine.Events.TrelmAction: the delegates without a result that scripts hand to events,
// TrelmAction<> without arguments and TrelmAction<T0> ... TrelmAction<T0,T1,T2,T3>. Invoking
// one calls the entries of its invocation list in the order they were combined; the first
// exception ends the call and passes to the caller. The generic forms over reference classes
// share one body (SharedGenerics.h) and record their class in each delegate.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/SharedGenerics.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine::Events
{
// The runtime's convention for one argument: a reference itself, else the value's address.
template<class T>
void* ArgumentPointer(T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return Tarnix::ToObject(value);
    else
        return &value;
}

// The generic definitions "TrelmAction`1" ... "TrelmAction`4" (arity 1 to 4).
Tarnix::Class* GetActionDefinition(int32_t arity);
// TrelmAction<> and the generic definitions of the delegates, bound calls and events: before
// any of them is used.
void RegisterEventDefinitions(Tarnix::Image* coreModule);

template<class... T>
class TrelmAction : public Tarnix::MulticastDelegate
{
public:
    using TarnixSelf = TrelmAction;
    using TarnixBase = Tarnix::MulticastDelegate;
    static Tarnix::Class* StaticClass();
    Tarnix::Class* GetClass() const override { return m_Class; }

    using MulticastDelegate::Invoke;
    void Invoke(T... arguments)
    {
        void* pointers[] = {ArgumentPointer(arguments)...};
        MulticastDelegate::Invoke(pointers, nullptr);
    }

    Tarnix::Class* m_Class;
};

template<>
class TrelmAction<> : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(TrelmAction, Tarnix::MulticastDelegate)
public:
    using MulticastDelegate::Invoke;
    void Invoke() { MulticastDelegate::Invoke(nullptr, nullptr); }
};

} // namespace TrelmEngine::Events
