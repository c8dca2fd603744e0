// The typed events and bound calls: event arguments, cached arguments on both paths, the
// argument array's checks, unsubscribing, and the shared body of reference type arguments made
// at run time.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Events/EventsTestTypes.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"

#include <gtest/gtest.h>

namespace EventsTest
{
using namespace TrelmEngine::Events;
using Tarnix::Canon;
using Calls = std::vector<std::string>;

namespace
{
struct TypedEventsTests : ::testing::Test
{
    void SetUp() override
    {
        RegisterTypes();
        Take();
    }
};

Tarnix::Class* Instance(Tarnix::Class* definition, std::initializer_list<Tarnix::Class*> arguments)
{
    return Tarnix::MakeGenericInstance(definition, arguments.begin(), static_cast<int32_t>(arguments.size()));
}

template<class A>
A* Bind(Tarnix::Class* actionClass, Tarnix::Object* target, const char* method)
{
    return static_cast<A*>(Tarnix::CreateDelegate(actionClass, target, MethodOf(target->GetClass(), method)));
}

Tarnix::ArrayOf<Tarnix::Object*>* ArgumentArray(std::initializer_list<Tarnix::Object*> elements)
{
    auto* array = Tarnix::ArrayOf<Tarnix::Object*>::New(static_cast<int32_t>(elements.size()));
    int32_t i = 0;
    for (Tarnix::Object* element : elements)
        array->Data()[i++] = element;
    return array;
}
} // namespace

TEST_F(TypedEventsTests, AnIntEventPassesItsArgumentAndCachedCallsTheirStoredValue)
{
    auto* empty = TrelmEvent<int32_t>::New();
    empty->Invoke(5);
    EXPECT_EQ(nullptr, empty->m_InvokeArgs);
    auto* event = TrelmEvent<int32_t>::New();
    Listener* target = NewListener(1);
    AddStored(event, target, "Move", ListenerMode::EventSignature);
    AddStored(event, target, "Move", ListenerMode::IntArgument)->m_Arguments->m_IntArgument = 40; // a BoundCall<int>: virtual path
    AddStored(event, target, "Scale", ListenerMode::FloatArgument)->m_Arguments->m_FloatArgument = 0.25f; // the array path
    AddStored(event, target, "Ping", ListenerMode::NoArgument);
    event->Subscribe(Bind<TrelmAction<int32_t>>(TrelmAction<int32_t>::StaticClass(), NewListener(2), "Move"));
    event->Subscribe(Bind<TrelmAction<int32_t>>(TrelmAction<int32_t>::StaticClass(), NewPlain(), "Move"));
    event->Invoke(7);
    EXPECT_EQ((Calls{"#1 move 7", "#1 move 40", "#1 scale 0.250000", "#1 ping", "#2 move 7", "plain move 7"}), Take());
    ASSERT_NE(nullptr, event->m_InvokeArgs);
    ASSERT_EQ(1, event->m_InvokeArgs->GetLength());
    EXPECT_EQ(7, Tarnix::UnboxAs<int32_t>(event->m_InvokeArgs->Data()[0]));
    Tarnix::ArrayOf<Tarnix::Object*>* array = event->m_InvokeArgs;
    event->Invoke(8);
    EXPECT_EQ(array, event->m_InvokeArgs);
    EXPECT_EQ(8, Tarnix::UnboxAs<int32_t>(array->Data()[0]));
    EXPECT_EQ(6u, Take().size());
}

TEST_F(TypedEventsTests, UnsubscribeRemovesEveryRuntimeListenerOfTheTargetAndMethod)
{
    auto* event = TrelmEvent<int32_t>::New();
    Listener* a = NewListener(1);
    auto* move = Bind<TrelmAction<int32_t>>(TrelmAction<int32_t>::StaticClass(), a, "Move");
    event->Subscribe(move);
    event->Subscribe(Bind<TrelmAction<int32_t>>(TrelmAction<int32_t>::StaticClass(), NewListener(2), "Move"));
    event->Subscribe(Bind<TrelmAction<int32_t>>(TrelmAction<int32_t>::StaticClass(), a, "Move"));
    AddStored(event, a, "Move", ListenerMode::EventSignature);
    event->Unsubscribe(move);
    event->Invoke(1);
    EXPECT_EQ((Calls{"#1 move 1", "#2 move 1"}), Take()); // the stored one stays
    EXPECT_EQ(0u, Raised([&] { event->Unsubscribe(nullptr); }).find("System.NullReferenceException"));
}

// The argument array path: the count first (even for a destroyed target), then each element's
// type, then liveness; a null for a value parameter passes the check and fails unboxing.
TEST_F(TypedEventsTests, TheArgumentArrayIsCheckedBeforeTheListenerRuns)
{
    Listener* target = NewListener(1);
    auto* call = static_cast<BoundCall<int32_t>*>(BoundCall<int32_t>::StaticClass()->NewObject());
    call->Ctor(target, InfoOf(Listener::StaticClass(), "Move"));
    const std::string countMessage = std::string("System.ArgumentException: ") + EventTexts::kArgumentCountMessage;
    const struct
    {
        const char* name;
        Tarnix::ArrayOf<Tarnix::Object*>* arguments;
        bool destroyed;
        std::string raised;
        Calls calls;
    } rows[] = {
        {"fits", ArgumentArray({Tarnix::Box<int32_t>(3)}), false, "", {"#1 move 3"}},
        {"destroyed target", ArgumentArray({Tarnix::Box<int32_t>(3)}), true, "", {}},
        {"too many, destroyed", ArgumentArray({Tarnix::Box<int32_t>(3), nullptr}), true, countMessage, {}},
        {"none", ArgumentArray({}), false, countMessage, {}},
        {"wrong type", ArgumentArray({Tarnix::String::New("3")}), false,
         "System.ArgumentException: An argument of type System.String cannot be passed as System.Int32.", {}},
        {"a float box", ArgumentArray({Tarnix::Box<float>(3.0f)}), false,
         "System.ArgumentException: An argument of type System.Single cannot be passed as System.Int32.", {}},
        {"null for a value", ArgumentArray({nullptr}), false, "System.NullReferenceException", {}},
        {"null array", nullptr, false, "System.NullReferenceException", {}},
    };
    for (const auto& row : rows)
    {
        target->m_CachedPtr = row.destroyed ? nullptr : NewThing()->m_CachedPtr;
        const std::string raised = Raised([&] { call->Invoke(row.arguments); });
        EXPECT_EQ(0u, raised.find(row.raised)) << row.name << ": " << raised;
        EXPECT_EQ(row.raised.empty(), raised.empty()) << row.name;
        EXPECT_EQ(row.calls, Take()) << row.name;
    }
}

TEST_F(TypedEventsTests, CheckArgumentTypeLetsNullAndInstancesOfTheTypeThrough)
{
    const struct
    {
        Tarnix::Object* value;
        Tarnix::Class* type;
        bool passes;
    } rows[] = {
        {nullptr, Tarnix::ClassOf<int32_t>(), true},
        {Tarnix::Box<int32_t>(1), Tarnix::ClassOf<int32_t>(), true},
        {Tarnix::Box<bool>(true), Tarnix::ClassOf<int32_t>(), false},
        {NewThing(), TrelmEngine::Object::StaticClass(), true},
        {NewThing(), OtherThing::StaticClass(), false},
        {Tarnix::String::New("x"), Tarnix::Object::StaticClass(), true},
        {Tarnix::Box<TrelmEngine::Vector2>({1, 2}), TrelmEngine::Vector2::StaticClass(), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.passes, Raised([&] { BoundCallBase::CheckArgumentType(row.value, row.type); }).empty()) << row.type->GetFullName();
}

// Reference type arguments: TrelmEvent<String>, BoundCall<String> and TrelmAction<String> are
// made at run time from the one shared body and know their own type arguments.
TEST_F(TypedEventsTests, AStringEventRunsTheSharedBodyWithItsOwnTypes)
{
    Tarnix::Class* stringClass = Tarnix::String::StaticClass();
    Tarnix::Class* eventClass = Instance(GetEventDefinition(1), {stringClass});
    Tarnix::Class* actionClass = Instance(GetActionDefinition(1), {stringClass});
    ASSERT_NE(nullptr, eventClass);
    ASSERT_NE(nullptr, actionClass);
    EXPECT_STREQ("TrelmEngine.Events.TrelmEvent`1<System.String>", eventClass->GetFullName());
    using Shared = TrelmEvent<Canon<0>*>;
    Shared* event = Shared::New(eventClass);
    EXPECT_EQ(eventClass, event->GetClass());

    Listener* target = NewListener(1);
    AddStored(event, target, "Say", ListenerMode::EventSignature);
    AddStored(event, target, "Move", ListenerMode::EventSignature); // no Move(String)
    AddStored(event, target, "Say", ListenerMode::StringArgument)->m_Arguments->m_StringArgument = Tarnix::String::New("stored");
    event->Subscribe(Bind<TrelmAction<Canon<0>*>>(actionClass, NewListener(2), "Say"));
    event->Invoke(Tarnix::FromObject<Canon<0>*>(Tarnix::String::New("hey")));
    EXPECT_EQ((Calls{"#1 say hey", "#1 say stored", "#2 say hey"}), Take());

    Tarnix::List<BoundCallBase*>* calls = event->GatherCalls();
    ASSERT_EQ(3, calls->Count());
    EXPECT_STREQ("TrelmEngine.Events.BoundCall`1<System.String>", (*calls)[0]->GetClass()->GetFullName());
    EXPECT_STREQ("TrelmEngine.Events.CachedArgumentCall`1<System.String>", (*calls)[1]->GetClass()->GetFullName());
    EXPECT_EQ(nullptr, event->m_InvokeArgs);

    // Its bound call checks elements against String, not against the placeholder.
    EXPECT_EQ("System.ArgumentException: An argument of type System.Int32 cannot be passed as System.String.",
              Raised([&] { (*calls)[0]->Invoke(ArgumentArray({Tarnix::Box<int32_t>(1)})); }));
    (*calls)[0]->Invoke(ArgumentArray({Tarnix::String::New("array")}));
    EXPECT_EQ((Calls{"#1 say array"}), Take());
    // A delegate of another instance's class does not bind into this event's calls.
    Tarnix::Class* thingAction = Instance(GetActionDefinition(1), {Thing::StaticClass()});
    EXPECT_EQ(0u, Raised([&] { Tarnix::CreateDelegate(thingAction, target, MethodOf(Listener::StaticClass(), "Say")); }).find("System.ArgumentException"));
}

// Mode 2 instantiates CachedArgumentCall over the stored type at run time; a two-argument event
// over classes shares its body the same way.
TEST_F(TypedEventsTests, ObjectArgumentCallsAndWiderEventsOverClasses)
{
    auto* event = TrelmEvent<int32_t>::New();
    StoredListener* stored = AddStored(event, NewListener(1), "TakeThing", ListenerMode::ObjectArgument);
    stored->m_Arguments->m_ObjectArgumentTypeName = Tarnix::String::New("Tests.Events.Thing, EventsTests");
    stored->m_Arguments->m_ObjectArgument = NewThing();
    event->Invoke(1);
    EXPECT_EQ((Calls{"#1 take thing object"}), Take());
    EXPECT_STREQ("TrelmEngine.Events.CachedArgumentCall`1<Tests.Events.Thing>", (*event->GatherCalls())[0]->GetClass()->GetFullName());

    Tarnix::Class* pairClass = Instance(GetEventDefinition(2), {Tarnix::String::StaticClass(), Thing::StaticClass()});
    ASSERT_NE(nullptr, pairClass);
    using SharedPair = TrelmEvent<Canon<0>*, Canon<1>*>;
    SharedPair* pair = SharedPair::New(pairClass);
    AddStored(pair, NewListener(2), "Duo", ListenerMode::EventSignature);
    AddStored(pair, NewListener(3), "Ping", ListenerMode::NoArgument);
    pair->Invoke(Tarnix::FromObject<Canon<0>*>(Tarnix::String::New("two")), Tarnix::FromObject<Canon<1>*>(NewThing()));
    EXPECT_EQ((Calls{"#2 duo two thing", "#3 ping"}), Take());
    Tarnix::Collector::Collect();
    pair->Invoke(nullptr, nullptr);
    EXPECT_EQ((Calls{"#2 duo null null", "#3 ping"}), Take());
}

// (class, enumeration): the enumeration runs the body over EnumCanon and is boxed as itself.
TEST_F(TypedEventsTests, AnEnumerationArgumentSharesTheEnumerationBody)
{
    Tarnix::Class* stringClass = Tarnix::String::StaticClass();
    Tarnix::Class* direction = Tarnix::ClassOf<Direction>();
    Tarnix::Class* eventClass = Instance(GetEventDefinition(2), {stringClass, direction});
    Tarnix::Class* actionClass = Instance(GetActionDefinition(2), {stringClass, direction});
    ASSERT_NE(nullptr, eventClass);
    EXPECT_STREQ("TrelmEngine.Events.TrelmEvent`2<System.String,Tests.Events.Direction>", eventClass->GetFullName());
    using Shared = TrelmEvent<Canon<0>*, Tarnix::EnumCanon<1>>;
    Shared* event = Shared::New(eventClass);
    Listener* target = NewListener(1);
    AddStored(event, target, "Shift", ListenerMode::EventSignature);
    AddStored(event, target, "Say", ListenerMode::StringArgument)->m_Arguments->m_StringArgument = Tarnix::String::New("cached");
    event->Subscribe(Bind<TrelmAction<Canon<0>*, Tarnix::EnumCanon<1>>>(actionClass, NewListener(2), "Shift"));
    event->Invoke(Tarnix::FromObject<Canon<0>*>(Tarnix::String::New("go")), static_cast<Tarnix::EnumCanon<1>>(Direction::Left));
    EXPECT_EQ((Calls{"#1 shift go -1", "#1 say cached", "#2 shift go -1"}), Take());
    ASSERT_NE(nullptr, event->m_InvokeArgs);
    EXPECT_EQ(direction, event->m_InvokeArgs->Data()[1]->GetClass());
    EXPECT_STREQ("TrelmEngine.Events.BoundCall`2<System.String,Tests.Events.Direction>", (*event->GatherCalls())[0]->GetClass()->GetFullName());
}

TEST_F(TypedEventsTests, ForcedCollectionsKeepTypedDelegatesAndMadeClassesWorking)
{
    Tarnix::Class* eventClass = Instance(GetEventDefinition(1), {Tarnix::String::StaticClass()});
    Tarnix::Class* actionClass = Instance(GetActionDefinition(1), {Tarnix::String::StaticClass()});
    auto* event = TrelmEvent<Canon<0>*>::New(eventClass);
    auto* ints = TrelmEvent<int32_t>::New();
    for (int32_t i = 0; i < 20; ++i)
    {
        event->Subscribe(Bind<TrelmAction<Canon<0>*>>(actionClass, NewListener(i), "Say"));
        ints->Subscribe(Bind<TrelmAction<int32_t>>(TrelmAction<int32_t>::StaticClass(), NewListener(i), "Move"));
        Tarnix::Collector::Collect();
    }
    Tarnix::Collector::Collect();
    event->Invoke(Tarnix::FromObject<Canon<0>*>(Tarnix::String::New("x")));
    ints->Invoke(2);
    Calls calls = Take();
    ASSERT_EQ(40u, calls.size());
    EXPECT_EQ("#19 say x", calls[19]);
    EXPECT_EQ("#19 move 2", calls[39]);
}
} // namespace EventsTest
