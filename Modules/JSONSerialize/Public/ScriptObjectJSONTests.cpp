// Script objects through the JSON kinds: every member row and array, nested values, engine
// references and the serialization callbacks, written to text and read back.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptFieldTransfers.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldRowsTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace SerializationTest
{
namespace
{
    // Each test starts with the JSON kinds in place. WriteJSON and ReadJSON below depend on them,
    // so a test that used a plain TEST would have to initialize the module itself.
    class ScriptObjectJSONTests : public ::testing::Test
    {
    protected:
        // This runs before each test with no cleanup in between, so initializing a module that is
        // already initialized has to be harmless.
        void SetUp() override { InitializeJSONSerializeModule(); }
    };

    // Transfers the fields into the writer first and only then turns the result into text. The
    // fields are chosen by the object's runtime class, so an object held through a base pointer is
    // written with its derived fields too. The options are transfer flags such as
    // kDontInvokeSerializationCallbacks.
    std::string WriteJSON(Tarnix::Object* o, uint32_t options = 0, bool pretty = false)
    {
        JSONWrite writer(options);
        WriteScriptObjectToJSON(writer, o, o->GetClass());
        core::string text(kMemTempAlloc);
        writer.OutputToString(text, pretty);
        // The characters are copied into the returned std::string before the temporary string goes
        // away. The copy ends at the first zero character.
        return text.c_str();
    }

    // Reads over an object that already exists, so what the text leaves out can be checked against
    // the earlier values. A parse error fails the test but returns only from this helper: the
    // caller goes on with the object untouched.
    void ReadJSON(Tarnix::Object* o, const std::string& text, uint32_t options = 0)
    {
        JSONRead reader(text.c_str(), options, kMemTempAlloc);
        ASSERT_FALSE(reader.HasParseError()) << reader.GetParseErrorMessage();
        ReadScriptObjectFromJSON(reader, o, o->GetClass());
    }

    // All fields follow from one number, so expected texts can be worked out by hand: value 5
    // gives m_Value 5, m_Inner.a 6 and m_Inner.b 0.5.
    Payload* NewPayload(int32_t value)
    {
        Payload* payload = static_cast<Payload*>(Payload::StaticClass()->NewObject());
        payload->m_Value = value;
        payload->m_Inner = { value + 1, 0.5f };
        return payload;
    }

    // The nested objects and arrays start out null. Tests below rely on this to tell a field that
    // was left alone from one that was given an empty array.
    Composite* NewComposite() { return static_cast<Composite*>(Composite::StaticClass()->NewObject()); }
}

TEST_F(ScriptObjectJSONTests, EveryRowAndArrayComesBackFromItsText)
{
    AllRows* source = NewRows();
    Fill(*source, 7);
    // 0.1f has no exact binary form. It comes back equal only if the writer prints enough digits
    // and the reader rounds them to the same float.
    source->m_Single = 0.1f;
    const std::string text = WriteJSON(source);

    // The target is filled from another seed, so a row the reader skipped would show as a
    // difference and not pass as an untouched default.
    AllRows* read = NewRows();
    Fill(*read, 1); // arrays of other contents, some of equal length
    ReadJSON(read, text);
    ExpectSameRows(*source, *read);
    // Writing the read object again must give the same characters, which also holds the writer to
    // one fixed form for equal values.
    EXPECT_EQ(text, WriteJSON(read)) << text;
    EXPECT_EQ(0.1f, read->m_Single);
}

TEST_F(ScriptObjectJSONTests, MembersAreNamedAfterTheFieldsAndNestedValuesAreObjects)
{
    EXPECT_EQ("{\"m_Value\":5,\"m_Inner\":{\"a\":6,\"b\":0.5}}", WriteJSON(NewPayload(5)));
    // The pretty form indents by four spaces per level, puts one space after each colon and ends
    // without a line break.
    EXPECT_EQ("{\n    \"m_Value\": 5,\n    \"m_Inner\": {\n        \"a\": 6,\n        \"b\": 0.5\n    }\n}", WriteJSON(NewPayload(5), 0, true));
}

TEST_F(ScriptObjectJSONTests, AbsentMembersLeaveTheirFieldsAndOthersConvert)
{
    Payload* payload = NewPayload(5);
    // Three rules at once: m_Value is absent, m_Inner names only b and gives it as a string, and
    // the object has no field called unknown.
    ReadJSON(payload, "{\"m_Inner\":{\"b\":\"2.5\"},\"unknown\":[1]}");
    EXPECT_EQ(5, payload->m_Value);
    // A nested value is merged member by member: a keeps the 6 from NewPayload(5) although m_Inner
    // itself was in the text.
    EXPECT_EQ(6, payload->m_Inner.a);
    EXPECT_EQ(2.5f, payload->m_Inner.b);

    // A member of the wrong kind for a nested value or an array leaves the field as it was.
    Composite* o = NewComposite();
    o->m_Payload = NewPayload(3);
    o->m_Last = 4;
    // Each place gets a kind it cannot take: a number for a nested object, an object for an array
    // of values, a string for a list and a number for an array of references.
    ReadJSON(o, "{\"m_Payload\":7,\"m_Outers\":{\"x\":1},\"m_Payloads\":\"no\",\"m_Things\":5,\"m_Last\":null}");
    ASSERT_NE(nullptr, o->m_Payload);
    // The payload is neither replaced nor reset, or the 3 set above would be gone.
    EXPECT_EQ(3, o->m_Payload->m_Value);
    // Null stays null here; a refused member does not turn into an empty array.
    EXPECT_EQ(nullptr, o->m_Outers);
    EXPECT_EQ(nullptr, o->m_Things);

    // A null nested class field gets a constructed object even without a member.
    Composite* empty = NewComposite();
    ReadJSON(empty, "{}");
    ASSERT_NE(nullptr, empty->m_Payload);
    EXPECT_EQ(Payload::StaticClass(), empty->m_Payload->GetClass());
}

TEST_F(ScriptObjectJSONTests, NestedValuesListsAndReferencesComeBack)
{
    // The table decides which script class wraps a native object, so it has to be installed before
    // the first wrapper is asked for.
    ScriptingTest::InstallTestWrapperClassTable();
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    ScriptingTest::EngineObject* wrapper = static_cast<ScriptingTest::EngineObject*>(Scripting::ScriptingWrapperFor(thing));

    Composite* source = NewComposite();
    source->m_Outer = { 1, { 2, 3.5f } };
    source->m_Outers = MakeArray<Outer>({ { 4, { 5, 6.5f } }, { 7, { 8, 9.5f } } });
    source->m_Payloads = Tarnix::List<Payload*>::New();
    source->m_Payloads->Add(NewPayload(20));
    source->m_Payloads->Add(NewPayload(30));
    source->m_Thing = wrapper;
    // The null comes first so that the check below covers both a null element and the position of
    // the one after it.
    source->m_Things = MakeArray<ScriptingTest::EngineObject*>({ nullptr, wrapper });
    source->m_Last = 99;
    const std::string text = WriteJSON(source);
    EXPECT_EQ(nullptr, source->m_Payload) << "a null nested field is written as defaults and stays null";
    EXPECT_NE(std::string::npos, text.find("\"m_Payload\":{\"m_Value\":0,")) << text;
    // A reference is written as the object's instance ID in m_FileID, with m_PathID 0. It
    // therefore names a live object of this process and not a place in a file.
    EXPECT_NE(std::string::npos, text.find("\"m_Thing\":{\"m_FileID\":" + std::to_string(thing->GetInstanceID()) + ",\"m_PathID\":0}")) << text;

    Composite* read = NewComposite();
    ReadJSON(read, text);
    // Comparing the bytes covers the outer value and the value nested in it in one step.
    EXPECT_EQ(0, memcmp(&source->m_Outer, &read->m_Outer, sizeof(Outer)));
    ASSERT_NE(nullptr, read->m_Payload);
    // The trip is not symmetric for null nested fields: source->m_Payload was null, was written as
    // defaults, and comes back as an object whose m_Value is 0.
    EXPECT_EQ(0, read->m_Payload->m_Value);
    ASSERT_NE(nullptr, read->m_Outers);
    ASSERT_EQ(2, read->m_Outers->GetLength());
    EXPECT_EQ(0, memcmp(source->m_Outers->Data(), read->m_Outers->Data(), 2 * sizeof(Outer)));
    ASSERT_NE(nullptr, read->m_Payloads);
    ASSERT_EQ(2, read->m_Payloads->Count());
    EXPECT_EQ(30, (*read->m_Payloads)[1]->m_Value);
    // The same pointer is expected, not an equal copy: the ID leads to the live native object, and
    // that object to its existing wrapper.
    EXPECT_EQ(wrapper, read->m_Thing);
    ASSERT_NE(nullptr, read->m_Things);
    ASSERT_EQ(2, read->m_Things->GetLength());
    EXPECT_EQ(nullptr, read->m_Things->Data()[0]);
    EXPECT_EQ(wrapper, read->m_Things->Data()[1]);
    EXPECT_EQ(99, read->m_Last);

    // Crafted IDs: one of no object, and one of an object whose class is not the field's.
    Composite* crafted = NewComposite();
    crafted->m_Thing = wrapper;
    // The field holds a valid wrapper beforehand, so the null checked next shows that a reference
    // naming no object clears the field. In the array, an ID of no object, a bare number and an
    // object without an ID each still take up an element, which gives length 3.
    ReadJSON(crafted, "{\"m_Thing\":{\"m_FileID\":123456789,\"m_PathID\":0},\"m_Things\":[{\"m_FileID\":-5},7,{}]}");
    EXPECT_EQ(nullptr, crafted->m_Thing);
    ASSERT_NE(nullptr, crafted->m_Things);
    ASSERT_EQ(3, crafted->m_Things->GetLength());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, crafted->m_Things->Data()[i]) << i;
    // The native object was created from code, so the test destroys it, and only after the last
    // read that has to find it by its ID.
    Object::DestroyObject(thing);
}

TEST_F(ScriptObjectJSONTests, CallbacksRunOnceEachWayAndNotUnderOption0x80)
{
    WithCallbacks* source = static_cast<WithCallbacks*>(WithCallbacks::StaticClass()->NewObject());
    source->m_Value = 5;
    // The call list and the hook are static and shared by all instances and tests, so each check
    // starts by clearing what came before.
    WithCallbacks::s_Calls.clear();
    // The hook changes 5 to 6 and the text must contain 6, which proves that the callback runs
    // before the fields are taken.
    WithCallbacks::s_OnBefore = [](WithCallbacks* self) { self->m_Value = 6; };
    const std::string text = WriteJSON(source);
    // The hook is removed at once, as later writes of this class would otherwise still run it.
    WithCallbacks::s_OnBefore = nullptr;
    ASSERT_EQ(1u, WithCallbacks::s_Calls.size());
    EXPECT_TRUE(WithCallbacks::s_Calls[0].before);
    EXPECT_NE(std::string::npos, text.find("\"m_Value\":6")) << text;

    WithCallbacks::s_Calls.clear();
    WithCallbacks* read = static_cast<WithCallbacks*>(WithCallbacks::StaticClass()->NewObject());
    ReadJSON(read, text);
    ASSERT_EQ(1u, WithCallbacks::s_Calls.size());
    EXPECT_FALSE(WithCallbacks::s_Calls[0].before);
    EXPECT_EQ(6, WithCallbacks::s_Calls[0].value) << "after the fields were read";

    WithCallbacks::s_Calls.clear();
    // The same flag has to silence both directions: the callback after a read and the callback
    // before a write.
    ReadJSON(read, text, kDontInvokeSerializationCallbacks);
    WriteJSON(source, kDontInvokeSerializationCallbacks);
    EXPECT_TRUE(WithCallbacks::s_Calls.empty());
}

// Destroying the object a reference names from inside the writer's callback: it is written as none.
TEST_F(ScriptObjectJSONTests, AnObjectDestroyedInsideTheCallbackIsWrittenAsNone)
{
    ScriptingTest::InstallTestWrapperClassTable();
    // Static because the hook below captures nothing and has no other way to reach the object.
    static ScriptedThing* s_Thing = nullptr;
    s_Thing = CreateObjectFromCode<ScriptedThing>();
    WithCallbacks* source = static_cast<WithCallbacks*>(WithCallbacks::StaticClass()->NewObject());
    source->m_Thing = static_cast<ScriptingTest::EngineObject*>(Scripting::ScriptingWrapperFor(s_Thing));
    // The object dies after its wrapper was stored in m_Thing but before that field is written.
    // The wrapper is still there, so the writer has to look at the native object behind it at the
    // moment of writing.
    WithCallbacks::s_OnBefore = [](WithCallbacks*) { Object::DestroyObject(s_Thing); };
    const std::string text = WriteJSON(source);
    WithCallbacks::s_OnBefore = nullptr;
    WithCallbacks::s_Calls.clear();
    EXPECT_NE(std::string::npos, text.find("\"m_Thing\":{\"m_FileID\":0,")) << text;
}

namespace
{
    // Knows the stored class of some IDs and counts the loads it is asked for (it loads nothing).
    class StoredClassesPersistentManager : public PersistentManager
    {
    public:
        Object* LoadObject(int32_t) override { ++loads; return nullptr; }
        Object* ReadObject(int32_t, int) override { ++loads; return nullptr; }
        Object* FindPendingObject(int32_t) override { return nullptr; }
        LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t) override { return {}; }
        int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier&) override { return 0; }
        int32_t GetInstanceIDFromPathAndLocalID(const char*, int64_t) override { return 0; }
        bool IsObjectAvailable(int32_t instanceID) override { return GetClassOfInstanceID(instanceID) != nullptr; }
        // Answers from the map alone. A null result means the ID is unknown, and this is how the
        // reader can judge an object's class without loading it.
        const TypeRecord* GetClassOfInstanceID(int32_t instanceID) override
        {
            auto found = classes.find(instanceID);
            return found != classes.end() ? found->second : nullptr;
        }
        void MakeObjectUnpersistent(int32_t, int) override {}
        void LoadObjects(const int32_t*, size_t) override {}
        int LoadFileCompletely(const char*) override { return 1; }

        std::map<int32_t, const TypeRecord*> classes;
        // LoadObject and ReadObject both add to this count, so a load shows up whichever of the
        // two the reader goes through.
        int loads = 0;
    };

    // Builds the same text the writer gives for a reference; 900001 becomes
    // {"m_FileID":900001,"m_PathID":0}.
    std::string Reference(int32_t instanceID) { return "{\"m_FileID\":" + std::to_string(instanceID) + ",\"m_PathID\":0}"; }
}

// A text may name any instance ID: an object of another class than the field's is refused with
// one log line per field class, and an unloaded object is loaded only when its stored class can
// be the field's.
TEST_F(ScriptObjectJSONTests, ReferencesToOtherClassesAreRefusedOnceAndNotLoaded)
{
    // The wrappers: ScriptedThing as the engine's object class, UnscriptedThing as a class that is
    // no engine object at all.
    std::vector<ScriptingClassPtr> wrappers(::Object::kMaxRuntimeTypes, nullptr);
    // The table is indexed by runtime type index, and types without an entry stay null.
    // ScriptedThing is wrapped as the wide EngineObject class, which is too general for the narrow
    // fields read below.
    wrappers[ScriptedThing::GetTypeStatic()->runtimeTypeIndex] = ScriptingTest::EngineObject::StaticClass();
    wrappers[UnscriptedThing::GetTypeStatic()->runtimeTypeIndex] = Payload::StaticClass();
    Scripting::SetScriptingClassTable(wrappers.data(), wrappers.size());
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(thing);
    const std::string loaded = Reference(thing->GetInstanceID());

    {
        TestLogCapture log;
        WithNarrowReferences* o = static_cast<WithNarrowReferences*>(WithNarrowReferences::StaticClass()->NewObject());
        // The same live object is offered to four places: the narrow field, two elements of the
        // narrow array and the wide field.
        ReadJSON(o, "{\"m_Narrow\":" + loaded + ",\"m_Narrows\":[" + loaded + "," + loaded + "],\"m_Any\":" + loaded + "}");
        EXPECT_EQ(nullptr, o->m_Narrow);
        ASSERT_NE(nullptr, o->m_Narrows);
        // Refused elements still count, so the array keeps the stored length and later elements do
        // not move up.
        ASSERT_EQ(2, o->m_Narrows->GetLength());
        EXPECT_EQ(nullptr, o->m_Narrows->Data()[0]);
        EXPECT_EQ(nullptr, o->m_Narrows->Data()[1]);
        EXPECT_EQ(wrapper, reinterpret_cast<ScriptingObjectPtr>(o->m_Any));
        // Three references were refused but one line is logged, because all three places have the
        // same field class.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("JSON: an object of class Object cannot be stored in a field of class ScriptedThing; the field is left null", log.Messages()[0]);
    }

    StoredClassesPersistentManager persistent;
    persistent.classes[900001] = ScriptedThing::GetTypeStatic();
    persistent.classes[900002] = UnscriptedThing::GetTypeStatic();
    // The manager is global while this one lives on the stack, so it must be taken out again
    // before the test returns.
    SetPersistentManager(&persistent);
    {
        TestLogCapture log;
        WithNarrowReferences* o = static_cast<WithNarrowReferences*>(WithNarrowReferences::StaticClass()->NewObject());
        // Of a class the field cannot hold: not loaded. Unknown: not loaded.
        ReadJSON(o, "{\"m_Any\":" + Reference(900002) + ",\"m_Narrow\":" + Reference(900003) + "}");
        EXPECT_EQ(0, persistent.loads);
        EXPECT_EQ(nullptr, o->m_Any);
        // Two references were refused in this read, yet there is a single line in the log.
        EXPECT_EQ(1u, log.Count());
        // A base of the field's class may hold the narrower object: asked for.
        ReadJSON(o, "{\"m_Narrow\":" + Reference(900001) + "}");
        // ID 900001 has a stored class that is wrapped as EngineObject, a base of the field's
        // class. That alone cannot rule the object out, so one load is tried. The manager loads
        // nothing, and the field ends up null.
        EXPECT_EQ(1, persistent.loads);
        EXPECT_EQ(nullptr, o->m_Narrow);
    }
    SetPersistentManager(nullptr);
    Object::DestroyObject(thing);
    // Puts the usual table back, since the one above wraps UnscriptedThing as a class that is no
    // engine object and other tests would see it.
    ScriptingTest::InstallTestWrapperClassTable();
}
} // namespace SerializationTest

namespace SerializationTest
{
namespace
{
    template<class T>
    T* New() { return static_cast<T*>(T::StaticClass()->NewObject()); }

    // The bark is ten times the legs, so a derived field can be told from the base ones: 4 legs
    // give a bark of 40.
    Dog* NewDog(int32_t legs, Animal* friendAnimal)
    {
        Dog* dog = New<Dog>();
        dog->m_Legs = legs;
        dog->m_Friend = friendAnimal;
        dog->m_Bark = legs * 10;
        return dog;
    }
}

TEST_F(ScriptObjectJSONTests, SharedReferencesAreWrittenOnceInTheReferencesSection)
{
    Zoo* zoo = New<Zoo>();
    Dog* shared = NewDog(4, nullptr);
    Dog* chained = NewDog(3, nullptr);
    shared->m_Friend = chained;
    zoo->m_First = shared;
    zoo->m_Second = shared;
    zoo->m_Tail = 8;
    const std::string text = WriteJSON(zoo);
    // Labels are given in the order references are met. The zoo's own fields come first: the
    // shared dog is 0 and null, met at m_Missing, is 1. Writing entry 0 then meets the chained
    // dog, which becomes 2, and its null friend reuses 1. Null has an entry of its own with empty
    // names, while a null array is written as [].
    EXPECT_EQ("{\"m_First\":{\"id\":0},\"m_Second\":{\"id\":0},\"m_Animals\":[],\"m_Missing\":{\"id\":1},\"m_Rock\":{\"id\":1},\"m_Tail\":8,"
              "\"references\":{"
              "\"00000000\":{\"type\":{\"class\":\"Dog\",\"ns\":\"Game\",\"asm\":\"" + std::string(Scripting::GetClassAssemblyName(Dog::StaticClass())) + "\"},"
              "\"m_Legs\":4,\"m_Thing\":{\"m_FileID\":0,\"m_PathID\":0},\"m_Friend\":{\"id\":2},\"m_Bark\":40},"
              "\"00000001\":{\"type\":{\"class\":\"\",\"ns\":\"\",\"asm\":\"\"}},"
              "\"00000002\":{\"type\":{\"class\":\"Dog\",\"ns\":\"Game\",\"asm\":\"" + std::string(Scripting::GetClassAssemblyName(Dog::StaticClass())) + "\"},"
              "\"m_Legs\":3,\"m_Thing\":{\"m_FileID\":0,\"m_PathID\":0},\"m_Friend\":{\"id\":1},\"m_Bark\":30}}}",
              text);

    Zoo* read = New<Zoo>();
    ReadJSON(read, text);
    ASSERT_NE(nullptr, read->m_First);
    EXPECT_EQ(read->m_First, read->m_Second) << "one object for the shared label";
    ASSERT_EQ(Dog::StaticClass(), read->m_First->GetClass());
    Dog* first = static_cast<Dog*>(read->m_First);
    EXPECT_EQ(40, first->m_Bark);
    ASSERT_NE(nullptr, first->m_Friend);
    // Label 2 appears only inside entry 0, so the reader must also resolve labels it meets while
    // reading the section itself.
    EXPECT_EQ(3, first->m_Friend->m_Legs);
    EXPECT_EQ(nullptr, read->m_Missing);
    EXPECT_EQ(8, read->m_Tail);
}

TEST_F(ScriptObjectJSONTests, TheEleventhReferenceIsNamed0000000A)
{
    Zoo* zoo = New<Zoo>();
    // Eleven different dogs take labels 0 to 10. Entry names are eight hexadecimal digits in upper
    // case, so 10 is the first one where a decimal or lower-case name would differ.
    zoo->m_Animals = Tarnix::ArrayOf<Animal*>::New(11);
    for (int32_t i = 0; i < 11; ++i)
        zoo->m_Animals->Data()[i] = NewDog(i, nullptr);
    const std::string text = WriteJSON(zoo);
    EXPECT_NE(std::string::npos, text.find("\"0000000A\":{\"type\"")) << text;
    Zoo* read = New<Zoo>();
    ReadJSON(read, text);
    ASSERT_NE(nullptr, read->m_Animals);
    ASSERT_EQ(11, read->m_Animals->GetLength());
    EXPECT_EQ(10, read->m_Animals->Data()[10]->m_Legs);
}

TEST_F(ScriptObjectJSONTests, ANestedReferenceClassIsNamedThroughItsDeclaringClasses)
{
    Zoo* zoo = New<Zoo>();
    Pony* pony = New<Pony>();
    pony->m_Legs = 4;
    pony->m_Mane = 9;
    zoo->m_First = pony;
    const std::string text = WriteJSON(zoo);
    // Declaring classes are joined with slashes from the outermost inwards, and the namespace is
    // given once, apart from them. The reader has to take the same path back to find Pony.
    EXPECT_NE(std::string::npos, text.find("\"00000000\":{\"type\":{\"class\":\"Barn/Stall/Pony\",\"ns\":\"Game\",\"asm\":\"" +
                                           std::string(Scripting::GetClassAssemblyName(Barn::StaticClass())) + "\"},\"m_Legs\":4,"))
        << text;

    Zoo* read = New<Zoo>();
    ReadJSON(read, text);
    ASSERT_NE(nullptr, read->m_First);
    ASSERT_EQ(Pony::StaticClass(), read->m_First->GetClass());
    EXPECT_EQ(4, read->m_First->m_Legs);
    EXPECT_EQ(9, static_cast<Pony*>(read->m_First)->m_Mane);
}

// Each label's entry is found without a search of the section: the members looked at per
// label stay the same however many references the section holds.
TEST_F(ScriptObjectJSONTests, TheReferencesSectionIsReadInWorkLinearInItsEntries)
{
    // Two sizes are needed: with a search for each label, the work per entry would grow with the
    // count and the formula below would not fit both.
    for (const int32_t count : { 50, 2000 })
    {
        Zoo* zoo = New<Zoo>();
        zoo->m_Animals = Tarnix::ArrayOf<Animal*>::New(count);
        for (int32_t i = 0; i < count; ++i)
            zoo->m_Animals->Data()[i] = NewDog(i, nullptr);
        const std::string text = WriteJSON(zoo);
        Zoo* read = New<Zoo>();
        // The counter runs on across reads, so only the difference around this one read counts.
        const uint64_t before = GetReferenceSectionMembersVisited();
        ReadJSON(read, text);
        // For 50 dogs this is 2 * 51 = 102 and for 2000 dogs 2 * 2001 = 4002. All null references
        // share one label, which adds a single entry.
        const uint64_t visited = GetReferenceSectionMembersVisited() - before;
        // The dogs and the one null label: each member once to index it, once to read it.
        EXPECT_EQ(visited, 2u * uint64_t(count + 1)) << count;
        ASSERT_NE(nullptr, read->m_Animals);
        ASSERT_EQ(count, read->m_Animals->GetLength());
        EXPECT_EQ(count - 1, read->m_Animals->Data()[count - 1]->m_Legs);
    }
}

// Crafted sections: labels and entries are outside data.
TEST_F(ScriptObjectJSONTests, CraftedReferencesResolveOnlyToClassesTheirPlacesHold)
{
    // The real assembly name is used so that the cases fail on the class or the label and not
    // already on the assembly.
    const std::string assembly = Scripting::GetClassAssemblyName(Dog::StaticClass());
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "no section: fields unchanged", "{\"m_First\":{\"id\":0}}" },
        { "an unrelated class", "{\"m_First\":{\"id\":0},\"references\":{\"00000000\":{\"type\":{\"class\":\"Rock\",\"ns\":\"Game\",\"asm\":\"" + assembly + "\"},\"m_Weight\":1}}}" },
        { "an unknown class", "{\"m_First\":{\"id\":0},\"references\":{\"00000000\":{\"type\":{\"class\":\"Nope\",\"ns\":\"Game\",\"asm\":\"" + assembly + "\"}}}}" },
        { "a label that is no object", "{\"m_First\":5,\"references\":{\"00000005\":{\"type\":{\"class\":\"Dog\",\"ns\":\"Game\",\"asm\":\"" + assembly + "\"}}}}" },
        { "a label without id", "{\"m_First\":{\"idx\":0},\"references\":{\"00000000\":{\"type\":{\"class\":\"Dog\",\"ns\":\"Game\",\"asm\":\"" + assembly + "\"}}}}" },
        { "entries that are not objects", "{\"m_First\":{\"id\":0},\"references\":{\"00000000\":[1],\"00000001\":{\"type\":7}}}" },
    };
    for (const auto& c : cases)
    {
        Zoo* zoo = New<Zoo>();
        // A dog is in place before each read, so a field that was left alone can be told from one
        // that was set to null.
        Dog* before = NewDog(1, nullptr);
        zoo->m_First = before;
        ReadJSON(zoo, c.text);
        // The field keeps its dog when the text has no section or when the member is no label: a
        // bare number, or an object without id. In the other cases the label is well formed but
        // its entry gives no object that fits, and null replaces the dog.
        const bool unchanged = c.text.find("references") == std::string::npos || c.text.find("\"m_First\":5") != std::string::npos ||
                               c.text.find("idx") != std::string::npos;
        EXPECT_EQ(unchanged ? static_cast<Animal*>(before) : nullptr, zoo->m_First) << c.name;
    }

    // A label far beyond the labels met names no slot: its place keeps its value; items that
    // are no labels stay null.
    Zoo* huge = New<Zoo>();
    Dog* kept = NewDog(1, nullptr);
    huge->m_First = kept;
    // The first label is the largest 32-bit signed value, so it must be checked against the labels
    // met before it is used as an index. The three array items are an object holding a label one
    // level too deep, an empty object and a number.
    ReadJSON(huge, "{\"m_First\":{\"id\":2147483647},\"m_Animals\":[{\"reference\":{\"id\":-1}},{},7],\"references\":{}}");
    EXPECT_EQ(kept, huge->m_First);
    ASSERT_NE(nullptr, huge->m_Animals);
    ASSERT_EQ(3, huge->m_Animals->GetLength());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, huge->m_Animals->Data()[i]) << i;

    // An entry lacking a field keeps the fresh object's zero: no constructor runs.
    Zoo* zoo = New<Zoo>();
    ReadJSON(zoo, "{\"m_First\":{\"id\":0},\"references\":{\"00000000\":{\"type\":{\"class\":\"Dog\",\"ns\":\"Game\",\"asm\":\"" + assembly + "\"},\"m_Legs\":2}}}");
    ASSERT_NE(nullptr, zoo->m_First);
    EXPECT_EQ(2, zoo->m_First->m_Legs);
    EXPECT_EQ(0, static_cast<Dog*>(zoo->m_First)->m_Bark);
}
} // namespace SerializationTest

namespace SerializationTest
{
// A fixed buffer of 8 ints: written whole; more stored elements than fit fill the 8, fewer
// change only the first ones.
TEST_F(ScriptObjectJSONTests, AFixedBufferTakesWhatFitsOfTheStoredElements)
{
    WithBuffer* o = static_cast<WithBuffer*>(WithBuffer::StaticClass()->NewObject());
    // FixedElementField is the first of the eight ints and the others follow it in memory. The
    // buffer lies inside the object and is filled in place, so this pointer stays good across the
    // reads below.
    int32_t* ints = &o->m_Holder.buffer.FixedElementField;
    for (int i = 0; i < 8; ++i)
        ints[i] = i;
    EXPECT_EQ("{\"m_Holder\":{\"buffer\":[0,1,2,3,4,5,6,7]}}", WriteJSON(o));

    // Ten elements are stored for eight places: 10 to 17 are taken, while 18 and 19 must not be
    // written past the end.
    ReadJSON(o, "{\"m_Holder\":{\"buffer\":[10,11,12,13,14,15,16,17,18,19]}}");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(10 + i, ints[i]) << i;
    ReadJSON(o, "{\"m_Holder\":{\"buffer\":[20]}}");
    EXPECT_EQ(20, ints[0]);
    // The 11 comes from the read before, which shows that a short array does not clear the rest of
    // the buffer.
    EXPECT_EQ(11, ints[1]);
}
} // namespace SerializationTest

namespace SerializationTest
{
// Each load of the script assemblies gives the JSON kinds new rows (the old ones name classes of
// the assemblies before); once stopped, the module neither keeps nor renews them.
namespace
{
    // The kinds are built again with the module in place, and once more without it after.
    class ScriptObjectJSONStyleTests : public ScriptObjectJSONTests
    {
    protected:
        void SetUp() override
        {
            m_Previous = GetIIMGUI();
            // The module must be set before the kinds are renewed, because they take the style
            // class from the module present when they are built.
            SetIIMGUI(&GetStyleOnlyGUIModule());
            RenewKinds();
            StyleWrapper::s_NotifiedFontSizes.clear();
            StyleWrapper::s_OnNotified = nullptr;
        }
        void TearDown() override
        {
            // Same order as in SetUp: the former module goes back first, so that the kinds built
            // next no longer know the style class.
            SetIIMGUI(m_Previous);
            RenewKinds();
            StyleWrapper::s_OnNotified = nullptr;
        }
        static void RenewKinds()
        {
            // Cleaning up first makes the initialization build new kinds. The cache is cleared
            // last, so that nothing prepared for a class under the former kinds is used again.
            CleanupJSONSerializeModule();
            InitializeJSONSerializeModule();
            SerializationCache::Clear();
        }

        IIMGUI* m_Previous = nullptr;
    };

}

TEST_F(ScriptObjectJSONStyleTests, StylesComeBackAndAreToldOnceEachAfterTheStore)
{
    WithStyles* source = NewStyleHolder();
    source->m_Style = NewConstructedStyle();
    GUIStyle& style = NativeStyleOf(source->m_Style);
    style.m_Name.assign("button");
    style.m_Hover.m_TextColor = ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f);
    // Four different numbers make a mix-up of the sides visible; the third one is m_Top, which is
    // checked below.
    style.m_Padding = RectOffset { 1, 2, 3, 4 };
    style.m_FontSize = 13;
    style.m_Alignment = 4;
    style.m_WordWrap = true;
    style.m_StretchWidth = false;
    style.m_FixedWidth = 0.1f;
    style.m_ContentOffset = Vector2f(0.5f, -2.0f);
    // Only the first element gets a style. The second stays null, is written as a default style
    // and comes back as a real object with the default rich text setting.
    source->m_Styles = Tarnix::ArrayOf<StyleWrapper*>::New(2);
    (*source->m_Styles)[0] = NewConstructedStyle();
    NativeStyleOf((*source->m_Styles)[0]).m_FontSize = 20;
    source->m_Tail = 9;
    const std::string text = WriteJSON(source);
    // The null element is written as a default style.
    EXPECT_NE(std::string::npos, text.find("\"m_Style\":{\"m_Name\":\"button\",\"m_Normal\":{\"m_Background\":{\"instanceID\":0},")) << text;
    EXPECT_NE(std::string::npos, text.find("\"m_FontSize\":13,\"m_FontStyle\":0,\"m_Alignment\":4,\"m_WordWrap\":true,")) << text;
    EXPECT_NE(std::string::npos, text.find("{\"m_Name\":\"\",")) << text;

    WithStyles* read = NewStyleHolder();
    ReadJSON(read, text);
    ASSERT_NE(nullptr, read->m_Style);
    const GUIStyle& back = NativeStyleOf(read->m_Style);
    EXPECT_STREQ("button", back.m_Name.c_str());
    EXPECT_EQ(ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f), back.m_Hover.m_TextColor);
    EXPECT_EQ(3, back.m_Padding.m_Top);
    EXPECT_EQ(13, back.m_FontSize);
    EXPECT_EQ(4, back.m_Alignment);
    EXPECT_TRUE(back.m_WordWrap);
    EXPECT_FALSE(back.m_StretchWidth);
    EXPECT_EQ(0.1f, back.m_FixedWidth);
    EXPECT_EQ(Vector2f(0.5f, -2.0f), back.m_ContentOffset);
    ASSERT_NE(nullptr, read->m_Styles);
    ASSERT_EQ(2, read->m_Styles->GetLength());
    ASSERT_NE(nullptr, (*read->m_Styles)[1]);
    EXPECT_EQ(20, NativeStyleOf((*read->m_Styles)[0]).m_FontSize);
    EXPECT_TRUE(NativeStyleOf((*read->m_Styles)[1]).m_RichText);
    EXPECT_EQ(9, read->m_Tail);
    EXPECT_EQ(text, WriteJSON(read));
    // One notification per style in field order: m_Style with 13, then the two elements with 20
    // and 0. The sizes are the stored ones, so each style was filled before it was told. Writing
    // adds nothing to the list.
    EXPECT_EQ((std::vector<int32_t> { 13, 20, 0 }), StyleWrapper::s_NotifiedFontSizes);
}

TEST_F(ScriptObjectJSONStyleTests, AReadStartsFromTheDefaultsAndKeepsTheWrapper)
{
    WithStyles* o = NewStyleHolder();
    StyleWrapper* wrapper = NewConstructedStyle();
    o->m_Style = wrapper;
    NativeStyleOf(wrapper).m_Name.assign("old");
    NativeStyleOf(wrapper).m_RichText = false;
    NativeStyleOf(wrapper).m_ClipOffset = Vector2f(3.0f, 4.0f);
    // Only the font size is named, yet the name, rich text and clip offset set above go back to
    // their defaults. This differs from ordinary nested values, where members the text leaves out
    // keep what they had.
    ReadJSON(o, "{\"m_Style\":{\"m_FontSize\":12}}");
    // The wrapper object itself is reused, so script code that holds it sees the new values.
    ASSERT_EQ(wrapper, o->m_Style);
    EXPECT_STREQ("", NativeStyleOf(wrapper).m_Name.c_str());
    EXPECT_TRUE(NativeStyleOf(wrapper).m_RichText);
    EXPECT_TRUE(NativeStyleOf(wrapper).m_StretchWidth);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), NativeStyleOf(wrapper).m_ClipOffset);
    EXPECT_EQ(12, NativeStyleOf(wrapper).m_FontSize);

    // Without the member nothing changes and no style is told.
    StyleWrapper::s_NotifiedFontSizes.clear();
    ReadJSON(o, "{\"m_Tail\":1}");
    EXPECT_EQ(12, NativeStyleOf(wrapper).m_FontSize);
    EXPECT_TRUE(StyleWrapper::s_NotifiedFontSizes.empty());
}

TEST_F(ScriptObjectJSONStyleTests, OnlyReferencesToLiveTexturesAndFontsAreKept)
{
    // Neither a texture nor a font: a live object of another class, and an ID nothing names.
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    const int32_t live = thing->GetInstanceID();
    const int32_t stale = 0x7FFFFFF0;
    WithStyles* o = NewStyleHolder();
    // Both bad IDs are tried in several places: the live object as font and as focused background,
    // the stale ID as normal background and as the font of an array element. Styles name their
    // references by instanceID, not by the m_FileID pair used for object fields.
    const std::string text = "{\"m_Style\":{\"m_Font\":{\"instanceID\":" + std::to_string(live) + "},\"m_Normal\":{\"m_Background\":{\"instanceID\":" +
                             std::to_string(stale) + "}},\"m_OnFocused\":{\"m_Background\":{\"instanceID\":" + std::to_string(live) +
                             "}}},\"m_Styles\":[{\"m_Font\":{\"instanceID\":" + std::to_string(stale) + "}}]}";
    ReadJSON(o, text);
    ASSERT_NE(nullptr, o->m_Style);
    // A style holds references as IDs, so a refused one is stored as 0.
    EXPECT_EQ(0, NativeStyleOf(o->m_Style).m_Font);
    EXPECT_EQ(0, NativeStyleOf(o->m_Style).m_Normal.m_Background);
    EXPECT_EQ(0, NativeStyleOf(o->m_Style).m_OnFocused.m_Background);
    ASSERT_NE(nullptr, o->m_Styles);
    ASSERT_EQ(1, o->m_Styles->GetLength());
    EXPECT_EQ(0, NativeStyleOf((*o->m_Styles)[0]).m_Font);
    Object::DestroyObject(thing);
}

TEST_F(ScriptObjectJSONStyleTests, ANotificationThatDropsTheArrayLeavesTheRestTold)
{
    static WithStyles* s_Holder = nullptr;
    s_Holder = NewStyleHolder();
    // The first notification drops the only field that holds the array and then collects. The
    // reader therefore has to keep the styles it has yet to tell alive on its own, or the 2 and 3
    // expected below could not be reported.
    StyleWrapper::s_OnNotified = [](StyleWrapper*) {
        s_Holder->m_Styles = nullptr;
        Tarnix::Collector::Collect();
    };
    ReadJSON(s_Holder, "{\"m_Styles\":[{\"m_FontSize\":1},{\"m_FontSize\":2},{\"m_FontSize\":3}]}");
    EXPECT_EQ((std::vector<int32_t> { 1, 2, 3 }), StyleWrapper::s_NotifiedFontSizes);
    s_Holder = nullptr;
}

TEST_F(ScriptObjectJSONTests, WithoutTheGUIModuleAStyleIsANestedClass)
{
    // Tests that use the style fixture must have put the former module back, or the style would
    // still be written with its own members.
    ASSERT_EQ(nullptr, GetIIMGUI());
    WithStyles* o = NewStyleHolder();
    o->m_Style = NewConstructedStyle();
    o->m_Tail = 2;
    // As an ordinary nested class the wrapper has no field to write and gives {}, so the native
    // style's contents do not reach the text. The null array is still written as [].
    EXPECT_EQ("{\"m_Style\":{},\"m_Styles\":[],\"m_Tail\":2}", WriteJSON(o));
}

// Uses no fixture because the test starts and stops the module itself.
TEST(JSONSerializeModuleTests, ScriptLoadsRenewTheKindsUntilTheModuleStops)
{
    StartJSONSerializeModule();
    InitializeJSONSerializeModule();
    const TransferScriptingTraits* before = GetTransferFunctionTraits(kScriptTransferJSONRead);
    ASSERT_NE(nullptr, before);
    GlobalCallbacks::Get().ScriptsLoaded().Invoke();
    const TransferScriptingTraits* after = GetTransferFunctionTraits(kScriptTransferJSONRead);
    EXPECT_NE(nullptr, after);
    // The two addresses are only compared; the old rows are not looked into after the renewal.
    EXPECT_NE(before, after);
    EXPECT_NE(nullptr, GetTransferFunctionTraits(kScriptTransferJSONWrite));

    StopJSONSerializeModule();
    EXPECT_EQ(nullptr, GetTransferFunctionTraits(kScriptTransferJSONRead));
    // A second script load after the stop must change nothing, so the module may no longer react
    // to the callback.
    GlobalCallbacks::Get().ScriptsLoaded().Invoke();
    EXPECT_EQ(nullptr, GetTransferFunctionTraits(kScriptTransferJSONRead));
    // The stop left no kinds behind, so they are put back for whatever runs next in this process.
    InitializeJSONSerializeModule();
}
} // namespace SerializationTest
