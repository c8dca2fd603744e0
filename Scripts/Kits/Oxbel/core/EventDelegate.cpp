/*
 * Holds callbacks in one of two forms, a delegate kept as it is or a script component with a
 * method name, and runs them singly or as lists. The named form is resolved by reflection on first
 * use: Cache binds a method without parameters to a delegate and gives any other a record per
 * parameter, from which Execute gathers the arguments. Changing the target or the name drops what
 * was resolved, so the next use resolves again. The list functions avoid duplicates through Equals
 * and take one-shot entries out once they have run. Managed references are stored through
 * Collector::StoreReference.
 */
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"

#include <cstring>
#include <new>
#include <string>

namespace Oxbel
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The engine's own conversion is used instead of a null test, because a destroyed object can still
// have a non-null pointer.
bool Alive(TE::Object* object)
{
    return TE::Object::op_Implicit(object);
}

// The object as a script component, null when it is none.
TE::MonoBehaviour* AsScriptComponent(Tarnix::Object* object)
{
    return object && object->GetClass()->HasParent(TE::MonoBehaviour::StaticClass()) ? static_cast<TE::MonoBehaviour*>(object) : nullptr;
}

// Ordinal comparison of the UTF-16 units. Two nulls are the same text, but null and an empty
// string are not.
bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->GetLength() != b->GetLength())
        return false;
    return std::memcmp(a->GetChars(), b->GetChars(), sizeof(char16_t) * static_cast<size_t>(a->GetLength())) == 0;
}

// Stands for "no type known": the expected type of a new parameter and the type of one without a
// value or a living source.
Tarnix::TypeObject* VoidType()
{
    return Tarnix::ClassOf<void>()->GetTypeObject();
}

std::string TypeName(Tarnix::Object* object)
{
    return object->GetClass()->GetFullName();
}

void LogError(const std::string& message, Tarnix::Object* context)
{
    TE::Debug::LogError(Tarnix::String::New(message.c_str()), context);
}

// What a failure of a callback is logged as: its inner cause when it has one.
void LogFailure(Tarnix::Exception* failure)
{
    // Reflection wraps what a method raised, so logging the wrapper would hide the exception that
    // matters.
    TE::Debug::LogException(failure->m_InnerException ? failure->m_InnerException : failure);
}
} // namespace

// --- Parameter ----------------------------------------------------------------------------------

void EventDelegateParameter::Ctor()
{
    Collector::StoreReference(&expectedType, VoidType());
}

// Only records where the value comes from. The member is looked up on the first GetValue, so a
// wrong name shows no effect here.
void EventDelegateParameter::CtorWithSource(TE::Object* from, Tarnix::String* member)
{
    Ctor();
    Collector::StoreReference(&source, from);
    Collector::StoreReference(&memberName, member);
}

void EventDelegateParameter::CtorWithValue(Tarnix::Object* value)
{
    Ctor();
    Collector::StoreReference(&storedValue, value);
}

EventDelegateParameter* EventDelegateParameter::New()
{
    auto* parameter = static_cast<EventDelegateParameter*>(StaticClass()->NewObject());
    if (!parameter)
        throw std::bad_alloc();
    parameter->Ctor();
    return parameter;
}

// A stored value wins over the source. Otherwise the value is the named property, else the named
// public field, else the source object itself.
Tarnix::Object* EventDelegateParameter::GetValue()
{
    if (storedValue)
        return storedValue;
    if (!resolved)
    {
        // Set before the lookup, so a name that matches nothing is remembered as well and not
        // searched for on each read.
        resolved = true;
        cachedProperty = nullptr;
        cachedField = nullptr;
        if (Alive(source) && !Tarnix::IsNullOrEmpty(memberName))
        {
            const std::string name = Tarnix::Utf8Of(memberName);
            const Tarnix::Property property = Tarnix::FindProperty(source->GetClass(), name.c_str());
            cachedProperty = property.getter;
            // The field is only searched when no property has the name, so at most one of the two
            // pointers is set.
            if (!property)
                cachedField = Tarnix::FindPublicField(source->GetClass(), name.c_str());
        }
    }
    // A source destroyed since the lookup gives none.
    if (!Alive(source))
        return nullptr;
    if (cachedProperty)
    {
        // The getter is all that was cached, so a property holding just that is rebuilt for the
        // call.
        Tarnix::Property property;
        property.getter = static_cast<const Tarnix::Method*>(cachedProperty);
        return Tarnix::GetValueBoxed(property, source);
    }
    if (cachedField)
        return Tarnix::GetValueBoxed(static_cast<const Tarnix::Field*>(cachedField), source);
    // Reached without a member name or when the name matched nothing: the source is passed as the
    // argument.
    return source;
}

void EventDelegateParameter::SetValue(Tarnix::Object* value)
{
    // Storing null makes GetValue read from the source again.
    Collector::StoreReference(&storedValue, value);
}

// Answers the class of the stored value or of the source object; the named member's type is not
// looked at.
Tarnix::TypeObject* EventDelegateParameter::GetType()
{
    if (storedValue)
        return storedValue->GetClass()->GetTypeObject();
    if (!Alive(source))
        return VoidType();
    return source->GetClass()->GetTypeObject();
}

// --- Entry ---------------------------------------------------------------------------------------

EventDelegate* EventDelegate::New()
{
    auto* entry = static_cast<EventDelegate*>(StaticClass()->NewObject());
    if (!entry)
        throw std::bad_alloc();
    return entry;
}

// A callback that is null or has no method leaves the new entry empty; the entry itself is still
// returned.
EventDelegate* EventDelegate::New(Callback* callback)
{
    EventDelegate* entry = New();
    entry->Set(callback);
    return entry;
}

EventDelegate* EventDelegate::New(TE::MonoBehaviour* target, Tarnix::String* methodName)
{
    EventDelegate* entry = New();
    entry->CtorWithTarget(target, methodName);
    return entry;
}

// Takes a new component and name and forgets everything resolved for the old pair, including the
// parameter records, whose number and types belonged to the old method.
void EventDelegate::CtorWithTarget(TE::MonoBehaviour* newTarget, Tarnix::String* newMethodName)
{
    Collector::StoreReference(&target, newTarget);
    Collector::StoreReference(&methodName, newMethodName);
    Invalidate();
    Collector::StoreReference(&cachedArguments, nullptr);
}

// Keeps target, methodName and oneShot, and turns a raw entry into a named one. The argument array
// stays, because Execute compares its length before using it again.
void EventDelegate::Invalidate()
{
    Collector::StoreReference(&cachedCallback, nullptr);
    isRawDelegate = false;
    isCached = false;
    Collector::StoreReference(&parameters, nullptr);
    cachedMethod = nullptr;
    cachedParameterInfos = nullptr;
}

// The method name is kept and will be resolved on the new component's class.
void EventDelegate::SetTarget(TE::MonoBehaviour* value)
{
    Collector::StoreReference(&target, value);
    Invalidate();
}

void EventDelegate::SetMethodName(Tarnix::String* value)
{
    Collector::StoreReference(&methodName, value);
    Invalidate();
}

// Resolving comes first because it creates the records. The result is null for a raw delegate and
// for a method that takes no parameters.
Tarnix::ArrayOf<EventDelegateParameter*>* EventDelegate::GetParameters()
{
    if (!isCached)
        Cache();
    return parameters;
}

bool EventDelegate::TargetAlive()
{
    return Alive(target);
}

// For a named entry this needs a living component and a name that is not empty. Whether the method
// was found does not count.
bool EventDelegate::GetIsValid()
{
    if (!isCached)
        Cache();
    if (isRawDelegate && cachedCallback)
        return true;
    return TargetAlive() && !Tarnix::IsNullOrEmpty(methodName);
}

// A raw delegate has no component to switch off, so it is enabled. Execute does not consult this;
// a caller that wants disabled components left out has to ask first.
bool EventDelegate::GetIsEnabled()
{
    if (!isCached)
        Cache();
    if (isRawDelegate && cachedCallback)
        return true;
    if (!TargetAlive())
        return false;
    return target->GetEnabled();
}

// Clearing comes first, so a callback that is not valid leaves the entry empty instead of keeping
// its old content. The oneShot flag is not touched.
void EventDelegate::Set(Callback* callback)
{
    Clear();
    if (!callback || !IsValid(callback))
        return;
    // A component's method is kept as target and name because those two fields are serialized,
    // while a delegate is not.
    if (TE::MonoBehaviour* component = AsScriptComponent(callback->GetTarget()))
    {
        // Stored by name: the entry resolves the method again on its first run.
        Collector::StoreReference(&target, component);
        Collector::StoreReference(&methodName, GetMethodName(callback));
        isRawDelegate = false;
        return;
    }
    // The delegate's target is no script component, so there is no pair to store. The flag keeps
    // Cache from looking for a name and lets Execute run without a living target.
    isRawDelegate = true;
    Collector::StoreReference(&cachedCallback, callback);
    Collector::StoreReference(&methodName, nullptr);
}

void EventDelegate::Set(TE::MonoBehaviour* newTarget, Tarnix::String* newMethodName)
{
    CtorWithTarget(newTarget, newMethodName);
}

// Goes further than Invalidate: target, name and the argument array are dropped too. Only oneShot
// survives.
void EventDelegate::Clear()
{
    Collector::StoreReference(&target, nullptr);
    Collector::StoreReference(&methodName, nullptr);
    Collector::StoreReference(&parameters, nullptr);
    Collector::StoreReference(&cachedCallback, nullptr);
    cachedMethod = nullptr;
    cachedParameterInfos = nullptr;
    Collector::StoreReference(&cachedArguments, nullptr);
    isRawDelegate = false;
    isCached = false;
}

// Turns target and name into something Execute can call. A failure is logged and not raised.
void EventDelegate::Cache()
{
    // Set before the early returns, so a missing method is logged once and not on every run.
    // Invalidate and Clear reset it.
    isCached = true;
    if (isRawDelegate)
        return;
    // A delegate that already matches the component and the name is kept, which saves the
    // reflection lookup.
    if (cachedCallback && TE::Object::CompareEngineObjects(AsScriptComponent(cachedCallback->GetTarget()), target) &&
        SameText(GetMethodName(cachedCallback), methodName))
        return;
    if (!TargetAlive() || Tarnix::IsNullOrEmpty(methodName))
        return;
    cachedMethod = nullptr;
    const std::string name = Tarnix::Utf8Of(methodName);
    const Tarnix::Method* method = Tarnix::FindMethodByName(target->GetClass(), name.c_str());
    if (!method)
    {
        LogError(Texts::kMissingMethodStart + name + Texts::kMissingMethodOn + TypeName(target), target);
        return;
    }
    cachedMethod = method;
    if (method->GetReturnType()->klass->GetValueSize() != 0)
    {
        LogError(TypeName(target) + Texts::kMemberSeparator + name + Texts::kMustReturnVoid, target);
        return;
    }
    const int32_t count = method->GetParameterCount();
    cachedParameterInfos = method;
    // Without parameters the method becomes a plain delegate, so later runs need neither records
    // nor an argument array.
    if (count == 0)
    {
        Collector::StoreReference(&cachedCallback, Tarnix::CreateDelegate(Callback::StaticClass(), target, method));
        Collector::StoreReference(&cachedArguments, nullptr);
        Collector::StoreReference(&parameters, nullptr);
        return;
    }
    Collector::StoreReference(&cachedCallback, nullptr);
    // Records in the right number are kept, since they may carry sources that were deserialized or
    // shared by Add. A method with two parameters and no records gets two new ones.
    if (!parameters || parameters->GetLength() != count)
    {
        auto* records = Tarnix::ArrayOf<Parameter*>::New(count);
        if (!records)
            throw std::bad_alloc();
        // The array is stored in the entry before it is filled, so it is reachable while
        // Parameter::New allocates.
        Collector::StoreReference(&parameters, records);
        for (int32_t i = 0; i < count; ++i)
            Collector::StoreReference(&parameters->Data()[i], Parameter::New());
    }
    // Kept records are updated as well, because expectedType is not serialized and a loaded record
    // does not have it.
    for (int32_t i = 0; i < count; ++i)
        if (Parameter* record = parameters->Data()[i])
            Collector::StoreReference(&record->expectedType, method->GetParameterType(i)->klass->GetTypeObject());
}

// Answers whether a call was attempted: arguments that do not fit are logged and still give true.
// Exceptions of the callback pass on to the caller.
bool EventDelegate::Execute()
{
    if (!isCached)
        Cache();
    if (cachedCallback)
    {
        // A name-based entry whose component was destroyed calls nothing.
        if (!isRawDelegate && !TargetAlive())
            return false;
        // Covers raw delegates and methods without parameters; both skip the argument handling
        // below.
        cachedCallback->Invoke();
        return true;
    }
    const auto* method = static_cast<const Tarnix::Method*>(cachedMethod);
    if (!method || !TargetAlive())
        return false;
    if (!parameters || parameters->GetLength() == 0)
    {
        Tarnix::InvokeBoxed(method, target, nullptr);
        return true;
    }
    const int32_t count = parameters->GetLength();
    // The array is reused from run to run and replaced only when the number of parameters has
    // changed.
    if (!cachedArguments || cachedArguments->GetLength() != count)
    {
        auto* arguments = Tarnix::ArrayOf<Tarnix::Object*>::New(count);
        if (!arguments)
            throw std::bad_alloc();
        Collector::StoreReference(&cachedArguments, arguments);
    }
    // Each value is read in order; a source's getter may run script code.
    Tarnix::ArrayOf<Tarnix::Object*>* arguments = cachedArguments;
    // Both arrays are held in locals, because a getter or the method itself may change this entry.
    // The loops then still work on arrays of the length counted above.
    Tarnix::ArrayOf<Parameter*>* records = parameters;
    for (int32_t i = 0; i < count; ++i)
        Collector::StoreReference(&arguments->Data()[i], records->Data()[i] ? records->Data()[i]->GetValue() : nullptr);
    try
    {
        Tarnix::InvokeBoxed(method, target, arguments);
    }
    catch (const Tarnix::ManagedException& raised)
    {
        // Misfits raise before the call; what the method raised comes wrapped and passes on.
        Tarnix::ArgumentException* misfit = raised.As<Tarnix::ArgumentException>();
        // Only a misfit of the arguments is handled here; anything else is rethrown unchanged.
        if (!misfit)
            throw;
        LogMisfit(misfit);
    }
    const int32_t declared = method->GetParameterCount();
    // Parameters marked in or out hand their value back to the record, where it is a stored value
    // and so comes before the source on the next run. Each slot is then emptied, so the array does
    // not keep the arguments alive between runs.
    for (int32_t i = 0; i < arguments->GetLength(); ++i)
    {
        const Tarnix::TypeRef* type = i < declared ? method->GetParameterType(i) : nullptr;
        if (type && (type->attributes & (Tarnix::ParamAttributes::In | Tarnix::ParamAttributes::Out)) && records->Data()[i])
            Collector::StoreReference(&records->Data()[i]->storedValue, arguments->Data()[i]);
        Collector::StoreReference(&arguments->Data()[i], nullptr);
    }
    return true;
}

// Builds one message with the failed method, the cause, the types the method declares and the
// types the records hold, so the two lists can be compared by position.
void EventDelegate::LogMisfit(Tarnix::Exception* failure)
{
    const auto* method = static_cast<const Tarnix::Method*>(cachedMethod);
    std::string message = Texts::kCallFailedStart;
    if (TargetAlive())
        message += TypeName(target) + Texts::kMemberSeparator;
    message += method->GetName();
    message += Texts::kCallFailedCause + Tarnix::Utf8Of(failure->GetMessage());
    message += Texts::kExpectedTypes;
    // The separator goes in front of each type but the first, so none trails at the end.
    for (int32_t i = 0; i < method->GetParameterCount(); ++i)
        message += std::string(i > 0 ? Texts::kTypeSeparator : "") + method->GetParameterType(i)->klass->GetFullName();
    if (method->GetParameterCount() == 0)
        message += Texts::kNoTypes;
    message += Texts::kReceivedTypes;
    const int32_t received = parameters ? parameters->GetLength() : 0;
    for (int32_t i = 0; i < received; ++i)
    {
        Parameter* record = parameters->Data()[i];
        // A null record is listed as void, which keeps the later types at their positions.
        Tarnix::Class* type = record ? Tarnix::GetClassFromTypeObject(record->GetType()) : Tarnix::ClassOf<void>();
        message += std::string(i > 0 ? Texts::kTypeSeparator : "") + type->GetFullName();
    }
    if (received == 0)
        message += Texts::kNoTypes;
    message += Texts::kCallFailedEnd;
    LogError(message, nullptr);
}

// Accepts null, a callback or another entry. Null equals an entry that is not valid, so a null
// test from script is true for an empty entry.
bool EventDelegate::Equals(Tarnix::Object* other)
{
    if (!other)
        return !GetIsValid();
    if (other->GetClass()->HasParent(Callback::StaticClass()))
    {
        auto* callback = static_cast<Callback*>(other);
        // The delegates are compared first because a raw entry has no target or name to go by. A
        // named entry need not be resolved yet, so component and method name decide next.
        if (cachedCallback && cachedCallback->Equals(callback))
            return true;
        return TE::Object::CompareEngineObjects(target, AsScriptComponent(callback->GetTarget())) &&
               SameText(methodName, GetMethodName(callback));
    }
    if (other->GetClass()->HasParent(StaticClass()))
    {
        auto* entry = static_cast<EventDelegate*>(other);
        return TE::Object::CompareEngineObjects(target, entry->target) && SameText(methodName, entry->methodName);
    }
    return false;
}

// One hash for all entries. Target and name can change while an entry is in a hashed collection,
// and entries that are equal must have equal hashes; the constant satisfies both.
int32_t EventDelegate::GetHashCode()
{
    static const int32_t s_Hash = Tarnix::String::New(Texts::kEntryHashText)->GetHashCode();
    return s_Hash;
}

// The namespace is cut at the last period: "Game.Panel" gives "Panel", followed by the method name
// or a placeholder. Without a living target a raw entry gives a fixed text and any other gives
// null.
Tarnix::String* EventDelegate::ToString()
{
    if (TargetAlive())
    {
        std::string type = TypeName(target);
        const size_t period = type.rfind('.');
        if (period != std::string::npos && period > 0)
            type = type.substr(period + 1);
        return Tarnix::String::New(
            (type + Texts::kEntrySeparator + (Tarnix::IsNullOrEmpty(methodName) ? std::string(Texts::kNoMethodName) : Tarnix::Utf8Of(methodName)))
                .c_str());
    }
    return isRawDelegate ? Tarnix::String::New(Texts::kRawEntry) : nullptr;
}

// --- Lists ---------------------------------------------------------------------------------------

Tarnix::String* EventDelegate::GetMethodName(Callback* callback)
{
    // Null when there is no callback or no method, which SameText treats as equal to an entry
    // without a name.
    return callback && callback->GetMethod() ? Tarnix::String::New(callback->GetMethod()->GetName()) : nullptr;
}

bool EventDelegate::IsValid(Callback* callback)
{
    return callback && callback->GetMethod();
}

// Runs the entries in order and allows callbacks to add and remove entries meanwhile. The index
// therefore moves only at the end of a pass, once the list has been looked at again.
void EventDelegate::Execute(EntryList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->Count();)
    {
        EventDelegate* entry = list->m_Items->Data()[i];
        if (!entry)
        {
            ++i;
            continue;
        }
        try
        {
            entry->Execute();
        }
        catch (const Tarnix::ManagedException& raised)
        {
            // The failure is logged here so that the remaining entries still run. A one-shot entry
            // that failed is removed all the same.
            LogFailure(raised.GetException());
        }
        catch (const std::bad_alloc&)
        {
            LogFailure(Tarnix::GetOutOfMemoryException());
        }
        // The callback may have changed the list: the entry now at i runs next.
        if (i >= list->Count())
            break;
        // With A and B in the list, A removing itself puts B at index 0. The index stays, so B
        // runs next and is not passed over.
        if (list->m_Items->Data()[i] != entry)
            continue;
        // Removal moves the following entry to i, so the index advances only when the entry stays.
        if (entry->oneShot)
            list->RemoveAt(i);
        else
            ++i;
    }
}

// One valid entry is enough; the search stops at the first.
bool EventDelegate::IsValid(EntryList* list)
{
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (EventDelegate* entry = list->m_Items->Data()[i]; entry && entry->GetIsValid())
            return true;
    return false;
}

// Replaces the whole content of the list by one new entry, which is returned so the caller can set
// its parameters.
EventDelegate* EventDelegate::Set(EntryList* list, Callback* callback)
{
    if (!list)
        return nullptr;
    EventDelegate* entry = New(callback);
    list->Clear();
    list->Add(entry);
    return entry;
}

void EventDelegate::Set(EntryList* list, EventDelegate* entry)
{
    if (!list)
        return;
    list->Clear();
    list->Add(entry);
}

// An equal entry already in the list is returned as it is: its oneShot flag stays and the argument
// is ignored. Only a new entry takes the flag.
EventDelegate* EventDelegate::Add(EntryList* list, Callback* callback, bool oneShot)
{
    if (!list)
    {
        TE::Debug::LogWarning(Tarnix::String::New(Texts::kAddToNullList));
        return nullptr;
    }
    for (int32_t i = 0; i < list->Count(); ++i)
        if (EventDelegate* entry = list->m_Items->Data()[i]; entry && entry->Equals(callback))
            return entry;
    EventDelegate* entry = New(callback);
    entry->oneShot = oneShot;
    list->Add(entry);
    return entry;
}

void EventDelegate::Add(EntryList* list, EventDelegate* entry)
{
    if (entry)
        Add(list, entry, entry->oneShot);
}

// Adds a copy, not the entry itself, so later changes to the entry's target or name do not reach
// the list.
void EventDelegate::Add(EntryList* list, EventDelegate* entry, bool oneShot)
{
    if (!entry)
        return;
    // Such an entry cannot be rebuilt from component and name, so its delegate is added instead.
    // That overload also warns about a null list.
    if (entry->isRawDelegate || !entry->TargetAlive() || Tarnix::IsNullOrEmpty(entry->methodName))
    {
        Add(list, entry->cachedCallback, oneShot);
        return;
    }
    if (!list)
    {
        TE::Debug::LogWarning(Tarnix::String::New(Texts::kAddToNullList));
        return;
    }
    for (int32_t i = 0; i < list->Count(); ++i)
        if (EventDelegate* existing = list->m_Items->Data()[i]; existing && existing->Equals(entry))
            return;
    EventDelegate* copy = New(entry->target, entry->methodName);
    copy->oneShot = oneShot;
    if (entry->parameters && entry->parameters->GetLength() > 0)
    {
        // The array is new but the records in it are the same objects, so a value set on one
        // entry's parameter is seen by both. The copy's own Cache keeps them if their number fits
        // the method.
        auto* shared = Tarnix::ArrayOf<Parameter*>::New(entry->parameters->GetLength());
        if (!shared)
            throw std::bad_alloc();
        for (int32_t i = 0; i < shared->GetLength(); ++i)
            Collector::StoreReference(&shared->Data()[i], entry->parameters->Data()[i]);
        Collector::StoreReference(&copy->parameters, shared);
    }
    list->Add(copy);
}

// Removes the first match only and answers whether there was one. Returning at once means the loop
// never goes on over a list that has shifted.
bool EventDelegate::Remove(EntryList* list, Callback* callback)
{
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (EventDelegate* entry = list->m_Items->Data()[i]; entry && entry->Equals(callback))
        {
            list->RemoveAt(i);
            return true;
        }
    return false;
}

// Matches by component and method name, so an entry built separately removes the copy that Add put
// in the list.
bool EventDelegate::Remove(EntryList* list, EventDelegate* entry)
{
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (EventDelegate* existing = list->m_Items->Data()[i]; existing && existing->Equals(entry))
        {
            list->RemoveAt(i);
            return true;
        }
    return false;
}
} // namespace Oxbel

namespace Oxbel
{
// Makes the entry and its two nested types known to the runtime. The outer class is created first,
// because the nested ones are built inside it, and its members follow through Extend, since some
// of them have the nested types.
void RegisterEventDelegate(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Entry = EventDelegate;
    using Parameter = EventDelegateParameter;
    using TE::SerializeField;
    // Private fields with these flags also get SerializeField below, which has them saved although
    // they are private.
    constexpr uint16_t kStored = FieldAttributes::Private;
    // Resolved state is left out of serialization: pointers and delegates mean nothing after
    // loading, and Cache or GetValue finds them again.
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The reflection pointers are registered as IntPtr, so the runtime sees plain values and not
    // references to managed objects.
    const TypeRef* pointer = GetClassType(ClassOf<IntPtr>());
    Class* entry = ClassBuilder<Entry>(game, "", "EventDelegate", RH::kSerializableRecord);
    ClassBuilder<EventDelegateCallback>(entry, "Callback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &EventDelegateCallback::Invoke);
    ClassBuilder<EventDelegateParameter>(entry, "Parameter", TypeAttributes::NestedPublic | TypeAttributes::Serializable)
        .Field("source", &Parameter::source)
        .Field("memberName", &Parameter::memberName)
        .Field("storedValue", &Parameter::storedValue, kCache)
        .Field("expectedType", &Parameter::expectedType, kCache)
        .Field("resolved", &Parameter::resolved, kCache)
        .FieldAs("cachedProperty", &Parameter::cachedProperty, pointer, kCache)
        .FieldAs("cachedField", &Parameter::cachedField, pointer, kCache)
        .Constructor<&Parameter::Ctor>()
        .Method(".ctor", &Parameter::CtorWithSource, RH::kConstructor)
        .Method(".ctor", &Parameter::CtorWithValue, RH::kConstructor)
        .Method("get_value", &Parameter::GetValue, RH::kAccessor)
        .Method("set_value", &Parameter::SetValue, RH::kAccessor)
        .Method("get_type", &Parameter::GetType, RH::kAccessor);
    // A field's name here is the name it is serialized under, so renaming one loses the values
    // already saved. Overloads share a name, and the signature given to Member or Static picks the
    // C++ function.
    ClassBuilder<Entry>::Extend(entry)
        .Field("target", &Entry::target, kStored).MemberAttribute<SerializeField>()
        .Field("methodName", &Entry::methodName, kStored).MemberAttribute<SerializeField>()
        .Field("parameters", &Entry::parameters, kStored).MemberAttribute<SerializeField>()
        .Field("oneShot", &Entry::oneShot)
        .Field("cachedCallback", &Entry::cachedCallback, kCache)
        .Field("isRawDelegate", &Entry::isRawDelegate, kCache)
        .Field("isCached", &Entry::isCached, kCache)
        .FieldAs("cachedMethod", &Entry::cachedMethod, pointer, kCache)
        .FieldAs("cachedParameterInfos", &Entry::cachedParameterInfos, pointer, kCache)
        .Field("cachedArguments", &Entry::cachedArguments, kCache)
        .Constructor<&Entry::Ctor>()
        .Method(".ctor", &Entry::CtorWithCallback, RH::kConstructor)
        .Method(".ctor", &Entry::CtorWithTarget, RH::kConstructor)
        .Method("get_target", &Entry::GetTarget, RH::kAccessor)
        .Method("set_target", &Entry::SetTarget, RH::kAccessor)
        .Method("get_methodName", RH::Member<Entry, String*()>(&Entry::GetMethodName), RH::kAccessor)
        .Method("set_methodName", &Entry::SetMethodName, RH::kAccessor)
        .Method("get_parameters", &Entry::GetParameters, RH::kAccessor)
        .Method("get_isValid", &Entry::GetIsValid, RH::kAccessor)
        .Method("get_isEnabled", &Entry::GetIsEnabled, RH::kAccessor)
        .Method("Set", RH::Member<Entry, void(EventDelegateCallback*)>(&Entry::Set))
        .Method("Set", RH::Member<Entry, void(TE::MonoBehaviour*, String*)>(&Entry::Set))
        .Method("Clear", &Entry::Clear)
        .Method("Execute", RH::Member<Entry, bool()>(&Entry::Execute))
        .Method("Equals", &Entry::Equals, RH::kOverride)
        .Method("GetHashCode", &Entry::GetHashCode, RH::kOverride)
        .Method("ToString", &Entry::ToString, RH::kOverride)
        .Method("GetMethodName", RH::Static<String*(EventDelegateCallback*)>(&Entry::GetMethodName))
        .Method("IsValid", RH::Static<bool(EventDelegateCallback*)>(&Entry::IsValid))
        .Method("Execute", RH::Static<void(Entry::EntryList*)>(&Entry::Execute))
        .Method("IsValid", RH::Static<bool(Entry::EntryList*)>(&Entry::IsValid))
        .Method("Set", RH::Static<Entry*(Entry::EntryList*, EventDelegateCallback*)>(&Entry::Set))
        .Method("Set", RH::Static<void(Entry::EntryList*, Entry*)>(&Entry::Set))
        .Method("Add", RH::Static<Entry*(Entry::EntryList*, EventDelegateCallback*)>(&Entry::Add))
        .Method("Add", RH::Static<Entry*(Entry::EntryList*, EventDelegateCallback*, bool)>(&Entry::Add))
        .Method("Add", RH::Static<void(Entry::EntryList*, Entry*)>(&Entry::Add))
        .Method("Add", RH::Static<void(Entry::EntryList*, Entry*, bool)>(&Entry::Add))
        .Method("Remove", RH::Static<bool(Entry::EntryList*, EventDelegateCallback*)>(&Entry::Remove))
        .Method("Remove", RH::Static<bool(Entry::EntryList*, Entry*)>(&Entry::Remove));
}
} // namespace Oxbel
