/*
 * Turns a target and method, or a ready delegate, into a call that an event can raise, and keeps
 * such calls in order. Both BoundCall<> constructors store their delegate through AddAction, and
 * Invoke and Matches then read that one field. BoundCallList flags itself on every change, and
 * GatherCalls refills the executing list only when the flag is set. The list's Ctor has to run
 * before its other methods, since it creates the three lists they use.
 */
#include "Scripts/Engine/Core/Events/BoundCalls.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/EventTexts.h"
#include "Scripts/Engine/Core/InvariantText.h"

#include <atomic>

namespace TrelmEngine::Events
{
using Tarnix::ArrayOf;
using Tarnix::List;

void RaiseNullReference()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
}

std::string TextOf(Tarnix::String* text)
{
    return Tarnix::Utf8Of(text);
}

void BoundCallBase::Invoke(ArrayOf<Tarnix::Object*>*)
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "BoundCallBase.Invoke is abstract");
}

bool BoundCallBase::Matches(Tarnix::Object*, Tarnix::MethodInfo*)
{
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "BoundCallBase.Matches is abstract");
}

void BoundCallBase::Ctor(Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    if (!target)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("target"));
    if (!method)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("function"));
}

bool BoundCallBase::AllowsInvoke(Tarnix::Delegate* action)
{
    if (!action)
        RaiseNullReference();
    Tarnix::Object* target = action->GetTarget();
    // The wrapper of a destroyed engine object is still a non-null pointer, so the engine's own
    // comparison with null decides here. A null target, or one of another class, goes straight to
    // true.
    if (target && target->GetClass()->HasParent(TrelmEngine::Object::StaticClass()))
        return TrelmEngine::Object::op_Inequality(static_cast<TrelmEngine::Object*>(target), nullptr);
    return true;
}

void BoundCallBase::CheckArgumentType(Tarnix::Object* value, Tarnix::Class* type)
{
    if (!value)
        return;
    // A value type needs a box that unboxes as that type, while a reference type takes an object
    // of any class assignable to it, so a derived object passes for its base.
    const bool fits = type->IsValueType() ? Tarnix::CanUnboxAs(value, type) : type->IsAssignableFrom(value->GetClass());
    if (fits)
        return;
    Tarnix::String* message = InvariantText::Format(EventTexts::kArgumentTypeFormat, {value->GetClass()->GetTypeObject(), type->GetTypeObject()});
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), TextOf(message).c_str());
}

Tarnix::MulticastDelegate* ExchangedAction(Tarnix::MulticastDelegate* seen, Tarnix::Class* fieldClass, Tarnix::MulticastDelegate* change, bool add)
{
    Tarnix::MulticastDelegate* changed = add ? Tarnix::MulticastDelegate::Combine(seen, change) : Tarnix::MulticastDelegate::Remove(seen, change);
    // The cast comes before ExchangeAction installs the result, so a delegate of the wrong class
    // raises while the field keeps its old value.
    return static_cast<Tarnix::MulticastDelegate*>(CastClass(changed, fieldClass));
}

bool ActionMatches(Tarnix::Delegate* action, Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    if (!action)
        RaiseNullReference();
    // Targets are compared by identity: two equal but separate objects do not match. The
    // reflection object is first resolved to the runtime method, the form in which the delegate
    // holds it.
    return action->GetTarget() == target && action->GetMethod() == Tarnix::GetMethodFromInfo(method);
}

Tarnix::MulticastDelegate* BindAction(Tarnix::Class* actionClass, Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    Tarnix::Delegate* bound = Tarnix::CreateDelegate(actionClass, target, Tarnix::GetMethodFromInfo(method));
    return static_cast<Tarnix::MulticastDelegate*>(CastClass(bound, actionClass));
}

// --- BoundCall<> -------------------------------------------------------------------------------

void BoundCall<>::Ctor(Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    BoundCallBase::Ctor(target, method);
    // AddAction combines with whatever m_Action already holds instead of overwriting it, so both
    // constructors rely on the field being null in a new object.
    AddAction(static_cast<TrelmAction<>*>(BindAction(TrelmAction<>::StaticClass(), target, method)));
}

void BoundCall<>::Ctor(TrelmAction<>* action)
{
    BoundCallBase::Ctor();
    AddAction(action);
}

void BoundCall<>::Invoke(ArrayOf<Tarnix::Object*>*)
{
    // A TrelmAction<> takes no arguments, so the array is never read and may be null or of any
    // length.
    Invoke();
}

void BoundCall<>::Invoke()
{
    // A call whose engine target is destroyed is skipped silently. A null delegate raises inside
    // AllowsInvoke, before it could be dereferenced here.
    if (AllowsInvoke(m_Action))
        m_Action->Invoke();
}

bool BoundCall<>::Matches(Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    return ActionMatches(m_Action, target, method);
}

void BoundCall<>::AddAction(TrelmAction<>* action)
{
    ExchangeAction(m_Action, TrelmAction<>::StaticClass(), action, true);
}

void BoundCall<>::RemoveAction(TrelmAction<>* action)
{
    ExchangeAction(m_Action, TrelmAction<>::StaticClass(), action, false);
}

namespace
{
BoundCall<>* NewBoundCall()
{
    auto* call = static_cast<BoundCall<>*>(BoundCall<>::StaticClass()->NewObject());
    // A failed allocation arrives as null and becomes an exception here, so both New overloads can
    // use the result unchecked.
    if (!call)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    return call;
}

List<BoundCallBase*>* NewCallList()
{
    List<BoundCallBase*>* list = List<BoundCallBase*>::New();
    if (!list)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    return list;
}
} // namespace

BoundCall<>* BoundCall<>::New(Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    BoundCall* call = NewBoundCall();
    call->Ctor(target, method);
    return call;
}

BoundCall<>* BoundCall<>::New(TrelmAction<>* action)
{
    BoundCall* call = NewBoundCall();
    call->Ctor(action);
    return call;
}

// --- BoundCallList -----------------------------------------------------------------------------

void BoundCallList::Ctor()
{
    m_StoredCalls = NewCallList();
    m_RuntimeCalls = NewCallList();
    m_ExecutingCalls = NewCallList();
    m_NeedsRebuild = true;
}

void BoundCallList::AddStoredCall(BoundCallBase* call)
{
    m_StoredCalls->Add(call);
    m_NeedsRebuild = true;
}

void BoundCallList::AddRuntimeCall(BoundCallBase* call)
{
    m_RuntimeCalls->Add(call);
    m_NeedsRebuild = true;
}

void BoundCallList::RemoveMatching(Tarnix::Object* target, Tarnix::MethodInfo* method)
{
    // Matches are collected before anything is removed. If a call raises while matching, as one
    // with a null delegate does, the runtime list is still whole.
    List<BoundCallBase*>* matching = NewCallList();
    for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
        if ((*m_RuntimeCalls)[i]->Matches(target, method))
            matching->Add((*m_RuntimeCalls)[i]);
    // Goes backwards because RemoveAt moves later entries down: with matches at 1 and 2, removing
    // 2 and then 1 skips nothing. The break is needed because after a removal index i names
    // another entry or the end of the list.
    for (int32_t i = m_RuntimeCalls->Count() - 1; i >= 0; --i)
        for (int32_t j = 0; j < matching->Count(); ++j)
            if ((*matching)[j] == (*m_RuntimeCalls)[i])
            {
                m_RuntimeCalls->RemoveAt(i);
                break;
            }
    m_NeedsRebuild = true;
}

void BoundCallList::ClearRuntime()
{
    m_RuntimeCalls->Clear();
    m_NeedsRebuild = true;
}

void BoundCallList::ClearStored()
{
    m_StoredCalls->Clear();
    m_NeedsRebuild = true;
}

List<BoundCallBase*>* BoundCallList::GatherCalls()
{
    // Changes to the stored or runtime calls leave the executing list alone until the next
    // gathering, so a walk over it is not disturbed by an add or remove. A new gathering after
    // such a change refills that same list in place.
    if (m_NeedsRebuild)
    {
        m_ExecutingCalls->Clear();
        for (int32_t i = 0; i < m_StoredCalls->Count(); ++i)
            m_ExecutingCalls->Add((*m_StoredCalls)[i]);
        for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
            m_ExecutingCalls->Add((*m_RuntimeCalls)[i]);
        m_NeedsRebuild = false;
    }
    return m_ExecutingCalls;
}
} // namespace TrelmEngine::Events
