// The registration of the event machinery: the delegates, the bound calls, the stored listeners,
// the events, and the typed instances the system raises (the value-type ones and the shared
// bodies of reference arguments).
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine::Events
{
namespace
{
constexpr const char* kNamespace = "TrelmEngine.Events";
// Slot i holds the definition with i + 1 type parameters. The slots stay null until
// RegisterEventDefinitions has filled them, and so does what the getters at the end of the
// namespace return.
Tarnix::Class* s_ActionDefinitions[4] = {};
Tarnix::Class* s_BoundCallDefinitions[4] = {};
Tarnix::Class* s_EventDefinitions[4] = {};
Tarnix::Class* s_CachedArgumentCallDefinition = nullptr;

// Turns an arity into a slot: 1 reads index 0 and 4 reads index 3, while 0, 5 or a negative arity
// gives null instead of reading past the array. Arity 0 has no slot because the forms without
// arguments are ordinary classes, registered through ClassBuilder and not as generic definitions.
Tarnix::Class* Definition(Tarnix::Class* const* definitions, int32_t arity)
{
    return arity >= 1 && arity <= 4 ? definitions[arity - 1] : nullptr;
}

} // namespace

// Creates the open generic definitions and keeps them in the static slots, from which the getters
// hand them out. RegisterEvents does not call this, so whoever sets up the image has to run it as
// a step of its own.
void RegisterEventDefinitions(Tarnix::Image* core)
{
    using Tarnix::ClassFactory;
    using Tarnix::TypeAttributes::Public;
    using Tarnix::TypeAttributes::Serializable;
    // The three name tables run in parallel. The number behind the backtick is the .NET mark for
    // the count of type parameters and has to agree with the i + 1 passed below: i = 2 creates
    // "TrelmAction`3" with three parameters.
    const char* actions[] = {"TrelmAction`1", "TrelmAction`2", "TrelmAction`3", "TrelmAction`4"};
    const char* calls[] = {"BoundCall`1", "BoundCall`2", "BoundCall`3", "BoundCall`4"};
    const char* events[] = {"TrelmEvent`1", "TrelmEvent`2", "TrelmEvent`3", "TrelmEvent`4"};
    for (int32_t i = 0; i < 4; ++i)
    {
        s_ActionDefinitions[i] = ClassFactory::CreateGenericDefinition(core, kNamespace, actions[i], i + 1, Public | Tarnix::TypeAttributes::Sealed);
        s_BoundCallDefinitions[i] = ClassFactory::CreateGenericDefinition(core, kNamespace, calls[i], i + 1, Public);
        // Of the three families only the events are marked serializable, because an event can be a
        // saved field of a script. Delegates and bound calls exist at run time only.
        s_EventDefinitions[i] = ClassFactory::CreateGenericDefinition(core, kNamespace, events[i], i + 1, Public | Serializable);
    }
    // A cached call has one stored value, hence one type parameter and a single pointer where the
    // others need an array.
    s_CachedArgumentCallDefinition = ClassFactory::CreateGenericDefinition(core, kNamespace, "CachedArgumentCall`1", 1, Public);
    // The delegate without arguments is a plain class, so it is built in full here. The signature
    // given to Member selects the Invoke overload to register. BoundCall<> and TrelmEvent<> name
    // this type in their own signatures later.
    Tarnix::ClassBuilder<TrelmAction<>>(core, kNamespace, "TrelmAction", Public | Tarnix::TypeAttributes::Sealed)
        .Method("Invoke", RegistrationHelpers::Member<TrelmAction<>, void()>(&TrelmAction<>::Invoke));
}

namespace
{

// Registers from the inside out: the two enumerations, then the arguments, then the listener that
// has fields of those types, then the group that lists the listeners. A new field type belongs
// above the class that uses it.
void RegisterListenerClasses(Tarnix::Image* core)
{
    using namespace Tarnix;
    constexpr uint32_t kSerializableClass = TypeAttributes::Public | TypeAttributes::Serializable;
    // Each field registered with this also carries SerializeField. The state that must not be
    // saved uses kRuntimeOnly in the call and event classes instead.
    constexpr uint16_t kStored = FieldAttributes::Private;
    ClassBuilder<ListenerMode>(core, kNamespace, "ListenerMode");
    ClassBuilder<ListenerCallState>(core, kNamespace, "ListenerCallState");
    // One field for each kind of stored value, plus the type name that goes with the object
    // argument. The callback interface at the end is what connects OnBeforeSerialize and
    // OnAfterDeserialize to saving and loading, so the methods alone would not be enough.
    ClassBuilder<StoredArguments>(core, kNamespace, "StoredArguments", kSerializableClass)
        .Field("objectArgument", &StoredArguments::m_ObjectArgument, kStored).MemberAttribute<SerializeField>()
        .Field("objectArgumentTypeName", &StoredArguments::m_ObjectArgumentTypeName, kStored).MemberAttribute<SerializeField>()
        .Field("intArgument", &StoredArguments::m_IntArgument, kStored).MemberAttribute<SerializeField>()
        .Field("floatArgument", &StoredArguments::m_FloatArgument, kStored).MemberAttribute<SerializeField>()
        .Field("stringArgument", &StoredArguments::m_StringArgument, kStored).MemberAttribute<SerializeField>()
        .Field("boolArgument", &StoredArguments::m_BoolArgument, kStored).MemberAttribute<SerializeField>()
        .Constructor<&StoredArguments::Ctor>()
        .Method("get_objectArgument", &StoredArguments::GetObjectArgument, RegistrationHelpers::kAccessor)
        .Method("get_objectArgumentTypeName", &StoredArguments::GetObjectArgumentTypeName, RegistrationHelpers::kAccessor)
        .Method("get_intArgument", &StoredArguments::GetIntArgument, RegistrationHelpers::kAccessor)
        .Method("get_floatArgument", &StoredArguments::GetFloatArgument, RegistrationHelpers::kAccessor)
        .Method("get_stringArgument", &StoredArguments::GetStringArgument, RegistrationHelpers::kAccessor)
        .Method("get_boolArgument", &StoredArguments::GetBoolArgument, RegistrationHelpers::kAccessor)
        .Method("NormalizeTypeName", &StoredArguments::NormalizeTypeName, RegistrationHelpers::kInternal)
        .Method("OnBeforeSerialize", &StoredArguments::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &StoredArguments::OnAfterDeserialize)
        .Interface<ISerializationCallbackReceiver>();
    // MakeRuntimeCall is left out on purpose: its signature takes the event, whose class does not
    // exist yet at this point. ExtendListenerClasses adds it afterwards.
    ClassBuilder<StoredListener>(core, kNamespace, "StoredListener", kSerializableClass)
        .Field("target", &StoredListener::m_Target, kStored).MemberAttribute<SerializeField>()
        .Field("methodName", &StoredListener::m_MethodName, kStored).MemberAttribute<SerializeField>()
        .Field("mode", &StoredListener::m_Mode, kStored).MemberAttribute<SerializeField>()
        .Field("arguments", &StoredListener::m_Arguments, kStored).MemberAttribute<SerializeField>()
        .Field("callState", &StoredListener::m_CallState, kStored).MemberAttribute<SerializeField>()
        .Constructor<&StoredListener::Ctor>()
        .Method("get_target", &StoredListener::GetTarget, RegistrationHelpers::kAccessor)
        .Method("get_methodName", &StoredListener::GetMethodName, RegistrationHelpers::kAccessor)
        .Method("get_mode", &StoredListener::GetMode, RegistrationHelpers::kAccessor)
        .Method("get_arguments", &StoredListener::GetArguments, RegistrationHelpers::kAccessor)
        .Method("IsComplete", &StoredListener::IsComplete)
        .Method("MakeObjectArgumentCall", &StoredListener::MakeObjectArgumentCall, RegistrationHelpers::kInternal);
    // The group lacks RegisterInto for the same reason as the listener lacks MakeRuntimeCall.
    ClassBuilder<StoredListenerGroup>(core, kNamespace, "StoredListenerGroup", kSerializableClass)
        .Field("listeners", &StoredListenerGroup::m_Listeners, kStored).MemberAttribute<SerializeField>()
        .Constructor<&StoredListenerGroup::Ctor>();
}

// The listeners' members that take the event, which holds the listeners.
void ExtendListenerClasses()
{
    using Tarnix::ClassBuilder;
    // Extend reopens a class that is already registered. The event has a field of the group's type
    // while the listeners have methods that take the event, so neither side can be completed
    // first; adding these two methods late breaks the cycle.
    ClassBuilder<StoredListener>::Extend(StoredListener::StaticClass()).Method("MakeRuntimeCall", &StoredListener::MakeRuntimeCall);
    ClassBuilder<StoredListenerGroup>::Extend(StoredListenerGroup::StaticClass()).Method("RegisterInto", &StoredListenerGroup::RegisterInto);
}

// The abstract base comes first, then the call without arguments that overrides it, then the list
// that holds calls of either kind.
void RegisterCallClasses(Tarnix::Image* core)
{
    using namespace Tarnix;
    using RegistrationHelpers::kConstructor;
    using RegistrationHelpers::Member;
    constexpr uint16_t kAbstract = MethodAttributes::Public;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kRuntimeOnly = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // There are two constructors: a bare one, and one that takes target and method. The second is
    // named through Member because the address of an overloaded function is ambiguous until a
    // signature is given.
    ClassBuilder<BoundCallBase>(core, kNamespace, "BoundCallBase", TypeAttributes::Public | TypeAttributes::Abstract)
        .AbstractMethod<void(ArrayOf<Tarnix::Object*>*)>("Invoke", kAbstract)
        .AbstractMethod<bool(Tarnix::Object*, MethodInfo*)>("Matches", kAbstract)
        .Constructor<&BoundCallBase::Ctor>()
        .Method(".ctor", Member<BoundCallBase, void(Tarnix::Object*, MethodInfo*)>(&BoundCallBase::Ctor), kConstructor)
        .Method("AllowsInvoke", &BoundCallBase::AllowsInvoke)
        .GenericMethodDefinition<void(Tarnix::Object*)>("CheckArgumentType");
    // Both constructors and both Invoke methods share a name, so each entry spells out its
    // signature. The Invoke over an object array overrides the base's abstract one and serves
    // callers that know only BoundCallBase; the one without parameters is the direct path, which
    // needs no array.
    ClassBuilder<BoundCall<>>(core, kNamespace, "BoundCall")
        .Field("action", &BoundCall<>::m_Action, FieldAttributes::Private)
        .Method(".ctor", Member<BoundCall<>, void(Tarnix::Object*, MethodInfo*)>(&BoundCall<>::Ctor), kConstructor)
        .Method(".ctor", Member<BoundCall<>, void(TrelmAction<>*)>(&BoundCall<>::Ctor), kConstructor)
        .Method("Invoke", Member<BoundCall<>, void(ArrayOf<Tarnix::Object*>*)>(&BoundCall<>::Invoke), kVirtual)
        .Method("Invoke", Member<BoundCall<>, void()>(&BoundCall<>::Invoke))
        .Method("Matches", &BoundCall<>::Matches, kVirtual)
        .Method("AddAction", &BoundCall<>::AddAction)
        .Method("RemoveAction", &BoundCall<>::RemoveAction);
    // Stored and runtime calls are kept apart so that one kind can be cleared without the other,
    // and a third list holds what a raise runs. None of it is serialized: stored calls can be made
    // again from the stored listeners, and runtime calls belong to live delegates.
    ClassBuilder<BoundCallList>(core, kNamespace, "BoundCallList")
        .Field("storedCalls", &BoundCallList::m_StoredCalls, kRuntimeOnly)
        .Field("runtimeCalls", &BoundCallList::m_RuntimeCalls, kRuntimeOnly)
        .Field("executingCalls", &BoundCallList::m_ExecutingCalls, kRuntimeOnly)
        .Field("needsRebuild", &BoundCallList::m_NeedsRebuild, kRuntimeOnly)
        .Constructor<&BoundCallList::Ctor>()
        .Method("AddStoredCall", &BoundCallList::AddStoredCall)
        .Method("AddRuntimeCall", &BoundCallList::AddRuntimeCall)
        .Method("RemoveMatching", &BoundCallList::RemoveMatching)
        .Method("ClearRuntime", &BoundCallList::ClearRuntime)
        .Method("ClearStored", &BoundCallList::ClearStored)
        .Method("GatherCalls", &BoundCallList::GatherCalls);
}

// Needs the call list and the listener group to be registered already, since the base class has a
// field of each type.
void RegisterEventClasses(Tarnix::Image* core)
{
    using namespace Tarnix;
    using RegistrationHelpers::Member;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kRuntimeOnly = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Of the three fields only storedListeners is saved. The calls and their dirty flag are
    // derived from it, and the deserialization callback gives the event its chance to have them
    // rebuilt after a load.
    ClassBuilder<TrelmEventBase>(core, kNamespace, "TrelmEventBase", TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Serializable)
        .Field("calls", &TrelmEventBase::m_Calls, kRuntimeOnly)
        .Field("storedListeners", &TrelmEventBase::m_StoredListeners, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("callsDirty", &TrelmEventBase::m_CallsDirty, kRuntimeOnly)
        .Constructor<&TrelmEventBase::Ctor>()
        .AbstractMethod<MethodInfo*(String*, Tarnix::Object*)>("ResolveEventMethod", kVirtual)
        .AbstractMethod<BoundCallBase*(Tarnix::Object*, MethodInfo*)>("MakeBoundCall", kVirtual)
        .Method("AttachCall", &TrelmEventBase::AttachCall)
        .Method("DetachListener", &TrelmEventBase::DetachListener)
        .Method("DetachAllListeners", &TrelmEventBase::DetachAllListeners)
        .Method("GatherCalls", &TrelmEventBase::GatherCalls)
        .Method("RebuildStoredListenersIfDirty", &TrelmEventBase::RebuildStoredListenersIfDirty)
        .Method("MarkStoredListenersDirty", &TrelmEventBase::MarkStoredListenersDirty)
        .Method("OnBeforeSerialize", &TrelmEventBase::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &TrelmEventBase::OnAfterDeserialize)
        .Method("ResolveStoredMethod", &TrelmEventBase::ResolveStoredMethod)
        .Method("ResolveMethod", &TrelmEventBase::ResolveMethod)
        .Method("LookUpMethod", &TrelmEventBase::LookUpMethod)
        .Method("ToString", &TrelmEventBase::ToString, RegistrationHelpers::kOverride)
        .Interface<ISerializationCallbackReceiver>();
    // MakeBoundCall appears twice: a static one that wraps an existing delegate, and a virtual one
    // that binds a target and a method. Static and Member tell the two overloads apart. The
    // invokeArgs array is a cache and therefore not serialized.
    ClassBuilder<TrelmEvent<>>(core, kNamespace, "TrelmEvent", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("invokeArgs", &TrelmEvent<>::m_InvokeArgs, kRuntimeOnly)
        .Constructor<&TrelmEvent<>::Ctor>()
        .Method("Subscribe", &TrelmEvent<>::Subscribe)
        .Method("MakeBoundCall", RegistrationHelpers::Static<BoundCallBase*(TrelmAction<>*)>(&TrelmEvent<>::MakeBoundCall))
        .Method("ResolveEventMethod", &TrelmEvent<>::ResolveEventMethod, kVirtual)
        .Method("MakeBoundCall", Member<TrelmEvent<>, BoundCallBase*(Tarnix::Object*, MethodInfo*)>(&TrelmEvent<>::MakeBoundCall), kVirtual)
        .Method("Invoke", &TrelmEvent<>::Invoke);
}

// The typed instances of the system: every reference argument runs the shared body over
// Canon<N>, every 32-bit enumeration the one over EnumCanon<N>, other value types their own.
void RegisterTypedInstances()
{
    using Tarnix::Canon;
    using Tarnix::EnumCanon;
    using SceneManagement::LoadSceneMode;
    using SceneManagement::Scene;
    // The returned classes are dropped; the calls are made so that each instance's class exists. A
    // new value-type argument needs a line of its own here, whereas a new reference type is
    // covered by the Canon lines.
    TrelmEvent<bool>::StaticClass();
    TrelmEvent<int32_t>::StaticClass();
    TrelmEvent<float>::StaticClass();
    TrelmEvent<Color>::StaticClass();
    TrelmEvent<Vector2>::StaticClass();
    // The number in Canon or EnumCanon is the position of the argument, counted from 0. An event
    // over a string and one over an engine object both use this line, and a reference in second
    // place is Canon<1>.
    TrelmEvent<Canon<0>*>::StaticClass();
    TrelmEvent<Canon<0>*, Canon<1>*>::StaticClass();
    TrelmEvent<Canon<0>*, EnumCanon<1>>::StaticClass();
    TrelmEvent<EnumCanon<0>, Canon<1>*, Canon<2>*>::StaticClass();
    TrelmEvent<Canon<0>*, Canon<1>*, Canon<2>*>::StaticClass();
    TrelmEvent<Canon<0>*, Canon<1>*, Canon<2>*, Canon<3>*>::StaticClass();
    // These are delegates only; the scene types get no event and no cached call.
    TrelmAction<Scene>::StaticClass();
    TrelmAction<Scene, LoadSceneMode>::StaticClass();
    TrelmAction<Scene, Scene>::StaticClass();
    // The four instances cover the five modes with a stored value, since string and object
    // arguments are both references and share the last one.
    CachedArgumentCall<bool>::StaticClass();
    CachedArgumentCall<int32_t>::StaticClass();
    CachedArgumentCall<float>::StaticClass();
    CachedArgumentCall<Canon<0>*>::StaticClass();
}
} // namespace

// Gives null for an arity outside 1 to 4, so callers have to test the result before they
// instantiate it.
Tarnix::Class* GetActionDefinition(int32_t arity)
{
    return Definition(s_ActionDefinitions, arity);
}

Tarnix::Class* GetBoundCallDefinition(int32_t arity)
{
    return Definition(s_BoundCallDefinitions, arity);
}

Tarnix::Class* GetEventDefinition(int32_t arity)
{
    return Definition(s_EventDefinitions, arity);
}

Tarnix::Class* GetCachedArgumentCallDefinition()
{
    return s_CachedArgumentCallDefinition;
}

// Carries the type arguments of one instance over to another definition: with an event over (int,
// bool) and the bound-call definition of arity 2 it gives the bound call over (int, bool). The
// definition must be non-null and take as many parameters as the instance has arguments; neither
// is checked here.
Tarnix::Class* SameArgumentsInstance(Tarnix::Class* definition, const Tarnix::Class* instance)
{
    const auto& arguments = instance->GetGenericArguments();
    return Tarnix::MakeGenericInstance(definition, arguments.data(), static_cast<int32_t>(arguments.size()));
}

// The order matters: calls and listeners supply the field types of the events, the extension needs
// the event class for its signatures, and the typed instances come last, when the ordinary classes
// are all in place.
void RegisterEvents(Tarnix::Image* core)
{
    RegisterCallClasses(core);
    RegisterListenerClasses(core);
    RegisterEventClasses(core);
    ExtendListenerClasses();
    RegisterTypedInstances();
}
} // namespace TrelmEngine::Events
