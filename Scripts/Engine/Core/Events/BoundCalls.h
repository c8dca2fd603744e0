#pragma once
// The callable entries of an event: BoundCallBase (invoke with an argument array, match a
// target and method), BoundCall<> over a TrelmAction<>, and BoundCallList, which keeps the
// calls built from stored listeners apart from those scripts added and gathers both, stored
// first, into the list a raise walks. Main thread, no locks; only a bound call's delegate field
// changes by compare-and-exchange.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

#include <atomic>
#include <string>

namespace Tarnix
{
class Image;
class MethodInfo;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine::Events
{
class BoundCallBase : public Tarnix::Object
{
    TARNIX_CLASS(BoundCallBase, Tarnix::Object)
public:
    // Abstract in metadata; every registered subclass overrides both.
    virtual void Invoke(Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    virtual bool Matches(Tarnix::Object* target, Tarnix::MethodInfo* method);

    void Ctor() {}
    // ArgumentNullException naming "target" for a null target, else "function" for a null method.
    void Ctor(Tarnix::Object* target, Tarnix::MethodInfo* method);

    // False when the delegate's target is an engine object whose native object is gone. A null
    // delegate raises NullReferenceException.
    static bool AllowsInvoke(Tarnix::Delegate* action);
    // CheckArgumentType<T>'s one body: null and values of `type` pass; anything else raises
    // ArgumentException naming both types.
    static void CheckArgumentType(Tarnix::Object* value, Tarnix::Class* type);
};

// One turn of ExchangeAction: seen combined with change (or change removed from it), strictly
// cast to the field's class.
Tarnix::MulticastDelegate* ExchangedAction(Tarnix::MulticastDelegate* seen, Tarnix::Class* fieldClass, Tarnix::MulticastDelegate* change, bool add);
// Shared by the delegate fields of every bound call: combine or remove, strict cast to the
// field's class, install by compare-and-exchange, again when the field changed meanwhile. The
// field is reached as its own type (through another pointer type its loads could be reordered).
template<class Action>
void ExchangeAction(Action*& field, Tarnix::Class* fieldClass, Tarnix::MulticastDelegate* change, bool add)
{
    std::atomic_ref<Action*> slot(field);
    Action* seen = slot.load();
    while (!slot.compare_exchange_weak(seen, static_cast<Action*>(ExchangedAction(seen, fieldClass, change, add))))
    {
    }
}
// Whether the delegate's target and method are these (a null delegate raises).
bool ActionMatches(Tarnix::Delegate* action, Tarnix::Object* target, Tarnix::MethodInfo* method);
// A delegate of `actionClass` bound to (target, method) by the runtime's delegate creation.
Tarnix::MulticastDelegate* BindAction(Tarnix::Class* actionClass, Tarnix::Object* target, Tarnix::MethodInfo* method);
// Raises NullReferenceException.
[[noreturn]] void RaiseNullReference();
// The text as UTF-8; "" for null.
std::string TextOf(Tarnix::String* text);

template<class... T>
class BoundCall;

template<>
class BoundCall<> : public BoundCallBase
{
    TARNIX_CLASS(BoundCall, BoundCallBase)
public:
    // Binds a TrelmAction<> to the method on the target (checked; a misfit raises).
    void Ctor(Tarnix::Object* target, Tarnix::MethodInfo* method);
    // Takes the delegate unchecked; it may be null (invoking then raises NullReferenceException).
    void Ctor(TrelmAction<>* action);
    void Invoke(Tarnix::ArrayOf<Tarnix::Object*>* arguments) override;
    void Invoke();
    bool Matches(Tarnix::Object* target, Tarnix::MethodInfo* method) override;
    void AddAction(TrelmAction<>* action);
    void RemoveAction(TrelmAction<>* action);

    static BoundCall* New(Tarnix::Object* target, Tarnix::MethodInfo* method);
    static BoundCall* New(TrelmAction<>* action);

    TrelmAction<>* m_Action;
};

class BoundCallList : public Tarnix::Object
{
    TARNIX_CLASS(BoundCallList, Tarnix::Object)
public:
    void Ctor();
    void AddStoredCall(BoundCallBase* call);
    void AddRuntimeCall(BoundCallBase* call);
    // Removes every runtime call that matches, not only the first.
    void RemoveMatching(Tarnix::Object* target, Tarnix::MethodInfo* method);
    void ClearRuntime();
    void ClearStored();
    // The executing list: the same list object every time, rebuilt (stored calls, then runtime
    // calls) only when something changed since the last gathering.
    Tarnix::List<BoundCallBase*>* GatherCalls();

    Tarnix::List<BoundCallBase*>* m_StoredCalls;
    Tarnix::List<BoundCallBase*>* m_RuntimeCalls;
    Tarnix::List<BoundCallBase*>* m_ExecutingCalls;
    bool m_NeedsRebuild;
};

} // namespace TrelmEngine::Events
