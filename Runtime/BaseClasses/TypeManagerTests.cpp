/*
 * Exercises registration, numbering, lookup, placeholders, callbacks and attribute sets against a
 * private TypeManager for each test. The fixture's Register helper builds a record and hands it to
 * the manager; tests that need callbacks or attributes fill in a TypeRegistration themselves.
 * Tests that look at indices or subtrees call BuildTypeIndices after their last registration. The
 * attribute test also touches the process-wide kind list, which outlives the fixture.
 */
#include "Runtime/BaseClasses/TypeManager.h"

#include "Runtime/BaseClasses/TypeAttributeRecord.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // A type manager of its own with records that live as long as the fixture.
    class TypeManagerTests : public ::testing::Test
    {
    protected:
        TypeManagerTests() : m_Manager(kMemBaseObject) {}

        // Returns the storage the manager points at, so a test can pass it as the base of later
        // classes and read its index after numbering. Bases must therefore be registered before
        // the classes derived from them.
        TypeRecord* Register(const char* name, int32_t classID, TypeRecord* base = nullptr, bool isAbstract = false, bool isSealed = false)
        {
            TypeRecord* storage = &m_Records.emplace_back(TypeRecord(TRELM_UNREGISTERED_TYPE_RECORD));
            TypeRegistration registration = {};
            // The initialiser is positional: base and factory come first, and the last two values
            // are the attribute array and its count.
            registration.record = TypeRecord{ base, nullptr, name, "", "Core", classID, 16, TypeRecord::kUnnumbered, 0,
                isAbstract, isSealed, false, false, nullptr, 0 };
            registration.storage = storage;
            m_Manager.RegisterType(registration);
            return storage;
        }

        TypeManager m_Manager;
        // A deque, because emplace_back at its end leaves earlier elements where they are. The
        // manager and the base pointers hold addresses of these records, which a growing vector
        // would invalidate.
        std::deque<TypeRecord> m_Records;
    };

    std::vector<std::string> Names(const dynamic_array<const TypeRecord*>& types)
    {
        std::vector<std::string> names;
        for (const TypeRecord* type : types)
            names.push_back(type->className);
        return names;
    }
}

TEST_F(TypeManagerTests, NumbersDepthFirstWithSiblingsInNameOrder)
{
    // Registered out of order on purpose: numbering follows the tree, not the registration.
    TypeRecord* level = nullptr;
    TypeRecord* global = nullptr;
    TypeRecord* gameManager = nullptr;
    TypeRecord* object = Register("Object", 0, nullptr, true);
    gameManager = Register("GameManager", 9, object, true);
    level = Register("LevelGameManager", 3, gameManager, true);
    TypeRecord* render = Register("RenderSettings", 104, level);
    global = Register("GlobalGameManager", 6, gameManager, true);
    TypeRecord* time = Register("TimeManager", 5, global);
    TypeRecord* input = Register("InputManager", 13, global);
    TypeRecord* gameObject = Register("GameObject", 1, object);
    // Storage for a type with no base, which becomes a second root and is numbered after the whole
    // Object tree.
    TypeRecord* intType = &m_Records.emplace_back(TypeRecord(TRELM_UNREGISTERED_TYPE_RECORD));
    m_Manager.RegisterNonObjectType(100000, intType, "int", "");
    m_Manager.BuildTypeIndices();

    // Object: GameManager (GlobalGameManager (InputManager, TimeManager), LevelGameManager
    // (RenderSettings)), GameObject; then the non-object root.
    struct Expected { TypeRecord* type; uint32_t index; uint32_t count; };
    // Each count includes the type itself: GameManager has 1 + 3 + 2 = 6, and Object has 1 + 6 + 1
    // = 8. A subtree starts at its own index, so GameManager covers 1 to 6 and GameObject follows
    // at 7.
    const Expected expected[] = {
        { object, 0, 8 }, { gameManager, 1, 6 }, { global, 2, 3 }, { input, 3, 1 }, { time, 4, 1 },
        { level, 5, 2 }, { render, 6, 1 }, { gameObject, 7, 1 }, { intType, 8, 1 },
    };
    for (const Expected& e : expected)
    {
        EXPECT_EQ(e.index, e.type->runtimeTypeIndex) << e.type->className;
        EXPECT_EQ(e.count, e.type->descendantCount) << e.type->className;
        EXPECT_EQ(e.type, m_Manager.GetTypeByRuntimeIndex(e.index));
    }
    EXPECT_EQ(9u, m_Manager.GetNumberedTypeCount());
    // Nine types take indices 0 to 8, so 9 is the first index out of range.
    EXPECT_EQ(nullptr, m_Manager.GetTypeByRuntimeIndex(9));

    // The is-derived test against every pair, checked by walking base chains.
    for (const Expected& derived : expected)
    {
        // All 81 ordered pairs are compared, including each type with itself, where the walk
        // matches at once and the expected answer is true.
        for (const Expected& base : expected)
        {
            bool walk = false;
            for (const TypeRecord* t = derived.type; t != nullptr; t = t->base)
                walk |= t == base.type;
            EXPECT_EQ(walk, derived.type->IsDerivedFrom(base.type)) << derived.type->className << " : " << base.type->className;
        }
    }
    EXPECT_EQ("Core", std::string(time->module));
    EXPECT_EQ("undefined", std::string(intType->module));
    EXPECT_EQ(0, intType->size);
}

TEST_F(TypeManagerTests, DuplicateClassIDLogsConflictAndLaterRecordWins)
{
    TestLogCapture log;
    Register("Object", 0, nullptr, true);
    Register("First", 7);
    // Same class ID but a different name, so the conflict arises in the class-ID map and not in
    // the name map.
    TypeRecord* second = Register("Second", 7);
    ASSERT_EQ(1u, log.Count());
    // The message names the newcomer first and the record already in the map second.
    EXPECT_EQ("ClassID 7 (Second) conflicts with that of another class (First). Please resolve the conflict.", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
    EXPECT_EQ(second, m_Manager.FindTypeByClassID(7));
    EXPECT_EQ(second, m_Manager.FindTypeByName("Second"));
}

TEST_F(TypeManagerTests, FindsByClassIDAndByNameWithAndWithoutCase)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* gameObject = Register("GameObject", 1, object);
    m_Manager.BuildTypeIndices();

    EXPECT_EQ(gameObject, m_Manager.FindTypeByClassID(1));
    EXPECT_EQ(nullptr, m_Manager.FindTypeByClassID(2));
    EXPECT_EQ(gameObject, m_Manager.FindTypeByName("GameObject"));
    // The default search is case-sensitive; the same text succeeds below once the flag is set.
    EXPECT_EQ(nullptr, m_Manager.FindTypeByName("gameobject"));
    EXPECT_EQ(gameObject, m_Manager.FindTypeByName("gameobject", true));
    EXPECT_EQ(nullptr, m_Manager.FindTypeByName("Missing", true));
    EXPECT_EQ(nullptr, m_Manager.FindTypeByName(nullptr));
    // Names compare by text, not by pointer.
    std::string copy = "GameObject";
    // The copy has its own address, so the match has to come from the text hash and strcmp, not
    // from the pointer shortcut in NameEqual.
    EXPECT_EQ(gameObject, m_Manager.FindTypeByName(copy.c_str()));
}

TEST_F(TypeManagerTests, FindAllDerivedTypes)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* renderer = Register("Renderer", 25, object, true);
    // Numbering gives Object 0, Renderer 1, MeshRenderer 2, SpriteRenderer 3 and Texture 4, so the
    // Renderer query reads indices 1 to 3.
    Register("MeshRenderer", 23, renderer, false, true);
    Register("SpriteRenderer", 212, renderer, false, true);
    TypeRecord* abstractLeaf = Register("Texture", 27, object, true);
    m_Manager.BuildTypeIndices();

    dynamic_array<const TypeRecord*> types(kMemDefault);
    m_Manager.FindAllDerivedTypes(renderer, types, false);
    EXPECT_EQ((std::vector<std::string>{ "Renderer", "MeshRenderer", "SpriteRenderer" }), Names(types));
    // FindAllDerivedTypes appends, so the array must be emptied between queries or the earlier
    // names would show up again.
    types.clear();
    m_Manager.FindAllDerivedTypes(renderer, types, true);
    EXPECT_EQ((std::vector<std::string>{ "MeshRenderer", "SpriteRenderer" }), Names(types));
    types.clear();
    // A leaf has a descendantCount of 1 and yields just itself.
    m_Manager.FindAllDerivedTypes(m_Manager.FindTypeByName("SpriteRenderer"), types, false);
    EXPECT_EQ((std::vector<std::string>{ "SpriteRenderer" }), Names(types));
    types.clear();
    // The type asked about is filtered like the rest, so an abstract class without descendants
    // gives an empty result.
    m_Manager.FindAllDerivedTypes(abstractLeaf, types, true);
    EXPECT_TRUE(types.empty());
}

TEST_F(TypeManagerTests, PlaceholderIsMadeOnceEvenUnderRacingThreads)
{
    const TypeRecord* placeholder = m_Manager.ClassIDToPlaceholderType(4242);
    EXPECT_EQ(placeholder, m_Manager.ClassIDToPlaceholderType(4242));
    EXPECT_EQ(4242, placeholder->classID);
    EXPECT_EQ(-1, placeholder->size);
    EXPECT_EQ(nullptr, placeholder->factory);
    EXPECT_STREQ("[UNREGISTERED]", placeholder->className);
    EXPECT_STREQ("undefined", placeholder->module);
    EXPECT_EQ(TypeRecord::kUnnumbered, placeholder->runtimeTypeIndex);
    // Making a placeholder must not make the ID look registered.
    EXPECT_EQ(nullptr, m_Manager.FindTypeByClassID(4242));

    constexpr int kThreads = 4;
    // Each round uses a new ID, 5000 to 5019, because only the first request for an ID can race to
    // create its record.
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> ready{0};
        const TypeRecord* results[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            // t is captured by value since the loop changes it while threads run. The other
            // captures are references, which stay valid because all threads are joined before the
            // round ends.
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                // Spinning until all four threads have arrived makes them request the ID at nearly
                // the same moment, which raises the chance that several miss under the read lock.
                while (ready.load() < kThreads) {}
                results[t] = m_Manager.ClassIDToPlaceholderType(5000 + round);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // Equal pointers show that a thread which lost the race received the winner's record
        // instead of its own.
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(results[0], results[t]);
    }
}

namespace
{
    // The callbacks take no arguments, so they report through this shared list.
    std::vector<std::string> s_CallbackOrder;
    void InitA() { s_CallbackOrder.push_back("init 3"); }
    void InitB() { s_CallbackOrder.push_back("init 40"); }
    void PostB() { s_CallbackOrder.push_back("post 40"); }
    void CleanupA() { s_CallbackOrder.push_back("cleanup 3"); }
    void CleanupB() { s_CallbackOrder.push_back("cleanup 40"); }
}

TEST_F(TypeManagerTests, CallbacksRunInClassIDOrderAndCleanupsReversed)
{
    // The list outlives a single test run, so entries from a repeated run in the same process must
    // go first.
    s_CallbackOrder.clear();
    TypeRecord storage[3] = { TRELM_UNREGISTERED_TYPE_RECORD, TRELM_UNREGISTERED_TYPE_RECORD, TRELM_UNREGISTERED_TYPE_RECORD };
    // Registered as 40, 20, 3, so the expected ascending order cannot come from registration
    // order. Class 20 adds no callback entry, and class 3 leaves its post-init slot null to cover
    // the skip.
    const struct { const char* name; int32_t classID; TypeCallback init, post, cleanup; } classes[] = {
        { "B", 40, &InitB, &PostB, &CleanupB }, { "NoCallbacks", 20, nullptr, nullptr, nullptr }, { "A", 3, &InitA, nullptr, &CleanupA },
    };
    for (int i = 0; i < 3; ++i)
    {
        TypeRegistration registration = {};
        registration.record = TypeRecord(TRELM_UNREGISTERED_TYPE_RECORD);
        registration.record.className = classes[i].name;
        registration.record.classID = classes[i].classID;
        registration.storage = &storage[i];
        registration.initCallback = classes[i].init;
        registration.postInitCallback = classes[i].post;
        registration.cleanupCallback = classes[i].cleanup;
        m_Manager.RegisterType(registration);
    }
    m_Manager.CallInitCallbacks();
    m_Manager.CallPostInitCallbacks();
    m_Manager.CallCleanupCallbacks();
    // Cleanup runs 40 before 3, the reverse of init.
    EXPECT_EQ((std::vector<std::string>{ "init 3", "init 40", "post 40", "cleanup 40", "cleanup 3" }), s_CallbackOrder);
}

namespace
{
    TypeRecord s_SerializableKind = TRELM_UNREGISTERED_TYPE_RECORD;
    // Static because Link puts its address in the process-wide list and nothing takes it out
    // again, so a local record would leave a dangling pointer.
    TypeAttributeRecord s_SerializableAttribute(&s_SerializableKind);
    TypeRecord s_UnlinkedKind = TRELM_UNREGISTERED_TYPE_RECORD;
}

TEST_F(TypeManagerTests, AttributeKindsCollectTheClassesThatCarryThem)
{
    s_SerializableAttribute.Link();
    s_SerializableAttribute.Link(); // a second unit linking the same kind changes nothing
    ASSERT_EQ(&s_SerializableAttribute, TypeAttributeRecord::GetFirst());
    // Being first with no successor means it is the sole entry. Another kind linked in the same
    // test program would break this or the assertion above.
    EXPECT_EQ(nullptr, s_SerializableAttribute.GetNext());

    TypeRecord* object = Register("Object", 0, nullptr, true);
    // The second attribute's kind has no TypeAttributeRecord, so BuildTypeIndices has to pass over
    // it without a match.
    static const TypeAttribute attributes[] = { { &s_SerializableKind, nullptr }, { &s_UnlinkedKind, nullptr } };
    TypeRecord storage = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRegistration registration = {};
    registration.record = TypeRecord{ object, nullptr, "Marked", "", "Core", 77, 16, TypeRecord::kUnnumbered, 0,
        false, false, false, false, attributes, 2 };
    registration.storage = &storage;
    m_Manager.RegisterType(registration);
    TypeRecord* plain = Register("Plain", 78, object);
    m_Manager.BuildTypeIndices();

    // Object is 0, Marked 1 and Plain 2, so only bit 1 of the set is on. The base stays out: an
    // attribute counts for the class that lists it.
    EXPECT_TRUE(s_SerializableAttribute.HasClass(storage.runtimeTypeIndex));
    EXPECT_FALSE(s_SerializableAttribute.HasClass(plain->runtimeTypeIndex));
    EXPECT_FALSE(s_SerializableAttribute.HasClass(object->runtimeTypeIndex));
}

TEST_F(TypeManagerTests, TypesBeyondTheTableLimitAreReported)
{
    TestLogCapture log;
    TypeRecord* object = Register("Object", 0, nullptr, true);
    // The records keep the c_str pointers, so the strings must not move; a deque leaves them in
    // place as it grows.
    std::deque<std::string> names;
    // With Object this makes 1031 types, 7 more than the table holds. Starting at 10000 keeps
    // every number five digits long, so name order equals creation order.
    for (int i = 0; i < 1030; ++i)
        Register(names.emplace_back("Class" + std::to_string(10000 + i)).c_str(), 1000 + i, object);
    m_Manager.BuildTypeIndices();
    EXPECT_EQ(TypeManager::kMaxRuntimeTypes, m_Manager.GetNumberedTypeCount());
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("1031 types are registered"));
    // 1023 is the last slot, held by the class created with i = 1022, since Object takes index 0.
    EXPECT_NE(nullptr, m_Manager.GetTypeByRuntimeIndex(1023));
    EXPECT_EQ(nullptr, m_Manager.GetTypeByRuntimeIndex(1024));
}
