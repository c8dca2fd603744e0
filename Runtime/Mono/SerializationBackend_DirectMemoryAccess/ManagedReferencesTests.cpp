// The managed-reference registry and the SerializeReference fields in the binary kinds.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldStreamsTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace SerializationTest
{
namespace
{
    template<class T>
    T* New()
    {
        return static_cast<T*>(T::StaticClass()->NewObject());
    }

    // Finds the offset by field name, so the tests hold no layout numbers; the name has to be a
    // field of the class.
    int32_t FieldOffset(Tarnix::Class* klass, const char* name)
    {
        return Scripting::GetFieldOffset(Scripting::FindField(klass, name));
    }


    // Joins the direct children with single spaces, so one string comparison checks their names,
    // number and order together. A node without children gives an empty string.
    std::string ChildNames(const TypeTreeIterator& node)
    {
        std::string names;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            names += std::string(names.empty() ? "" : " ") + child.Name();
        return names;
    }

    // Matches part of a message, so a test can quote just the stretch it cares about and leave out
    // the rest.
    bool Logged(const TestLogCapture& log, const char* text)
    {
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }


    // A zoo whose two fields and first element share a dog that refers to itself, with a cat
    // only in the array, a null element and field, and a rock.
    struct ZooFixture
    {
        // m_Missing is not assigned here; the tests count on it being null in a new Zoo. The
        // numbers all differ, so a value that lands in the wrong field shows up.
        ZooFixture()
        {
            dog = New<Dog>();
            dog->m_Legs = 4;
            dog->m_Bark = 7;
            // The loop makes the transfer depend on IDs: following references without remembering
            // visited objects would never end.
            dog->m_Friend = dog;
            cat = New<Animal>();
            cat->m_Legs = 3;
            rock = New<Rock>();
            rock->m_Weight = 50;
            zoo = New<Zoo>();
            zoo->m_First = dog;
            zoo->m_Second = dog;
            zoo->m_Animals = Tarnix::ArrayOf<Animal*>::New(3);
            zoo->m_Animals->Data()[0] = dog;
            zoo->m_Animals->Data()[1] = cat;
            zoo->m_Animals->Data()[2] = nullptr;
            zoo->m_Rock = rock;
            zoo->m_Tail = 99;
        }
        Dog* dog;
        Animal* cat;
        Rock* rock;
        Zoo* zoo;
    };

    // A failed ASSERT leaves only this function, and the calling test carries on with its next
    // statement. Shared objects are compared by address, because equal copies would also pass a
    // comparison of their values.
    void ExpectSameZoo(const Zoo& read)
    {
        ASSERT_NE(nullptr, read.m_First);
        // The exact class is checked before the cast below, which does no check of its own.
        ASSERT_EQ(Dog::StaticClass(), read.m_First->GetClass());
        const Dog* dog = static_cast<const Dog*>(read.m_First);
        EXPECT_EQ(4, dog->m_Legs);
        EXPECT_EQ(7, dog->m_Bark);
        EXPECT_EQ(dog, dog->m_Friend) << "a reference loop comes back as a loop";
        EXPECT_EQ(read.m_First, read.m_Second) << "two fields share one object";
        ASSERT_NE(nullptr, read.m_Animals);
        ASSERT_EQ(3, read.m_Animals->GetLength());
        EXPECT_EQ(read.m_First, read.m_Animals->Data()[0]);
        ASSERT_NE(nullptr, read.m_Animals->Data()[1]);
        // The cat must come back as a plain Animal, with no subclass put in its place.
        EXPECT_EQ(Animal::StaticClass(), read.m_Animals->Data()[1]->GetClass());
        EXPECT_EQ(3, read.m_Animals->Data()[1]->m_Legs);
        EXPECT_EQ(nullptr, read.m_Animals->Data()[2]);
        EXPECT_EQ(nullptr, read.m_Missing);
        ASSERT_NE(nullptr, read.m_Rock);
        EXPECT_EQ(50, read.m_Rock->m_Weight);
        // m_Tail is stored after every reference field, so the right value also shows that the
        // reader consumed the right number of bytes before it.
        EXPECT_EQ(99, read.m_Tail);
    }
}

TEST(ManagedReferencesRegistryTests, ObjectsGetTheIndexOfTheirFirstRegistration)
{
    ManagedReferencesRegistry registry;
    Animal* a = New<Animal>();
    Animal* b = New<Animal>();
    std::vector<int32_t> ids;
    // The casts give the braced list a single element type. In order, a gets 0, b gets 1, a is
    // found at 0, null takes slot 2 like any object, and b is found at 1.
    for (Tarnix::Object* object : { (Tarnix::Object*)a, (Tarnix::Object*)b, (Tarnix::Object*)a, (Tarnix::Object*)nullptr, (Tarnix::Object*)b })
        ids.push_back(registry.RegisterObject(object));
    EXPECT_EQ((std::vector<int32_t> { 0, 1, 0, 2, 1 }), ids);
    EXPECT_EQ(3, registry.GetSize());
}

TEST(ManagedReferencesRegistryTests, ManyReferencesRegisterInLinearTime)
{
    // Quadratic registration (a scan of every slot) takes minutes here; indexed, well under a second.
    TestWatchdog watchdog("registering many managed references", std::chrono::seconds(30));
    // A scan would visit about 60000 * 60000 / 2 = 1.8 billion slots in each of the two loops
    // below.
    constexpr int32_t kObjects = 60000;
    ManagedReferencesRegistry registry;
    std::vector<Animal*> animals;
    for (int32_t i = 0; i < kObjects; ++i)
    {
        animals.push_back(New<Animal>());
        ASSERT_EQ(i, registry.RegisterObject(animals.back()));
    }
    // The second pass looks up objects that are already registered, newest first, and must append
    // nothing.
    for (int32_t i = kObjects - 1; i >= 0; --i)
        ASSERT_EQ(i, registry.RegisterObject(animals[size_t(i)]));
    EXPECT_EQ(kObjects, registry.GetSize());
}

TEST(ManagedReferencesRegistryTests, ARegistrationAfterAReplacedSlotFindsTheSlotsNewObject)
{
    ManagedReferencesRegistry registry;
    Animal* a = New<Animal>();
    Animal* b = New<Animal>();
    Animal* c = New<Animal>();
    ASSERT_EQ(0, registry.RegisterObject(a));
    ASSERT_EQ(1, registry.RegisterObject(b));
    ASSERT_EQ(2, registry.RegisterObject(c));
    // The slots now hold c, b, c and the index is stale, so the next registration rebuilds it and
    // finds c at 0, no longer at 2.
    registry.SetObject(0, c);
    EXPECT_EQ(0, registry.RegisterObject(c)) << "the first slot holding it";
    // a lost its only slot to c, so it is appended as new: c, b, c, a.
    EXPECT_EQ(3, registry.RegisterObject(a)) << "no slot holds it any more";
    // Marks the index stale a second time. With c, null, c, a in the slots, null is found at 1,
    // and b, now in no slot, is appended at 4.
    registry.SetObject(1, nullptr);
    EXPECT_EQ(1, registry.RegisterObject(nullptr));
    EXPECT_EQ(4, registry.RegisterObject(b));
    EXPECT_EQ(5, registry.GetSize());
}

TEST(ManagedReferencesRegistryTests, FixupsAppendOnePlaceholderPerNewIDAndResolveInOrder)
{
    Zoo* zoo = New<Zoo>();
    const TransferTarget target { true, zoo, Zoo::StaticClass(), -1, nullptr, nullptr, nullptr };
    ManagedReferencesRegistry registry;
    registry.AddFieldFixup(0, target, FieldOffset(Zoo::StaticClass(), "m_First"), Animal::StaticClass());
    registry.AddFieldFixup(1, target, FieldOffset(Zoo::StaticClass(), "m_Missing"), Animal::StaticClass());
    // ID 0 already has a slot, so this call lengthens its list to two places and leaves the size
    // at 2.
    registry.AddFieldFixup(0, target, FieldOffset(Zoo::StaticClass(), "m_Second"), Animal::StaticClass());
    EXPECT_EQ(2, registry.GetSize()) << "two placeholders";
    EXPECT_EQ(2u, registry.GetFixups(0).size());
    EXPECT_EQ(1u, registry.GetFixups(1).size());
    Animal* first = New<Animal>();
    // Objects are set after the fix-ups, because SetObject has no effect on an ID whose slot does
    // not exist yet.
    registry.SetObject(0, first);
    // A Dog goes into a field declared as Animal: a subclass passes the check and keeps its own
    // class.
    registry.SetObject(1, New<Dog>());
    registry.ApplyFixups();
    EXPECT_EQ(first, zoo->m_First);
    EXPECT_EQ(first, zoo->m_Second);
    ASSERT_NE(nullptr, zoo->m_Missing);
    EXPECT_EQ(Dog::StaticClass(), zoo->m_Missing->GetClass());

    // An ID far ahead appends one slot only, so its fix-up is never applied.
    ManagedReferencesRegistry ahead;
    // The first half stored a Dog here; without the reset, the final null check could not show
    // that nothing was written.
    zoo->m_Missing = nullptr;
    ahead.AddFieldFixup(5, target, FieldOffset(Zoo::StaticClass(), "m_Missing"), Animal::StaticClass());
    EXPECT_EQ(1, ahead.GetSize());
    // Fills the one slot that exists, index 0, so ApplyFixups has an object to hand out. The
    // fix-up is listed under ID 5, which the walk over slots never reaches.
    ahead.SetObject(0, New<Animal>());
    ahead.ApplyFixups();
    EXPECT_EQ(nullptr, zoo->m_Missing);
    // A negative ID compares as a very large one.
    ahead.AddFieldFixup(-1, target, FieldOffset(Zoo::StaticClass(), "m_Missing"), Animal::StaticClass());
    EXPECT_EQ(2, ahead.GetSize());
}

// Reference values of the fix-up map's growth: 64 buckets hold two thirds (42) of them; the 43rd
// label rebuilds at 128, whose 85 leave 43 before that label takes one.
TEST(ManagedReferencesRegistryTests, TheFixupMapStartsAt64BucketsAndDoublesAtThe43rdLabel)
{
    ManagedReferencesRegistry registry;
    // Nothing is free before the first insertion, so the map allocates its buckets only when the
    // first list is added.
    EXPECT_EQ(0u, registry.GetFixupFreeBeforeGrow());
    // GetFixups touches the map alone, so the growth is measured without adding slots or targets.
    registry.GetFixups(0);
    EXPECT_EQ(64u, registry.GetFixupBucketCount());
    EXPECT_EQ(41u, registry.GetFixupFreeBeforeGrow()) << "42 free when it was allocated";
    // IDs 1 to 41 bring the map to 42 lists, which uses up the last free place but does not yet
    // make it grow.
    for (int32_t id = 1; id < 42; ++id)
        registry.GetFixups(id);
    EXPECT_EQ(64u, registry.GetFixupBucketCount());
    registry.GetFixups(42);
    EXPECT_EQ(128u, registry.GetFixupBucketCount());
    // Of the 85 places at 128 buckets, 42 are taken by the old lists and one by ID 42, which
    // leaves 42.
    EXPECT_EQ(43u - 1u, registry.GetFixupFreeBeforeGrow());
}

TEST(ManagedReferencesRegistryTests, EntryNamesAreEightUpperCaseHexDigits)
{
    char name[9];
    const struct
    {
        int32_t id;
        // The cases cover zero padding, a letter digit in upper case, and the largest positive ID,
        // which still fits in eight digits.
        const char* name;
    } cases[] = { { 0, "00000000" }, { 10, "0000000A" }, { 0x7FFFFFFF, "7FFFFFFF" } };
    for (const auto& c : cases)
    {
        FormatManagedReferenceEntryName(c.id, name);
        EXPECT_STREQ(c.name, name);
    }
}

TEST(ManagedReferenceTransfersTests, SharedLoopingAndNullReferencesComeBackThroughBothReaders)
{
    ZooFixture fixture;
    StoredScript stored = StoreScript(fixture.zoo);
    Zoo* plain = New<Zoo>();
    // This reader is given only the bytes, whereas the checked one below also gets the stored type
    // tree.
    ASSERT_TRUE(ReadScript(plain, stored.bytes));
    ExpectSameZoo(*plain);
    Zoo* checked = New<Zoo>();
    // The target starts with an array of five, so the length of three expected afterwards shows
    // that old contents do not survive the read.
    checked->m_Animals = Tarnix::ArrayOf<Animal*>::New(5);
    ASSERT_TRUE(CheckedReadScript(checked, stored));
    ExpectSameZoo(*checked);
}

// Reference values: the stored IDs in field order (first registration wins) and the entries'
// class identity, laid out by hand.
TEST(ManagedReferenceTransfersTests, StoredIDsEntriesAndTreeNodes)
{
    ZooFixture fixture;
    StoredScript stored = StoreScript(fixture.zoo);
    // m_First, m_Second, m_Animals (count, dog, cat, null), m_Missing, m_Rock, m_Tail.
    const int32_t expected[] = { 0, 0, 3, 0, 1, 2, 2, 3, 99 };
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], WordAt(stored.bytes, i * 4)) << i;
    // Nine words of four bytes put the first entry at byte 36. The name "Dog" takes three bytes
    // from 40 and is padded to 44, where the length of "Game" follows.
    EXPECT_EQ(3, WordAt(stored.bytes, 36)) << "entry 0 begins with its class name";
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 40, "Dog", 3));
    EXPECT_EQ(4, WordAt(stored.bytes, 44));
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 48, "Game", 4));

    const TypeTreeIterator base = stored.tree.Root();
    const TypeTreeIterator first = Child(base, "m_First");
    EXPECT_STREQ("managedReferenceLabel", first.Type());
    EXPECT_EQ(2, first.GetNode().m_TypeFlags);
    EXPECT_EQ("id", ChildNames(first));
    EXPECT_EQ(4, Child(first, "id").GetNode().m_ByteSize);
    const TypeTreeIterator animals = Child(base, "m_Animals");
    EXPECT_STREQ("Animal", animals.Type());
    EXPECT_EQ(8, animals.GetNode().m_TypeFlags);
    // Array elements wrap the label in a node of their own, one level deeper than a single field
    // such as m_First.
    const TypeTreeIterator item = Child(Child(animals, "Array"), "data");
    EXPECT_STREQ("managedRefArrayItem", item.Type());
    EXPECT_STREQ("managedReferenceLabel", Child(item, "reference").Type());

    const TypeTreeIterator references = Child(base, "references");
    ASSERT_FALSE(references.IsNull());
    EXPECT_STREQ("ManagedReferencesRegistry", references.Type());
    EXPECT_EQ(4, references.GetNode().m_TypeFlags);
    // Only this bit is compared, so other flags on the node do not affect the test.
    EXPECT_EQ(1u, references.GetNode().m_MetaFlag & 1u);
    EXPECT_EQ("00000000 00000001 00000002 00000003", ChildNames(references)) << "with an object: its entries";
    const TypeTreeIterator dog = Child(references, "00000000");
    EXPECT_STREQ("ReferencedObject", dog.Type());
    // The class identity precedes the object's fields, so a reader knows which class to create
    // before it reaches their values.
    EXPECT_EQ("type m_Legs m_Thing m_Friend m_Bark", ChildNames(dog));
    EXPECT_EQ(0x200000u, Child(dog, "type").GetNode().m_MetaFlag & 0x200000u);
    EXPECT_EQ("class ns asm", ChildNames(Child(dog, "type")));
    // Null takes an entry as well, holding an identity but no fields; leaving it out would break
    // the match between entry names and IDs.
    EXPECT_EQ("type", ChildNames(Child(references, "00000002"))) << "the null entry";

    // The class alone: one template entry; a class with only a reference array still has one.
    for (Tarnix::Class* klass : { Zoo::StaticClass(), ReferenceArrayOnly::StaticClass() })
    {
        TypeTree tree;
        // With no object there are no IDs to name entries after, so a single placeholder name of
        // the same eight characters stands in.
        DescribeScript(nullptr, klass, tree);
        const TypeTreeIterator classReferences = Child(tree.Root(), "references");
        ASSERT_FALSE(classReferences.IsNull()) << klass->GetName();
        EXPECT_EQ("xxxxxxxx", ChildNames(classReferences));
    }
}

// Stored data naming a class the field cannot hold or no class at all: the plain read fails
// cleanly, the checked read skips the entry; the fields become null, nothing else is made.
TEST(ManagedReferenceTransfersTests, CraftedEntriesOfWrongOrUnknownClassesBecomeNull)
{
    ZooFixture fixture;
    StoredScript stored = StoreScript(fixture.zoo);

    // m_First names the rock's entry: the rock goes to m_Rock, m_First gets null (logged).
    {
        dynamic_array<uint8_t> bytes = stored.bytes;
        const int32_t rockID = 3;
        // Overwrites the first word, the ID in m_First, changing 0 to 3. The dog's entry is still
        // wanted by m_Second and the array.
        memcpy(bytes.data(), &rockID, 4);
        TestLogCapture log;
        Zoo* read = New<Zoo>();
        ASSERT_TRUE(ReadScript(read, bytes));
        EXPECT_EQ(nullptr, read->m_First);
        ASSERT_NE(nullptr, read->m_Rock);
        // The rock's ID now has two places. The mismatch is decided per place, so m_Rock still
        // receives the object that m_First is refused.
        EXPECT_EQ(Rock::StaticClass(), read->m_Rock->GetClass());
        EXPECT_TRUE(Logged(log, "A serialized reference to an object of class Rock cannot be stored in a field of class Animal"));
    }
    // The dog's class name changed to an unknown one.
    StoredScript renamed = stored;
    // Byte 42 is the third letter of the name that starts at 40. "Dog" becomes "Dox" with its
    // length unchanged, so everything after it keeps its position.
    renamed.bytes[42] = 'x';
    {
        TestLogCapture log;
        Zoo* read = New<Zoo>();
        // Starts non-null, so the check below proves that the failed read cleared the field and
        // did not merely leave it alone.
        read->m_First = New<Animal>();
        EXPECT_FALSE(ReadScript(read, renamed.bytes)) << "its fields cannot be skipped";
        EXPECT_EQ(nullptr, read->m_First);
        EXPECT_TRUE(Logged(log, "Serialized reference 0 names the class 'Dox'"));
    }
    {
        TestLogCapture log;
        Zoo* read = New<Zoo>();
        // The checked reader has the stored tree, so it can step over the unknown entry and go on
        // with the following ones.
        ASSERT_TRUE(CheckedReadScript(read, renamed));
        EXPECT_EQ(nullptr, read->m_First);
        // The first element carries the same ID 0 as m_First and so loses its object too.
        EXPECT_EQ(nullptr, read->m_Animals->Data()[0]);
        ASSERT_NE(nullptr, read->m_Animals->Data()[1]) << "the next entry is read";
        EXPECT_EQ(3, read->m_Animals->Data()[1]->m_Legs);
        EXPECT_EQ(99, read->m_Tail);
    }
    // An over-claimed reference array count fails the plain read.
    {
        dynamic_array<uint8_t> bytes = stored.bytes;
        const int32_t huge = 0x40000000;
        // Byte 8 is the third word, the length of m_Animals. It now claims over a billion
        // elements, far more than the data holds, and the field must stay null.
        memcpy(bytes.data() + 8, &huge, 4);
        Zoo* read = New<Zoo>();
        EXPECT_FALSE(ReadScript(read, bytes));
        EXPECT_EQ(nullptr, read->m_Animals);
    }
}

// Objects read for the entries are held by nothing but the registry until the fix-ups store
// them: collections in between must not take them.
TEST(ManagedReferenceTransfersTests, EntriesSurviveCollectionsBeforeTheFixupsAreApplied)
{
    Zoo* source = New<Zoo>();
    Animal* first = New<Animal>();
    first->m_Legs = 6;
    source->m_First = first;
    source->m_Animals = Tarnix::ArrayOf<Animal*>::New(1);
    source->m_Animals->Data()[0] = first;
    // m_Second comes after m_First in field order, so this object gets ID 1 and its entry is read
    // once entry 0 already exists. The collection it triggers therefore meets an object that no
    // field refers to yet.
    source->m_Second = New<CollectingAnimal>();
    StoredScript stored = StoreScript(source);
    // The test's own pointers to the source objects are dropped, leaving the stored bytes as the
    // only input for both reads.
    first = nullptr;
    source = nullptr;
    for (bool checked : { false, true })
    {
        // The counter is static and keeps running through both passes, so each pass compares with
        // the value it started from.
        const int collections = CollectingAnimal::s_Collections;
        Zoo* read = New<Zoo>();
        ASSERT_TRUE(checked ? CheckedReadScript(read, stored) : ReadScript(read, stored.bytes));
        EXPECT_EQ(collections + 1, CollectingAnimal::s_Collections) << "the collecting entry was read last";
        ASSERT_NE(nullptr, read->m_First);
        EXPECT_EQ(6, read->m_First->m_Legs);
        // Checks identity and not only survival: the field and the element must still share one
        // object after the collection.
        EXPECT_EQ(read->m_First, read->m_Animals->Data()[0]);
        ASSERT_NE(nullptr, read->m_Second);
        EXPECT_EQ(CollectingAnimal::StaticClass(), read->m_Second->GetClass());
    }
}

// Every new category read by the checked reader into the class after it gained a field and lost
// one: the kept fields come back, the new one keeps its value.
TEST(ManagedReferenceTransfersTests, EveryCategoryReadsIntoAClassThatGainedAndLostAField)
{
    ScriptingTest::InstallTestWrapperClassTable();
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    Everything* source = New<Everything>();
    source->m_Outer = { 1, { 2, 3.0f } };
    source->m_Thing = static_cast<ScriptingTest::EngineObject*>(Scripting::ScriptingWrapperFor(thing));
    Dog* dog = New<Dog>();
    dog->m_Bark = 12;
    // The same dog goes into a single field and an array, so both must resolve to one object after
    // the read.
    source->m_Shared = dog;
    source->m_Animals = Tarnix::ArrayOf<Animal*>::New(1);
    source->m_Animals->Data()[0] = dog;
    source->m_Curve = static_cast<CurveWrapper*>(Scripting::InstantiateAndConstructLogged(CurveWrapper::StaticClass()));
    source->m_Lost = 40;
    source->m_Tail = 41;
    StoredScript stored = StoreScript(source);

    EverythingChanged* read = New<EverythingChanged>();
    // The stored data has no such field, so 5 has to survive the read untouched.
    read->m_Gained = 5;
    MemoryCacheReader bytes(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, kMemDefault).InitRead(bytes, 0, stored.bytes.size());
    // The transfer runs between OpenField and CloseField on the root node; a result of 0 would
    // mean that the root could not be opened.
    ASSERT_NE(0, reader.OpenField("Base", "EverythingChanged", nullptr, true));
    TransferScriptObjectSafeRead(reader, read, EverythingChanged::StaticClass());
    reader.CloseField();
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());
    reader.End();
    EXPECT_EQ(5, read->m_Gained);
    // Outer is stored by value inside its owner, so its bytes can be compared directly, nested
    // struct included.
    EXPECT_EQ(0, memcmp(&source->m_Outer, &read->m_Outer, sizeof(Outer)));
    // The stored engine reference leads back to the same wrapper, which is why thing is destroyed
    // only after the checks.
    EXPECT_EQ(source->m_Thing, read->m_Thing);
    ASSERT_NE(nullptr, read->m_Shared);
    EXPECT_EQ(12, static_cast<Dog*>(read->m_Shared)->m_Bark);
    EXPECT_EQ(read->m_Shared, read->m_Animals->Data()[0]);
    EXPECT_NE(nullptr, read->m_Curve);
    // m_Tail is checked because a wrongly handled m_Lost could disturb the fields read around it.
    EXPECT_EQ(41, read->m_Tail);
    ::Object::DestroyObject(thing);
}

namespace
{
    struct CountingRemap : GenerateIDFunctor
    {
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            ++calls;
            lastFlags = metaFlags;
            // Returning the ID unchanged keeps the remap from altering the zoo, so the functor
            // only observes. lastFlags holds the flags of the latest call, which is enough when
            // one call is expected.
            return instanceID;
        }
        int calls = 0;
        uint32_t lastFlags = 0;
    };
}

// As specified, the remapper reaches a referenced object through single fields only: the cat,
// held by the array alone, is not visited.
TEST(ManagedReferenceTransfersTests, TheRemapperVisitsObjectsOfSingleFieldsButNotOfArrays)
{
    ZooFixture fixture;
    // With the rock gone, the dog is the only object that the zoo's single fields lead to.
    fixture.zoo->m_Rock = nullptr;
    CountingRemap functor;
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    TransferScriptObjectRemap(remapper, fixture.zoo, Zoo::StaticClass());
    // The dog is reached through m_First, m_Second and its own m_Friend, yet one call is expected,
    // so each object must be visited once however many fields share it.
    EXPECT_EQ(1, functor.calls) << "the dog's engine reference only";
    // This is the same bit that the references node carries in the stored type tree.
    EXPECT_EQ(1u, functor.lastFlags & 1u) << "inside the references section";
    // The remapper works on the live zoo, so the object references themselves must come out
    // unchanged.
    EXPECT_EQ(fixture.dog, fixture.zoo->m_First);
    EXPECT_EQ(fixture.dog, fixture.zoo->m_Second);
}
} // namespace SerializationTest
