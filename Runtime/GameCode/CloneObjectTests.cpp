/*
 * Clones small live hierarchies and compares each copy with its source: shape, pose, flags,
 * references and the messages sent on the way. The fixture builds the sources and records what has
 * to be destroyed by instance ID rather than by pointer, because several tests destroy objects in
 * the middle of a clone. Static hooks on the test components inject that destruction during a
 * write, an awake or a children-changed message. Since the hooks and the recorded calls are
 * static, they outlive a test and have to be reset between tests.
 */
#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/GameCode/GameCodeTestTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    class CloneObjectTests : public ::testing::Test
    {
    protected:
        // Resets the hooks before destroying anything, so no lambda of the finished test can run
        // again through them. ChildrenChangedRecorder::s_OnMessage is not reset here: the test
        // that sets it clears it itself.
        void TearDown() override
        {
            TestComponent::s_OnAwake = nullptr;
            TestComponent::s_OnWrite = nullptr;
            for (int32_t id : m_Made)
            {
                // An ID whose object was destroyed during the test resolves to null and is
                // skipped. The flag comes off all survivors before the next loop destroys the
                // first of them.
                if (Object* object = Object::IDToPointer(id))
                    Object::SetPersistentFlag(object, false);
            }
            // Runs newest first, so children and clones go before the parents made earlier. The
            // test-then-decrement form suits the unsigned index: three entries give 2, 1, 0, and
            // an empty list ends at once.
            for (size_t i = m_Made.size(); i-- > 0;)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(m_Made[i]));
            m_Made.clear();
            // Cleared last because destruction itself adds entries, such as "To:WillDestroy".
            TestComponent::s_Calls.clear();
        }

        // Builds an active game object with the transform at component index 0 and a TestComponent
        // at index 1. Tests fetch the component by that index, so the order of the two
        // AddComponent calls matters.
        GameObject& Make(const char* name, GameObject* parent = nullptr, const TypeRecord* transformType = Transform::GetTypeStatic())
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(name);
            GameObjectUtility::AddComponent(*gameObject, transformType);
            TestComponent* component = static_cast<TestComponent*>(GameObjectUtility::AddComponent(*gameObject, TestComponent::GetTypeStatic()));
            // The label prefixes this component's entries in s_Calls, which lets a test tell whose
            // call was recorded.
            component->label = name;
            m_Made.push_back(gameObject->GetInstanceID());
            // Linked before Activate, so the object first becomes active in its final place in the
            // hierarchy.
            if (parent != nullptr)
                gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr(), false);
            gameObject->Activate();
            return *gameObject;
        }

        // The clone is destroyed by TearDown too.
        template<class T>
        T* Keep(Object* clone)
        {
            // Null passes through unrecorded, leaving the caller's ASSERT_NE to report it.
            if (clone == nullptr)
                return nullptr;
            // An attached component is recorded through its game object, whose destruction takes
            // the component along. A detached component or a game object is recorded under its own
            // ID.
            Object* owner = clone;
            if (clone->IsDerivedFrom(Component::GetTypeStatic()) && static_cast<Component*>(clone)->GetGameObjectPtr() != nullptr)
                owner = static_cast<Component*>(clone)->GetGameObjectPtr();
            m_Made.push_back(owner->GetInstanceID());
            // The cast is unchecked: T has to match the clone's real type, which is that of the
            // source passed to CloneObject.
            return static_cast<T*>(clone);
        }

        // Renders names and child order as one string, so a single comparison covers a whole
        // hierarchy. A leaf gives its bare name; Root with children A and B, where A holds C,
        // gives "Root{A{C},B}".
        static std::string Shape(Transform& t)
        {
            std::string out = t.GetGameObject().GetName();
            if (t.GetChildrenCount() == 0)
                return out;
            out += "{";
            // The comma goes before each child but the first, and the recursion supplies that
            // child's own braces.
            for (size_t i = 0; i < t.GetChildrenCount(); ++i)
                out += (i > 0 ? "," : "") + Shape(t.GetChild(i));
            return out + "}";
        }

        // Instance IDs in creation order, which TearDown walks backwards. An ID can still be
        // looked up after its object is gone, where a stored pointer would dangle.
        std::vector<int32_t> m_Made;
    };

    // Compares each axis with an absolute tolerance. EXPECT rather than ASSERT lets one failure
    // report all three axes.
    void ExpectNear(const Vector3f& a, const Vector3f& b, const char* label = "")
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << label;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << label;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << label;
    }
}

TEST_F(CloneObjectTests, CloningAGameObjectCopiesItsWholeHierarchy)
{
    GameObject& root = Make("Root");
    GameObject& a = Make("A", &root);
    Make("C", &a);
    Make("B", &root);
    a.GetTransformPtr()->SetLocalPosition(Vector3f(1, 2, 3));
    a.GetTransformPtr()->SetLocalScale(Vector3f(2, 2, 2));
    root.SetLayer(5);
    // A non-zero value, so that the check for 0 on the clone shows that hide flags are dropped
    // while the layer is carried over.
    root.SetHideFlags(2);

    GameObject* clone = Keep<GameObject>(CloneObject(root));
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(&root, clone);
    EXPECT_STREQ("Root(Clone)", clone->GetName());
    // The suffix goes on the cloned root alone; A, B and C keep their names and their order.
    EXPECT_EQ("Root(Clone){A{C},B}", Shape(*clone->GetTransformPtr()));
    EXPECT_EQ(5u, clone->GetLayer());
    EXPECT_EQ(0u, clone->GetHideFlags());
    EXPECT_TRUE(clone->IsActive());
    // Child order is kept, so index 0 is the copy of A.
    Transform& cloneA = clone->GetTransformPtr()->GetChild(0);
    EXPECT_NE(a.GetTransformPtr(), &cloneA);
    ExpectNear(cloneA.GetLocalPosition(), Vector3f(1, 2, 3));
    ExpectNear(cloneA.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(nullptr, clone->GetTransformPtr()->GetParent());
    // Every copied game object has its own transform and component, in the source's order.
    EXPECT_EQ(2, cloneA.GetGameObject().GetComponentCount());
    // Index 1 is the TestComponent added by Make. Its owner has to be the cloned game object, not
    // the source's A.
    EXPECT_EQ(&cloneA.GetGameObject(), cloneA.GetGameObject().GetComponentPtrAtIndex(1)->GetGameObjectPtr());
    // Cloning must leave the source's name and children unchanged.
    EXPECT_EQ("Root{A{C},B}", Shape(*root.GetTransformPtr()));

    // A clone of the clone appends the suffix once more.
    GameObject* again = Keep<GameObject>(CloneObject(*clone));
    ASSERT_NE(nullptr, again);
    EXPECT_STREQ("Root(Clone)(Clone)", again->GetName());
}

TEST_F(CloneObjectTests, CloningAComponentCopiesItsGameObjectAndReturnsTheCopy)
{
    GameObject& root = Make("Root");
    GameObject& a = Make("A", &root);
    Make("C", &a);
    Component* component = a.GetComponentPtrAtIndex(1);

    Component* clone = Keep<Component>(CloneObject(*component));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(TestComponent::GetTypeStatic(), clone->GetType());
    ASSERT_NE(nullptr, clone->GetGameObjectPtr());
    EXPECT_NE(&a, clone->GetGameObjectPtr());
    // The copy starts at the component's own game object: A and its child C are cloned, while Root
    // above them is not, so the clone ends up without a parent.
    EXPECT_EQ("A(Clone){C}", Shape(*clone->GetGameObject().GetTransformPtr()));
    EXPECT_EQ(nullptr, clone->GetGameObject().GetTransformPtr()->GetParent());

    // A detached component copies alone.
    Object* lone = Object::CreateByType(Object::GetTypeStatic(), TestComponent::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    // Recorded by hand because this component was not created through Make and has no game object
    // to be destroyed with.
    m_Made.push_back(lone->GetInstanceID());
    Object* loneClone = Keep<Object>(CloneObject(*lone));
    ASSERT_NE(nullptr, loneClone);
    EXPECT_NE(lone, loneClone);
    EXPECT_EQ(nullptr, static_cast<Component*>(loneClone)->GetGameObjectPtr());
}

TEST_F(CloneObjectTests, ActiveFlagsAreCopiedAndEvaluatedAtTheClone)
{
    GameObject& parent = Make("Parent");
    GameObject& child = Make("Child", &parent);
    GameObject& off = Make("Off", &parent);
    off.SetActive(false);
    parent.SetActive(false);
    // Precondition: Child's own flag is still on, and it is inactive just because Parent is off.
    ASSERT_FALSE(child.IsActive());

    GameObject* childClone = Keep<GameObject>(CloneObject(child));
    ASSERT_NE(nullptr, childClone);
    // The clone has no parent, so its copied flag alone decides and it is active although its
    // source is not. Off carries a cleared flag of its own, which keeps its clone inactive.
    EXPECT_TRUE(childClone->IsActive());
    GameObject* offClone = Keep<GameObject>(CloneObject(off));
    ASSERT_NE(nullptr, offClone);
    EXPECT_FALSE(offClone->IsSelfActive());
    EXPECT_FALSE(offClone->IsActive());
}

TEST_F(CloneObjectTests, CloningUnderAParent)
{
    GameObject& parent = Make("Parent");
    Make("First", &parent);
    Transform& parentTransform = *parent.GetTransformPtr();
    parentTransform.SetPosition(Vector3f(10, 0, 0));
    // A turn of 0.6 radians about Y, as a quaternion holds the half angle. Together with the
    // offset and the uneven scale it makes local and world pose differ, so mixing up the two modes
    // shows.
    parentTransform.SetRotation(Quaternionf(0, std::sin(0.3f), 0, std::cos(0.3f)));
    parentTransform.SetLocalScale(Vector3f(2, 3, 2));
    GameObject& source = Make("Source");
    Transform& sourceTransform = *source.GetTransformPtr();
    sourceTransform.SetPosition(Vector3f(1, 2, 3));
    sourceTransform.SetRotation(Quaternionf(std::sin(0.2f), 0, 0, std::cos(0.2f)));

    GameObjectUtility::AddComponent(parent, ChildrenChangedRecorder::GetTypeStatic());
    for (bool worldSpace : { false, true })
    {
        // Cleared in each pass, so the comparison below sees the messages of one clone and also
        // proves that the parent is told exactly once.
        ChildrenChangedRecorder::s_Messages.clear();
        GameObject* clone = Keep<GameObject>(CloneObject(source, parentTransform, worldSpace));
        ASSERT_NE(nullptr, clone);
        EXPECT_EQ(std::vector<std::string>{ "Parent:OnTransformChildrenChanged" }, ChildrenChangedRecorder::s_Messages);
        Transform& cloneTransform = *clone->GetTransformPtr();
        EXPECT_EQ(&parentTransform, cloneTransform.GetParent());
        // The parent already holds First, so the clone is expected at index 1 in the first pass
        // and at index 2 in the second.
        EXPECT_EQ(&cloneTransform, &parentTransform.GetChild(parentTransform.GetChildrenCount() - 1));
        if (worldSpace)
        {
            ExpectNear(cloneTransform.GetPosition(), sourceTransform.GetPosition(), "world position");
            const Quaternionf a = cloneTransform.GetRotation(), b = sourceTransform.GetRotation();
            // A quaternion and its negation describe the same rotation, so the absolute value of
            // the dot product is compared with 1 instead of the components.
            EXPECT_NEAR(1.0f, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1e-4f);
        }
        else
            ExpectNear(cloneTransform.GetLocalPosition(), sourceTransform.GetLocalPosition(), "local position");
        // Attaching must move the clone into the parent's hierarchy storage, and the subtree size
        // kept there for the root at index 0 must agree with CountSubtree.
        EXPECT_EQ(parentTransform.GetHierarchy(), cloneTransform.GetHierarchy());
        EXPECT_EQ(parentTransform.GetHierarchy()->m_SubtreeSize[0], parentTransform.CountSubtree());
    }

    // A persistent parent is refused once, the clone made without it.
    Object::SetPersistentFlag(&parentTransform, true);
    TestLogCapture log;
    GameObject* clone = Keep<GameObject>(CloneObject(source, parentTransform, false));
    // Taken off before the assertions, because a failing ASSERT_NE leaves the test at once and
    // would skip this line.
    Object::SetPersistentFlag(&parentTransform, false);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(nullptr, clone->GetTransformPtr()->GetParent());
    // Comparing the whole list proves that the error is logged once and that nothing else is
    // logged.
    EXPECT_EQ(std::vector<std::string>{ "Cannot instantiate objects with a parent which is persistent. New object will be created without a parent." }, log.Messages());
}

TEST_F(CloneObjectTests, ACloneDestroyedByItsParentsChildrenMessageGivesNull)
{
    GameObject& parent = Make("Parent");
    GameObject& source = Make("Source");
    GameObjectUtility::AddComponent(parent, ChildrenChangedRecorder::GetTypeStatic());
    // Runs while the clone is being attached. The clone is appended last, so destroying the last
    // child destroys the very object CloneObject is about to return.
    ChildrenChangedRecorder::s_OnMessage = [](ChildrenChangedRecorder& recorder) {
        Transform& parentTransform = *recorder.GetGameObject().GetTransformPtr();
        // With no children left, count - 1 would not name a child.
        if (parentTransform.GetChildrenCount() != 0)
            GameObjectUtility::DestroyObjectFully(&parentTransform.GetChild(parentTransform.GetChildrenCount() - 1).GetGameObject());
    };
    // Not passed to Keep, since the expected result is null.
    Object* clone = CloneObject(source, *parent.GetTransformPtr(), false);
    // Cleared before the checks and before TearDown, whose destruction of objects could otherwise
    // call the hook again.
    ChildrenChangedRecorder::s_OnMessage = nullptr;
    EXPECT_EQ(nullptr, clone);
    EXPECT_EQ(0u, parent.GetTransformPtr()->GetChildrenCount());
}

// The copy's write runs the source's callbacks (a script's before-serialize): one that destroys
// the source or the parent leaves nothing dangling behind it.
TEST_F(CloneObjectTests, AWriteCallbackThatDestroysTheSourceOrTheParent)
{
    for (bool worldSpace : { false, true })
    {
        GameObject& parent = Make("Parent");
        GameObject& source = Make("Source");
        // Taken beforehand, because the reference to the source dangles once the write hook has
        // destroyed it.
        const int32_t sourceID = source.GetInstanceID();
        // Destroys the source from inside its own write, after the clone objects exist but before
        // the copy is finished.
        TestComponent::s_OnWrite = [](TestComponent& component) { GameObjectUtility::DestroyObjectFully(&component.GetGameObject()); };
        GameObject* clone = Keep<GameObject>(CloneObject(source, *parent.GetTransformPtr(), worldSpace));
        EXPECT_EQ(nullptr, Object::IDToPointer(sourceID));
        ASSERT_NE(nullptr, clone);
        // Losing the source must not cost the clone its parent, in world space mode either, where
        // the pose is taken from the source.
        EXPECT_EQ(parent.GetTransformPtr(), clone->GetTransformPtr()->GetParent());

        GameObject& second = Make("Second");
        const int32_t parentID = parent.GetInstanceID();
        // Captures the ID by value and resolves it when the write happens, so the hook holds no
        // reference to the parent it destroys.
        TestComponent::s_OnWrite = [parentID](TestComponent&) { GameObjectUtility::DestroyObjectFully(Object::IDToPointer(parentID)); };
        // The clone went with its parent.
        EXPECT_EQ(nullptr, CloneObject(second, *parent.GetTransformPtr(), worldSpace));
        EXPECT_EQ(nullptr, Object::IDToPointer(parentID));
        // Reset so that the next pass starts without the hook, whose captured ID belongs to a
        // parent that is gone.
        TestComponent::s_OnWrite = nullptr;
    }

    GameObject& source = Make("Placed");
    TestComponent::s_OnWrite = [](TestComponent& component) { GameObjectUtility::DestroyObjectFully(&component.GetGameObject()); };
    EXPECT_NE(nullptr, Keep<GameObject>(InstantiateObject(source, Vector3f(1, 2, 3), Quaternionf::identity)));
    // The hook is still set, so Plain is destroyed during its write as well; this covers the path
    // with neither a parent nor a position.
    GameObject& plain = Make("Plain");
    EXPECT_NE(nullptr, Keep<GameObject>(CloneObject(plain)));
}

// The same for a plain copy of one object's data onto another and for the bytes of one object.
TEST_F(CloneObjectTests, AWriteCallbackThatDestroysTheCopysDestinationOrItsSource)
{
    GameObject& from = Make("From");
    GameObject& to = Make("To");
    TestComponent& source = *static_cast<TestComponent*>(from.FindComponentByExactType(TestComponent::GetTypeStatic()));
    TestComponent& destination = *static_cast<TestComponent*>(to.FindComponentByExactType(TestComponent::GetTypeStatic()));
    const int32_t toID = to.GetInstanceID();
    TestComponent::s_OnWrite = [toID](TestComponent&) { GameObjectUtility::DestroyObjectFully(Object::IDToPointer(toID)); };
    // Drops the entries from building the two objects, leaving those caused by CopyObjectData.
    TestComponent::s_Calls.clear();
    CopyObjectData(source, destination);
    EXPECT_EQ(nullptr, Object::IDToPointer(toID));
    EXPECT_EQ((std::vector<std::string>{ "To:Deactivate 2", "To:WillDestroy" }), TestComponent::s_Calls) << "the destination was neither read nor awoken";

    // Replaces the first hook. The source is still alive here, as that hook destroyed just the
    // destination's game object.
    TestComponent::s_OnWrite = [](TestComponent& component) { GameObjectUtility::DestroyObjectFully(&component.GetGameObject()); };
    const int32_t fromID = from.GetInstanceID();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    TestLogCapture log;
    SerializeObjectToBytes(source, bytes, 0);
    EXPECT_EQ(nullptr, Object::IDToPointer(fromID));
    // Losing the object while its bytes are written must not log anything.
    EXPECT_EQ(0u, log.Count());
}

TEST_F(CloneObjectTests, InstantiatePlacesTheClone)
{
    GameObject& source = Make("Source");
    Make("Kid", &source).GetTransformPtr()->SetLocalPosition(Vector3f(0, 1, 0));
    // Half angle 0.5, so a turn of 1 radian about Z.
    const Quaternionf rotation(0, 0, std::sin(0.5f), std::cos(0.5f));
    GameObject* clone = Keep<GameObject>(InstantiateObject(source, Vector3f(4, 5, 6), rotation));
    ASSERT_NE(nullptr, clone);
    ExpectNear(clone->GetTransformPtr()->GetPosition(), Vector3f(4, 5, 6));
    // The kid's local (0, 1, 0) turns into (-sin 1, cos 1, 0), about (-0.841, 0.540, 0). Added to
    // (4, 5, 6) this gives about (3.159, 5.540, 6), which shows that children follow the placed
    // root.
    ExpectNear(clone->GetTransformPtr()->GetChild(0).GetPosition(), Vector3f(4 - std::sin(1.0f), 5 + std::cos(1.0f), 6));
}

TEST_F(CloneObjectTests, ACloneDestroyedWhileAwakingGivesNull)
{
    GameObject& source = Make("Source");
    Make("Kid", &source);
    // Set after the source is built, so the hook sees the awakes of the clones rather than those
    // from Make.
    TestComponent::s_OnAwake = [](TestComponent& component) {
        // The kid's clone is still called "Kid", since the suffix goes on the root alone. The
        // parent check makes sure there is a hierarchy above it to destroy.
        if (component.GetGameObjectPtr() != nullptr && std::string(component.GetGameObject().GetName()) == "Kid" && component.GetGameObject().GetTransformPtr()->GetParent() != nullptr)
        {
            // The kid's clone destroys the whole cloned hierarchy from its root.
            Transform& root = component.GetGameObject().GetTransformPtr()->GetRoot();
            // Spares the source hierarchy, whose root is plain "Source". It also means the cloned
            // root must already bear its suffix when the kid awakes, or nothing would be destroyed
            // and the result would not be null.
            if (std::string(root.GetGameObject().GetName()) == "Source(Clone)")
                GameObjectUtility::DestroyObjectFully(&root.GetGameObject());
        }
    };
    EXPECT_EQ(nullptr, CloneObject(source));
    TestComponent::s_OnAwake = nullptr;
}

TEST_F(CloneObjectTests, RemapTableFindsClonesAndLeavesOthers)
{
    CloneRemapTable table(kMemTempAlloc);
    // The rows are pushed in ascending source order, -20, -12, 7, because the table has to be
    // sorted before a lookup.
    table.push_back(CloneRemapPair{ -20, -40 });
    table.push_back(CloneRemapPair{ -12, -44 });
    table.push_back(CloneRemapPair{ 7, -46 });
    // The first three rows hit the first, middle and last entries. The others miss: -14 and 0 fall
    // between entries and 9 lies past the end, and each comes back as itself, so a null reference
    // stays 0.
    for (const CloneRemapPair& row : { CloneRemapPair{ -20, -40 }, CloneRemapPair{ -12, -44 }, CloneRemapPair{ 7, -46 }, CloneRemapPair{ -14, -14 }, CloneRemapPair{ 0, 0 }, CloneRemapPair{ 9, 9 } })
        EXPECT_EQ(row.clone, RemapClonedInstanceID(table, row.source)) << row.source;
}

TEST_F(CloneObjectTests, RectCloneInWorldSpaceKeepsRectSizeAndPivot)
{
    GameObject& from = Make("From", nullptr, UI::RectTransform::GetTypeStatic());
    UI::RectTransform& fromRect = static_cast<UI::RectTransform&>(*from.GetTransformPtr());
    fromRect.SetSizeDelta(Vector2f(300, 200));
    GameObject& source = Make("Source", &from, UI::RectTransform::GetTypeStatic());
    UI::RectTransform& sourceRect = static_cast<UI::RectTransform&>(*source.GetTransformPtr());
    sourceRect.SetAnchorMin(Vector2f(0, 0));
    sourceRect.SetAnchorMax(Vector2f(1, 1));
    // With the anchors stretched over the parent, the size delta is added to the parent's size:
    // 300 - 30 gives a width of 270 and 200 - 40 a height of 160.
    sourceRect.SetSizeDelta(Vector2f(-30, -40));
    sourceRect.SetAnchoredPosition(Vector2f(12, -7));
    GameObject& to = Make("To", nullptr, UI::RectTransform::GetTypeStatic());
    to.GetTransformPtr()->SetPosition(Vector3f(50, 60, 0));
    // To differs from From in position and scale, and its rect size is left at the default, so
    // copying the anchors and deltas alone would not reproduce the source's rect.
    to.GetTransformPtr()->SetLocalScale(Vector3f(2, 2, 1));

    GameObject* clone = Keep<GameObject>(CloneObject(source, *to.GetTransformPtr(), true));
    ASSERT_NE(nullptr, clone);
    UI::RectTransform& cloneRect = static_cast<UI::RectTransform&>(*clone->GetTransformPtr());
    ExpectNear(cloneRect.GetPosition(), sourceRect.GetPosition(), "world pivot");
    // GetRect is in local units, so 270 by 160 is expected even though To is scaled by 2.
    EXPECT_NEAR(sourceRect.GetRect().width, cloneRect.GetRect().width, 1e-3f);
    EXPECT_NEAR(sourceRect.GetRect().height, cloneRect.GetRect().height, 1e-3f);
}

TEST_F(CloneObjectTests, ReferencesInsideTheHierarchyNameTheCopies)
{
    // Root { A, B }, Outside: references from A's component to each, and to itself.
    GameObject& root = Make("Root");
    GameObject& a = Make("A", &root);
    GameObject& b = Make("B", &root);
    GameObject& outside = Make("Outside");
    // Each row aims the reference at one target; remapped tells whether the clone should refer to
    // the copy of that target or to the target itself.
    const struct Case
    {
        const char* label;
        Object* target;
        bool remapped;
    } cases[] = {
        { "the root game object", &root, true },
        { "a sibling's transform", b.GetTransformPtr(), true },
        { "a sibling's component", b.GetComponentPtrAtIndex(1), true },
        { "an object outside", &outside, false },
        { "a transform outside", outside.GetTransformPtr(), false },
        { "nothing", nullptr, false },
    };
    // Added to A after Make, so it follows the TestComponent there and leaves index 1 on B
    // untouched.
    ReferencingComponent& referencing = static_cast<ReferencingComponent&>(*GameObjectUtility::AddComponent(a, ReferencingComponent::GetTypeStatic()));
    for (const Case& row : cases)
    {
        // The same source component is aimed anew for each row, and each row makes a fresh clone
        // of Root.
        referencing.target = PPtr<Object>(row.target);
        referencing.value = 42;
        GameObject* clone = Keep<GameObject>(CloneObject(root));
        ASSERT_NE(nullptr, clone) << row.label;
        GameObject& cloneA = clone->GetTransformPtr()->GetChild(0).GetGameObject();
        GameObject& cloneB = clone->GetTransformPtr()->GetChild(1).GetGameObject();
        const ReferencingComponent* copied = static_cast<const ReferencingComponent*>(cloneA.FindComponentByExactType(ReferencingComponent::GetTypeStatic()));
        ASSERT_NE(nullptr, copied) << row.label;
        EXPECT_NE(&referencing, copied);
        EXPECT_EQ(42, copied->value) << row.label;
        EXPECT_EQ(&cloneA, copied->GetGameObjectPtr()) << row.label;
        // Starts from the source's own target, which is right for outside objects and for null.
        // For a remapped row the matching object inside the clone is picked by comparing pointers.
        Object* expected = row.target;
        if (row.remapped)
        {
            expected = row.target == &root ? static_cast<Object*>(clone)
                : row.target == b.GetTransformPtr() ? static_cast<Object*>(cloneB.GetTransformPtr())
                                                    : static_cast<Object*>(cloneB.GetComponentPtrAtIndex(1));
        }
        EXPECT_EQ(expected, Object::IDToPointer(copied->target.GetInstanceID())) << row.label;
        // IDToPointer also gives null for an ID with no live object, so the raw ID is checked too:
        // an empty reference must stay exactly 0. The condition keeps a null expected from being
        // dereferenced.
        EXPECT_EQ(row.target == nullptr ? 0 : expected->GetInstanceID(), copied->target.GetInstanceID()) << row.label;
    }
}

TEST_F(CloneObjectTests, ADetachedObjectIsCopiedAlone)
{
    GameObject& outside = Make("Outside");
    ReferencingComponent* lone = static_cast<ReferencingComponent*>(Object::CreateByType(Object::GetTypeStatic(), ReferencingComponent::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(lone->GetInstanceID());
    // Points at an object that is not part of the clone, so the copy must keep the same ID.
    lone->target = PPtr<Object>(&outside);
    lone->value = 7;
    // Non-zero so the later check shows that hide flags are reset for a lone object too, not just
    // for a game object.
    lone->SetHideFlags(1);
    ReferencingComponent* clone = Keep<ReferencingComponent>(CloneObject(*lone));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(7, clone->value);
    EXPECT_EQ(outside.GetInstanceID(), clone->target.GetInstanceID());
    EXPECT_EQ(0u, clone->GetHideFlags());
    EXPECT_EQ(nullptr, clone->GetGameObjectPtr());
}

TEST_F(CloneObjectTests, InstantiatedRectTransformTakesThePositionAsAnchoredPosition)
{
    GameObject& source = Make("Source", nullptr, UI::RectTransform::GetTypeStatic());
    UI::RectTransform& sourceRect = static_cast<UI::RectTransform&>(*source.GetTransformPtr());
    sourceRect.SetSizeDelta(Vector2f(30, 20));
    GameObject* clone = Keep<GameObject>(InstantiateObject(source, Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 1)));
    ASSERT_NE(nullptr, clone);
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(*clone->GetTransformPtr());
    ExpectNear(rect.GetPosition(), Vector3f(4, 5, 6));
    // Without a parent rect, x and y of the given position become the anchored position, while z
    // shows up just in the world position checked above. The size delta has to survive the
    // placement.
    EXPECT_EQ(Vector2f(4, 5), rect.GetAnchoredPositionRaw());
    EXPECT_EQ(Vector2f(30, 20), rect.GetSizeDelta());
}
