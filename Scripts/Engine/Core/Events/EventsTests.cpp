// The event without arguments: stored listeners first in stored order, then runtime listeners in
// the order added; skipped, switched-off and destroyed listeners; subscribing and detaching
// during a raise; the stored argument modes; type-name tidying; forced collections.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/BoundCalls.h"
#include "Scripts/Engine/Core/Events/EventsTestTypes.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

namespace EventsTest
{
using TrelmEngine::Events::BoundCall;
using TrelmEngine::Events::ListenerCallState;
using TrelmEngine::Events::ListenerMode;
using TrelmEngine::Events::StoredArguments;
using TrelmEngine::Events::StoredListener;
using TrelmEngine::Events::TrelmAction;
using TrelmEngine::Events::TrelmEvent;
using Calls = std::vector<std::string>;

namespace
{
void CollectTwice()
{
    Tarnix::Collector::Collect();
    Tarnix::Collector::Collect();
}

// The call log and the hook are shared by the whole process, so each test starts by emptying both.
struct EventsTests : ::testing::Test
{
    void SetUp() override
    {
        RegisterTypes();
        Take();
        Listener::s_Hook = nullptr;
    }
    // A hook captures raw pointers to the event and listeners of its test and must not outlive it.
    void TearDown() override { Listener::s_Hook = nullptr; }

    // Looks the method up in the target's run-time class, so it serves Listener and Plain alike.
    // It cannot take a null target; the row with a static method binds its delegate itself.
    static void Subscribe(TrelmEvent<>* event, Tarnix::Object* target, const char* method)
    {
        event->Subscribe(ActionOf(target, target->GetClass(), method));
    }
};
} // namespace

// The edge cases of raising an event, one row each: what a raise (or two) records after the row's set-up.
TEST_F(EventsTests, EdgeCasesOfOneRaise)
{
    // Each row is raised twice because a change made during a raise shows its effect in the second
    // one. Where nothing changes in between, both expectations are the same and show that raising
    // uses nothing up.
    const struct
    {
        const char* name;
        std::function<void(TrelmEvent<>*)> arrange;
        Calls first;
        Calls second;
    } rows[] = {
        {"no listeners", [](TrelmEvent<>*) {}, {}, {}},
        {"subscribed twice runs twice",
         [](TrelmEvent<>* e) {
             Listener* a = NewListener(1);
             Subscribe(e, a, "Ping");
             // Subscriptions are not merged: the same target and method make two entries.
             Subscribe(e, a, "Ping");
         },
         {"#1 ping", "#1 ping"},
         {"#1 ping", "#1 ping"}},
        {"one detach removes both",
         [](TrelmEvent<>* e) {
             Listener* a = NewListener(1);
             Subscribe(e, a, "Ping");
             Subscribe(e, NewListener(2), "Ping");
             Subscribe(e, a, "Ping");
             // Detaching goes by target and method and takes out each match, not just the first.
             // The entries for listener 1 stand on both sides of listener 2, so a removal that
             // skips an element while it walks the list would show.
             e->DetachListener(a, InfoOf(Listener::StaticClass(), "Ping"));
         },
         {"#2 ping"},
         {"#2 ping"}},
        {"detaching all keeps stored listeners",
         [](TrelmEvent<>* e) {
             AddStored(e, NewListener(1), "Ping", ListenerMode::NoArgument);
             Subscribe(e, NewListener(2), "Ping");
             // This raise builds the stored call before the detaching, so the row covers a stored
             // call that is already in the list. The Take after it drops what this raise recorded.
             e->Invoke();
             Take();
             e->DetachAllListeners();
         },
         {"#1 ping"},
         {"#1 ping"}},
        {"stored first, in stored order, then runtime in added order",
         [](TrelmEvent<>* e) {
             // Stored and runtime listeners are added alternately, as 3, 1, 4, 2, so that the
             // expected 1, 2, 3, 4 can come only from the two groups and not from the order of
             // adding.
             Subscribe(e, NewListener(3), "Ping");
             AddStored(e, NewListener(1), "Ping", ListenerMode::NoArgument);
             Subscribe(e, NewListener(4), "Ping");
             // For an event without arguments, the event's signature is the empty one, so this
             // mode finds Ping as well.
             AddStored(e, NewListener(2), "Ping", ListenerMode::EventSignature);
         },
         {"#1 ping", "#2 ping", "#3 ping", "#4 ping"},
         {"#1 ping", "#2 ping", "#3 ping", "#4 ping"}},
        {"destroyed stored target skipped",
         [](TrelmEvent<>* e) {
             Listener* gone = NewListener(1);
             AddStored(e, gone, "Ping", ListenerMode::NoArgument);
             AddStored(e, NewListener(2), "Ping", ListenerMode::NoArgument);
             // The target dies after it was stored but before the first raise, which is when
             // stored calls are built.
             Kill(gone);
         },
         {"#2 ping"},
         {"#2 ping"}},
        {"call state 0 skipped, 1 runs",
         [](TrelmEvent<>* e) {
             // The state is set through the returned listener before the first raise, since later
             // edits to stored data go unseen until it is read again.
             AddStored(e, NewListener(1), "Ping", ListenerMode::NoArgument)->m_CallState = ListenerCallState::Off;
             AddStored(e, NewListener(2), "Ping", ListenerMode::NoArgument)->m_CallState = ListenerCallState::On;
         },
         {"#2 ping"},
         {"#2 ping"}},
        {"unresolvable, unnamed and unknown-mode stored listeners skipped",
         [](TrelmEvent<>* e) {
             // Four ways to have no call: a method that does not exist, an empty name, a mode
             // value outside the enumeration and a method whose parameters do not fit. The fifth
             // listener shows that a skipped entry does not stop those behind it.
             AddStored(e, NewListener(1), "Missing", ListenerMode::NoArgument);
             AddStored(e, NewListener(2), "", ListenerMode::NoArgument);
             AddStored(e, NewListener(3), "Ping", static_cast<ListenerMode>(7));
             AddStored(e, NewListener(4), "Move", ListenerMode::NoArgument); // takes an int
             AddStored(e, NewListener(5), "Ping", ListenerMode::NoArgument);
         },
         {"#5 ping"},
         {"#5 ping"}},
        {"destroyed runtime target skipped; plain objects and static methods run",
         [](TrelmEvent<>* e) {
             Listener* gone = NewListener(1);
             Subscribe(e, gone, "Ping");
             Subscribe(e, NewPlain(), "Ping");
             // A static method has no target. The null here must not be taken for a destroyed one.
             e->Subscribe(ActionOf(nullptr, Plain::StaticClass(), "Shout"));
             // Killed after subscribing, so the delegate is already in the list and it is the
             // raise that has to notice.
             Kill(gone);
         },
         {"plain ping", "static shout"},
         {"plain ping", "static shout"}},
        {"subscribed during a raise: from the next raise",
         [](TrelmEvent<>* e) {
             Subscribe(e, NewListener(1), "Hook");
             // The hook runs once, so listener 2 is added a single time. It is missing from the
             // first result because the raise under way goes on with the list it gathered at the
             // start.
             Listener::s_Hook = [e](Listener&) { Subscribe(e, NewListener(2), "Ping"); };
         },
         {"#1 hook"},
         {"#1 hook", "#2 ping"}},
        {"detached during a raise: still runs in that raise",
         [](TrelmEvent<>* e) {
             Listener* b = NewListener(2);
             Subscribe(e, NewListener(1), "Hook");
             Subscribe(e, b, "Ping");
             // Listener 2 is detached before its turn, yet the running raise still reaches it; the
             // second raise no longer does.
             Listener::s_Hook = [e, b](Listener&) { e->DetachListener(b, InfoOf(Listener::StaticClass(), "Ping")); };
         },
         {"#1 hook", "#2 ping"},
         {"#1 hook"}},
        {"a nested raise rebuilds the shared list, which the outer raise goes on with",
         [](TrelmEvent<>* e) {
             Subscribe(e, NewListener(1), "Hook");
             Subscribe(e, NewListener(2), "Ping");
             // The outer raise starts with listeners 1 and 2. The hook adds 3 and raises again:
             // the inner raise rebuilds the list as 1, 2, 3 and records hook, ping, ping, with the
             // hook already cleared. Back outside, the loop goes on at its second position in that
             // rebuilt list and runs 2 and 3. With the first hook that makes six entries, and
             // listener 3 runs in a raise that began without it.
             Listener::s_Hook = [e](Listener&) {
                 Subscribe(e, NewListener(3), "Ping");
                 e->Invoke();
             };
         },
         {"#1 hook", "#1 hook", "#2 ping", "#3 ping", "#2 ping", "#3 ping"},
         {"#1 hook", "#2 ping", "#3 ping"}},
        {"no stored list at all",
         [](TrelmEvent<>* e) {
             // A null list must behave like an empty one and leave runtime listeners working.
             e->m_StoredListeners->m_Listeners = nullptr;
             Subscribe(e, NewListener(1), "Ping");
         },
         {"#1 ping"},
         {"#1 ping"}},
        {"a null entry of the stored list is skipped",
         [](TrelmEvent<>* e) {
             e->m_StoredListeners->m_Listeners->Add(nullptr);
             AddStored(e, NewListener(1), "Ping", ListenerMode::NoArgument);
         },
         {"#1 ping"},
         {"#1 ping"}},
        {"a listener destroyed by an earlier one is skipped",
         [](TrelmEvent<>* e) {
             Listener* b = NewListener(2);
             Subscribe(e, NewListener(1), "Hook");
             Subscribe(e, b, "Ping");
             // Listener 2 is alive when the list is gathered and dead when its turn comes, so this
             // passes only if the target is tested right before each call.
             Listener::s_Hook = [b](Listener&) { Kill(b); };
         },
         {"#1 hook"},
         {"#1 hook"}},
    };
    for (const auto& row : rows)
    {
        // A new event for each row keeps listeners from leaking into the next one.
        TrelmEvent<>* event = TrelmEvent<>::New();
        row.arrange(event);
        // Drops anything the set-up recorded, so the first expectation covers the raise alone.
        Take();
        event->Invoke();
        EXPECT_EQ(row.first, Take()) << row.name;
        event->Invoke();
        EXPECT_EQ(row.second, Take()) << row.name;
        EXPECT_EQ(nullptr, event->m_InvokeArgs) << row.name; // only bound calls ran
    }
}

// All the listeners share one target and differ in mode and stored value, so the record shows
// which value reached which method and in what order.
TEST_F(EventsTests, StoredArgumentModesCallWithTheStoredValue)
{
    TrelmEvent<>* event = TrelmEvent<>::New();
    Listener* target = NewListener(1);
    AddStored(event, target, "Move", ListenerMode::IntArgument)->m_Arguments->m_IntArgument = -3;
    AddStored(event, target, "Scale", ListenerMode::FloatArgument)->m_Arguments->m_FloatArgument = 1.5f; // private: found too
    AddStored(event, target, "Say", ListenerMode::StringArgument)->m_Arguments->m_StringArgument = Tarnix::String::New("hi");
    // No string was set here, so the method still runs and receives null.
    AddStored(event, target, "Say", ListenerMode::StringArgument);
    AddStored(event, target, "Toggle", ListenerMode::BoolArgument)->m_Arguments->m_BoolArgument = true;
    // A stored byte of 2, as hostile data may hold, reads as true.
    StoredListener* odd = AddStored(event, target, "Toggle", ListenerMode::BoolArgument);
    *reinterpret_cast<uint8_t*>(&odd->m_Arguments->m_BoolArgument) = 2;
    // The mode decides the parameter type to look for. Move takes an int, so a search for a float
    // parameter finds nothing: seven listeners are stored and six calls recorded.
    AddStored(event, target, "Move", ListenerMode::FloatArgument); // no float overload
    event->Invoke();
    EXPECT_EQ((Calls{"#1 move -3", "#1 scale 1.500000", "#1 say hi", "#1 say null", "#1 toggle on", "#1 toggle on"}), Take());
    EXPECT_NE(nullptr, event->m_InvokeArgs); // cached calls take the argument array
    // The event has no arguments, so the array exists but is empty.
    EXPECT_EQ(0, event->m_InvokeArgs->GetLength());
    // The pointer is kept to show that the second raise reuses the array and does not allocate
    // another.
    Tarnix::ArrayOf<Tarnix::Object*>* first = event->m_InvokeArgs;
    event->Invoke();
    EXPECT_EQ(first, event->m_InvokeArgs);
    EXPECT_EQ(6u, Take().size());
}

// Mode 2: the stored type name picks the parameter type; an object of another class is passed
// as null, a destroyed or missing one as it is.
TEST_F(EventsTests, ObjectArgumentsFollowTheStoredTypeName)
{
    // A null in the recorded column means that no call was made at all, which differs from a call
    // that received null and was recorded as "take thing null".
    const struct
    {
        const char* method;
        const char* typeName;
        int object; // 0 none, 1 a Thing, 2 an OtherThing, 3 a destroyed OtherThing, 4 a destroyed Thing
        const char* recorded;
    } rows[] = {
        {"Take", nullptr, 1, "#1 take Thing"},
        {"Take", "", 2, "#1 take OtherThing"},
        {"Take", "No.Such.Type", 1, "#1 take Thing"},
        {"TakeThing", "Tests.Events.Thing, EventsTests", 1, "#1 take thing object"},
        {"TakeThing", "Tests.Events.Thing, EventsTests, Version=1.2.3.4, Culture=neutral", 1, "#1 take thing object"},
        {"TakeThing", "Tests.Events.Thing, EventsTests", 2, "#1 take thing null"},
        {"TakeThing", "Tests.Events.Thing, EventsTests", 3, "#1 take thing null"}, // never a wrapper of another class
        {"TakeThing", "Tests.Events.Thing, EventsTests", 4, "#1 take thing object"},
        {"TakeThing", "Tests.Events.Thing, EventsTests", 0, "#1 take thing null"},
        {"Take", "TrelmEngine.Object", 1, "#1 take Thing"},
        {"Take", "TrelmEngine.Object, TrelmEngine", 1, "#1 take Thing"},
        {"TakeThing", nullptr, 1, nullptr}, // resolves to the engine-object type: no such overload
        {"Move", "System.Int32", 1, "#1 move 0"},                       // a value type: its default
        {"Take", "System.Collections.Generic.List`1, mscorlib", 1, nullptr}, // an open definition
    };
    for (const auto& row : rows)
    {
        TrelmEvent<>* event = TrelmEvent<>::New();
        StoredListener* stored = AddStored(event, NewListener(1), row.method, ListenerMode::ObjectArgument);
        StoredArguments* arguments = stored->m_Arguments;
        arguments->m_ObjectArgumentTypeName = row.typeName ? Tarnix::String::New(row.typeName) : nullptr;
        // Stands in for a load: it runs once the type name is set and before the raise resolves
        // it, as the callback would on data just read.
        arguments->OnAfterDeserialize();
        if (row.object == 1 || row.object == 4)
            arguments->m_ObjectArgument = NewThing();
        if (row.object == 4)
            Kill(arguments->m_ObjectArgument);
        else if (row.object == 2 || row.object == 3)
        {
            // A new object starts without a native pointer, which already makes it the destroyed
            // one of case 3. Case 2 borrows the pointer of a live Thing to count as alive.
            arguments->m_ObjectArgument = static_cast<TrelmEngine::Object*>(OtherThing::StaticClass()->NewObject());
            if (row.object == 2)
                arguments->m_ObjectArgument->m_CachedPtr = NewThing()->m_CachedPtr;
        }
        event->Invoke();
        // For a row without a recorded text the log has to be empty.
        EXPECT_EQ(row.recorded ? Calls{row.recorded} : Calls{}, Take()) << row.method << " " << (row.typeName ? row.typeName : "null");
    }
}

TEST_F(EventsTests, TypeNamesLoseAssemblyDetailsAndTheFacadeAssembly)
{
    const struct
    {
        const char* stored;
        const char* normalised;
    } rows[] = {
        {"Tests.Events.Thing, EventsTests", "Tests.Events.Thing, EventsTests"},
        {"Tests.Events.Thing, EventsTests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", "Tests.Events.Thing, EventsTests"},
        {"A.B, C, PublicKeyToken=null, Version=1.0", "A.B, C"},
        {"A.B, C, Culture=neutral", "A.B, C"},
        {"TrelmEngine.Transform, TrelmEngine", "TrelmEngine.Transform"},
        {"TrelmEngine.Transform, TrelmEngine, Version=0.0.0.0", "TrelmEngine.Transform"},
        {"TrelmEngine.Transform, TrelmEngine.CoreModule", "TrelmEngine.Transform, TrelmEngine.CoreModule"},
        {"TrelmEngine.Transform", "TrelmEngine.Transform"},
        {"", ""},
    };
    for (const auto& row : rows)
    {
        auto* arguments = static_cast<StoredArguments*>(StoredArguments::StaticClass()->NewObject());
        arguments->m_ObjectArgumentTypeName = Tarnix::String::New(row.stored);
        arguments->OnBeforeSerialize();
        EXPECT_EQ(row.normalised, ScriptingTest::Utf8(arguments->m_ObjectArgumentTypeName)) << row.stored;
    }
    // An absent name stays null and is not turned into an empty string; the argument type then
    // falls back to the engine object class.
    auto* arguments = static_cast<StoredArguments*>(StoredArguments::StaticClass()->NewObject());
    arguments->OnAfterDeserialize();
    EXPECT_EQ(nullptr, arguments->m_ObjectArgumentTypeName);
    EXPECT_EQ(TrelmEngine::Object::StaticClass(), arguments->ResolveObjectArgumentType());
    // The name gives no assembly and is still found, through the core module that qualifies such
    // names.
    arguments->m_ObjectArgumentTypeName = Tarnix::String::New("TrelmEngine.Transform");
    EXPECT_STREQ("TrelmEngine.Transform", arguments->ResolveObjectArgumentType()->GetFullName());
}

// A listener's exception ends the raise; a bound call over a null delegate raises
// NullReferenceException; a null target or method refuses to bind.
TEST_F(EventsTests, FailuresPassOutOfTheRaise)
{
    // The failing listener stands between two good ones: the first has run by then, and the third
    // must not run after the exception.
    TrelmEvent<>* event = TrelmEvent<>::New();
    Subscribe(event, NewListener(1), "Ping");
    Subscribe(event, NewListener(2), "Fail");
    Subscribe(event, NewListener(3), "Ping");
    EXPECT_EQ("System.InvalidOperationException: listener failed", Raised([&] { event->Invoke(); }));
    EXPECT_EQ((Calls{"#1 ping", "#2 fail"}), Take());

    TrelmEvent<>* nullListener = TrelmEvent<>::New();
    // Subscribing a null delegate is accepted without complaint; the failure appears only when the
    // event is raised.
    nullListener->Subscribe(nullptr);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.", Raised([&] { nullListener->Invoke(); }));

    Listener* target = NewListener(4);
    Tarnix::MethodInfo* ping = InfoOf(Listener::StaticClass(), "Ping");
    // The message names the parameter, which shows which of the two null checks refused the call.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: target", Raised([&] { BoundCall<>::New(nullptr, ping); }));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: function", Raised([&] { BoundCall<>::New(target, nullptr); }));
    // Move takes an int and cannot bind to a call without arguments. Only the start of the text is
    // compared, so find has to return position 0; the message behind the type name is left open.
    EXPECT_EQ(0u, Raised([&] { BoundCall<>::New(target, InfoOf(Listener::StaticClass(), "Move")); }).find("System.ArgumentException: "));

    // A stored listener without arguments fails its event's registration.
    TrelmEvent<>* broken = TrelmEvent<>::New();
    // The missing arguments go unnoticed while the listener is being added, because the stored
    // listeners are turned into calls by the first raise.
    AddStored(broken, target, "Ping", ListenerMode::NoArgument)->m_Arguments = nullptr;
    EXPECT_EQ(0u, Raised([&] { broken->Invoke(); }).find("System.NullReferenceException"));
}

// Stored calls are built once; data read again (OnAfterDeserialize) rebuilds them.
TEST_F(EventsTests, StoredCallsAreBuiltOnceUntilTheDataIsReadAgain)
{
    TrelmEvent<>* event = TrelmEvent<>::New();
    StoredListener* stored = AddStored(event, NewListener(1), "Ping", ListenerMode::NoArgument);
    // Builds the stored call from the name and mode as they are now.
    event->Invoke();
    // Edits the stored data behind the event's back. The next raise still runs the call already
    // built, which gives the second "#1 ping".
    stored->m_MethodName = Tarnix::String::New("Toggle");
    stored->m_Mode = ListenerMode::BoolArgument;
    event->Invoke();
    EXPECT_EQ((Calls{"#1 ping", "#1 ping"}), Take());
    // Marks the stored calls as out of date, so the raise that follows builds them from the edited
    // data. The stored bool was never set and therefore reads "off".
    event->OnAfterDeserialize();
    event->Invoke();
    EXPECT_EQ((Calls{"#1 toggle off"}), Take());
    // The default text of an object is already its type name, so with the separator and the type
    // name added the same name appears twice.
    EXPECT_EQ("TrelmEngine.Events.TrelmEvent TrelmEngine.Events.TrelmEvent", ScriptingTest::Utf8(event->ToString()));
}

// Forced collections between subscribing and raising keep every listener, delegate and call.
TEST_F(EventsTests, ForcedCollectionsBetweenSubscribeAndRaiseKeepTheListeners)
{
    // Runtime listeners get the ids 0 to 49 and stored ones 100 to 149, so each recorded line
    // tells which group it came from.
    TrelmEvent<>* event = TrelmEvent<>::New();
    for (int32_t i = 0; i < 50; ++i)
    {
        Subscribe(event, NewListener(i), "Ping");
        AddStored(event, NewListener(100 + i), "Move", ListenerMode::IntArgument)->m_Arguments->m_IntArgument = i;
        // Collects at i = 0, 10, 20, 30 and 40, while the lists are still growing.
        if (i % 10 == 0)
            Tarnix::Collector::Collect();
    }
    // No stored call has been built at this point, so these collections test the stored listeners
    // and the runtime subscriptions themselves.
    CollectTwice();
    event->Invoke();
    Calls calls = Take();
    // An assertion and not an expectation, because the lines below index up to 99 and would read
    // past a shorter log.
    ASSERT_EQ(100u, calls.size());
    // Stored calls fill the positions 0 to 49 and runtime ones 50 to 99, although the loop added
    // them in turns.
    EXPECT_EQ("#100 move 0", calls[0]);
    EXPECT_EQ("#149 move 49", calls[49]);
    EXPECT_EQ("#0 ping", calls[50]);
    EXPECT_EQ("#49 ping", calls[99]);
    // By now the stored calls and the gathered list exist as well and have to survive, so the
    // second raise must record exactly the same lines.
    CollectTwice();
    event->Invoke();
    EXPECT_EQ(calls, Take());
}
} // namespace EventsTest
