#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    Object* Make(const TypeRecord* type, int32_t instanceID = 0)
    {
        Object* object = Object::CreateByType(Object::GetTypeStatic(), type, instanceID, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        return object;
    }
}

TEST(AwakeFromLoadQueueTests, RowsByClass)
{
    const struct { const TypeRecord* type; int row; } cases[] = {
        { Transform::GetTypeStatic(), 2 },
        { GameObject::GetTypeStatic(), 1 },
        { TestComponent::GetTypeStatic(), 14 },
        { TestDerivedComponent::GetTypeStatic(), 14 },
        { TestScript::GetTypeStatic(), 18 },
        { TestObject::GetTypeStatic(), 7 },
        { TagManager::GetTypeStatic(), 0 },
        { TestPlayerSettings::GetTypeStatic(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.row, AwakeFromLoadQueue::RowForType(c.type)) << c.type->className;
}

TEST(AwakeFromLoadQueueTests, AwakeAllVisitsRowsInOrderAndSkipsDestroyed)
{
    Object* script = Make(TestScript::GetTypeStatic());
    TestComponent* component = static_cast<TestComponent*>(Make(TestComponent::GetTypeStatic()));
    TestComponent* destroyed = static_cast<TestComponent*>(Make(TestComponent::GetTypeStatic()));
    component->label = "C";
    destroyed->label = "D";
    TestComponent::s_Calls.clear();

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*script);
    queue.Add(*component);
    queue.Add(*destroyed);
    Object::DestroyObject(destroyed);
    queue.AwakeAll(kActivateAwakeFromLoad);

    ASSERT_EQ(2u, TestComponent::s_Calls.size());
    EXPECT_EQ("C:Awake 8", TestComponent::s_Calls[0]);
    EXPECT_EQ("Script " + std::to_string(script->GetInstanceID()) + ":Awake 8", TestComponent::s_Calls[1]);
    Object::DestroyObject(script);
    Object::DestroyObject(component);
    TestComponent::s_Calls.clear();
}

// The expected count is room in all, not in each row: a row's first entry reserves what is
// left of it, and no row has room it cannot get.
TEST(AwakeFromLoadQueueTests, ExpectedEntriesAreRoomInAllNotInEachRow)
{
    constexpr size_t kComponents = 6;
    constexpr size_t kScripts = 2;
    std::vector<Object*> objects;
    for (size_t i = 0; i < kComponents; ++i)
        objects.push_back(Make(TestComponent::GetTypeStatic()));
    for (size_t i = 0; i < kScripts; ++i)
        objects.push_back(Make(TestScript::GetTypeStatic()));

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.ExpectEntries(objects.size());
    for (Object* object : objects)
        queue.Add(*object);
    const size_t componentRow = AwakeFromLoadQueue::kComponentsRow;
    const size_t scriptRow = AwakeFromLoadQueue::kScriptsRow;
    EXPECT_EQ(kComponents + kScripts, queue.GetRow(componentRow).capacity());
    EXPECT_EQ(kComponents, queue.GetRow(componentRow).size());
    EXPECT_EQ(kScripts, queue.GetRow(scriptRow).capacity());
    size_t room = 0;
    for (int row = 0; row < AwakeFromLoadQueue::kRowCount; ++row)
        room += queue.GetRow(row).capacity();
    EXPECT_EQ(kComponents + kScripts + kScripts, room);

    // Past the expected count a row grows as any array does.
    Object* extra = Make(TestComponent::GetTypeStatic());
    queue.Add(*extra);
    EXPECT_EQ(kComponents + 1, queue.GetRow(componentRow).size());
    objects.push_back(extra);
    for (Object* object : objects)
        Object::DestroyObject(object);
}

// The loader's path: entries made unregistered, registered by the queue, awoken by ID. An
// awake that destroys a later entry, and an entry whose ID another object already holds, each
// make the queue look its entries up again.
TEST(AwakeFromLoadQueueTests, RegisteredEntriesAreLookedUpAgainOnceAnythingLeftTheRegistry)
{
    auto produce = [](const char* label, int32_t instanceID) {
        TestComponent* component = static_cast<TestComponent*>(Object::CreateByType(Object::GetTypeStatic(), TestComponent::GetTypeStatic(),
            instanceID, kMemBaseObject, kCreateObjectFromNonMainThread));
        component->Reset();
        component->label = label;
        return component;
    };
    TestComponent* first = produce("A", 70002);
    TestComponent* victim = produce("B", 70004);
    TestComponent* last = produce("C", 70006);
    TestComponent::s_Calls.clear();
    TestComponent::s_OnAwake = [&](TestComponent& awoken) {
        if (awoken.label == "A")
            Object::DestroyObject(victim);
    };
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*last);
    queue.Add(*victim);
    queue.Add(*first);
    queue.RegisterObjects();
    queue.AwakeAllSortedByID();
    TestComponent::s_OnAwake = nullptr;
    EXPECT_EQ(std::vector<std::string>({ "A:Awake 3", "C:Awake 3" }), TestComponent::s_Calls);
    Object::DestroyObject(first);
    Object::DestroyObject(last);

    // The registry keeps the object it had under the ID: that one is awoken, not the entry.
    TestComponent* holder = static_cast<TestComponent*>(Make(TestComponent::GetTypeStatic(), 70008));
    holder->label = "registered";
    TestComponent* second = produce("queued", 70008);
    TestComponent::s_Calls.clear();
    AwakeFromLoadQueue duplicate(kMemTempAlloc);
    duplicate.Add(*second);
    duplicate.RegisterObjects();
    duplicate.AwakeAllSortedByID();
    EXPECT_EQ(std::vector<std::string>({ "registered:Awake 3" }), TestComponent::s_Calls);
    EXPECT_EQ(holder, Object::IDToPointer(70008));
    Object::DestroyObject(second);
    EXPECT_EQ(holder, Object::IDToPointer(70008));
    Object::DestroyObject(holder);
    TestComponent::s_Calls.clear();
}

TEST(AwakeFromLoadQueueTests, ScriptsOfEqualOrderAwakeLargerIDFirst)
{
    Object* a = Make(TestScript::GetTypeStatic(), -6);
    Object* b = Make(TestScript::GetTypeStatic(), -4);
    TestComponent::s_Calls.clear();
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*a);
    queue.Add(*b);
    queue.AwakeAll(kActivateAwakeFromLoad);
    EXPECT_EQ(std::vector<std::string>({ "Script -4:Awake 8", "Script -6:Awake 8" }), TestComponent::s_Calls);

    TestComponent::s_Calls.clear();
    queue.AwakeAllSortedByID();
    EXPECT_EQ(std::vector<std::string>({ "Script -6:Awake 3", "Script -4:Awake 3" }), TestComponent::s_Calls);
    Object::DestroyObject(a);
    Object::DestroyObject(b);
    TestComponent::s_Calls.clear();
}

// Rows arrive in ID order, as a run in ID order that wraps (a whole file taken from the
// activation queue's table), or in no order; each awakes by ascending ID.
TEST(AwakeFromLoadQueueTests, AwakeAllSortedByIDOrdersEveryArrivalOrder)
{
    const std::vector<int32_t> arrivals[] = {
        { 81002, 81004, 81006, 81008 },
        { 81006, 81008, 81002, 81004 },
        { 81008, 81002, 81004, 81006 },
        { 81004, 81008, 81002, 81006 }, // two runs, but not one wrapped run
        { 81006, 81008, 81004, 81002 }, // a run, then one out of order
        { 81008, 81006, 81004, 81002 },
    };
    for (const std::vector<int32_t>& arrival : arrivals)
    {
        std::vector<Object*> made;
        AwakeFromLoadQueue queue(kMemTempAlloc);
        for (int32_t id : arrival)
        {
            TestComponent* component = static_cast<TestComponent*>(Make(TestComponent::GetTypeStatic(), id));
            component->label = std::to_string(id);
            made.push_back(component);
            queue.Add(*component);
        }
        TestComponent::s_Calls.clear();
        queue.AwakeAllSortedByID();
        EXPECT_EQ(std::vector<std::string>({ "81002:Awake 3", "81004:Awake 3", "81006:Awake 3", "81008:Awake 3" }), TestComponent::s_Calls)
            << arrival[0] << " " << arrival[1] << " " << arrival[2] << " " << arrival[3];
        for (Object* object : made)
            Object::DestroyObject(object);
    }
    TestComponent::s_Calls.clear();
}

TEST(AwakeFromLoadQueueTests, BuildTransformHierarchiesGivesEveryQueuedTransformOne)
{
    Transform* first = static_cast<Transform*>(Make(Transform::GetTypeStatic()));
    Transform* second = static_cast<Transform*>(Make(Transform::GetTypeStatic()));
    Transform* destroyed = static_cast<Transform*>(Make(Transform::GetTypeStatic()));
    ASSERT_EQ(nullptr, first->GetHierarchy());
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*first);
    queue.Add(*destroyed);
    queue.Add(*second);
    Object::DestroyObject(destroyed);

    queue.BuildTransformHierarchies();
    ASSERT_NE(nullptr, first->GetHierarchy());
    ASSERT_NE(nullptr, second->GetHierarchy());
    TransformHierarchy* built = first->GetHierarchy();
    // Already built: left as it is.
    queue.BuildTransformHierarchies();
    EXPECT_EQ(built, first->GetHierarchy());
    Object::DestroyObject(first);
    Object::DestroyObject(second);
}
