/*
 * Exercises a live game object through its state changes: activation, message delivery, component
 * lookup and removal, transform replacement, and arena storage. Components built by the fixture
 * record what reaches them as text in the static list TestComponent::s_Calls, and many tests
 * compare that whole list, so order and count matter as much as content. The usual path is to
 * build objects with Make, link them with Parent, clear the list, perform one step and compare.
 * Because the list is shared by all test components, records left over from setup would show up in
 * the next comparison unless cleared first.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    typedef std::vector<std::string> Calls;

    class GameObjectTests : public ::testing::Test
    {
    protected:
        // Objects are looked up again by instance ID because some tests destroy theirs early. The
        // lookup of a destroyed object gives null, where a stored pointer would dangle.
        void TearDown() override
        {
            for (int32_t id : m_Made)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
            // Cleared after the loop, since destroying objects adds Deactivate and WillDestroy
            // records that the next test would otherwise inherit.
            TestComponent::s_Calls.clear();
        }

        // A root game object with a transform and one TestComponent labelled name.
        GameObject& Make(const char* name, bool active = true)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(name);
            // The transform goes in first, so it holds component index 0 and the TestComponent
            // index 1. The lookup and replacement tests count on these positions.
            GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
            TestOf(*gameObject).label = name;
            m_Made.push_back(gameObject->GetInstanceID());
            if (active)
                gameObject->Activate();
            // Drops whatever setup and activation recorded. A later Make therefore also wipes
            // records of earlier steps, so all objects must be built before the step under test.
            TestComponent::s_Calls.clear();
            return *gameObject;
        }

        // Returns the first component in the TestComponent type range, or attaches one if there is
        // none. With several attached, this is the one Make created, because it comes first in the
        // list.
        TestComponent& TestOf(GameObject& gameObject)
        {
            if (TestComponent* present = static_cast<TestComponent*>(gameObject.FindComponentByTypeIndex(TestComponent::GetTypeStatic())))
                return *present;
            // The empty label makes AddTest use the game object's name.
            return AddTest(gameObject, "");
        }

        // Performs by hand the steps of adding a component: create, reset, attach, announce,
        // awake. The mask is the set of message bits the component claims to support, and 0 claims
        // none.
        TestComponent& AddTest(GameObject& gameObject, const char* label, uint32_t mask = 0)
        {
            // Attached past the add rules, which allow one TestComponent per game object.
            TestComponent* component = static_cast<TestComponent*>(
                Object::CreateByType(Component::GetTypeStatic(), TestComponent::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
            component->Reset();
            gameObject.AddComponentInternal(component);
            gameObject.SendMessageAny(EngineMessages::kOnDidAddComponentMessage, component);
            component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            component->label = label[0] != '\0' ? label : gameObject.GetName();
            component->supportedMessages = mask;
            // The mask was assigned after the component was attached, so the game object has to be
            // told that its combined mask is out of date.
            gameObject.SetSupportedMessagesDirty();
            return *component;
        }

        static void Parent(GameObject& child, GameObject& parent) { child.GetTransformPtr()->SetParent(parent.GetTransformPtr()); }

        std::vector<int32_t> m_Made;
    };

    // Walks the linked list from first() until the end() marker and returns the owners in list
    // order, so back() on the result is the tail.
    std::vector<const GameObject*> ListMembers(const GameObjectList& list)
    {
        std::vector<const GameObject*> members;
        for (const GameObjectNode* node = list.first(); node != list.end(); node = node->GetNext())
            members.push_back(node->GetOwner());
        return members;
    }
}

TEST_F(GameObjectTests, InactiveParentHidesChildAndActivationQueuesChildFirst)
{
    // The parent starts inactive while the child is activated on its own, so linking them
    // separates the two notions: the child's own flag stays set, yet it is not active in the
    // hierarchy.
    GameObject& parent = Make("P", false);
    GameObject& child = Make("C");
    Parent(child, parent);
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());
    // Linking an active child under an inactive parent records a deactivation, which must not mix
    // with the activation records checked below.
    TestComponent::s_Calls.clear();

    parent.Activate();

    EXPECT_TRUE(parent.IsActive());
    EXPECT_TRUE(child.IsActive());
    // The child comes first although the call was made on the parent. The parent's components are
    // thus awakened when those below it already have been.
    EXPECT_EQ(Calls({ "C:Awake 8", "P:Awake 8" }), TestComponent::s_Calls);
}

TEST_F(GameObjectTests, DeactivationRunsBottomUpAndOnlyOnce)
{
    GameObject& root = Make("Root");
    GameObject& middle = Make("Middle");
    GameObject& leaf = Make("Leaf");
    Parent(middle, root);
    Parent(leaf, middle);
    TestComponent::s_Calls.clear();

    root.SetActive(false);
    // Children report before their parents at every level, so three nested objects give leaf,
    // middle, root.
    EXPECT_EQ(Calls({ "Leaf:Deactivate 0", "Middle:Deactivate 0", "Root:Deactivate 0" }), TestComponent::s_Calls);
    EXPECT_FALSE(leaf.IsActive());
    EXPECT_TRUE(leaf.IsSelfActive());

    TestComponent::s_Calls.clear();
    // A second deactivation of an object that is already inactive must notify no component and
    // leave the own flag cleared.
    root.Deactivate(GameObject::kNormalDeactivate);
    EXPECT_TRUE(TestComponent::s_Calls.empty());
    EXPECT_FALSE(root.IsSelfActive());
}

TEST_F(GameObjectTests, ActivationOnlyTouchesObjectsWhoseStateChanges)
{
    GameObject& root = Make("Root", false);
    GameObject& on = Make("On");
    // Its own flag is off, so activating the root does not change its state and it must not appear
    // in the records, unlike its sibling.
    GameObject& off = Make("Off", false);
    Parent(on, root);
    Parent(off, root);
    TestComponent::s_Calls.clear();

    root.Activate();
    EXPECT_EQ(Calls({ "On:Awake 8", "Root:Awake 8" }), TestComponent::s_Calls);
    EXPECT_FALSE(off.IsActive());
}

TEST_F(GameObjectTests, ReentrantActivationIsRefusedAndThePassCompletes)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child");
    Parent(child, root);
    TestComponent& component = TestOf(root);
    // Runs from inside the root's deactivation pass. The nested Activate is refused with an error
    // but still sets the own flag, and the nested Deactivate clears it again without logging,
    // which is why one message is expected and IsSelfActive ends false.
    component.onDeactivate = [&root]() {
        root.Activate();
        root.Deactivate(GameObject::kNormalDeactivate);
    };
    TestComponent::s_Calls.clear();

    TestLogCapture log;
    root.SetActive(false);

    // Stops the test here on a mismatch, because the lines below index the first captured entry.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("GameObject is already being activated or deactivated.", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
    EXPECT_EQ(root.GetInstanceID(), log.InstanceIDs()[0]);
    // The nested calls add no records: each component is deactivated exactly once, and the outer
    // pass runs to its end.
    EXPECT_EQ(Calls({ "Child:Deactivate 0", "Root:Deactivate 0" }), TestComponent::s_Calls);
    EXPECT_FALSE(root.IsActive());
    EXPECT_FALSE(root.IsSelfActive());
    EXPECT_EQ(0, root.GetActivationState());
    EXPECT_FALSE(root.IsInActiveList());
}

TEST_F(GameObjectTests, ReentrantActivationLeavesOwnFlagSet)
{
    GameObject& root = Make("Root");
    // Without a nested Deactivate to undo it, the refused Activate leaves the object marked as
    // active itself while it stays inactive in the hierarchy.
    TestOf(root).onDeactivate = [&root]() { root.Activate(); };
    TestLogCapture log;
    root.SetActive(false);
    EXPECT_EQ(1u, log.Count());
    EXPECT_TRUE(root.IsSelfActive());
    EXPECT_FALSE(root.IsActive());
}

TEST_F(GameObjectTests, BeingDestroyedRefusesActivation)
{
    GameObject& object = Make("Doomed", false);
    std::vector<std::string> messages;
    // The callback runs while the object is being destroyed but can still be queried. Unlike
    // activation during a deactivation pass, this refusal leaves the own flag cleared too.
    TestOf(object).onWillDestroy = [&]() {
        TestLogCapture log;
        object.Activate();
        // Copied out because the capture ends with the callback, while the comparison happens
        // after destruction.
        messages = log.Messages();
        EXPECT_FALSE(object.IsActive());
        EXPECT_FALSE(object.IsSelfActive());
    };
    GameObjectUtility::DestroyObjectFully(&object);
    EXPECT_EQ(Calls({ "GameObjects can not be made active when they are being destroyed." }), messages);
}

TEST_F(GameObjectTests, PersistentGameObjectIsNeverActive)
{
    GameObject& object = Make("Asset", false);
    // A persistent object can carry its own active flag, but it does not count as active. The flag
    // is taken off again before TearDown destroys the object.
    Object::SetPersistentFlag(&object, true);
    object.Activate();
    EXPECT_TRUE(object.IsSelfActive());
    EXPECT_FALSE(object.IsActive());
    Object::SetPersistentFlag(&object, false);
}

TEST_F(GameObjectTests, LayerBounds)
{
    // 31 is the last accepted layer and 32 the first refused one; 0 and 1000 cover the lowest
    // value and one far outside.
    const struct { uint32_t layer; bool accepted; } cases[] = { { 0, true }, { 31, true }, { 32, false }, { 1000, false } };
    GameObject& object = Make("Layered");
    for (const auto& c : cases)
    {
        // Resetting to 7, which is not among the cases, makes a refusal visible: after
        // SetLayer(32) the layer must still read 7, with one error logged.
        object.SetLayer(7);
        // A fresh capture for each case keeps the message count from adding up over the loop.
        TestLogCapture log;
        object.SetLayer(c.layer);
        EXPECT_EQ(c.accepted ? c.layer : 7u, object.GetLayer()) << c.layer;
        ASSERT_EQ(c.accepted ? 0u : 1u, log.Count()) << c.layer;
        if (!c.accepted)
        {
            EXPECT_EQ("A game object can only be in one layer. The layer needs to be in the range [0...31]", log.Messages()[0]);
        }
    }
}

TEST_F(GameObjectTests, TagChangeMovesBetweenActiveListsAtTheTail)
{
    GameObjectLists* lists = GetGameObjectLists();
    ASSERT_NE(nullptr, lists);
    GameObject& first = Make("First");
    GameObject& second = Make("Second");
    GameObject& hidden = Make("Hidden", false);
    first.SetTag(5);
    second.SetTag(5);
    hidden.SetTag(5);

    std::vector<const GameObject*> tagged = ListMembers(lists->taggedNodes);
    // The lists are global and may hold other objects, so the checks look from the tail and not at
    // absolute positions.
    ASSERT_GE(tagged.size(), 2u);
    EXPECT_EQ(&second, tagged.back());
    EXPECT_EQ(&first, tagged[tagged.size() - 2]);
    EXPECT_FALSE(hidden.IsInActiveList());

    // Going back to tag 0 moves the object out of the tagged list and onto the end of the untagged
    // one, leaving the second object as the tagged tail.
    first.SetTag(0);
    EXPECT_EQ(&first, ListMembers(lists->untaggedNodes).back());
    EXPECT_EQ(&second, ListMembers(lists->taggedNodes).back());

    first.SetActive(false);
    EXPECT_FALSE(first.IsInActiveList());
}

TEST_F(GameObjectTests, SupportedMessageMaskIsTheOrAndReportsOnlyChanges)
{
    GameObject& object = Make("Masked");
    // Changing the field directly does not reach the game object, hence the explicit dirty call.
    // The combined mask is then 0x1 | 0x4 = 0x5 once B is attached.
    TestOf(object).supportedMessages = 0x1;
    object.SetSupportedMessagesDirty();
    AddTest(object, "B", 0x4);
    EXPECT_EQ(0x5u, object.GetSupportedMessages());
    TestComponent::s_Calls.clear();

    // Bit 0x1 is already in 0x5, so the combined mask stays the same and no component may be told
    // of a change.
    AddTest(object, "C", 0x1);
    EXPECT_EQ(0x5u, object.GetSupportedMessages());
    for (const std::string& call : TestComponent::s_Calls)
        EXPECT_EQ(std::string::npos, call.find("MaskChanged")) << call;

    // 0x5 | 0x8 gives 0xD, which is 13 in the records. The object now has five components, and all
    // but the transform report, so four reports are expected.
    AddTest(object, "D", 0x8);
    EXPECT_EQ(0xDu, object.GetSupportedMessages());
    int reports = 0;
    for (const std::string& call : TestComponent::s_Calls)
        reports += call.find("MaskChanged 13") != std::string::npos;
    EXPECT_EQ(object.GetComponentCount() - 1, reports); // every TestComponent, in order
}

TEST_F(GameObjectTests, DeliveryStopsWhenAReceiverDestroysTheGameObject)
{
    GameObject& object = Make("Target");
    AddTest(object, "Second");
    AddTest(object, "Third");
    // Read before delivery, because the reference to the object is no longer usable once the
    // receiver has destroyed it.
    const int32_t id = object.GetInstanceID();
    TestOf(object).onMessage = [&object]() { GameObjectUtility::DestroyObjectFully(&object); };
    TestComponent::s_Calls.clear();

    object.SendMessageAny(kTestComponentMessage, nullptr);

    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    ASSERT_FALSE(TestComponent::s_Calls.empty());
    EXPECT_EQ("Target:Message", TestComponent::s_Calls[0]);
    for (const std::string& call : TestComponent::s_Calls)
        EXPECT_EQ(std::string::npos, call.find(":Message", 7)) << call; // no later receiver
}

TEST_F(GameObjectTests, DeliveryReachesEveryHandlingComponent)
{
    GameObject& object = Make("All");
    AddTest(object, "Second");
    TestComponent::s_Calls.clear();
    object.SendMessageAny(kTestComponentMessage, nullptr);
    EXPECT_EQ(Calls({ "All:Message", "Second:Message" }), TestComponent::s_Calls);
    EXPECT_TRUE(object.WillHandleMessage(kTestComponentMessage));
}

TEST_F(GameObjectTests, DeliveryGoesOnWhenAReceiverDestroysOnlyItself)
{
    GameObject& object = Make("First");
    TestComponent& self = AddTest(object, "Self");
    AddTest(object, "Next");
    // The middle receiver removes itself from the component list while delivery is walking it. The
    // walk must neither stop nor skip the component that follows.
    self.onMessage = [&self]() { GameObjectUtility::DestroyObjectFully(&self); };
    TestComponent::s_Calls.clear();
    object.SendMessageAny(kTestComponentMessage, nullptr);
    // The destruction records sit between two deliveries, which shows that it happens inside the
    // receiver's own callback and that Next is still served afterwards.
    EXPECT_EQ(Calls({ "First:Message", "Self:Message", "Self:Deactivate 2", "Self:WillDestroy", "Next:Message" }), TestComponent::s_Calls);
}

// As a loader makes them: instance IDs given, not registered yet.
TEST_F(GameObjectTests, DeliveryToAGameObjectNotRegisteredYetReachesEveryComponent)
{
    GameObject* object = static_cast<GameObject*>(Object::CreateByType(GameObject::GetTypeStatic(), GameObject::GetTypeStatic(), 900001, kMemBaseObject, kCreateObjectFromNonMainThread));
    ASSERT_NE(nullptr, object);
    object->Reset();
    object->SetName("Loaded");
    std::vector<Object*> made{ object };
    for (int32_t id : { 900002, 900003 })
    {
        TestComponent* component = static_cast<TestComponent*>(Object::CreateByType(Component::GetTypeStatic(), TestComponent::GetTypeStatic(), id, kMemBaseObject, kCreateObjectFromNonMainThread));
        component->label = std::to_string(id);
        object->AppendComponentRaw(component);
        made.push_back(component);
    }
    // Confirms the precondition: looking up this ID gives null before delivery even starts.
    // Delivery therefore must not take a failed lookup alone as a sign that the object was
    // destroyed by a receiver.
    ASSERT_EQ(nullptr, Object::IDToPointer(900001));
    TestComponent::s_Calls.clear();

    object->SendMessageAny(kTestComponentMessage, nullptr);

    EXPECT_EQ(Calls({ "900002:Message", "900003:Message" }), TestComponent::s_Calls);
    // Frees the components before their game object by counting down from 2 to 0; the decrement
    // inside the condition keeps the unsigned index from wrapping. These objects are not in
    // m_Made, so the test has to free them itself.
    for (size_t i = made.size(); i-- > 0;)
        Object::DestructAndFree(made[i]);
}

TEST_F(GameObjectTests, LookupsCompareTypeRanges)
{
    GameObject& object = Make("Lookups");
    Component* derived = GameObjectUtility::AddComponent(object, TestDerivedComponent::GetTypeStatic());
    // Every component falls in the range of the base type, so the first in the list, the
    // transform, is returned. Asking for TestComponent passes over it to index 1.
    EXPECT_EQ(object.GetComponentPtrAtIndex(0), object.FindComponentByTypeIndex(Component::GetTypeStatic()));
    EXPECT_EQ(object.GetComponentPtrAtIndex(1), object.FindComponentByTypeIndex(TestComponent::GetTypeStatic()));
    EXPECT_EQ(derived, object.FindComponentByExactType(TestDerivedComponent::GetTypeStatic()));
    // An exact lookup ignores derived types, so asking for the base finds nothing even though
    // three components derive from it.
    EXPECT_EQ(nullptr, object.FindComponentByExactType(Component::GetTypeStatic()));
    EXPECT_EQ(2, object.GetComponentIndex(derived));
    EXPECT_EQ(-1, object.GetComponentIndex(nullptr));
    EXPECT_STREQ("Lookups", derived->GetName());
}

TEST_F(GameObjectTests, RemovedComponentIsDetachedNotDestroyed)
{
    GameObject& object = Make("Remove");
    TestComponent& extra = AddTest(object, "Extra", 0x2);
    EXPECT_EQ(0x2u, object.GetSupportedMessages());
    object.RemoveComponentAtIndex(object.GetComponentIndex(&extra));
    // Detaching clears the back reference, takes the component's bit out of the combined mask, and
    // makes GetName fall back to the class name, as there is no game object left to name it.
    EXPECT_EQ(nullptr, extra.GetGameObjectPtr());
    EXPECT_EQ(0u, object.GetSupportedMessages());
    EXPECT_STREQ("TestComponent", extra.GetName());
    // Once detached, the component is no longer destroyed along with the game object, so the test
    // must do it.
    GameObjectUtility::DestroyObjectFully(&extra);
}

TEST_F(GameObjectTests, DestroyTellsComponentsAndDeactivatesWithOperation2)
{
    GameObject& object = Make("Gone");
    const int32_t id = object.GetInstanceID();
    GameObjectUtility::DestroyObjectFully(&object);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    // The number recorded with Deactivate is 2 here but 0 when an object is merely switched off,
    // so components can tell the two apart.
    EXPECT_EQ(Calls({ "Gone:Deactivate 2", "Gone:WillDestroy" }), TestComponent::s_Calls);
}

TEST_F(GameObjectTests, ReparentingUnderInactiveParentShutsTheChildDown)
{
    GameObject& off = Make("Off", false);
    GameObject& child = Make("Child");
    ASSERT_TRUE(child.IsActive());
    Parent(child, off);
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(Calls({ "Child:Deactivate 0" }), TestComponent::s_Calls);
}

TEST_F(GameObjectTests, ReplacingTheTransformKeepsTheHierarchy)
{
    GameObject& parent = Make("Parent");
    GameObject& object = Make("Object");
    GameObject& child = Make("Child");
    Parent(object, parent);
    Parent(child, object);
    Transform* old = object.GetTransformPtr();
    // Saved first, because the replacement destroys the old transform and only the ID can be used
    // to check that.
    const int32_t oldID = old->GetInstanceID();

    Transform* replacement = static_cast<Transform*>(Object::CreateByType(Component::GetTypeStatic(), Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    replacement->Reset();
    object.ReplaceTransformComponent(replacement);

    EXPECT_EQ(nullptr, Object::IDToPointer(oldID));
    EXPECT_EQ(replacement, object.GetComponentPtrAtIndex(0));
    EXPECT_EQ(&object, replacement->GetGameObjectPtr());
    EXPECT_EQ(parent.GetTransformPtr(), replacement->GetParent());
    // Exactly one child is expected: the new transform takes the old one's place under the parent
    // instead of being added next to it.
    ASSERT_EQ(1u, parent.GetTransformPtr()->GetChildrenCount());
    EXPECT_EQ(replacement, &parent.GetTransformPtr()->GetChild(0));
    ASSERT_EQ(1u, replacement->GetChildrenCount());
    EXPECT_EQ(replacement, child.GetTransformPtr()->GetParent());
}

// Game objects and plain transforms lie side by side in their classes' arenas and give their
// slots back; a rect transform, larger than a transform's slot, keeps the heap.
TEST_F(GameObjectTests, GameObjectsAndTransformsLiveInTheirArenas)
{
    ObjectArena* objects = ObjectArena::OfType(GameObject::GetTypeStatic());
    ObjectArena* transforms = ObjectArena::OfType(Transform::GetTypeStatic());
    ASSERT_NE(nullptr, objects);
    ASSERT_NE(nullptr, transforms);
    EXPECT_EQ(nullptr, ObjectArena::OfType(UI::RectTransform::GetTypeStatic()));
    // Other live objects may already occupy the arenas, so the test compares differences from
    // these counts.
    const size_t objectsBefore = objects->GetLiveCount();
    const size_t transformsBefore = transforms->GetLiveCount();

    GameObject& plain = Make("Plain");
    // Built without Make, which would attach a plain transform and so take a slot in the transform
    // arena.
    GameObject& rect = *CreateObjectFromCode<GameObject>();
    Component* rectTransform = GameObjectUtility::AddComponent(rect, UI::RectTransform::GetTypeStatic());
    m_Made.push_back(rect.GetInstanceID());
    EXPECT_TRUE(objects->Owns(&plain));
    EXPECT_TRUE(objects->Owns(&rect));
    EXPECT_TRUE(transforms->Owns(plain.GetTransformPtr()));
    ASSERT_NE(nullptr, rectTransform);
    EXPECT_FALSE(transforms->Owns(rectTransform));
    EXPECT_EQ(objectsBefore + 2, objects->GetLiveCount());
    EXPECT_EQ(transformsBefore + 1, transforms->GetLiveCount());

    // Destroyed here and not in TearDown, so that the returned slots can be counted while the test
    // is still running. Emptying m_Made then leaves TearDown nothing to repeat.
    for (int32_t id : m_Made)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    m_Made.clear();
    EXPECT_EQ(objectsBefore, objects->GetLiveCount());
    EXPECT_EQ(transformsBefore, transforms->GetLiveCount());
}
