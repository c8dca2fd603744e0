#include "Runtime/BaseClasses/Object.h"

#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern int32_t g_FirstRunTimeInstanceIDs[2];

namespace
{
    std::vector<int32_t> IDsOf(const dynamic_array<Object*>& objects)
    {
        std::vector<int32_t> ids;
        for (const Object* object : objects)
            ids.push_back(object->GetInstanceID());
        return ids;
    }

    bool Contains(const dynamic_array<Object*>& objects, const Object* object)
    {
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
}

TEST(ObjectTests, RunTimeInstanceIDsAreNegativeEvenAndStartAtMinus12)
{
    EXPECT_EQ(-12, g_FirstRunTimeInstanceIDs[0]);
    EXPECT_EQ(-14, g_FirstRunTimeInstanceIDs[1]);
    const int32_t a = Object::NewInstanceID();
    const int32_t b = Object::NewInstanceID();
    EXPECT_EQ(a - 2, b);
    EXPECT_LT(b, 0);
    EXPECT_EQ(0, b % 2);
}

TEST(ObjectTests, FreshObjectLayoutAndFlagWord)
{
    EXPECT_EQ(8, Object::GetOffsetOfInstanceIDInCPlusPlusObject());
    TestObject object(MemLabelId{ 0x1234 });
    EXPECT_EQ(0, object.GetInstanceID());
    EXPECT_EQ((0x1234u & 0xfffu) | 0xffe00000u, object.GetFlagWord());
    object.SetHideFlags(0xff);
    EXPECT_EQ(0x7fu, object.GetHideFlags());
    EXPECT_EQ((0x234u | 0xffe00000u | (0x7fu << 13)), object.GetFlagWord());
    object.SetHideFlags(4);
    EXPECT_TRUE(Object::IsExemptFromSceneCleanup(&object));
    // The bit counts beside other hide flags.
    object.SetHideFlags(4 | 1);
    EXPECT_TRUE(Object::IsExemptFromSceneCleanup(&object));
    object.SetHideFlags(1 | 2);
    EXPECT_FALSE(Object::IsExemptFromSceneCleanup(&object));
    object.SetHideFlags(4);
    Object::SetPersistentFlag(&object, true);
    EXPECT_EQ(1u << 20, object.GetFlagWord() & (1u << 20));
    EXPECT_EQ(0x234, object.GetMemoryLabel().identifier);
}

TEST(ObjectTests, CreateFromCodeRegistersResetsAndAwakes)
{
    TestObject* object = CreateObjectFromCode<TestObject>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ((std::vector<std::string>{ "Reset", "Awake 4" }), object->calls);
    EXPECT_LT(object->GetInstanceID(), 0);
    EXPECT_EQ(TestObject::GetTypeStatic()->runtimeTypeIndex, object->GetRuntimeTypeIndex());
    EXPECT_EQ(kMemBaseObject.identifier, object->GetMemoryLabel().identifier);
    EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
    EXPECT_EQ(object, PPtr<TestObject>(object).Get());
    // Scripts read the ID at this offset from the object's address.
    int32_t atOffset;
    memcpy(&atOffset, reinterpret_cast<const char*>(object) + Object::GetOffsetOfInstanceIDInCPlusPlusObject(), sizeof(atOffset));
    EXPECT_EQ(object->GetInstanceID(), atOffset);
    Object::DestroyObject(object);
}

TEST(ObjectTests, FindByTypeCoversDerivedClassesAndSortsByID)
{
    TestObject* base = CreateObjectFromCode<TestObject>();
    TestDerivedObject* derived = CreateObjectFromCode<TestDerivedObject>();
    TestSiblingObject* sibling = CreateObjectFromCode<TestSiblingObject>();

    dynamic_array<Object*> found(kMemDefault);
    Object::FindObjectsOfType(TestObject::GetTypeStatic(), found, true);
    EXPECT_EQ((std::vector<int32_t>{ derived->GetInstanceID(), base->GetInstanceID() }), IDsOf(found));
    found.clear();
    Object::FindObjectsOfType(TestDerivedObject::GetTypeStatic(), found);
    EXPECT_EQ((std::vector<int32_t>{ derived->GetInstanceID() }), IDsOf(found));
    found.clear();
    Object::FindObjectsOfType(Object::GetTypeStatic(), found);
    EXPECT_TRUE(Contains(found, base) && Contains(found, derived) && Contains(found, sibling));

    dynamic_array<int32_t> ids(kMemDefault);
    Object::FindInstanceIDsOfType(TestObject::GetTypeStatic(), ids, true);
    EXPECT_EQ((std::vector<int32_t>{ derived->GetInstanceID(), base->GetInstanceID() }), std::vector<int32_t>(ids.begin(), ids.end()));
    // Each object sits in the set of its own type only.
    EXPECT_EQ(1u, Object::CountObjectsOfRuntimeTypeIndex(TestObject::GetTypeStatic()->runtimeTypeIndex));

    found.clear();
    Object::FindObjectsOfType(nullptr, found);
    EXPECT_TRUE(found.empty());

    Object::DestroyObject(base);
    Object::DestroyObject(derived);
    Object::DestroyObject(sibling);
}

namespace
{
    std::vector<std::pair<int, int> > s_Events; // (user data, kind)
    void RecordEvent(void* userData, Object*, int kind) { s_Events.emplace_back(int(intptr_t(userData)), kind); }
}

TEST(ObjectTests, DestroyUnregistersSendsEventsAndForgetsTheObject)
{
    TestObject* object = CreateObjectFromCode<TestObject>();
    const int32_t id = object->GetInstanceID();
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    s_Events.clear();
    Object::AddEvent(object, &RecordEvent, reinterpret_cast<void*>(1));
    Object::AddEvent(object, &RecordEvent, reinterpret_cast<void*>(2));
    const int cleanups = TestObject::s_CleanupCount;

    Object::DestroyObject(object);
    EXPECT_EQ((std::vector<std::pair<int, int> >{ { 2, kWillDestroyEvent }, { 1, kWillDestroyEvent } }), s_Events);
    EXPECT_EQ(cleanups + 1, TestObject::s_CleanupCount);
    EXPECT_EQ(id, TestObject::s_LastCleanupInstanceID) << "cleanup runs before the ID is cleared";
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0u, Object::CountObjectsOfRuntimeTypeIndex(typeIndex));
    dynamic_array<Object*> found(kMemDefault);
    Object::FindObjectsOfType(TestObject::GetTypeStatic(), found);
    EXPECT_TRUE(found.empty());

    Object::DestroyObject(nullptr);
    Object::DeleteObject(nullptr);
}

TEST(ObjectTests, UnregisterClearsTheIDAndLeavesTheMemoryToTheCaller)
{
    TestObject* object = CreateObjectFromCode<TestObject>();
    const int32_t id = object->GetInstanceID();
    Object::LockObjectRegistry();
    Object::UnregisterObject(object);
    Object::UnlockObjectRegistry();
    EXPECT_EQ(0, object->GetInstanceID());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    Object::DestructAndFree(object);
}

namespace
{
    struct EventFixture
    {
        Object* object;
        std::vector<int> called;
    };
    EventFixture* s_Fixture = nullptr;

    void Note(void* userData, Object*, int) { s_Fixture->called.push_back(int(intptr_t(userData))); }
    void RemoveSelf(void* userData, Object* object, int)
    {
        s_Fixture->called.push_back(int(intptr_t(userData)));
        Object::RemoveEvent(object, &RemoveSelf, userData);
    }
    void RemoveAllOthers(void* userData, Object* object, int)
    {
        s_Fixture->called.push_back(int(intptr_t(userData)));
        for (intptr_t other = 1; other <= 3; ++other)
            Object::RemoveEvent(object, &Note, reinterpret_cast<void*>(other));
    }
}

TEST(ObjectTests, EventCallbacksMayRemoveEntriesDuringInvoke)
{
    TestObject* object = CreateObjectFromCode<TestObject>();
    EventFixture fixture{ object, {} };
    s_Fixture = &fixture;

    // Newest first: 10 (removes itself), then 2, then 1.
    Object::AddEvent(object, &Note, reinterpret_cast<void*>(1));
    Object::AddEvent(object, &Note, reinterpret_cast<void*>(2));
    Object::AddEvent(object, &RemoveSelf, reinterpret_cast<void*>(10));
    Object::InvokeEvent(object, kRendererBecameVisibleEvent);
    EXPECT_EQ((std::vector<int>{ 10, 2, 1 }), fixture.called);
    EXPECT_FALSE(Object::HasEvent(object, &RemoveSelf, reinterpret_cast<void*>(10)));
    EXPECT_TRUE(Object::HasEvent(object, &Note, reinterpret_cast<void*>(1)));

    // An entry that clears the others: they are not called and leave the list.
    fixture.called.clear();
    Object::AddEvent(object, &Note, reinterpret_cast<void*>(3));
    Object::AddEvent(object, &RemoveAllOthers, reinterpret_cast<void*>(20));
    Object::InvokeEvent(object, kRendererBecameInvisibleEvent);
    EXPECT_EQ((std::vector<int>{ 20 }), fixture.called);
    EXPECT_FALSE(Object::HasEvent(object, &Note, reinterpret_cast<void*>(1)));
    EXPECT_TRUE(Object::HasEvent(object, &RemoveAllOthers, reinterpret_cast<void*>(20)));

    Object::RemoveEvent(object, &Note, reinterpret_cast<void*>(99)); // absent: nothing
    Object::DestroyObject(object);
    s_Fixture = nullptr;
}

// Events and the script handle live in a record beside the object, made by the first AddEvent:
// looking, removing, invoking and detaching on an object without one make none, and the record,
// emptied or not, goes with the object (the leak check sees one left behind).
TEST(ObjectTests, SideRecordIsMadeByTheFirstEventOnly)
{
    TestObject* object = CreateObjectFromCode<TestObject>();
    EventFixture fixture{ object, {} };
    s_Fixture = &fixture;
    EXPECT_FALSE(object->HasSideRecord());
    EXPECT_FALSE(Object::HasEvent(object, &Note, nullptr));
    Object::RemoveEvent(object, &Note, nullptr);
    Object::InvokeEvent(object, kRendererBecameVisibleEvent);
    object->SetCachedScriptingObject(nullptr);
    EXPECT_FALSE(object->GetScriptHandle().HasHandle());
    EXPECT_FALSE(object->HasSideRecord());

    Object::AddEvent(object, &Note, reinterpret_cast<void*>(1));
    EXPECT_TRUE(object->HasSideRecord());
    Object::InvokeEvent(object, kRendererBecameVisibleEvent);
    Object::RemoveEvent(object, &Note, reinterpret_cast<void*>(1));
    EXPECT_TRUE(object->HasSideRecord()) << "kept once made";
    Object::InvokeEvent(object, kRendererBecameVisibleEvent);
    Object::AddEvent(object, &Note, reinterpret_cast<void*>(2));
    Object::DestroyObject(object);
    EXPECT_EQ((std::vector<int>{ 1, 2 }), fixture.called) << "the destroy event reaches the second";

    TestObject* emptied = CreateObjectFromCode<TestObject>();
    Object::AddEvent(emptied, &Note, nullptr);
    Object::RemoveEvent(emptied, &Note, nullptr);
    Object::DestroyObject(emptied);
    s_Fixture = nullptr;
}

namespace
{
    void RemoveTheOlder(void* userData, Object* object, int)
    {
        Object::RemoveEvent(object, &Note, userData);
    }
}

// The newest entry removes an older one before the walk reaches it: that entry is not called,
// and its block goes back to the pool in every round.
TEST(ObjectTests, EventEntriesRemovedAheadOfTheWalkAreFreed)
{
    TestObject* object = CreateObjectFromCode<TestObject>();
    EventFixture fixture{ object, {} };
    s_Fixture = &fixture;
    const size_t before = Object::GetLiveEventEntryCount();
    for (int round = 0; round < 300; ++round)
    {
        for (intptr_t older = 1; older <= 20; ++older) // past the walk's stack snapshot too
            Object::AddEvent(object, &Note, reinterpret_cast<void*>(older));
        Object::AddEvent(object, &RemoveTheOlder, reinterpret_cast<void*>(1));
        Object::InvokeEvent(object, kRendererBecameVisibleEvent);
        for (intptr_t older = 2; older <= 20; ++older)
            Object::RemoveEvent(object, &Note, reinterpret_cast<void*>(older));
        Object::RemoveEvent(object, &RemoveTheOlder, reinterpret_cast<void*>(1));
        ASSERT_EQ(before, Object::GetLiveEventEntryCount()) << "round " << round;
    }
    EXPECT_EQ(0, std::count(fixture.called.begin(), fixture.called.end(), 1));
    EXPECT_EQ(300 * 19, int(fixture.called.size()));
    Object::DestroyObject(object);
    s_Fixture = nullptr;
}

namespace
{
    // A class whose record never went through the type manager: no runtime type index.
    class TestLateObject : public Object
    {
        TRELM_DECLARE_OBJECT_CLASS(TestLateObject, Object)
    public:
        explicit TestLateObject(MemLabelId label) : Object(label) {}
    };
    TRELM_IMPLEMENT_OBJECT_CLASS(TestLateObject)
}

TEST(ObjectTests, ObjectsOfAClassWithoutTypeIndexAreRefused)
{
    TestLateObject::s_TypeRecord.factory = &TestLateObject::Produce;
    TestLateObject::s_TypeRecord.className = "TestLateObject";
    const size_t plainObjects = Object::CountObjectsOfRuntimeTypeIndex(0);
    const std::string expected = "Can't make or register an object of class 'TestLateObject': the class has no runtime type index (it was registered after the type numbering).";
    TestLogCapture log;

    EXPECT_EQ(nullptr, Object::CreateByType(Object::GetTypeStatic(), TestLateObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::CreateByType(Object::GetTypeStatic(), TestLateObject::GetTypeStatic(), 777001, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, CreateObjectFromCode<TestLateObject>());
    Object* made = TestLateObject::Produce(kMemBaseObject, 0);
    Object::AssignNewInstanceID(made);

    EXPECT_EQ(nullptr, Object::IDToPointer(777001));
    EXPECT_EQ(nullptr, Object::IDToPointer(made->GetInstanceID()));
    EXPECT_EQ(Object::kUnregisteredTypeIndex, made->GetRuntimeTypeIndex());
    EXPECT_EQ(plainObjects, Object::CountObjectsOfRuntimeTypeIndex(0));
    EXPECT_EQ(std::vector<std::string>(4, expected), log.Messages());
    Object::DestructAndFree(made);
}

TEST(ObjectTests, CreateByTypeChecksTheBaseAndHonoursGivenIDs)
{
    const size_t siblings = Object::CountObjectsOfRuntimeTypeIndex(TestSiblingObject::GetTypeStatic()->runtimeTypeIndex);
    // Outside the base's range: reset, destroyed, nothing left behind.
    EXPECT_EQ(nullptr, Object::CreateByType(TestObject::GetTypeStatic(), TestSiblingObject::GetTypeStatic(), 0, kMemBaseObject, 0));
    EXPECT_EQ(siblings, Object::CountObjectsOfRuntimeTypeIndex(TestSiblingObject::GetTypeStatic()->runtimeTypeIndex));
    // No factory (abstract, placeholder) or no type: null.
    EXPECT_EQ(nullptr, Object::CreateByType(Object::GetTypeStatic(), GameManager::GetTypeStatic(), 0, kMemBaseObject, 0));
    EXPECT_EQ(nullptr, Object::CreateByType(Object::GetTypeStatic(), GetTypeManager().ClassIDToPlaceholderType(777777), 0, kMemBaseObject, 0));
    EXPECT_EQ(nullptr, Object::CreateByType(Object::GetTypeStatic(), nullptr, 0, kMemBaseObject, 0));

    // A given ID, mode 0: registered under that ID.
    Object* loaded = Object::CreateByType(Object::GetTypeStatic(), TestDerivedObject::GetTypeStatic(), 1000, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1000, loaded->GetInstanceID());
    EXPECT_EQ(loaded, Object::IDToPointer(1000));
    EXPECT_EQ(TestDerivedObject::GetTypeStatic()->runtimeTypeIndex, loaded->GetRuntimeTypeIndex());

    // Mode 1: made with the ID, registered later by the loader.
    Object* pending = Object::CreateByType(Object::GetTypeStatic(), TestObject::GetTypeStatic(), 1002, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, pending);
    EXPECT_EQ(nullptr, Object::IDToPointer(1002));
    Object::RegisterInstanceID(pending);
    EXPECT_EQ(pending, Object::IDToPointer(1002));

    // A second object with a registered ID leaves the first in place, also when it is destroyed.
    Object* duplicate = Object::CreateByType(Object::GetTypeStatic(), TestObject::GetTypeStatic(), 1000, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, duplicate);
    EXPECT_EQ(loaded, Object::IDToPointer(1000));
    Object::DestroyObject(duplicate);
    EXPECT_EQ(loaded, Object::IDToPointer(1000));

    Object::DestroyObject(loaded);
    Object::DestroyObject(pending);
    EXPECT_EQ(nullptr, Object::IDToPointer(1000));
}

TEST(ObjectTests, LookupsFallBackToThePersistentManagerForFileIDsOnly)
{
    TestPersistentManager persistent;
    const int32_t fileID = persistent.AddFileObject("level0", 5, TestObject::GetTypeStatic());

    EXPECT_EQ(nullptr, PPtr<Object>(0).Get());
    EXPECT_EQ(nullptr, PPtr<Object>(-999998).Get()); // negative and unregistered: no load
    EXPECT_EQ(nullptr, PPtrResolve::DereferenceDirect(0));
    EXPECT_EQ(nullptr, PPtrResolve::DereferenceDirect(-999998));
    EXPECT_EQ(0, persistent.loadObjectCalls);

    Object* loaded = PPtrResolve::DereferenceDirect(fileID);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1, persistent.loadObjectCalls);
    EXPECT_EQ(loaded, PPtrResolve::DereferenceDirect(fileID));
    EXPECT_EQ(fileID, loaded->GetInstanceID());
    EXPECT_EQ(loaded, PPtr<TestObject>(fileID).Get());
    EXPECT_EQ(1, persistent.loadObjectCalls); // now registered
    EXPECT_EQ(nullptr, PPtr<TestSiblingObject>(fileID).Get()); // wrong class reads as null
    EXPECT_TRUE(Object::IsInstanceIDKnown(fileID));
    EXPECT_FALSE(Object::IsInstanceIDKnown(-999998));

    int32_t ids[] = { fileID, -999998, 0 };
    Object::ClearLoadedInstanceIDs(ids, 3);
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(-999998, ids[1]);

    // Destroying a persistent object first drops its file mapping (mode 1).
    Object::DestroyObject(loaded);
    ASSERT_EQ(1u, persistent.unpersisted.size());
    EXPECT_EQ(fileID, persistent.unpersisted[0].first);
    EXPECT_EQ(1, persistent.unpersisted[0].second);
}

TEST(ObjectTests, WithoutALoadingLayerNothingIsLoadable)
{
    EXPECT_EQ(nullptr, Object::LoadFromPersistentManager(12));
    EXPECT_EQ(nullptr, Object::IDToPointerMaybeLoad(12, 1));
    EXPECT_FALSE(Object::IsInstanceIDKnown(12));
    EXPECT_NE(0, GetPersistentManager().LoadFileCompletely("globalgamemanagers"));
}

TEST(ObjectTests, DisallowSendMessageFlagsReturnThePreviousValue)
{
    const uint32_t saved = SetDisallowSendMessageFlags(GetDisallowSendMessageFlags() | 4);
    EXPECT_EQ(4u, GetDisallowSendMessageFlags() & 4);
    EXPECT_EQ(saved | 4, SetDisallowSendMessageFlags(saved));
    EXPECT_EQ(saved, GetDisallowSendMessageFlags());
    EXPECT_TRUE(Object::IsWorldPlaying());
}

// Lookups by ID and walks by type from other threads while the main thread creates enough
// objects to rebuild the ID map (65,536 buckets hold 43,690) and destroys them again.
TEST(ObjectTests, TheRegistryLockNestsOnItsThreadAndKeepsOthersOutUntilTheLastUnlock)
{
    Object::LockObjectRegistry();
    Object::LockObjectRegistry();
    // The creation's own hold nests inside the two.
    TestObject* mine = CreateObjectFromCode<TestObject>();
    std::atomic<bool> made{false};
    std::thread other([&] {
        TestObject* theirs = CreateObjectFromCode<TestObject>();
        made.store(true);
        Object::DestroyObject(theirs);
    });
    for (int i = 0; i < 2000 && !made.load(); ++i)
        std::this_thread::yield();
    EXPECT_FALSE(made.load());
    Object::UnlockObjectRegistry();
    for (int i = 0; i < 2000 && !made.load(); ++i)
        std::this_thread::yield();
    EXPECT_FALSE(made.load()) << "the lock is still held once";
    Object::UnlockObjectRegistry();
    other.join();
    EXPECT_TRUE(made.load());
    Object::DestroyObject(mine);
}

TEST(ObjectTests, ConcurrentLookupsWhileAnotherThreadCreatesObjects)
{
    std::vector<TestSiblingObject*> stable;
    for (int i = 0; i < 64; ++i)
        stable.push_back(CreateObjectFromCode<TestSiblingObject>());

    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
    {
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
            {
                for (TestSiblingObject* object : stable)
                {
                    if (PPtr<TestSiblingObject>(object->GetInstanceID()).Get() != object)
                        misses.fetch_add(1);
                }
            }
        });
    }
    readers.emplace_back([&] {
        while (!stop.load(std::memory_order_relaxed))
        {
            dynamic_array<Object*> found(kMemDefault);
            Object::FindObjectsOfType(TestSiblingObject::GetTypeStatic(), found);
            if (found.size() != stable.size())
                misses.fetch_add(1);
        }
    });

    std::vector<Object*> churn;
    churn.reserve(50000);
    for (int i = 0; i < 50000; ++i)
        churn.push_back(CreateObjectFromCode<TestObject>());
    for (Object* object : churn)
        Object::DestroyObject(object);
    stop.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, misses.load());

    for (TestSiblingObject* object : stable)
        Object::DestroyObject(object);
}
