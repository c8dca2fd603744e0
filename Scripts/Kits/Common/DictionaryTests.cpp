// The ordered dictionary's order, lookups and failures, its walk's version check, and the
// read-only view's refusals, over the shared reference body as the kits use it (string keys and
// values) and over a value instance.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Common/DictionaryRegistration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace KitsCommon;
using Key = Tarnix::Canon<0>*;
using Value = Tarnix::Canon<1>*;
using Dict = OrderedDictionary<Key, Value>;
using ReadOnly = ReadOnlyDictionary<Key, Value>;

// Makes a new string at each call and passes it as the placeholder type that the shared body is
// compiled for.
Key K(const char* text)
{
    return Tarnix::FromObject<Key>(Tarnix::String::New(text));
}
Value V(const char* text)
{
    return Tarnix::FromObject<Value>(Tarnix::String::New(text));
}
std::string TextOf(Tarnix::Object* object)
{
    // Calls ToString without a null test, so the object must not be null.
    return Tarnix::Utf8Of(object->ToString());
}

// The C++ body is compiled over the Canon placeholders, but an object needs a real script class.
// This makes the one over two strings, which the tests pass to New in place of its default
// argument.
Tarnix::Class* StringsClass(Tarnix::Class* definition)
{
    Tarnix::Class* arguments[] = {Tarnix::String::StaticClass(), Tarnix::String::StaticClass()};
    return Tarnix::MakeGenericInstance(definition, arguments, 2);
}

// b = 1, a = 2: the fixture most cases start from.
Dict* NewBA()
{
    // The keys go in against alphabetical order: b has index 0 and a has index 1, so a table that
    // sorted its keys would fail the text checks.
    Dict* dictionary = Dict::New(StringsClass(GetOrderedDictionaryDefinition()));
    dictionary->SetItem(K("b"), V("1"));
    dictionary->SetItem(K("a"), V("2"));
    return dictionary;
}

// The class of what `action` raised, null when it returned.
Tarnix::Class* RaisedBy(const std::function<void()>& action)
{
    // Catches managed exceptions alone; any other C++ exception, such as std::bad_alloc, passes
    // through to the test framework.
    try
    {
        action();
    }
    catch (const Tarnix::ManagedException& raised)
    {
        // This is the exact class, so a test expecting ArgumentException does not accept the
        // derived ArgumentOutOfRangeException.
        return raised.GetException()->GetClass();
    }
    return nullptr;
}

TEST(OrderedDictionary, ChangesKeepInsertionOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(Dict*)> change;
        const char* text;
    };
    // Each change starts from {[b, 1], [a, 2]}. The count is 2, so Insert at 2 is the last valid
    // position and appends, while RemoveAt(1) drops a.
    const Case cases[] = {
        {"set again replaces in place", [](Dict* d) { d->SetItem(K("b"), V("3")); }, "{[b, 3], [a, 2]}"},
        {"insert at 0 walks first", [](Dict* d) { d->Insert(0, K("k"), V("0")); }, "{[k, 0], [b, 1], [a, 2]}"},
        {"insert at the count appends", [](Dict* d) { d->Insert(2, K("k"), V("0")); }, "{[b, 1], [a, 2], [k, 0]}"},
        {"add appends", [](Dict* d) { d->Add(K("c"), V("3")); }, "{[b, 1], [a, 2], [c, 3]}"},
        {"remove a key", [](Dict* d) { d->Remove(K("b")); }, "{[a, 2]}"},
        {"remove at an index", [](Dict* d) { d->RemoveAt(1); }, "{[b, 1]}"},
        {"set value at an index", [](Dict* d) { d->SetValueAt(1, V("9")); }, "{[b, 1], [a, 9]}"},
        {"clear", [](Dict* d) { d->Clear(); }, "{}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dict* dictionary = NewBA();
        c.change(dictionary);
        EXPECT_EQ(TextOf(dictionary), c.text);
        // GetCount reads the value list, so comparing it with the key list shows that the two
        // parallel lists kept the same length.
        EXPECT_EQ(dictionary->GetCount(), dictionary->keys->Count());
        EXPECT_EQ(dictionary->values->Count(), dictionary->keys->Count());
    }
}

TEST(OrderedDictionary, LookupsAreByKeyEquality)
{
    Dict* dictionary = NewBA();
    // Fresh strings: found by their text, not their address.
    EXPECT_EQ(TextOf(Tarnix::ToObject(dictionary->GetItem(K("a")))), "2");
    // Keys are searched from the front: b is 0, a is 1, and -1 stands for an absent key.
    EXPECT_EQ(dictionary->IndexOf(K("a")), 1);
    EXPECT_EQ(dictionary->IndexOf(K("z")), -1);
    EXPECT_TRUE(dictionary->ContainsKey(K("b")));
    EXPECT_TRUE(dictionary->ContainsValue(V("1")));
    // The text "b" exists as a key, which shows that the search covers the value list alone.
    EXPECT_FALSE(dictionary->ContainsValue(V("b")));
    EXPECT_EQ(TextOf(Tarnix::ToObject(dictionary->GetValueAt(0))), "1");

    // Starts out non-null so that the miss below can be seen to overwrite it: TryGetValue writes
    // V{} when the key is absent, which is null for a reference.
    Value found = V("x");
    EXPECT_TRUE(dictionary->TryGetValue(K("b"), found));
    EXPECT_EQ(TextOf(Tarnix::ToObject(found)), "1");
    EXPECT_FALSE(dictionary->TryGetValue(K("z"), found));
    EXPECT_EQ(found, nullptr);

    // A value instance has no shared body. New's default argument calls StaticClass, which
    // registers the class over two int32_t on first use, and keys compare with ==.
    auto* numbers = OrderedDictionary<int32_t, int32_t>::New();
    numbers->SetItem(7, 70);
    // The miss on key 8 must replace this 5 with 0, the V{} of an integer.
    int32_t number = 5;
    EXPECT_FALSE(numbers->TryGetValue(8, number));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(TextOf(numbers), "{[7, 70]}");
}

TEST(OrderedDictionary, FailuresRaiseAndChangeNothing)
{
    using namespace Tarnix;
    struct Case
    {
        const char* name;
        std::function<void(Dict*)> action;
        Class* raises;
    };
    Class* notImplemented = NotImplementedException::StaticClass();
    // The failures come from different layers. Insert at 3 passes the duplicate check, then the
    // key list refuses the index before the value list is touched, so the lists stay in step.
    // GetValueAt(2) and SetValueAt(2) stop in CheckIndex, since 2 >= 2, and raise
    // IndexOutOfRangeException instead.
    const Case cases[] = {
        {"get a missing key", [](Dict* d) { d->GetItem(K("z")); }, KeyNotFoundException::StaticClass()},
        {"remove a missing key", [](Dict* d) { d->Remove(K("z")); }, KeyNotFoundException::StaticClass()},
        {"insert a present key", [](Dict* d) { d->Insert(0, K("a"), V("5")); }, ArgumentException::StaticClass()},
        {"add a present key", [](Dict* d) { d->Add(K("b"), V("5")); }, ArgumentException::StaticClass()},
        {"insert past the count", [](Dict* d) { d->Insert(3, K("k"), V("5")); }, ArgumentOutOfRangeException::StaticClass()},
        {"remove at the count", [](Dict* d) { d->RemoveAt(2); }, ArgumentOutOfRangeException::StaticClass()},
        {"value at the count", [](Dict* d) { d->GetValueAt(2); }, IndexOutOfRangeException::StaticClass()},
        {"set value at the count", [](Dict* d) { d->SetValueAt(2, V("5")); }, IndexOutOfRangeException::StaticClass()},
        {"sync root", [](Dict* d) { d->GetSyncRoot(); }, notImplemented},
        {"is synchronized", [](Dict* d) { d->GetIsSynchronized(); }, notImplemented},
        {"untyped copy", [](Dict* d) { d->CopyToArray(nullptr, 0); }, notImplemented},
        {"add a pair", [](Dict* d) { d->AddPair(K("k"), V("5")); }, notImplemented},
        {"contains a pair", [](Dict* d) { d->ContainsPair(K("a"), V("2")); }, notImplemented},
        {"remove a pair", [](Dict* d) { d->RemovePair(K("a"), V("2")); }, notImplemented},
        {"untyped add", [](Dict* d) { d->AddObject(String::New("k"), String::New("5")); }, notImplemented},
        {"untyped contains", [](Dict* d) { d->ContainsObject(String::New("a")); }, notImplemented},
        {"untyped remove", [](Dict* d) { d->RemoveObject(String::New("a")); }, notImplemented},
        {"untyped get", [](Dict* d) { d->GetObjectItem(String::New("a")); }, notImplemented},
        {"copy into no dictionary", [](Dict* d) { d->CopyToTarget(String::New("t")); }, ArgumentException::StaticClass()},
        {"restart a walk", [](Dict* d) { d->GetEnumerator()->Reset(); }, NotSupportedException::StaticClass()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dict* dictionary = NewBA();
        EXPECT_EQ(RaisedBy([&] { c.action(dictionary); }), c.raises);
        // Catches a half-done change, for example a key inserted or removed without its value.
        EXPECT_EQ(TextOf(dictionary), "{[b, 1], [a, 2]}");
    }
}

// GetEnumerator copies the key list's version and MoveNext compares it before anything else but
// the done flag, so what matters is whether a change touches the key list.
TEST(OrderedDictionary, WalkFailsOnceTheKeyListChanged)
{
    using Tarnix::InvalidOperationException;
    struct Case
    {
        const char* name;
        std::function<void(Dict*)> change;
        bool fails;
    };
    // The remove case needs the version test to precede the end test: after one step the index is
    // 1, and removing a leaves a count of 1, so the walk would otherwise end quietly instead of
    // raising.
    const Case cases[] = {
        {"add", [](Dict* d) { d->SetItem(K("c"), V("3")); }, true},
        {"remove", [](Dict* d) { d->Remove(K("a")); }, true},
        {"clear", [](Dict* d) { d->Clear(); }, true},
        // The key list is untouched: the walk goes on and sees the new value.
        {"replace a value", [](Dict* d) { d->SetItem(K("a"), V("9")); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dict* dictionary = NewBA();
        auto* walk = dictionary->GetEnumerator();
        // Takes one step first, so that the change falls in the middle of the walk.
        ASSERT_TRUE(walk->MoveNext());
        EXPECT_EQ(TextOf(Tarnix::ToObject(walk->GetCurrent().m_Key)), "b");
        c.change(dictionary);
        if (c.fails)
            EXPECT_EQ(RaisedBy([&] { walk->MoveNext(); }), InvalidOperationException::StaticClass());
        else
        {
            // SetItem on a present key writes to the value list alone, so the version still
            // matches. The second step looks a up afresh and finds 9; the third has index 2 at
            // count 2 and ends.
            ASSERT_TRUE(walk->MoveNext());
            EXPECT_EQ(TextOf(Tarnix::ToObject(walk->GetCurrent().m_Value)), "9");
            EXPECT_FALSE(walk->MoveNext());
        }
    }

    // An abandoned walk ends: no later step, even after a change.
    Dict* dictionary = NewBA();
    auto* walk = dictionary->GetEnumerator();
    // Sets the done flag, which MoveNext tests before the version. Clear therefore leads to a
    // plain false here, not to InvalidOperationException.
    walk->Dispose();
    dictionary->Clear();
    EXPECT_FALSE(walk->MoveNext());
}

TEST(OrderedDictionary, ConstructorsCopiesAndViews)
{
    Tarnix::Class* klass = StringsClass(GetOrderedDictionaryDefinition());
    auto* keyList = Tarnix::List<Key>::New();
    auto* valueList = Tarnix::List<Value>::New();
    Dict* shared = Dict::New(keyList, valueList, klass);
    shared->SetItem(K("x"), V("1"));
    EXPECT_EQ(keyList->Count(), 1); // the given lists are its storage

    Dict* source = NewBA();
    // NewFrom adds the pairs to lists of its own, so clearing the copy leaves the source at 2
    // entries.
    Dict* copy = Dict::NewFrom(source, klass);
    EXPECT_EQ(TextOf(copy), "{[b, 1], [a, 2]}");
    copy->Clear();
    EXPECT_EQ(source->GetCount(), 2);

    Dict* target = Dict::New(klass);
    target->SetItem(K("t"), V("0"));
    // Each pair goes through Add: b lands at index 1 and a at index 2, behind the existing t. A
    // key already in the target would raise ArgumentException at that pair, after the earlier ones
    // were added.
    source->CopyTo(target);
    EXPECT_EQ(TextOf(target), "{[t, 0], [b, 1], [a, 2]}");

    auto* keys = source->GetKeys();
    auto* values = source->GetValues();
    EXPECT_NE(keys, source->GetKeys()); // a new view each time
    source->SetItem(K("c"), V("3"));
    EXPECT_EQ(keys->GetCount(), 3); // bound to the dictionary, not a snapshot
    EXPECT_TRUE(keys->Contains(K("c")));
    EXPECT_TRUE(values->Contains(V("3")));
    // The text "c" is a key, so the values view must not find it.
    EXPECT_FALSE(values->Contains(V("c")));
    std::string walked;
    // This loop runs over the key list itself, not through the dictionary's enumerator.
    for (Key key : *keys)
        walked += TextOf(Tarnix::ToObject(key));
    EXPECT_EQ(walked, "bac");
    EXPECT_FALSE(source->GetIsReadOnly());
    EXPECT_FALSE(source->GetIsFixedSize());
}

// Script code reaches the instance over strings through its registered members.
TEST(OrderedDictionary, ScriptCallsReachTheSharedBody)
{
    using namespace Tarnix;
    Dict* dictionary = NewBA();
    Class* klass = dictionary->GetClass();
    Exception* raised = nullptr;
    // Reference arguments are passed as the object pointers themselves, in parameter order.
    void* setArguments[] = {String::New("c"), String::New("3")};
    // Methods are found by registered name and parameter count, so this also checks the names
    // given in DictionaryRegistration.h.
    Invoke(klass->FindOwnMethod("set_Item", 2), dictionary, setArguments, &raised);
    EXPECT_EQ(raised, nullptr);
    Object* count = Invoke(klass->FindOwnMethod("get_Count", 0), dictionary, nullptr, &raised);
    // Invoke returns an object, so the int32_t count arrives boxed and has to be unboxed before
    // the comparison.
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(count)), 3);
    void* getArguments[] = {String::New("z")};
    // A managed exception raised in the called method comes back through raised instead of being
    // thrown at the caller.
    Invoke(klass->FindOwnMethod("get_Item", 1), dictionary, getArguments, &raised);
    // An ASSERT ends the test here on null, before the next line dereferences the pointer.
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), KeyNotFoundException::StaticClass());
    EXPECT_EQ(TextOf(dictionary), "{[b, 1], [a, 2], [c, 3]}");
}

TEST(ReadOnlyDictionary, RefusesEveryChangeAndForwardsReads)
{
    using Tarnix::NotSupportedException;
    Dict* wrapped = NewBA();
    ReadOnly* view = ReadOnly::New(wrapped, StringsClass(GetReadOnlyDictionaryDefinition()));
    // Covers an absent and a present key for SetItem, as the view must refuse both instead of
    // letting an in-place replacement through. The lambdas hold view by reference and run within
    // this test.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"set item", [&] { view->SetItem(K("c"), V("3")); }},
        {"set a present item", [&] { view->SetItem(K("a"), V("3")); }},
        {"add", [&] { view->Add(K("c"), V("3")); }},
        {"remove", [&] { view->Remove(K("a")); }},
        {"clear", [&] { view->Clear(); }},
        {"add a pair", [&] { view->AddPair(K("c"), V("3")); }},
        {"remove a pair", [&] { view->RemovePair(K("a"), V("2")); }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(RaisedBy(change), NotSupportedException::StaticClass());
        // The check reads the wrapped dictionary, so a change that was forwarded before the raise
        // would show.
        EXPECT_EQ(TextOf(wrapped), "{[b, 1], [a, 2]}");
    }

    EXPECT_TRUE(view->GetIsReadOnly());
    EXPECT_EQ(view->GetCount(), 2);
    EXPECT_TRUE(view->ContainsKey(K("a")));
    EXPECT_EQ(TextOf(Tarnix::ToObject(view->GetItem(K("b")))), "1");
    Value found = nullptr;
    // The two reads treat a missing key differently: TryGetValue answers false, while GetItem
    // raises KeyNotFoundException.
    EXPECT_FALSE(view->TryGetValue(K("z"), found));
    EXPECT_EQ(RaisedBy([&] { view->GetItem(K("z")); }), Tarnix::KeyNotFoundException::StaticClass());
    // The refusal binds the view, not the dictionary behind it, whose owner can still change it.
    wrapped->Insert(0, K("k"), V("0")); // the view reads the live dictionary
    EXPECT_EQ(view->GetKeys()->GetCount(), 3);
    std::string walked;
    for (const auto& pair : *view)
        walked += TextOf(Tarnix::ToObject(pair.m_Key));
    // The new key was inserted at index 0, so the walk through the view meets k before b and a.
    EXPECT_EQ(walked, "kba");
}
} // namespace
