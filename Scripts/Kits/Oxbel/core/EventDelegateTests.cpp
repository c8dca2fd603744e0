// Callback lists: runs that survive their own changes, one-shots, adding and removing by
// equality, resolution by name with arguments from records, and the three logged failures.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace EventDelegateTest
{
using Oxbel::EventDelegate;
using Parameter = Oxbel::EventDelegateParameter;
using OxbelTest::CallbackOf;
using OxbelTest::CallRecorder;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Records = std::vector<std::string>;
using Tarnix::Collector;

// Runs callback lists and single entries against two recorder components and checks three things:
// the calls they recorded, what the list holds afterwards, and what was logged. SetUp makes a
// fresh list and the recorders a and b, and each test fills the list or builds loose entries. Run
// fires the list and takes the records, so a later check sees only later calls. The log is not
// taken that way: it gathers until ClearLog, so tests that check several failures clear it in
// between.
class EventDelegateTests : public OxbelTest::OxbelFixture
{
public:
    void SetUp() override
    {
        OxbelFixture::SetUp();
        // The records live outside the fixture, so whatever an earlier test left is dropped here.
        ScriptKitTest::Take();
        list = EventDelegate::EntryList::New();
        // Callbacks are void () and receive no list, so the list under test is put in a static
        // field that all recorders share.
        Collector::StoreReference(&CallRecorder::running, list);
        a = NewComponent<CallRecorder>("a");
        b = NewComponent<CallRecorder>("b");
    }
    void TearDown() override
    {
        // The static field outlives the fixture, so it is emptied before the base teardown and
        // does not carry this list into the next test.
        Collector::StoreReference(&CallRecorder::running, nullptr);
        OxbelFixture::TearDown();
    }
    // Nothing is looked up here: an unknown method name is accepted and shows only once the entry
    // has to resolve it.
    EventDelegate* Named(CallRecorder* target, const char* method) { return EventDelegate::New(target, Text(method)); }
    Records Run()
    {
        EventDelegate::Execute(list);
        return ScriptKitTest::Take();
    }

    EventDelegate::EntryList* list = nullptr;
    CallRecorder* a = nullptr;
    CallRecorder* b = nullptr;
};

// Each row fills the emptied list, runs it once, then compares the calls in order and the entries
// left. The log is checked after the loop and so covers all rows together.
TEST_F(EventDelegateTests, ListRunsSurviveTheirCallbacksChanges)
{
    const struct
    {
        const char* name;
        std::function<void(EventDelegateTests&)> fill;
        Records run;
        // Entries in the list after the run, null ones included.
        int32_t left;
    } rows[] = {
        {"removes itself",
         [](EventDelegateTests& t) {
             // When a's entry removes itself, b's moves from index 1 to 0. A loop that stepped on
             // regardless would skip it and "b play" would be missing.
             EventDelegate::Add(t.list, CallbackOf(t.a, "RemoveSelf"));
             EventDelegate::Add(t.list, CallbackOf(t.b, "OnPlay"));
         },
         {"a remove self", "b play"}, 1},
        {"appends",
         [](EventDelegateTests& t) { EventDelegate::Add(t.list, CallbackOf(t.b, "AppendTwo")); },
         {"b append", "b play", "b once"}, 2},
        {"two one-shots",
         [](EventDelegateTests& t) {
             // Both must go in one run: dropping the first shifts the second to index 0, and
             // skipping it would leave 1 entry, not 0.
             EventDelegate::Add(t.list, CallbackOf(t.a, "OnPlay"), true);
             EventDelegate::Add(t.list, CallbackOf(t.b, "OnPlay"), true);
         },
         {"a play", "b play"}, 0},
        {"raises and goes on",
         [](EventDelegateTests& t) {
             // Raising does not save a one-shot from removal: of two entries, only b's stays.
             EventDelegate::Add(t.list, CallbackOf(t.a, "Fail"), true);
             EventDelegate::Add(t.list, CallbackOf(t.b, "OnPlay"));
         },
         {"a fail", "b play"}, 1},
        {"null entries",
         [](EventDelegateTests& t) {
             // Uses the list's own Add, because EventDelegate::Add turns a null callback into an
             // empty entry. The null is passed over but not removed, so 2 remain.
             t.list->Add(nullptr);
             EventDelegate::Add(t.list, CallbackOf(t.b, "OnPlay"));
         },
         {"b play"}, 2},
    };
    for (const auto& row : rows)
    {
        // Rows share one list; without this, the 2 entries left by "appends" would also run in the
        // next row.
        list->Clear();
        row.fill(*this);
        EXPECT_EQ(row.run, Run()) << row.name;
        EXPECT_EQ(row.left, list->Count()) << row.name;
    }
    // The failing one-shot was logged with its own exception, once, and removed.
    ASSERT_EQ(1u, Exceptions().size());
    EXPECT_NE(std::string::npos, Exceptions()[0].find("broken")) << Exceptions()[0];
    EXPECT_EQ(Records{}, Errors());
}

// The steps build on one list, so their order matters: the count goes 1, 2, 3, falls back to 1
// after two removals, and is 1 again after Set.
TEST_F(EventDelegateTests, AddingAndRemovingGoByTargetAndMethodName)
{
    EventDelegate* first = EventDelegate::Add(list, CallbackOf(a, "OnPlay"), true);
    EXPECT_EQ(first, EventDelegate::Add(list, CallbackOf(a, "OnPlay"), false));
    EXPECT_TRUE(first->oneShot) << "an existing entry keeps its one-shot flag";

    // An equal entry with other parameters adds nothing; another method adds a copy.
    EventDelegate* withRecords = Named(a, "OnPlay");
    auto* records = Tarnix::ArrayOf<Parameter*>::New(1);
    Collector::StoreReference(records->Data(), Parameter::New());
    Collector::StoreReference(&withRecords->parameters, records);
    EventDelegate::Add(list, withRecords);
    EXPECT_EQ(1, list->Count());
    EventDelegate* counting = Named(a, "Count");
    Collector::StoreReference(&counting->parameters, records);
    EventDelegate::Add(list, counting, false);
    ASSERT_EQ(2, list->Count());
    EXPECT_NE(counting, list->m_Items->Data()[1]);
    // The copy is shallow: a change made to this record through either entry is seen by both.
    EXPECT_EQ(records->Data()[0], list->m_Items->Data()[1]->parameters->Data()[0]) << "records are shared";

    // A null callback: the first invalid entry, else a new empty one.
    EventDelegate* empty = EventDelegate::Add(list, static_cast<Oxbel::EventDelegateCallback*>(nullptr));
    EXPECT_EQ(3, list->Count());
    EXPECT_FALSE(empty->GetIsValid());
    // The cast is needed, since a bare nullptr fits both the Callback and the EventDelegate
    // overload.
    EXPECT_EQ(empty, EventDelegate::Add(list, static_cast<Oxbel::EventDelegateCallback*>(nullptr)));
    EXPECT_TRUE(empty->Equals(nullptr));
    EXPECT_FALSE(first->Equals(nullptr));

    EXPECT_TRUE(EventDelegate::Remove(list, CallbackOf(a, "OnPlay")));
    EXPECT_FALSE(EventDelegate::Remove(list, CallbackOf(a, "OnPlay")));
    // The argument carries no records while the stored entry has one, yet they match.
    EXPECT_TRUE(EventDelegate::Remove(list, Named(a, "Count")));
    EXPECT_FALSE(EventDelegate::Remove(nullptr, Named(a, "Count")));

    EXPECT_EQ(nullptr, EventDelegate::Add(nullptr, CallbackOf(a, "OnPlay")));
    // Exactly one warning: Remove on a null list, just above, returns false without logging.
    EXPECT_EQ(Records{"Attempting to add a callback to a list that's null"}, Warnings());
    EXPECT_FALSE(EventDelegate::IsValid(static_cast<EventDelegate::EntryList*>(nullptr)));

    // Set replaces the list's entries.
    EventDelegate* only = EventDelegate::Set(list, CallbackOf(b, "OnPlay"));
    ASSERT_EQ(1, list->Count());
    // The list held one empty entry before Set, so the count alone would not prove the
    // replacement.
    EXPECT_EQ(only, list->m_Items->Data()[0]);
    EXPECT_TRUE(EventDelegate::IsValid(list));
}

TEST_F(EventDelegateTests, EntriesResolveByNameAndCallWithTheirRecordsValues)
{
    // A callback bound to a script component is stored by name and resolved on its first run.
    EventDelegate* byName = EventDelegate::New(CallbackOf(a, "OnPlay"));
    EXPECT_FALSE(byName->isRawDelegate);
    EXPECT_EQ(nullptr, byName->cachedCallback);
    EXPECT_EQ("OnPlay", Utf8(byName->methodName));
    EXPECT_TRUE(byName->Execute());
    EXPECT_NE(nullptr, byName->cachedCallback);
    EXPECT_EQ("CallRecorder/OnPlay", Utf8(byName->ToString()));

    // A raw entry wraps a callback whose target is no component.
    EventDelegate* raw = EventDelegate::New(CallbackOf(OxbelTest::RawListener::New(), "Ping"));
    EXPECT_TRUE(raw->isRawDelegate);
    EXPECT_TRUE(raw->GetIsValid());
    EXPECT_TRUE(raw->GetIsEnabled());
    EXPECT_EQ("[delegate]", Utf8(raw->ToString()));
    EXPECT_TRUE(raw->Execute());
    EXPECT_EQ((Records{"a play", "raw ping"}), ScriptKitTest::Take());

    // Records without a value or source give null arguments (a value's default); a stored value,
    // a source's field and property are read at the call.
    EventDelegate* named = Named(a, "Named");
    // GetParameters resolves the method by itself: the entry has not run yet, but already has one
    // record per parameter with its expected type.
    ASSERT_EQ(2, named->GetParameters()->GetLength());
    EXPECT_EQ(Tarnix::String::StaticClass(), Tarnix::GetClassFromTypeObject(named->GetParameters()->Data()[0]->expectedType));
    EXPECT_TRUE(named->Execute());
    b->score = 7;
    Collector::StoreReference(&b->label, Text("from b"));
    EventDelegate* sourced = Named(a, "Named");
    Collector::StoreReference(&sourced->GetParameters()->Data()[0]->source, b);
    Collector::StoreReference(&sourced->GetParameters()->Data()[0]->memberName, Text("label"));
    // The second record needs no source, because a stored value is used before any source is
    // looked at.
    sourced->GetParameters()->Data()[1]->SetValue(Tarnix::Box<float>(2.5f));
    EXPECT_TRUE(sourced->Execute());
    EventDelegate* counted = Named(a, "Count");
    Collector::StoreReference(&counted->GetParameters()->Data()[0]->source, b);
    Collector::StoreReference(&counted->GetParameters()->Data()[0]->memberName, Text("score"));
    EXPECT_TRUE(counted->Execute());
    EXPECT_EQ((Records{"a named null 0.000000", "a named from b 2.500000", "a count 7"}), ScriptKitTest::Take());
    // The array is kept, but its slots are emptied so that the entry does not hold on to the last
    // arguments.
    EXPECT_EQ(nullptr, named->cachedArguments->Data()[0]) << "arguments are cleared after the call";

    // An out argument lands in its record's stored value.
    EventDelegate* out = Named(a, "TakeOut");
    EXPECT_TRUE(out->Execute());
    // The value the method wrote is copied to the record, so it outlasts the clearing of the
    // argument slots.
    EXPECT_EQ(42, Tarnix::UnboxAs<int32_t>(out->GetParameters()->Data()[0]->storedValue));
    EXPECT_EQ(Records{}, Errors());
}

TEST_F(EventDelegateTests, TheThreeFailuresAreLoggedWithTheirParts)
{
    EventDelegate* missing = Named(a, "NoSuchMethod");
    EXPECT_FALSE(missing->Execute());
    // The second try fails again but adds no second log line.
    EXPECT_FALSE(missing->Execute());
    EXPECT_TRUE(missing->GetIsValid()) << "an unresolved name still counts as valid";
    EXPECT_EQ(Records{"Could not find method 'NoSuchMethod' on OxbelTests.CallRecorder"}, Errors());
    ClearLog();

    EventDelegate* result = Named(a, "Result");
    // A method that returns something is still called each time; the complaint is logged on the
    // first run only.
    EXPECT_TRUE(result->Execute());
    EXPECT_TRUE(result->Execute());
    EXPECT_EQ((Records{"a result", "a result"}), ScriptKitTest::Take());
    EXPECT_EQ(Records{"OxbelTests.CallRecorder.Result must have a 'void' return type."}, Errors());
    ClearLog();

    EventDelegate* misfit = Named(a, "Count");
    misfit->GetParameters()->Data()[0]->SetValue(Text("seven"));
    // The result is true although Count never ran: the misfit shows in the log, not in the return
    // value.
    EXPECT_TRUE(misfit->Execute());
    EXPECT_EQ(Records{}, ScriptKitTest::Take());
    ASSERT_EQ(1u, Errors().size());
    EXPECT_EQ("Failed to call OxbelTests.CallRecorder.Count: Object of type 'System.String' cannot be converted to type "
              "'System.Int32'.\n  Expected: System.Int32\n  Received: System.String\n",
              Errors()[0]);
    // The slots are emptied after a failed call too.
    EXPECT_EQ(nullptr, misfit->cachedArguments->Data()[0]);

    // In a list, the next entry still runs after a misfit.
    list->Add(misfit);
    EventDelegate::Add(list, CallbackOf(b, "OnPlay"));
    EXPECT_EQ(Records{"b play"}, Run());
}

TEST_F(EventDelegateTests, EqualityHashAndTextIgnoreParametersAndOneShot)
{
    EventDelegate* x = Named(a, "OnPlay");
    EventDelegate* y = Named(a, "OnPlay");
    y->oneShot = true;
    EXPECT_TRUE(x->Equals(y));
    EXPECT_TRUE(x->Equals(CallbackOf(a, "OnPlay")));
    EXPECT_FALSE(x->Equals(Named(b, "OnPlay")));
    EXPECT_FALSE(x->Equals(Text("OnPlay")));
    // Even an empty entry shares x's hash, so the hash cannot tell entries apart; Equals has to
    // decide.
    EXPECT_EQ(x->GetHashCode(), EventDelegate::New()->GetHashCode());
    EXPECT_EQ(nullptr, EventDelegate::New()->ToString());
    EXPECT_EQ("CallRecorder/[delegate]", Utf8(EventDelegate::New(a, nullptr)->ToString()));

    // A target destroyed between runs makes the entry invalid and calls nothing.
    EXPECT_TRUE(x->Execute());
    // x has just run and holds a cached callback, so the checks below show that a dead target
    // overrules the cache.
    TrelmEngine::Object::DestroyImmediate(a->GetGameObject());
    EXPECT_FALSE(x->GetIsValid());
    EXPECT_FALSE(x->GetIsEnabled());
    EXPECT_FALSE(x->Execute());
    EXPECT_EQ(Records{"a play"}, ScriptKitTest::Take());
}

// The first entry destroys a, so a's second entry is skipped within the same run. In the next run
// both of a's entries call nothing and b still plays.
TEST_F(EventDelegateTests, ACallbackThatDestroysItsTargetEndsItsRunCleanly)
{
    EventDelegate::Add(list, CallbackOf(a, "DestroySelf"));
    EventDelegate::Add(list, CallbackOf(a, "OnPlay"));
    EventDelegate::Add(list, CallbackOf(b, "OnPlay"));
    EXPECT_EQ((Records{"a destroy", "b play"}), Run());
    EXPECT_EQ((Records{"b play"}), Run());
    EXPECT_FALSE(EventDelegate::IsValid(list) && list->m_Items->Data()[0]->GetIsValid());
}
} // namespace EventDelegateTest
