/*
 * Checks the queries of GameObjectUtility against small hierarchies: paths and descriptions,
 * component searches up and down, the broadcast to active game objects, tag lookup and search, and
 * attaching a component directly. The fixture builds game objects that carry a Transform and a
 * TestComponent, and keeps their instance IDs rather than pointers, because a test may destroy
 * some of them itself. TestComponent records its callbacks in the static s_Calls, which outlives a
 * test, so it is cleared between uses.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class GameObjectQueryTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            TestComponent::s_Calls.clear();
            // Runs backwards so that children, made after their parents, go first. With two
            // entries i takes the values 1 and 0; the test reads i before the decrement, so the
            // unsigned index does not wrap inside the loop.
            for (size_t i = m_Made.size(); i-- > 0;)
            {
                // An ID whose object is already gone gives null and is skipped.
                if (Object* object = Object::IDToPointer(m_Made[i]))
                    GameObjectUtility::DestroyObjectFully(object);
            }
        }

        // Parents before activating, so a child becomes active inside its hierarchy. With active
        // false the Activate call is left out and the game object stays as CreateGameObject made
        // it.
        GameObject& Make(const char* name, GameObject* parent = nullptr, bool active = true)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject(name, false, "Transform", "TestComponent", nullptr);
            static_cast<TestComponent*>(gameObject.FindComponentByTypeIndex(TestComponent::GetTypeStatic()))->label = name;
            if (parent != nullptr)
                gameObject.GetTransformPtr()->SetParent(parent->GetTransformPtr());
            if (active)
                gameObject.Activate();
            m_Made.push_back(gameObject.GetInstanceID());
            return gameObject;
        }

        // The lookup result is dereferenced unchecked, so the game object must carry a
        // TestComponent.
        static TestComponent& TestOf(GameObject& gameObject)
        {
            return *static_cast<TestComponent*>(gameObject.FindComponentByTypeIndex(TestComponent::GetTypeStatic()));
        }

        std::vector<int32_t> m_Made;
    };
}

TEST_F(GameObjectQueryTests, HierarchyPathsRunFromTheRootDown)
{
    GameObject& root = Make("Root");
    GameObject& mid = Make("Mid", &root);
    GameObject& leaf = Make("Leaf", &mid);
    EXPECT_EQ(std::string("Root/Mid/Leaf"), GameObjectUtility::GetHierarchyPath(&leaf).c_str());
    // A component answers with the path of the game object it sits on.
    EXPECT_EQ(std::string("Root/Mid/Leaf"), GameObjectUtility::GetHierarchyPath(&TestOf(leaf)).c_str());
    EXPECT_EQ(std::string("Scene hierarchy path \"Root/Mid/Leaf\""), GameObjectUtility::GetHierarchyPathDescription(&leaf).c_str());
    EXPECT_EQ(std::string(""), GameObjectUtility::GetHierarchyPathDescription(nullptr).c_str());
    EXPECT_EQ(leaf.GetTransformPtr(), GameObjectUtility::GetTransformOfObject(&TestOf(leaf)));
    EXPECT_EQ(std::string("null"), GameObjectUtility::ObjectToString(nullptr).c_str());
    EXPECT_EQ(std::string("Leaf (TrelmEngine.GameObject)"), GameObjectUtility::ObjectToString(&leaf).c_str());
}

TEST_F(GameObjectQueryTests, ComponentSearchesGoUpForOneAndDownForAll)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    GameObject& hidden = Make("Hidden", &root, false);
    GameObject& grandchild = Make("Grandchild", &child);

    EXPECT_EQ(grandchild.GetTransformPtr(), GameObjectUtility::FindComponentOfType(grandchild, Transform::GetTypeStatic()));
    // Must come before the add below: at this point no ancestor carries the derived type.
    EXPECT_EQ(nullptr, GameObjectUtility::FindComponentOfType(grandchild, TestDerivedComponent::GetTypeStatic()));
    GameObjectUtility::AddComponent(root, TestDerivedComponent::GetTypeStatic());
    Component* derived = root.FindComponentByTypeIndex(TestDerivedComponent::GetTypeStatic());
    // Found two levels up: grandchild and child lack the type, root has it.
    EXPECT_EQ(derived, GameObjectUtility::FindComponentOfType(grandchild, TestDerivedComponent::GetTypeStatic()));

    struct Case
    {
        bool includeInactive;
        std::vector<std::string> expected;
    };
    // Root appears twice because it carries a TestComponent and the derived one, which also
    // matches. Grandchild precedes Hidden, so the walk is depth first: Child's subtree is finished
    // before the next child of Root.
    for (const Case& c : {Case{false, {"Root", "Root", "Child", "Grandchild"}}, Case{true, {"Root", "Root", "Child", "Grandchild", "Hidden"}}})
    {
        dynamic_array<Component*> found(kMemTempAlloc);
        GameObjectUtility::GetComponentsInChildren(root, c.includeInactive, TestComponent::GetTypeStatic(), found);
        std::vector<std::string> names;
        for (Component* component : found)
            names.push_back(component->GetGameObjectPtr()->GetName());
        EXPECT_EQ(c.expected, names) << c.includeInactive;
    }
    (void)hidden;
}

TEST_F(GameObjectQueryTests, ABroadcastReachesActiveGameObjectsAndSkipsOnesDestroyedOnTheWay)
{
    GameObject& first = Make("First");
    GameObject& second = Make("Second");
    Make("Inactive", nullptr, false);
    // Whichever of the two hears the message first destroys the other.
    const int32_t firstID = first.GetInstanceID();
    // The handlers hold IDs, not references, since the other game object may be gone when they
    // run.
    const int32_t secondID = second.GetInstanceID();
    TestOf(first).onMessage = [secondID] {
        if (Object* other = Object::IDToPointer(secondID))
            GameObjectUtility::DestroyObjectFully(other);
    };
    TestOf(second).onMessage = [firstID] {
        if (Object* other = Object::IDToPointer(firstID))
            GameObjectUtility::DestroyObjectFully(other);
    };
    TestComponent::s_Calls.clear();
    GameObjectUtility::SendMessageToAllActiveGameObjects(kTestComponentMessage, nullptr);
    int messages = 0;
    for (const std::string& call : TestComponent::s_Calls)
        messages += call.find(":Message") != std::string::npos;
    // The first receiver destroys the other before its turn, and Inactive is passed over; reaching
    // either would raise the count to 2.
    EXPECT_EQ(1, messages);
    // Each bool converts to 0 or 1, so a sum of 1 means exactly one survivor, whichever was
    // visited first.
    EXPECT_EQ(1, int(Object::IDToPointer(firstID) != nullptr) + int(Object::IDToPointer(secondID) != nullptr));
    if (Object* survivor = Object::IDToPointer(firstID))
        TestOf(*static_cast<GameObject*>(survivor)).onMessage = nullptr;
    if (Object* survivor = Object::IDToPointer(secondID))
        TestOf(*static_cast<GameObject*>(survivor)).onMessage = nullptr;
}

TEST_F(GameObjectQueryTests, UnknownTagsAreLoggedWithTheirContext)
{
    GameObject& context = Make("Context");
    struct Case
    {
        const char* name;
        std::string expected;
    };
    for (const Case& c : {Case{"", "Tag: tag name is null or empty."}, Case{"NoSuchTag", "Tag: NoSuchTag is not defined."}})
    {
        // A capture per case, so that the count below starts from zero.
        TestLogCapture log;
        EXPECT_EQ(-1, GameObjectUtility::TagStringToTag(c.name, &context));
        ASSERT_EQ(size_t(1), log.Count());
        EXPECT_EQ(c.expected, log.Messages()[0]);
        EXPECT_EQ(context.GetInstanceID(), log.InstanceIDs()[0]);
    }
}

TEST_F(GameObjectQueryTests, TagSearchListsActiveGameObjectsOfTheTagInListOrder)
{
    GameObject& first = Make("First");
    GameObject& other = Make("Other");
    GameObject& second = Make("Second");
    GameObject& inactive = Make("Inactive", nullptr, false);
    // Other fails on the tag value and Inactive on its state although it shares tag 7, so both
    // filters are exercised.
    first.SetTag(7);
    other.SetTag(8);
    second.SetTag(7);
    inactive.SetTag(7);

    dynamic_array<GameObject*> found(kMemTempAlloc);
    GameObjectUtility::FindGameObjectsWithTag(7, found);
    std::vector<std::string> names;
    for (GameObject* gameObject : found)
        names.push_back(gameObject->GetName());
    EXPECT_EQ(std::vector<std::string>({ "First", "Second" }), names);
}

TEST_F(GameObjectQueryTests, CreateComponentAndAttachGivesABareGameObjectItsTransformFirst)
{
    // Made without a Transform, and outside Make, so its ID has to be recorded by hand for
    // TearDown.
    GameObject& gameObject = GameObjectUtility::CreateGameObject("Bare", true, "TestComponent", nullptr);
    m_Made.push_back(gameObject.GetInstanceID());
    TestComponent::s_Calls.clear();
    Component* transform = GameObjectUtility::CreateComponentAndAttach(gameObject, Transform::GetTypeStatic());
    ASSERT_NE(nullptr, transform);
    // The Transform takes index 0 although the TestComponent was there before it.
    EXPECT_EQ(transform, gameObject.GetComponentPtrAtIndex(0));
    EXPECT_EQ(gameObject.GetTransformPtr(), transform);
    // Outside the rules: a second test component is attached though the type allows one.
    EXPECT_NE(nullptr, GameObjectUtility::CreateComponentAndAttach(gameObject, TestComponent::GetTypeStatic()));
    // One Transform and two TestComponents.
    EXPECT_EQ(3, gameObject.GetComponentCount());
}
