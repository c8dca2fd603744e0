#pragma once
// System.Action and System.Action`1 ... Action`4: the class library's delegates without a
// result. Invoking one calls the entries of its invocation list in the order they were combined;
// the first exception ends the call and passes to the caller. BeginInvoke and EndInvoke run the
// same call on the runtime's thread pool (AsyncResult.h). A generic instance is registered
// by the first use of its StaticClass (ActionImpl.h, included where instances are registered).
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/SharedGenerics.h"

#include <type_traits>

namespace Tarnix
{
class Image;

// The generic definitions "Action`1" ... "Action`4" (arity 1 to 4), null for another arity.
Class* GetActionDefinition(int32_t arity);
// Action and the four definitions, into the core library.
void RegisterActions(Image* corlib);

class Action : public MulticastDelegate
{
    TARNIX_CLASS(Action, MulticastDelegate)
public:
    using MulticastDelegate::Invoke;
    void Invoke() { MulticastDelegate::Invoke(nullptr, nullptr); }
    using MulticastDelegate::BeginInvoke;
    AsyncResult* BeginInvoke(AsyncCallback* callback, Object* state) { return MulticastDelegate::BeginInvoke(nullptr, callback, state); }
    // Raises what the call raised.
    void EndInvoke(AsyncResult* result) { MulticastDelegate::EndInvoke(result); }
};

template<class... T>
class ActionOf : public MulticastDelegate
{
public:
    using TarnixSelf = ActionOf;
    using TarnixBase = MulticastDelegate;
    static Class* StaticClass();
    Class* GetClass() const override { return m_Class; }

    using MulticastDelegate::Invoke;
    void Invoke(T... arguments)
    {
        void* pointers[] = {Argument(arguments)...};
        MulticastDelegate::Invoke(pointers, nullptr);
    }
    using MulticastDelegate::BeginInvoke;
    AsyncResult* BeginInvoke(T... arguments, AsyncCallback* callback, Object* state)
    {
        void* pointers[] = {Argument(arguments)...};
        return MulticastDelegate::BeginInvoke(pointers, callback, state);
    }
    // Raises what the call raised.
    void EndInvoke(AsyncResult* result) { MulticastDelegate::EndInvoke(result); }

    Class* m_Class;

private:
    // The runtime's convention: a reference itself, else the value's address.
    template<class A>
    static void* Argument(A& value)
    {
        if constexpr (std::is_pointer_v<A>)
            return ToObject(value);
        else
            return &value;
    }
};
} // namespace Tarnix
