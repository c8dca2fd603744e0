#pragma once
// TrelmEngine.Events.TrelmEventBase, the machinery every serializable event shares, and
// TrelmEvent<>, the event without arguments. A raise runs the stored listeners first, in stored
// order, then the runtime listeners in the order they were added; a listener's exception ends
// the raise and passes to the caller. Main thread, no locks.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Events/StoredListeners.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace Tarnix
{
class TypeObject;
}

namespace TrelmEngine::Events
{
class TrelmEventBase : public Tarnix::Object
{
    TARNIX_CLASS(TrelmEventBase, Tarnix::Object)
public:
    void Ctor();
    // Abstract in metadata: the method with the event's own parameters, and its bound call.
    virtual Tarnix::MethodInfo* ResolveEventMethod(Tarnix::String* name, Tarnix::Object* target);
    virtual BoundCallBase* MakeBoundCall(Tarnix::Object* target, Tarnix::MethodInfo* method);

    void AttachCall(BoundCallBase* call);
    void DetachListener(Tarnix::Object* target, Tarnix::MethodInfo* method);
    // Runtime listeners only; stored listeners stay.
    void DetachAllListeners();
    Tarnix::List<BoundCallBase*>* GatherCalls();
    void RebuildStoredListenersIfDirty();
    void MarkStoredListenersDirty();
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { MarkStoredListenersDirty(); }

    Tarnix::MethodInfo* ResolveStoredMethod(StoredListener* listener);
    Tarnix::MethodInfo* ResolveMethod(Tarnix::String* name, Tarnix::Object* target, ListenerMode mode, Tarnix::TypeObject* argumentType);
    // An instance method (public or not) of that name with exactly these parameter types, on the
    // target's class or the nearest parent; null when none. A null target raises.
    static Tarnix::MethodInfo* LookUpMethod(Tarnix::Object* target, Tarnix::String* name, Tarnix::ArrayOf<Tarnix::TypeObject*>* argumentTypes);
    Tarnix::String* ToString() override;

    BoundCallList* m_Calls;
    StoredListenerGroup* m_StoredListeners;
    bool m_CallsDirty;
};

// The run-time type of each class, in an array as LookUpMethod takes it.
Tarnix::ArrayOf<Tarnix::TypeObject*>* TypeArray(Tarnix::Class* const* classes, int32_t count);

template<class... T>
class TrelmEvent;

template<>
class TrelmEvent<> : public TrelmEventBase
{
    TARNIX_CLASS(TrelmEvent, TrelmEventBase)
public:
    void Ctor();
    void Subscribe(TrelmAction<>* action);
    static BoundCallBase* MakeBoundCall(TrelmAction<>* action);
    Tarnix::MethodInfo* ResolveEventMethod(Tarnix::String* name, Tarnix::Object* target) override;
    BoundCallBase* MakeBoundCall(Tarnix::Object* target, Tarnix::MethodInfo* method) override;
    void Invoke();

    // A constructed event.
    static TrelmEvent* New();

    Tarnix::ArrayOf<Tarnix::Object*>* m_InvokeArgs;
};

// The classes of the event machinery, the delegates and the typed forms of the system.
void RegisterEvents(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Events
