// Engine-object references, nested values and the serialization callbacks in the five binary
// transfer kinds; fields found under their former names.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldStreamsTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace SerializationTest
{
namespace
{
    using ScriptingTest::EngineObject;

    // Three native objects with their instance IDs and managed wrappers, all under the same index.
    // The natives live until the end of the test's scope unless the test destroys them earlier.
    struct Things
    {
        Things()
        {
            // Installed ahead of the loop, which asks for a wrapper for each native object.
            ScriptingTest::InstallTestWrapperClassTable();
            for (int i = 0; i < 3; ++i)
            {
                native[i] = CreateObjectFromCode<ScriptedThing>();
                ids[i] = native[i]->GetInstanceID();
                wrappers.push_back(static_cast<EngineObject*>(Scripting::ScriptingWrapperFor(native[i])));
            }
        }
        // A test may have destroyed some.
        ~Things()
        {
            // Goes by ID because native[i] dangles once its object is destroyed; the lookup then
            // yields null, and nothing is destroyed twice.
            for (int32_t id : ids)
                if (Object* thing = Object::IDToPointer(id))
                    Object::DestroyObject(thing);
        }
        ScriptedThing* native[3] {};
        int32_t ids[3] {};
        std::vector<EngineObject*> wrappers;
    };

    Payload* NewPayload(int32_t value)
    {
        Payload* payload = static_cast<Payload*>(Payload::StaticClass()->NewObject());
        payload->m_Value = value;
        // The nested numbers derive from the value, so payloads stay distinguishable: 10 gives an
        // inner of 11 and 5.0, 20 gives 21 and 10.0.
        payload->m_Inner = { value + 1, float(value) * 0.5f };
        return payload;
    }

    Composite* NewComposite() { return static_cast<Composite*>(Composite::StaticClass()->NewObject()); }

    // Gives each field its own numbers, so a reader that mixes up two fields or elements is
    // noticed. The references are deliberately out of creation order, with a null between two live
    // ones.
    void Fill(Composite& o, const Things& things)
    {
        o.m_Outer = { 1, { 2, 3.5f } };
        o.m_Payload = NewPayload(10);
        o.m_Outers = Tarnix::ArrayOf<Outer>::New(2);
        o.m_Outers->Data()[0] = { 4, { 5, 6.5f } };
        o.m_Outers->Data()[1] = { 7, { 8, 9.5f } };
        o.m_Payloads = Tarnix::List<Payload*>::New();
        o.m_Payloads->Add(NewPayload(20));
        o.m_Payloads->Add(NewPayload(30));
        o.m_Thing = things.wrappers[1];
        o.m_Things = Tarnix::ArrayOf<EngineObject*>::New(3);
        o.m_Things->Data()[0] = things.wrappers[2];
        o.m_Things->Data()[1] = nullptr;
        o.m_Things->Data()[2] = things.wrappers[0];
        o.m_Last = 99;
    }

    // Expects a to be filled, as its members are dereferenced unchecked; b is asserted step by
    // step. Nested objects must be equal but separate, while references must be the very same
    // wrapper.
    void ExpectSameComposite(const Composite& a, const Composite& b)
    {
        // A bytewise comparison works here because Outer is an integer, an integer and a float, 12
        // bytes without padding.
        EXPECT_EQ(0, memcmp(&a.m_Outer, &b.m_Outer, sizeof(Outer)));
        ASSERT_NE(nullptr, b.m_Payload);
        // The same pointer would mean that the nested object was shared with the source instead of
        // read into an object of its own.
        EXPECT_NE(a.m_Payload, b.m_Payload);
        EXPECT_EQ(a.m_Payload->m_Value, b.m_Payload->m_Value);
        EXPECT_EQ(0, memcmp(&a.m_Payload->m_Inner, &b.m_Payload->m_Inner, sizeof(Inner)));
        ASSERT_NE(nullptr, b.m_Outers);
        ASSERT_EQ(a.m_Outers->GetLength(), b.m_Outers->GetLength());
        EXPECT_EQ(0, memcmp(a.m_Outers->Data(), b.m_Outers->Data(), sizeof(Outer) * size_t(a.m_Outers->GetLength())));
        ASSERT_NE(nullptr, b.m_Payloads);
        ASSERT_EQ(a.m_Payloads->Count(), b.m_Payloads->Count());
        for (int32_t i = 0; i < a.m_Payloads->Count(); ++i)
        {
            ASSERT_NE(nullptr, (*b.m_Payloads)[i]);
            EXPECT_EQ((*a.m_Payloads)[i]->m_Value, (*b.m_Payloads)[i]->m_Value);
            EXPECT_EQ((*a.m_Payloads)[i]->m_Inner.a, (*b.m_Payloads)[i]->m_Inner.a);
        }
        // Compared by identity: the stored ID has to lead back to the wrapper of the same native
        // object.
        EXPECT_EQ(a.m_Thing, b.m_Thing);
        ASSERT_NE(nullptr, b.m_Things);
        ASSERT_EQ(a.m_Things->GetLength(), b.m_Things->GetLength());
        for (int32_t i = 0; i < a.m_Things->GetLength(); ++i)
            EXPECT_EQ(a.m_Things->Data()[i], b.m_Things->Data()[i]) << i;
        EXPECT_EQ(a.m_Last, b.m_Last);
    }


    // "name:type" of every node under node, depth first, each level indented by one space.
    std::string Layout(const TypeTreeIterator& node, int depth = 0)
    {
        std::string text;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        {
            // The line of a child goes in before the lines of its own children, which gives the
            // depth-first order. The node passed in is not listed itself, so the children of the
            // root start without indentation.
            text += std::string(size_t(depth), ' ') + child.Name() + ":" + child.Type() + "\n";
            text += Layout(child, depth + 1);
        }
        return text;
    }

}

TEST(ScriptObjectFieldTransfersTests, NestedValuesAndReferencesComeBackThroughBothReaders)
{
    Things things;
    Composite* source = NewComposite();
    Fill(*source, things);
    StoredScript stored = StoreScript(source);

    Composite* plain = NewComposite();
    ASSERT_TRUE(ReadScript(plain, stored.bytes));
    ExpectSameComposite(*source, *plain);

    // The checked reader over a holder whose list holds 5 payloads and whose arrays differ.
    Composite* checked = NewComposite();
    // Only two payloads are stored. The reader has to shrink the list from five to two and create
    // an object for element 1, which is null here.
    checked->m_Payloads = Tarnix::List<Payload*>::New();
    for (int i = 0; i < 5; ++i)
        checked->m_Payloads->Add(i == 1 ? nullptr : NewPayload(100 + i));
    ASSERT_TRUE(CheckedReadScript(checked, stored));
    ExpectSameComposite(*source, *checked);
    EXPECT_EQ(2, checked->m_Payloads->Count());
}

// Reference values: the stored forms of the reference node (a reference of the class's name with
// file ID and path ID), of a nested struct and of the arrays of both, as laid out by hand from
// the fields' order.
TEST(ScriptObjectFieldTransfersTests, StoredNodesAndBytesOfNestedValuesAndReferences)
{
    TypeTree tree;
    DescribeScript(nullptr, Composite::StaticClass(), tree);
    const TypeTreeIterator base = tree.Root();
    // An array or list of nested values carries the element's type name on its outer node
    // (m_Outers, m_Payloads), whereas the array of references is called "vector". An array and a
    // list of the same kind of element look alike.
    EXPECT_EQ("m_Outer:Outer\n"
              " x:int\n"
              " inner:Inner\n"
              "  a:int\n"
              "  b:float\n"
              "m_Payload:Payload\n"
              " m_Value:int\n"
              " m_Inner:Inner\n"
              "  a:int\n"
              "  b:float\n"
              "m_Outers:Outer\n"
              " Array:Array\n"
              "  size:int\n"
              "  data:Outer\n"
              "   x:int\n"
              "   inner:Inner\n"
              "    a:int\n"
              "    b:float\n"
              "m_Payloads:Payload\n"
              " Array:Array\n"
              "  size:int\n"
              "  data:Payload\n"
              "   m_Value:int\n"
              "   m_Inner:Inner\n"
              "    a:int\n"
              "    b:float\n"
              "m_Thing:PPtr<Object>\n"
              " m_FileID:int\n"
              " m_PathID:SInt64\n"
              "m_Things:vector\n"
              " Array:Array\n"
              "  size:int\n"
              "  data:PPtr<Object>\n"
              "   m_FileID:int\n"
              "   m_PathID:SInt64\n"
              "m_Last:int\n",
              Layout(base));
    const TypeTreeIterator reference = Child(base, "m_Thing");
    // Four bytes of file ID and eight of path ID, packed without padding between them.
    EXPECT_EQ(12, reference.GetNode().m_ByteSize);
    EXPECT_EQ(0x800001u, Child(reference, "m_FileID").GetNode().m_MetaFlag);
    EXPECT_EQ(0x800001u, Child(reference, "m_PathID").GetNode().m_MetaFlag);
    // Elements of 12 bytes behind a 4-byte count end on a four-byte boundary anyway: three
    // references take 4 + 3 x 12 = 40 bytes, and the next field follows directly.
    EXPECT_EQ(0u, Child(base, "m_Things").GetNode().m_MetaFlag & kAlignBytesFlag) << "no align after a reference array";
    EXPECT_EQ(0u, Child(base, "m_Outers").GetNode().m_MetaFlag & kAlignBytesFlag) << "no align after a nested array";

    Things things;
    Composite* source = NewComposite();
    Fill(*source, things);
    StoredScript stored = StoreScript(source);
    // m_Outer 12, m_Payload 12, m_Outers 4 + 2 x 12, m_Payloads 4 + 2 x 12, m_Thing 12, m_Things 4 + 3 x 12, m_Last 4.
    ASSERT_EQ(136u, stored.bytes.size());
    // m_Outers starts at 24 with its count; its elements lie at 28 and 40, and the second one's x
    // takes 4 bytes, which puts inner.a, the 8, at 44.
    EXPECT_EQ(8, WordAt(stored.bytes, 44)) << "the second element's nested struct lies behind the array header";
    // m_Thing starts at 12 + 12 + 28 + 28 = 80. In these bytes the file ID word holds the instance
    // ID, and the path ID behind it begins with a zero word.
    EXPECT_EQ(things.native[1]->GetInstanceID(), WordAt(stored.bytes, 80));
    EXPECT_EQ(0, WordAt(stored.bytes, 84));
    // The count of m_Things; its elements follow at 96, 108 and 120, which gives the offsets of
    // the null element and of the last one below.
    EXPECT_EQ(3, WordAt(stored.bytes, 92));
    EXPECT_EQ(0, WordAt(stored.bytes, 108)) << "a null element";
    EXPECT_EQ(things.native[0]->GetInstanceID(), WordAt(stored.bytes, 120));
    EXPECT_EQ(99, WordAt(stored.bytes, 132));
}

TEST(ScriptObjectFieldTransfersTests, NullNestedObjectsAreWrittenAsDefaultsAndFilledOnRead)
{
    Composite* empty = NewComposite();
    StoredScript stored;
    // Written and described in two steps, because describing an existing object fills its null
    // class field; the checks that the writer leaves nulls alone have to come in between.
    stored.bytes = WriteScript(empty);
    EXPECT_EQ(nullptr, empty->m_Payload) << "the writer leaves a null field null";
    EXPECT_EQ(nullptr, empty->m_Payloads);
    DescribeScript(empty, Composite::StaticClass(), stored.tree);
    EXPECT_NE(nullptr, empty->m_Payload) << "the type tree of an object fills its null class field";

    for (bool checked : { false, true })
    {
        Composite* read = NewComposite();
        ASSERT_TRUE(checked ? CheckedReadScript(read, stored) : ReadScript(read, stored.bytes));
        ASSERT_NE(nullptr, read->m_Payload) << checked;
        // The null payload was stored as a default one, so the reader creates an object holding
        // zero. For the list and the array a count of zero was stored, which comes back as empty
        // and not as null.
        EXPECT_EQ(0, read->m_Payload->m_Value);
        ASSERT_NE(nullptr, read->m_Payloads) << checked;
        EXPECT_EQ(0, read->m_Payloads->Count());
        ASSERT_NE(nullptr, read->m_Things) << checked;
        EXPECT_EQ(0, read->m_Things->GetLength());
    }
}

TEST(ScriptObjectFieldTransfersTests, ThreeStoredElementsReplaceAListOfFive)
{
    Composite* source = NewComposite();
    source->m_Payloads = Tarnix::List<Payload*>::New();
    for (int i = 0; i < 3; ++i)
        source->m_Payloads->Add(NewPayload(i + 1));
    StoredScript stored = StoreScript(source);

    for (bool checked : { false, true })
    {
        Composite* read = NewComposite();
        // The list starts with five null elements, so each of the three stored payloads needs a
        // new object, and the count must drop from five to three.
        read->m_Payloads = Tarnix::List<Payload*>::New(8);
        for (int i = 0; i < 5; ++i)
            read->m_Payloads->Add(nullptr);
        // Remembered before the read: other holders of the list would miss the new elements if the
        // reader put a new list into the field.
        Tarnix::List<Payload*>* list = read->m_Payloads;
        ASSERT_TRUE(checked ? CheckedReadScript(read, stored) : ReadScript(read, stored.bytes));
        EXPECT_EQ(list, read->m_Payloads) << "the same list";
        ASSERT_EQ(3, read->m_Payloads->Count());
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE(nullptr, (*read->m_Payloads)[i]) << "created: " << i;
            EXPECT_EQ(i + 1, (*read->m_Payloads)[i]->m_Value);
        }
    }
}

// A stored count the bytes cannot hold fails the plain read and leaves the array as it was.
TEST(ScriptObjectFieldTransfersTests, AnOverClaimedNestedCountFailsThePlainRead)
{
    Composite* source = NewComposite();
    StoredScript stored = StoreScript(source);
    const int32_t huge = 0x7FFFFFF0;
    // The count lies behind m_Outer and m_Payload, 12 bytes each; the payload is null but still
    // stored in full as a default. At 12 bytes an element the claimed count would need about 25
    // GB.
    memcpy(stored.bytes.data() + 24, &huge, 4); // m_Outers' count
    Composite* read = NewComposite();
    // An existing array of one element shows that the failed read neither replaces nor clears the
    // field.
    Tarnix::ArrayOf<Outer>* before = Tarnix::ArrayOf<Outer>::New(1);
    read->m_Outers = before;
    EXPECT_FALSE(ReadScript(read, stored.bytes));
    EXPECT_EQ(before, read->m_Outers);
}

TEST(ScriptObjectFieldTransfersTests, CallbacksRunBeforeTheFirstWrittenAndAfterTheLastReadField)
{
    WithCallbacks* source = static_cast<WithCallbacks*>(WithCallbacks::StaticClass()->NewObject());
    source->m_Value = 5;
    WithCallbacks::s_Calls.clear();
    // Changes the value from 5 to 6 during the write, so a stored 6 proves that the callback ran
    // before the field was written. The hook is static and is reset after use, or it would act on
    // later writes too.
    WithCallbacks::s_OnBefore = [](WithCallbacks* self) { self->m_Value = 6; };
    StoredScript stored = StoreScript(source);
    WithCallbacks::s_OnBefore = nullptr;
    ASSERT_EQ(1u, WithCallbacks::s_Calls.size()) << "the type tree calls none, the writer one";
    EXPECT_TRUE(WithCallbacks::s_Calls[0].before);
    EXPECT_EQ(6, WordAt(stored.bytes, 0)) << "what the callback stored is written";

    for (bool checked : { false, true })
    {
        // The call log is static and shared, so it is emptied before each step whose calls are
        // counted.
        WithCallbacks::s_Calls.clear();
        WithCallbacks* read = static_cast<WithCallbacks*>(WithCallbacks::StaticClass()->NewObject());
        ASSERT_TRUE(checked ? CheckedReadScript(read, stored) : ReadScript(read, stored.bytes));
        ASSERT_EQ(1u, WithCallbacks::s_Calls.size()) << checked;
        EXPECT_FALSE(WithCallbacks::s_Calls[0].before);
        // The call recorded the value it saw: 6 is the stored one, so the fields were already in
        // place when the callback ran.
        EXPECT_EQ(6, WithCallbacks::s_Calls[0].value) << "after the fields were read";

        WithCallbacks::s_Calls.clear();
        // With the option set the same object is read once more, and the read has to succeed
        // without a call.
        ASSERT_TRUE(checked ? CheckedReadScript(read, stored, kDontInvokeSerializationCallbacks)
                            : ReadScript(read, stored.bytes, kDontInvokeSerializationCallbacks));
        EXPECT_TRUE(WithCallbacks::s_Calls.empty()) << "option 0x80";
    }
    WithCallbacks::s_Calls.clear();
    StoreScript(source, kDontInvokeSerializationCallbacks);
    EXPECT_TRUE(WithCallbacks::s_Calls.empty());
}

// A struct receives the callbacks on its data inside the holder.
TEST(ScriptObjectFieldTransfersTests, AStructReceivesTheCallbacksInPlace)
{
    WithCallbackValue* source = static_cast<WithCallbackValue*>(WithCallbackValue::StaticClass()->NewObject());
    source->m_Before = 1;
    source->m_Value.m_Value = 7;
    StoredScript stored = StoreScript(source);
    // The callback before writing turned 7 into 1007 in the holder itself; had it received a copy,
    // the source would still hold 7. The stored word at 4 follows m_Before.
    EXPECT_EQ(1007, source->m_Value.m_Value);
    EXPECT_EQ(1007, WordAt(stored.bytes, 4));
    WithCallbackValue* read = static_cast<WithCallbackValue*>(WithCallbackValue::StaticClass()->NewObject());
    ASSERT_TRUE(ReadScript(read, stored.bytes));
    // The callback after reading negates the value, 1007 to -1007, again inside the holder, and
    // the neighbouring m_Before keeps its 1.
    EXPECT_EQ(-1007, read->m_Value.m_Value);
    EXPECT_EQ(1, read->m_Before);
}

// A callback that destroys the object a reference field names: the writer stores no reference,
// the reader resolves the stored ID to null.
TEST(ScriptObjectFieldTransfersTests, AnObjectDestroyedInsideACallbackIsNoLongerReferenced)
{
    Things things;
    // Static so that the lambda can reach it without a capture.
    static ScriptedThing* s_Doomed;
    s_Doomed = things.native[0];
    WithCallbacks* source = static_cast<WithCallbacks*>(WithCallbacks::StaticClass()->NewObject());
    source->m_Thing = things.wrappers[0];
    // Destroys the object after the write has begun but before the reference field is reached, so
    // the writer must look up the ID only then.
    WithCallbacks::s_OnBefore = [](WithCallbacks*) { Object::DestroyObject(s_Doomed); };
    StoredScript stored = StoreScript(source);
    WithCallbacks::s_OnBefore = nullptr;
    // The reference follows the 4 bytes of m_Value; a zero in its first word stands for no object.
    EXPECT_EQ(0, WordAt(stored.bytes, 4));

    // The remapper asks for the ID after the callback: none, stored back as null.
    static ScriptedThing* s_Remapped;
    s_Remapped = things.native[2];
    source->m_Thing = things.wrappers[2];
    WithCallbacks::s_OnBefore = [](WithCallbacks*) { Object::DestroyObject(s_Remapped); };
    {
        // Returns each ID unchanged, so a reference that ends up null cannot owe that to the
        // mapping.
        struct Same : GenerateIDFunctor
        {
            int32_t RemapInstanceID(int32_t instanceID, uint32_t) override { return instanceID; }
        } same;
        // Write-back has to be on, as the null is expected in the field itself.
        PPtrRemapper remapper(0, true);
        remapper.SetGenerateIDFunctor(&same);
        TransferScriptObjectRemap(remapper, source, source->GetClass());
    }
    WithCallbacks::s_OnBefore = nullptr;
    EXPECT_EQ(nullptr, source->m_Thing);

    Composite* holder = NewComposite();
    holder->m_Thing = things.wrappers[1];
    // The other order of events: the object is still alive when its ID is stored and is destroyed
    // before the read.
    StoredScript reference = StoreScript(holder);
    // Taken before the object is destroyed, because native[1] must not be dereferenced afterwards;
    // it serves only the failure message.
    const int32_t id = things.native[1]->GetInstanceID();
    Object::DestroyObject(things.native[1]);
    Composite* read = NewComposite();
    // Starts with another wrapper, so the null found below must have been stored by the reader and
    // is not merely left over from a new object.
    read->m_Thing = things.wrappers[2];
    ASSERT_TRUE(ReadScript(read, reference.bytes));
    EXPECT_EQ(nullptr, read->m_Thing) << id;
    WithCallbacks::s_Calls.clear();
}

namespace
{
    // Maps every ID through a table, recording each call's ID and meta flags.
    struct TableRemap : GenerateIDFunctor
    {
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            calls.push_back({ instanceID, metaFlags });
            // An ID missing from the table maps to itself. The call is recorded in either case, so
            // calls shows what was visited and in which order, including the 0 of a null
            // reference.
            auto found = table.find(instanceID);
            return found != table.end() ? found->second : instanceID;
        }
        std::map<int32_t, int32_t> table;
        std::vector<std::pair<int32_t, uint32_t>> calls;
    };

    // Runs one pass over the instance. The functor sees the references in both modes; writeBack
    // decides whether its answers reach the fields.
    void Remap(Tarnix::Object* instance, TableRemap& functor, bool writeBack, uint32_t flags = 0)
    {
        PPtrRemapper remapper(flags, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        TransferScriptObjectRemap(remapper, instance, instance->GetClass());
    }
}

TEST(ScriptObjectFieldTransfersTests, TheRemapperVisitsReferencesAndStoresThemOnlyWhenWritingBack)
{
    Things things;
    Composite* o = NewComposite();
    o->m_Thing = things.wrappers[0];
    TableRemap functor;
    // Only the first object is mapped, to the third. The second pass therefore changes wrappers[0]
    // to wrappers[2], and a further pass leaves that result alone.
    functor.table[things.native[0]->GetInstanceID()] = things.native[2]->GetInstanceID();

    Remap(o, functor, false);
    EXPECT_EQ(things.wrappers[0], o->m_Thing);
    EXPECT_EQ(nullptr, o->m_Things) << "without write-back a null array stays null";
    // The single call is for m_Thing; the null array has no elements to ask about, and the nested
    // values hold no references.
    ASSERT_EQ(1u, functor.calls.size()) << "one reference field, an empty array";

    Remap(o, functor, true);
    EXPECT_EQ(things.wrappers[2], o->m_Thing);
    ASSERT_NE(nullptr, o->m_Things) << "write-back leaves an empty array in a null field";
    EXPECT_EQ(0, o->m_Things->GetLength());

    o->m_Things = Tarnix::ArrayOf<EngineObject*>::New(2);
    // Element 0 stays null and element 1 names the mapped object, which gives the last pass three
    // calls: m_Thing, the null element and element 1.
    o->m_Things->Data()[1] = things.wrappers[0];
    functor.calls.clear();
    Remap(o, functor, true);
    ASSERT_EQ(3u, functor.calls.size());
    // The null element is passed to the functor as ID 0 and not skipped, so element 1 comes third.
    EXPECT_EQ(0, functor.calls[1].first);
    EXPECT_EQ(things.wrappers[2], o->m_Things->Data()[1]);
}

TEST(ScriptObjectFieldTransfersTests, TheRemapperCallsBeforeUnlessSuppressedAndAfterOnlyWhenWritingBack)
{
    WithCallbacks* o = static_cast<WithCallbacks*>(WithCallbacks::StaticClass()->NewObject());
    // The last two columns are the expected numbers of calls. In the third row the option removes
    // only the call before; the call after still comes with write-back, unlike in the binary
    // readers, where the same option silences it.
    const struct
    {
        bool writeBack;
        uint32_t flags;
        size_t before;
        size_t after;
    } cases[] = {
        { false, 0, 1, 0 },
        { true, 0, 1, 1 },
        { true, kDontInvokeSerializationCallbacks, 0, 1 },
    };
    for (const auto& c : cases)
    {
        WithCallbacks::s_Calls.clear();
        TableRemap functor;
        Remap(o, functor, c.writeBack, c.flags);
        size_t before = 0;
        size_t after = 0;
        // Sorts the recorded calls by kind, so both counts are checked in each case and an
        // unexpected call shows as well.
        for (const WithCallbacks::Call& call : WithCallbacks::s_Calls)
            ++(call.before ? before : after);
        EXPECT_EQ(c.before, before) << c.writeBack << " " << c.flags;
        EXPECT_EQ(c.after, after) << c.writeBack << " " << c.flags;
    }
    WithCallbacks::s_Calls.clear();
}
} // namespace SerializationTest

namespace SerializationTest
{
// Data stored under the fields' old names reaches the renamed fields through the checked reader,
// for every kind of field: a number, a string, an array, a nested class and a nested value. A
// field stored under its own name as well as its former one takes its own; a field whose name
// is not stored keeps its value (no former name of the field before it applies to it); a field
// with two former names reads data stored under the second.
TEST(ScriptObjectFieldTransfersTests, TheCheckedReaderFindsRenamedFieldsUnderTheirFormerNames)
{
    // The stored data comes from one class and is read into another, which stands for the same
    // script after its fields were renamed. Only field names can connect the two, so the test uses
    // the checked reader; the plain one goes by the order of the bytes.
    auto* source = static_cast<FormerNamesBefore*>(FormerNamesBefore::StaticClass()->NewObject());
    source->m_Count = 7;
    Tarnix::Collector::StoreReference(&source->m_Label, Tarnix::String::New("seven"));
    Tarnix::Collector::StoreReference(&source->m_Values, Tarnix::ArrayOf<int32_t>::New(3));
    for (int32_t i = 0; i < 3; ++i)
        source->m_Values->Data()[i] = i + 1;
    Tarnix::Collector::StoreReference(&source->m_Node, static_cast<Node*>(Node::StaticClass()->NewObject()));
    source->m_Node->m_Value = 9;
    source->m_Place = {4, {5, 6.5f}};
    // Three different numbers, so each result tells which stored field it came from: m_Both must
    // come back as 10, its own entry, and twice as 30, the entry under its second former name.
    source->m_Both = 10;
    source->m_Old = 20;
    source->m_Older = 30;
    StoredScript stored = StoreScript(source);

    auto* read = static_cast<FormerNamesAfter*>(FormerNamesAfter::StaticClass()->NewObject());
    // Set before the read, since no stored field bears this name: a 5 afterwards shows that the
    // reader neither reset the field nor filled it from a neighbour's former name.
    read->m_Kept = 5;
    ASSERT_TRUE(CheckedReadScript(read, stored));
    EXPECT_EQ(7, read->count);
    ASSERT_NE(nullptr, read->label);
    EXPECT_EQ("seven", Tarnix::Utf8Of(read->label));
    ASSERT_NE(nullptr, read->values);
    ASSERT_EQ(3, read->values->GetLength());
    EXPECT_EQ(3, read->values->Data()[2]);
    ASSERT_NE(nullptr, read->node);
    EXPECT_EQ(9, read->node->m_Value);
    // Both classes use the same Outer struct, 12 bytes without padding, so the renamed nested
    // value can be compared bytewise.
    EXPECT_EQ(0, memcmp(&source->m_Place, &read->place, sizeof(Outer)));
    EXPECT_EQ(10, read->m_Both);
    EXPECT_EQ(5, read->m_Kept);
    EXPECT_EQ(30, read->twice);
}
} // namespace SerializationTest
