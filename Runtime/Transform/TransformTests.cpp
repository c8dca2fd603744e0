/*
 * Tests Transform through its public interface together with the slot storage behind it. The
 * fixture makes game objects that each carry a message recorder, and the tests change the tree and
 * then compare the pointers, the storage and the recorded messages. ExpectConsistent is the shared
 * check that chain, owners, parents and sizes match the child lists. Hooks, counters and the
 * message log are static, so a test that sets them relies on TearDown or its own clean-up before
 * the next one.
 */
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/TransformAccessRegistry.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;
using Slots = std::vector<int32_t>;

namespace
{
    // Every object made through Make is remembered by instance ID, so a test may destroy some of
    // them itself and leave the rest to TearDown.
    class TransformTests : public ::testing::Test
    {
    protected:
        // The hooks are cleared first so that the destruction below does not run a test's
        // callbacks, and the log last because destruction can record messages. Some tests also
        // call this between rounds.
        void TearDown() override
        {
            TransformMessageRecorder::s_OnMessage = nullptr;
            TransformMessageRecorder::s_OnDeactivate = nullptr;
            TransformMessageRecorder::s_OnWillDestroy = nullptr;
            // Newest first, with the decrement inside the condition so the unsigned index can
            // reach 0: three IDs are visited as 2, 1, 0, and an empty list ends at once. IDs are
            // resolved here because a stored pointer could refer to an object already destroyed.
            for (size_t i = m_Made.size(); i-- > 0;)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(m_Made[i]));
            TransformMessageRecorder::s_Messages.clear();
        }

        // An active root game object with a transform and a message recorder.
        Transform& Make(const char* name, Transform* parent = nullptr, bool active = true)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(name);
            GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
            GameObjectUtility::AddComponent(*gameObject, TransformMessageRecorder::GetTypeStatic());
            m_Made.push_back(gameObject->GetInstanceID());
            if (active)
                gameObject->Activate();
            Transform& transform = *gameObject->GetTransformPtr();
            if (parent != nullptr)
            {
                // Keeps the local position, so parenting during set-up does not alter the values a
                // test sets later.
                EXPECT_TRUE(transform.SetParent(parent, Transform::kLocalPositionStays));
            }
            // Drops what activation and parenting recorded. It also drops anything a test recorded
            // earlier, so read Messages() before calling Make again.
            TransformMessageRecorder::s_Messages.clear();
            return transform;
        }

        // root { A { C, D }, B }
        void MakeFive()
        {
            root = &Make("Root");
            a = &Make("A", root);
            b = &Make("B", root);
            c = &Make("C", a);
            d = &Make("D", a);
        }

        // Reading empties the log, so each call returns only what was recorded since the previous
        // one.
        static Strings Messages()
        {
            Strings messages = TransformMessageRecorder::s_Messages;
            TransformMessageRecorder::s_Messages.clear();
            return messages;
        }

        std::vector<int32_t> m_Made;
        Transform* root = nullptr;
        Transform* a = nullptr;
        Transform* b = nullptr;
        Transform* c = nullptr;
        Transform* d = nullptr;
    };

    // Uses one native frame per level, so it suits the small trees here and not the deep chains
    // further down.
    void PreOrder(Transform& t, std::vector<Transform*>& out)
    {
        out.push_back(&t);
        for (size_t i = 0; i < t.GetChildrenCount(); ++i)
            PreOrder(t.GetChild(i), out);
    }

    // The storage mirrors the pointer tree: the chain from slot 0 is the pre-order of the
    // child lists, owners point back, parents and subtree sizes agree.
    void ExpectConsistent(Transform& anyMember)
    {
        // Starts from the root whichever member is passed, so one call covers the whole tree but
        // not any other tree involved in a move.
        Transform& top = anyMember.GetRoot();
        std::vector<Transform*> order;
        PreOrder(top, order);
        TransformHierarchy* h = top.GetHierarchy();
        ASSERT_NE(h, nullptr);
        const Slots chain = UsedChain(*h);
        // Must be an assertion that stops, since the loop below indexes chain with positions from
        // order.
        ASSERT_EQ(chain.size(), order.size());
        for (size_t i = 0; i < order.size(); ++i)
        {
            Transform& t = *order[i];
            // The unsynced access is enough because only the hierarchy pointer and the slot index
            // are compared, not values.
            const TransformAccess access = t.GetTransformAccessUnsynced();
            EXPECT_EQ(access.hierarchy, h);
            EXPECT_EQ(int32_t(access.index), chain[i]);
            EXPECT_EQ(h->m_Owner[access.index], &t);
            EXPECT_EQ(h->m_Parent[access.index], t.GetParent() != nullptr ? int32_t(t.GetParent()->GetTransformAccessUnsynced().index) : -1);
            EXPECT_EQ(h->m_SubtreeSize[access.index], t.CountSubtree());
        }
    }

    void ExpectNear(const Vector3f& actual, const Vector3f& expected)
    {
        // The tolerance is absolute, which fits the small coordinates used in these tests.
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }

    // A quaternion holds the half angle: a quarter turn gives (0, 0.707, 0, 0.707) in x, y, z, w
    // order.
    Quaternionf AboutY(float radians) { return Quaternionf(0, std::sin(radians / 2), 0, std::cos(radians / 2)); }

    // A hierarchy system counting storage-moved slots, interested in every transform.
    struct StorageMovedCounter
    {
        // Static because the callback is a lambda without captures, so it cannot reach an
        // instance. Two counters alive together would add to the same number.
        static inline uint32_t s_Count = 0;
        int32_t index;
        StorageMovedCounter()
        {
            s_Count = 0;
            index = GetTransformHierarchyChangeDispatch().RegisterSystemForTypes("TestStorageMoved", *Transform::GetTypeStatic(),
                TransformHierarchyChangeDispatch::kHierarchyStorageMoved, [](const TransformAccess*, uint32_t count) { s_Count += count; });
        }
        // Unregisters on scope exit, so a failed ASSERT that leaves the test early does not leave
        // the system registered.
        ~StorageMovedCounter() { GetTransformHierarchyChangeDispatch().UnregisterSystem(&index); }
    };
}

// --- Storage ----------------------------------------------------------------------------------

TEST_F(TransformTests, BuildHierarchyLaysOutTheTreeDepthFirst)
{
    MakeFive();
    root->BuildHierarchy();
    TransformHierarchy& h = *root->GetHierarchy();
    EXPECT_EQ(h.m_Capacity, 5u);
    // The build allocates exactly as many slots as there are transforms, so no free slot remains.
    EXPECT_EQ(h.m_FreeHead, -1);
    // Depth-first order: A's children C and D come before A's sibling B.
    const Transform* bySlot[] = { root, a, c, d, b };
    for (uint32_t slot = 0; slot < 5; ++slot)
    {
        EXPECT_EQ(h.m_Owner[slot], bySlot[slot]);
        EXPECT_EQ(bySlot[slot]->GetTransformAccessUnsynced().index, slot);
        EXPECT_EQ(bySlot[slot]->GetHierarchy(), &h);
    }
    EXPECT_EQ((Slots{ h.m_Next[0], h.m_Next[1], h.m_Next[2], h.m_Next[3], h.m_Next[4] }), (Slots{ 1, 2, 3, 4, -1 }));
    EXPECT_EQ((Slots{ h.m_Parent[0], h.m_Parent[1], h.m_Parent[2], h.m_Parent[3], h.m_Parent[4] }), (Slots{ -1, 0, 1, 1, 0 }));
    // A size counts the slot itself: Root has 5, A has 3 with C and D, and the leaves have 1.
    EXPECT_EQ((Slots{ int32_t(h.m_SubtreeSize[0]), int32_t(h.m_SubtreeSize[1]), int32_t(h.m_SubtreeSize[2]), int32_t(h.m_SubtreeSize[3]), int32_t(h.m_SubtreeSize[4]) }), (Slots{ 5, 3, 1, 1, 1 }));
    EXPECT_EQ(root->GetHierarchyTransformCount(), 5u);
}

TEST_F(TransformTests, RebuildingKeepsValuesAndTheFlag)
{
    MakeFive();
    c->SetLocalPosition(Vector3f(1, 2, 3));
    // Only C's flag is cleared. D's is still set from its creation, so the two checks at the end
    // show that a rebuild neither sets nor clears it.
    c->SetHasChanged(false);
    root->BuildHierarchy();
    ExpectNear(c->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FALSE(c->GetHasChanged());
    EXPECT_TRUE(d->GetHasChanged());
}

TEST_F(TransformTests, EnsureCapacityDoublesTheNeedAndRebindsTheTree)
{
    StorageMovedCounter moved; // before the slots exist: interest follows the transform type
    MakeFive();
    root->BuildHierarchy();
    // Discards what set-up counted. The zero request below is then included, so a final count of 5
    // also shows that it moved nothing.
    StorageMovedCounter::s_Count = 0;
    ASSERT_TRUE(root->EnsureCapacity(0));
    EXPECT_EQ(root->GetHierarchy()->m_Capacity, 5u);
    // 5 slots in use and 3 requested make 8, doubled to 16. The call goes through a leaf, yet the
    // whole tree is moved and each of its 5 slots is reported once.
    ASSERT_TRUE(c->EnsureCapacity(3));
    EXPECT_EQ(root->GetHierarchy()->m_Capacity, 16u);
    EXPECT_EQ(StorageMovedCounter::s_Count, 5u);
    ExpectConsistent(*root);
}

TEST_F(TransformTests, ReleaseHierarchyWritesTheSerializedCopiesBack)
{
    MakeFive();
    a->SetLocalPosition(Vector3f(4, 5, 6));
    a->SetLocalScale(Vector3f(2, 2, 2));
    // Releasing through the root removes the storage of the whole tree. The serialized copies must
    // hold the slot values by then, because they are all the later BuildHierarchy has to start
    // from.
    root->ReleaseHierarchy();
    EXPECT_EQ(a->GetHierarchy(), nullptr);
    EXPECT_EQ(root->GetHierarchy(), nullptr);
    ExpectNear(a->GetSerializedPosition(), Vector3f(4, 5, 6));
    ExpectNear(a->GetSerializedScale(), Vector3f(2, 2, 2));
    root->BuildHierarchy();
    ExpectNear(a->GetLocalPosition(), Vector3f(4, 5, 6));
    ExpectConsistent(*root);
}

// --- SetParent --------------------------------------------------------------------------------

TEST_F(TransformTests, SetParentSendsItsMessagesInOrder)
{
    MakeFive();
    Transform& other = Make("Other");
    EXPECT_TRUE(a->SetParent(&other));
    // The whole moved subtree hears of the move before and after it, each time depth first. The
    // old father is told about its children next, and the new father last.
    EXPECT_EQ(Messages(), (Strings{ "A:OnBeforeTransformParentChanged", "C:OnBeforeTransformParentChanged", "D:OnBeforeTransformParentChanged",
        "A:OnTransformParentChanged", "C:OnTransformParentChanged", "D:OnTransformParentChanged",
        "Root:OnTransformChildrenChanged", "Other:OnTransformChildrenChanged" }));
    EXPECT_EQ(a->GetParent(), &other);
    // FindChildEntry returns the child count when the transform is not in the list, so equality
    // here means A is gone.
    EXPECT_EQ(root->FindChildEntry(a), root->GetChildrenCount());
}

TEST_F(TransformTests, SetParentRefusesCyclesAndIgnoresTheCurrentFather)
{
    MakeFive();
    TestLogCapture log;
    // Naming the current father succeeds without doing anything, while a cycle returns false.
    // Neither sends messages or logs an error, as the checks below confirm.
    EXPECT_TRUE(a->SetParent(root));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_FALSE(a->SetParent(c));
    EXPECT_FALSE(root->SetParent(d));
    EXPECT_EQ(Messages(), Strings{});
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(a->GetParent(), root);
    ExpectConsistent(*root);
}

TEST_F(TransformTests, SetParentGuardsAgainstDestructionAndActivation)
{
    MakeFive();
    // Static because the hooks are plain function pointers and their lambdas cannot capture the
    // fixture's members.
    static Transform* s_Other;
    static Transform* s_Root;
    static Strings s_Refusals;
    s_Other = &Make("Other");
    s_Root = root;
    s_Refusals.clear();
    Transform& doomed = Make("Doomed");
    // Asked while Doomed's destruction runs.
    TransformMessageRecorder::s_OnWillDestroy = [](TransformMessageRecorder& recorder) {
        // Captures only the two refusals, one for a dying child and one for a dying new parent,
        // and hands them out through s_Refusals because the capture ends with the callback.
        TestLogCapture log;
        Transform& dying = *recorder.GetGameObject().GetTransformPtr();
        EXPECT_FALSE(dying.SetParent(s_Root));
        EXPECT_FALSE(s_Other->SetParent(&dying));
        s_Refusals = log.Messages();
    };
    GameObjectUtility::DestroyObjectFully(&doomed.GetGameObject());
    // Must be cleared before anything else is destroyed, as the hook would run again for that
    // object.
    TransformMessageRecorder::s_OnWillDestroy = nullptr;
    EXPECT_EQ(s_Refusals, (Strings{ "Cannot set the parent of the GameObject 'Doomed' while it is being destroyed.",
                              "Cannot set the parent of the GameObject 'Other' while its new parent 'Doomed' is being destroyed" }));
    TransformMessageRecorder::s_Messages.clear();

    // C's components are shut down while A walks its children: A is deactivating.
    bool refused = false;
    TransformMessageRecorder::s_OnDeactivate = [](TransformMessageRecorder& recorder) {
        if (std::string(recorder.GetName()) == "C")
            recorder.GetGameObject().GetTransformPtr()->SetParent(nullptr);
    };
    {
        TestLogCapture log;
        a->GetGameObject().Deactivate(GameObject::kNormalDeactivate);
        // Deactivating A reaches C's recorder while A is still in progress, and the hook then
        // tries to detach C. Exactly one logged line is expected; the result is kept in a flag
        // because the capture ends with this block.
        refused = log.Count() == 1 && log.Messages()[0] == "Cannot set the parent of the GameObject 'C' while activating or deactivating the parent GameObject 'A'.";
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(c->GetParent(), a);
    // A refused move is silent for receivers: not even the message sent before a parent change
    // goes out.
    EXPECT_EQ(Messages(), Strings{});
    ExpectConsistent(*root);
}

TEST_F(TransformTests, ReparentingMovesStorageBetweenHierarchies)
{
    MakeFive();
    Transform& other = Make("Other");
    Transform& leaf = Make("Leaf", &other);
    root->BuildHierarchy(); // capacity exactly 5
    // Kept for an address comparison only; the hierarchy behind it is gone once Other has joined
    // the other tree.
    TransformHierarchy* otherHierarchy = other.GetHierarchy();

    // A root joins another tree: its hierarchy goes, the target grows to 2 x (5 + 2).
    EXPECT_TRUE(other.SetParent(b));
    EXPECT_EQ(leaf.GetHierarchy(), root->GetHierarchy());
    EXPECT_EQ(root->GetHierarchy()->m_Capacity, 14u);
    EXPECT_NE(otherHierarchy, root->GetHierarchy());
    ExpectConsistent(*root);

    // Within one hierarchy.
    EXPECT_TRUE(a->SetParent(&leaf));
    // The tree is now a single line down to A: Root, B, Other, Leaf, A, with C and D below A.
    ExpectConsistent(*root);

    // Detached: a hierarchy of exactly its subtree, root in slot 0; the old one keeps its size.
    EXPECT_TRUE(other.SetParent(nullptr));
    // Other leaves with Leaf, A, C and D, which makes 5 slots.
    EXPECT_EQ(other.GetHierarchy()->m_Capacity, 5u);
    EXPECT_EQ(other.GetTransformAccessUnsynced().index, 0u);
    EXPECT_EQ(root->GetHierarchy()->m_Capacity, 14u);
    // Only Root and B remain, in a hierarchy that still has room for 14, because detaching does
    // not shrink it.
    EXPECT_EQ(root->GetHierarchyTransformCount(), 2u);
    ExpectConsistent(*root);
    ExpectConsistent(other);

    // Across two hierarchies, child to child.
    EXPECT_TRUE(c->SetParent(b));
    // Both trees are checked, since a move across has to free slots in one and link them in the
    // other.
    ExpectConsistent(*root);
    ExpectConsistent(other);
}

TEST_F(TransformTests, SetParentKeepsWorldOrLocalValues)
{
    Transform& parent = Make("Parent");
    parent.SetPosition(Vector3f(10, 0, 0));
    // The quarter turn sends the parent's x axis to world -z and its z axis to world x, which the
    // expected values below rely on.
    parent.SetRotation(AboutY(float(M_PI) / 2));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    Transform& child = Make("Child");
    child.SetPosition(Vector3f(1, 2, 3));

    // The world position stays, so the local one is worked out: (1, 2, 3) - (10, 0, 0) = (-9, 2,
    // 3), turned back to (-3, 2, -9) and divided by the scale 2 to give (-1.5, 1, -4.5). The local
    // scale becomes 1 / 2 for the same reason.
    EXPECT_TRUE(child.SetParent(&parent, true));
    ExpectNear(child.GetPosition(), Vector3f(1, 2, 3));
    ExpectNear(child.GetWorldScaleLossy(), Vector3f(1, 1, 1));
    ExpectNear(child.GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f));
    ExpectNear(parent.InverseTransformPoint(child.GetPosition()), child.GetLocalPosition());

    // With false the local values stay as they are, so without a parent they become the world
    // values.
    EXPECT_TRUE(child.SetParent(nullptr, false));
    ExpectNear(child.GetPosition(), child.GetLocalPosition());
    EXPECT_TRUE(child.SetParent(&parent, Transform::kLocalPositionStays));
    ExpectNear(child.GetPosition(), parent.TransformPoint(child.GetLocalPosition()));
    // The offset (0, 0, -4) from the parent turns back to (4, 0, 0), and the scale 2 makes it (2,
    // 0, 0).
    child.SetPosition(Vector3f(10, 0, -4)); // 4 along the parent's rotated x at scale 2
    ExpectNear(child.GetLocalPosition(), Vector3f(2, 0, 0));
}

TEST_F(TransformTests, SetParentRaisesTheMovedSubtree)
{
    MakeFive();
    Transform& other = Make("Other");
    ScopedChangeSystem parentChanges("TestParentChanges", TransformChangeDispatch::kChangeParent);
    // Root, B and Other are watched as well, so a result of 3 also shows that transforms outside
    // the moved subtree are not raised.
    parentChanges.InterestAll(*root->GetHierarchy());
    parentChanges.InterestAll(*other.GetHierarchy());
    c->SetHasChanged(false);
    EXPECT_TRUE(a->SetParent(&other, false));
    TransformChangeDispatch::AccessArray pairs;
    EXPECT_EQ(GetTransformChangeDispatch().GatherChanged(parentChanges.Bit(), pairs), 3u); // A, C, D
    EXPECT_TRUE(c->GetHasChanged());
    pairs.clear();
    // Gathering consumes the changes, so a second call without a move in between finds none.
    EXPECT_EQ(GetTransformChangeDispatch().GatherChanged(parentChanges.Bit(), pairs), 0u);
}

// --- Sibling order and child access -------------------------------------------------------------

// --- Callbacks that destroy during SetParent --------------------------------------------------

namespace
{
    // The recorder of game object s_Receiver destroys the game object of s_VictimID when it
    // receives s_Message (once).
    std::string s_Receiver;
    std::string s_Message;
    // Zero means disarmed, so the hook does nothing until a test stores an ID here.
    int32_t s_VictimID = 0;

    void DestroyVictimOnMessage(TransformMessageRecorder& recorder, const char* message)
    {
        if (s_VictimID == 0 || s_Receiver != recorder.GetName() || s_Message != message)
            return;
        // Disarmed before the destruction, because destroying can send further messages that enter
        // this hook again.
        const int32_t victim = s_VictimID;
        s_VictimID = 0;
        EXPECT_TRUE(GameObjectUtility::DestroyObjectFully(Object::IDToPointer(victim)));
    }

    // A parent-changed hierarchy system that destroys the first notified transform's game object.
    bool s_SystemDestroys = false;
    void DestroyFirstMoved(const TransformAccess* pairs, uint32_t)
    {
        if (!s_SystemDestroys)
            return;
        // Cleared first for the same reason: the destruction below can notify hierarchy systems
        // again.
        s_SystemDestroys = false;
        // The notification carries only storage pairs, so the game object is found through the
        // owner entry of the slot.
        GameObjectUtility::DestroyObjectFully(pairs[0].hierarchy->m_Owner[pairs[0].index]->GetGameObjectPtr());
    }
}

TEST_F(TransformTests, SetParentSurvivesReceiversAndSystemsThatDestroy)
{
    const struct Case
    {
        const char* receiver;     // "" for the hierarchy system
        const char* message;
        const char* victim;       // A (moving, with children C and D), Other (new parent)
        // What SetParent must return. Destroying a participant before the move cancels it and
        // gives false; once the parent has changed the result is true, even if the moved object is
        // gone by the time the call returns.
        bool result;
    } cases[] = {
        { "A", "OnBeforeTransformParentChanged", "A", false },
        { "C", "OnBeforeTransformParentChanged", "Other", false },
        { "C", "OnBeforeTransformParentChanged", "A", false },
        { "", "", "A", true },
        { "A", "OnTransformParentChanged", "A", true },
        { "Root", "OnTransformChildrenChanged", "Other", true },
    };
    // Registered once for all rows; s_SystemDestroys decides in which row it acts.
    int32_t system = GetTransformHierarchyChangeDispatch().RegisterSystemForTypes("TestDestroyMoved", *Transform::GetTypeStatic(),
        TransformHierarchyChangeDispatch::kHierarchyParentChanged, &DestroyFirstMoved);
    for (const Case& row : cases)
    {
        TransformMessageRecorder::s_OnMessage = &DestroyVictimOnMessage;
        MakeFive();
        Transform& other = Make("Other");
        Transform* victim = std::string(row.victim) == "A" ? a : &other;
        // IDs are taken before the call, since the pointers to A, C and Other may be dangling
        // after it.
        const int32_t victimID = victim->GetGameObject().GetInstanceID();
        const int32_t cID = c->GetInstanceID();
        const int32_t aID = a->GetInstanceID();
        s_Receiver = row.receiver;
        s_Message = row.message;
        // An empty receiver selects the hierarchy system, so a row arms either the message hook or
        // the system and not both.
        s_VictimID = row.receiver[0] != '\0' ? victimID : 0;
        s_SystemDestroys = row.receiver[0] == '\0';

        EXPECT_EQ(row.result, a->SetParent(&other)) << row.receiver << " " << row.message;

        EXPECT_EQ(nullptr, Object::IDToPointer(victimID)) << row.receiver << " " << row.message;
        ExpectConsistent(*root);
        if (victim == a)
        {
            // C goes with A in every one of these rows, whether the destruction comes before or
            // after the move.
            EXPECT_EQ(nullptr, Object::IDToPointer(cID));
            EXPECT_EQ(0u, other.GetChildrenCount());
            ExpectConsistent(other);
        }
        else
        {
            // A went with Other when it had moved, else it stays where it was.
            EXPECT_EQ(!row.result, Object::IDToPointer(aID) != nullptr);
        }
        s_VictimID = 0;
        s_SystemDestroys = false;
        // Each row needs a fresh tree. TearDown also resets s_OnMessage, which is why the loop
        // sets it again at its top, and the spent IDs are dropped so that they are not processed
        // twice.
        TearDown();
        m_Made.clear();
    }
    TransformMessageRecorder::s_OnMessage = nullptr;
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&system);
}

// The real SetParent and MoveToSiblingIndex on random moves: after every step the storage
// mirrors the pointer tree, every transform is reached once, and world positions are kept
// when asked.
TEST_F(TransformTests, RandomReparentingAndSiblingMovesKeepTheHierarchy)
{
    static const char* const kNames[] = { "T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10", "T11" };
    const size_t count = sizeof(kNames) / sizeof(kNames[0]);
    for (uint32_t seed : { 1u, 2u, 3u })
    {
        std::mt19937 random(seed);
        std::vector<Transform*> all;
        for (size_t i = 0; i < count; ++i)
        {
            all.push_back(&Make(kNames[i]));
            // Distinct positions make it likely that a wrong slot or a lost value shows up in the
            // world position checks.
            all.back()->SetLocalPosition(Vector3f(float(i), float(i % 3), 0));
        }
        int moves = 0;
        for (int step = 0; step < 300; ++step)
        {
            Transform* x = all[random() % count];
            const uint32_t choice = random() % 10;
            if (choice < 6)
            {
                Transform* p = choice == 0 ? nullptr : all[random() % count];
                const bool keepWorld = random() % 2 == 0;
                // IsChildOf is true for the transform itself, so p == x counts as a cycle too.
                const bool cycle = p != nullptr && p->IsChildOf(x);
                const bool same = p == x->GetParent();
                // Read before the move, as it is the value that keepWorld must preserve.
                const Vector3f world = x->GetPosition();
                EXPECT_EQ(!cycle || same, x->SetParent(p, keepWorld)) << seed << " " << step;
                if (!cycle)
                {
                    EXPECT_EQ(p, x->GetParent());
                    // Counts real changes only; naming the current father succeeds but moves
                    // nothing.
                    moves += !same;
                }
                // Holds for refused moves as well, because a refusal must leave the position
                // alone.
                if (keepWorld)
                    ExpectNear(x->GetPosition(), world);
            }
            else if (Transform* father = x->GetParent())
            {
                const int index = int(random() % 6) - 1;
                const int children = int(father->GetChildrenCount());
                x->MoveToSiblingIndex(index);
                // Any index outside the list means last place: with 3 children, -1 and 4 both end
                // at 2, while 1 stays 1. Roots do not get here, as they have no father.
                EXPECT_EQ(index < 0 || index >= children ? children - 1 : index, x->GetSiblingIndex()) << seed << " " << step;
            }

            size_t reached = 0;
            for (Transform* t : all)
            {
                if (t->GetParent() == nullptr)
                {
                    // Summing the subtree sizes of the roots must give all 12 transforms. A
                    // transform lost from every tree makes the sum smaller, and one reached twice
                    // makes it larger.
                    reached += t->CountSubtree();
                    ExpectConsistent(*t);
                }
                else
                {
                    const dynamic_array<Transform*>& siblings = t->GetParent()->GetChildrenInternal();
                    EXPECT_EQ(1, std::count(siblings.begin(), siblings.end(), t));
                }
            }
            EXPECT_EQ(count, reached);
            // ExpectConsistent mixes EXPECT and ASSERT, so any failure ends the run here, at the
            // first step that broke something.
            if (::testing::Test::HasFailure())
            {
                ADD_FAILURE() << "seed " << seed << " step " << step;
                return;
            }
        }
        EXPECT_GT(moves, 80) << seed;
        // The next seed starts from new objects; clearing the IDs keeps the fixture from handling
        // the old ones again.
        TearDown();
        m_Made.clear();
    }
}

TEST_F(TransformTests, MoveToSiblingIndexReordersChildrenAndChain)
{
    MakeFive();
    Transform& e = Make("E", root);
    struct Case
    {
        Transform* moved;
        int index;
        std::vector<Transform*> expected;
        bool notifies;
    };
    // The rows build on one another. The order starts as A, B, E; moving A to -1 gives B, E, A,
    // and moving B to 5 gives E, A, B. The next two rows ask for the place B already has, so they
    // must send nothing.
    const Case cases[] = {
        { a, -1, { b, &e, a }, true },
        { b, 5, { &e, a, b }, true },
        { b, 2, { &e, a, b }, false },   // its current place
        { b, -1, { &e, a, b }, false },  // already last
        { a, 0, { a, &e, b }, true },
    };
    for (const Case& test : cases)
    {
        test.moved->MoveToSiblingIndex(test.index);
        std::vector<Transform*> order;
        for (size_t i = 0; i < root->GetChildrenCount(); ++i)
            order.push_back(&root->GetChild(i));
        EXPECT_EQ(order, test.expected) << test.index;
        EXPECT_EQ(test.moved->GetSiblingIndex(), int(std::find(order.begin(), order.end(), test.moved) - order.begin()));
        // A reorder notifies the father alone and once; the moved child gets no message.
        EXPECT_EQ(Messages(), test.notifies ? Strings{ "Root:OnTransformChildrenChanged" } : Strings{});
        ExpectConsistent(*root);
    }
    c->SetAsFirstSibling();
    EXPECT_EQ(c->GetSiblingIndex(), 0);
    d->SetAsFirstSibling();
    // C was already first, so D's move puts D, C under A.
    EXPECT_EQ(&a->GetChild(0), d);
    ExpectConsistent(*root);
}

TEST_F(TransformTests, ChildAccessAndAncestry)
{
    MakeFive();
    EXPECT_EQ(a->FindChildAt(1), d);
    EXPECT_EQ(a->FindChildAt(-1), nullptr);
    EXPECT_EQ(a->FindChildAt(2), nullptr);
    EXPECT_TRUE(c->IsChildOf(root));
    // A transform counts as a child of itself, which the cycle test in the random moves above
    // depends on.
    EXPECT_TRUE(c->IsChildOf(c));
    EXPECT_FALSE(c->IsChildOf(b));
    EXPECT_FALSE(c->IsChildOf(nullptr));
    EXPECT_EQ(c->GetDepth(), 2);
    EXPECT_EQ(&c->GetRoot(), root);
    // A root has no siblings to count here and reports 0.
    EXPECT_EQ(root->GetSiblingIndex(), 0);
    // D is A's last child and has no children, so its slot ends A's run in the chain.
    EXPECT_EQ(a->GetLastDescendantSlot(), d->GetTransformAccessUnsynced().index);
}

// --- Destruction --------------------------------------------------------------------------------

TEST_F(TransformTests, DestroyingAChildFreesItsSlots)
{
    MakeFive();
    Transform& other = Make("Other");
    Transform* otherTransform = &other;
    // Read from the hierarchy instead of written as a number, because it depends on how storage
    // grew while the five were being parented.
    const uint32_t capacity = root->GetHierarchy()->m_Capacity;
    GameObjectUtility::DestroyObjectFully(&a->GetGameObject());
    EXPECT_EQ(root->GetChildrenCount(), 1u);
    EXPECT_EQ(root->GetHierarchyTransformCount(), 2u);
    EXPECT_EQ(root->GetHierarchy()->m_Capacity, capacity);
    // A, C and D leave only Root and B in use, so the rest of the capacity must be in the free
    // chain.
    EXPECT_EQ(FreeChainOf(*root->GetHierarchy()).size(), capacity - 2);
    ExpectConsistent(*root);
    // Only the top of the teardown leaves its father; its subtree goes with it in one batch.
    EXPECT_EQ(Messages(), (Strings{ "Root:OnTransformChildrenChanged" }));
    // The freed slots serve the next arrival.
    EXPECT_TRUE(otherTransform->SetParent(b));
    // Three slots were just freed and one transform arrives, so the storage must not grow.
    EXPECT_EQ(root->GetHierarchy()->m_Capacity, capacity);
    ExpectConsistent(*root);
}

// Transforms destroyed as objects (not through their game object) leave the storage as well.
TEST_F(TransformTests, DestroyingChildTransformObjectsFreesTheirSlots)
{
    Transform* made[4];
    for (Transform*& transform : made)
    {
        // Made without a game object, so these do not appear in m_Made and the test has to destroy
        // them itself.
        transform = static_cast<Transform*>(Object::CreateByType(Object::GetTypeStatic(), Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
    }
    Transform& top = *made[0];
    // Built from the bottom up: the small tree of made[1] with its two leaves then joins top as a
    // whole, which gives top 4 slots.
    ASSERT_TRUE(made[2]->SetParent(made[1], false));
    ASSERT_TRUE(made[3]->SetParent(made[1], false));
    ASSERT_TRUE(made[1]->SetParent(&top, false));
    // The leaves go before their parent, so each destroyed transform has no children left at that
    // moment.
    for (int i : { 2, 3, 1 })
    {
        Object::DestroyObject(made[i]);
        // The left side comes from the storage and the right side from the child lists, so a slot
        // left behind would make them differ.
        EXPECT_EQ(top.GetHierarchyTransformCount(), top.CountSubtree());
        ExpectConsistent(top);
    }
    EXPECT_EQ(top.GetHierarchyTransformCount(), 1u);
    Object::DestroyObject(&top);
}

TEST_F(TransformTests, RemoveFromParentForDestroyNotifiesTheDestroyedSubtree)
{
    static uint32_t s_Destroyed;
    s_Destroyed = 0;
    int32_t system = GetTransformHierarchyChangeDispatch().RegisterSystemForTypes("TestDestroyed", *Transform::GetTypeStatic(),
        TransformHierarchyChangeDispatch::kHierarchyDestroyed, [](const TransformAccess*, uint32_t count) { s_Destroyed += count; });
    MakeFive();
    root->BuildHierarchy();
    a->RemoveFromParentForDestroy();
    // A, C and D are each reported once, although the call names only A.
    EXPECT_EQ(s_Destroyed, 3u);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetHierarchy(), nullptr);
    // The descendants lose their storage together with A, so none of them points into Root's
    // hierarchy any more.
    EXPECT_EQ(c->GetHierarchy(), nullptr);
    EXPECT_EQ(root->GetHierarchyTransformCount(), 2u);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&system);
    // The detached transforms are destroyed without storage (the fixture's clean-up).
}

// --- Values through the component ---------------------------------------------------------------

TEST_F(TransformTests, WorldValuesThroughTheComponent)
{
    Transform& parent = Make("Parent");
    Transform& child = Make("Child", &parent);
    parent.SetLocalScale(Vector3f(1, 3, 1));
    child.SetLocalScale(Vector3f(2, 2, 2));
    // The scales multiply per axis: (1, 3, 1) times (2, 2, 2) is (2, 6, 2).
    ExpectNear(child.GetWorldScaleLossy(), Vector3f(2, 6, 2));
    parent.SetLocalScale(Vector3f(-1, 1, 1));
    child.SetLocalScale(Vector3f(1, 1, 1));
    // The negative x scale mirrors the direction, and its length stays 1.
    ExpectNear(child.TransformDirection(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0));
    parent.SetLocalScale(Vector3f(1, 1, 1));

    // Moves the child so that its local point (1, 0, 0) lands on (5, 5, 5). With no rotation and
    // unit scales the child itself ends at (4, 5, 5).
    child.SetWorldPositionOfLocalPoint(Vector3f(5, 5, 5), Vector3f(1, 0, 0));
    ExpectNear(child.TransformPoint(Vector3f(1, 0, 0)), Vector3f(5, 5, 5));
    const Quaternionf before = child.GetRotation();
    // The target is the child's own position, which gives no direction to look in, so the rotation
    // must stay exactly as it was.
    child.LookAt(child.GetPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(child.GetRotation().w, before.w);

    child.SetHasChanged(false);
    child.SetLocalPosition(child.GetLocalPosition()); // same value: no change
    EXPECT_FALSE(child.GetHasChanged());
    parent.SetRotation(AboutY(0.3f));
    // A change to the parent alone raises the child's flag, because the child's world values
    // changed with it.
    EXPECT_TRUE(child.GetHasChanged());
}

// --- Paths --------------------------------------------------------------------------------------

TEST_F(TransformTests, RelativePaths)
{
    MakeFive();
    // The name begins with two dots, so a path parser that looks only at the first two characters
    // would take it for a step to the parent.
    Transform& dotted = Make("..x", root);
    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // The rows cover a trailing slash, steps up past the root, case, names that merely begin alike
    // ("AA" against "A"), and a leading slash, which makes the path absolute even when the search
    // starts at A.
    const Case cases[] = {
        { root, "A/C", c },
        { root, "A/D", d },
        { root, "A/", a },
        { root, "", root },
        { c, "..", a },
        { c, "../D", d },
        { c, "../../B", b },
        { root, "..", nullptr },
        { root, "../A", nullptr },
        { root, "..x", &dotted },
        { root, "A/E", nullptr },
        { root, "a", nullptr },
        { root, "AA", nullptr },
        { a, "/Root/B", b },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.from->FindByRelativePath(test.path, false), test.expected) << test.path;
    // The search by name goes through all levels below the start and includes the start itself,
    // but nothing outside it.
    EXPECT_EQ(root->FindChildByName("D"), d);
    EXPECT_EQ(root->FindChildByName("Root"), root);
    EXPECT_EQ(a->FindChildByName("B"), nullptr);

    a->GetGameObject().Deactivate(GameObject::kNormalDeactivate);
    // With true as the second argument an inactive transform on the way ends the search; with
    // false the same path still resolves.
    EXPECT_EQ(root->FindByRelativePath("A/C", true), nullptr);
    EXPECT_EQ(root->FindByRelativePath("A/C", false), c);
}

// An object whose name is only the front of the first segment is another object: "/Root"
// must not resolve through "Roo" with a child "t".
TEST_F(TransformTests, AbsolutePathsMatchWholeRootNames)
{
    Transform& roo = Make("Roo");
    // Joined without a separator, "Roo" and "t" spell "Root", which is the confusion the first
    // lookup below would reveal.
    Transform& t = Make("t", &roo);
    Transform& rootObject = Make("Root");
    Transform& a = Make("A", &rootObject);
    EXPECT_EQ(Transform::FindByAbsolutePath("/Root"), &rootObject);
    EXPECT_EQ(Transform::FindByAbsolutePath("/Root/A"), &a);
    EXPECT_EQ(Transform::FindByAbsolutePath("/Roo/t"), &t);
    // Without a leading slash the first segment may match any active object, which need not be a
    // root.
    EXPECT_EQ(Transform::FindByAbsolutePath("Root/A"), &a);
    EXPECT_EQ(Transform::FindByAbsolutePath("/"), nullptr);
    EXPECT_EQ(Transform::FindByAbsolutePath(""), nullptr);
    EXPECT_EQ(Transform::FindByAbsolutePath("/A"), nullptr);  // not a root
    EXPECT_EQ(Transform::FindByAbsolutePath("A"), &a);        // relative: any active object
    rootObject.GetGameObject().Deactivate(GameObject::kNormalDeactivate);
    // Absolute lookup passes over inactive roots, and Roo with its child t must still not be taken
    // for it.
    EXPECT_EQ(Transform::FindByAbsolutePath("/Root"), nullptr);
    EXPECT_EQ(Transform::FindByAbsolutePath("/Roott"), nullptr);
}

TEST_F(TransformTests, BuiltPathsFindTheirTransformAgain)
{
    MakeFive();
    core::string path;
    // The ancestor itself is left out, so the result can be passed straight back to
    // FindByRelativePath on that ancestor. The same string serves all calls, and each one replaces
    // its content.
    c->BuildPathFrom(root, path);
    EXPECT_STREQ(path.c_str(), "A/C");
    EXPECT_EQ(root->FindByRelativePath(path.c_str(), true), c);
    c->BuildPathFrom(nullptr, path);
    // With null the path runs up to the root and includes its name, without a leading slash.
    EXPECT_STREQ(path.c_str(), "Root/A/C");
    c->BuildPathFrom(b, path); // not an ancestor: every father
    EXPECT_STREQ(path.c_str(), "Root/A/C");
    root->BuildPathFrom(root, path);
    EXPECT_STREQ(path.c_str(), "");
}

TEST_F(TransformTests, DeepPathsStopAtTheDepthGuard)
{
    Transform* top = &Make("N");
    Transform* last = top;
    std::string path;
    for (int i = 0; i < 2100; ++i)
    {
        last = &Make("N", last);
        // Each level below top adds one segment, so the path names a transform that does exist,
        // and only the depth guard can make the lookup fail.
        path += i == 0 ? "N" : "/N";
    }
    EXPECT_EQ(top->FindByRelativePath(path.c_str(), false), nullptr);
    // k segments take 2k - 1 characters, so this cuts the path to its first 1990 segments. The
    // guard must therefore stop somewhere above 1990 and no later than 2100.
    const std::string shorter = path.substr(0, 2 * 1990 - 1);
    EXPECT_NE(top->FindByRelativePath(shorter.c_str(), false), nullptr);
}

// The subtree walks keep no native frame per level: a chain far deeper than a small thread
// stack holds as recursion is counted and messaged in order.
TEST_F(TransformTests, SubtreeWalksOfADeepChainFitASmallStack)
{
    const int kDepth = 12000;
    Transform* top = &Make("N");
    Transform* last = top;
    for (int i = 1; i < kDepth; ++i)
        last = &Make("N", last);

    struct Walk
    {
        Transform* top;
        uint32_t count = 0;
    } walk{ top };
    Thread thread;
    // The thread gets a 256 KiB stack. Divided by 12000 levels that leaves about 21 bytes per
    // level, too little for a recursive call, so recursion would overflow it.
    ASSERT_TRUE(thread.Run([](void* data) -> void* {
        Walk& w = *static_cast<Walk*>(data);
        w.count = w.top->CountSubtree();
        w.top->SendTransformMessage(EngineMessages::kOnTransformParentChangedMessage, nullptr);
        return nullptr;
    }, &walk, 256 * 1024));
    // The count and the message log are written on the other thread, so they may be read only
    // after this wait.
    thread.WaitForExit(false);

    EXPECT_EQ(uint32_t(kDepth), walk.count);
    EXPECT_EQ(Strings(kDepth, "N:OnTransformParentChanged"), Messages());
}

// --- Consistency, reset, scene roots --------------------------------------------------------------

TEST_F(TransformTests, CheckConsistencyRepairsValuesAndChildLinks)
{
    MakeFive();
    struct Case
    {
        Quaternionf stored;
        Quaternionf repaired;
    } const cases[] = {
        { Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1) },
        { Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1) },
        { Quaternionf(NAN, 0, 0, 1), Quaternionf(0, 0, 0, 1) },
        { Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0, 0.6f, 0, 0.8f) },
    };
    for (const Case& test : cases)
    {
        // The infinite x position and the NaN y scale each become 0, while the finite components
        // beside them are kept.
        b->SetSerializedValues(test.stored, Vector3f(INFINITY, 1, 2), Vector3f(1, NAN, 1));
        b->CheckConsistency();
        const Quaternionf& q = b->GetSerializedRotation();
        EXPECT_NEAR(q.x, test.repaired.x, 1e-6f);
        EXPECT_NEAR(q.y, test.repaired.y, 1e-6f);
        EXPECT_NEAR(q.w, test.repaired.w, 1e-6f);
        ExpectNear(b->GetSerializedPosition(), Vector3f(0, 1, 2));
        ExpectNear(b->GetSerializedScale(), Vector3f(1, 0, 1));
    }

    // [C, C, null, B] under A: B's father is Root.
    dynamic_array<Transform*>& children = a->GetChildrenInternal();
    // Only A's list is changed; the children's own father pointers stay, which is what
    // CheckConsistency compares against.
    children.clear();
    children.push_back(c);
    children.push_back(c);
    children.push_back(nullptr);
    children.push_back(b);
    TestLogCapture log;
    a->CheckConsistency();
    ASSERT_EQ(a->GetChildrenCount(), 1u);
    EXPECT_EQ(&a->GetChild(0), c);
    // One line per bad link, in list order: the second C, the null entry, then B, whose father is
    // Root.
    EXPECT_EQ(log.Messages(), (Strings{ "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
        "CheckConsistency: Transform child can't be loaded", "CheckConsistency: Transform child has another parent" }));
    // D is not listed by its father: it is appended again.
    d->CheckConsistency();
    // D still names A as its father, so the check run on the child restores the missing link at
    // the end of the list.
    EXPECT_EQ(a->GetChildrenCount(), 2u);
    EXPECT_EQ(&a->GetChild(1), d);
}

TEST_F(TransformTests, ResetAndLoadingPushSerializedValues)
{
    Transform& t = Make("T");
    // Writes the serialized copies only; the slot keeps its old values until AwakeFromLoad pushes
    // them.
    t.SetSerializedValues(Quaternionf(0, 1, 0, 0), Vector3f(1, 2, 3), Vector3f(3, 3, 3));
    t.SetHasChanged(false);
    t.AwakeFromLoad(kDefaultAwakeFromLoad);
    ExpectNear(t.GetLocalPosition(), Vector3f(1, 2, 3));
    ExpectNear(t.GetLocalScale(), Vector3f(3, 3, 3));
    // T is a root and so sits in slot 0. The scale kind must be worked out again from the loaded
    // (3, 3, 3).
    EXPECT_EQ(t.GetHierarchy()->m_ScaleKind[0], kScaleUniform);
    EXPECT_TRUE(t.GetHasChanged());
    // Reset works on the serialized copies, so the position in the slot is still the loaded one.
    t.Reset();
    EXPECT_EQ(t.GetSerializedRotation().w, 1.0f);
    ExpectNear(t.GetSerializedScale(), Vector3f(1, 1, 1));
    ExpectNear(t.GetLocalPosition(), Vector3f(1, 2, 3)); // the slot is untouched
}

TEST_F(TransformTests, SceneRootsFollowParenting)
{
    // Static because the hook lambdas below have no captures.
    static TrelmScene* s_Scene;
    s_Scene = TrelmScene::Create(kMemSceneManager, "Assets/Test.trelm", "", GUID(), -1);
    static std::vector<std::string> s_Changes;
    s_Changes.clear();
    SceneRootHooks hooks;
    hooks.targetSceneForLoadedRoot = []() { return s_Scene; };
    hooks.sceneChanged = [](GameObject& gameObject, TrelmScene* from, TrelmScene* to) {
        s_Changes.push_back(std::string(gameObject.GetName()) + (from != nullptr ? " from scene" : " from none") + (to != nullptr ? " to scene" : " to none"));
    };
    // Must come before the objects are made, since a transform is linked to its scene when it
    // becomes a root.
    SetSceneRootHooks(hooks);

    Transform& parent = Make("Parent");
    Transform& child = Make("Child");
    EXPECT_TRUE(parent.IsLinkedAsSceneRoot());
    EXPECT_TRUE(child.IsLinkedAsSceneRoot());
    EXPECT_EQ(child.GetRootSceneHandle(), s_Scene);

    EXPECT_TRUE(child.SetParent(&parent));
    EXPECT_FALSE(child.IsLinkedAsSceneRoot());
    // A child is not in the root list itself but still reports the scene of its root.
    EXPECT_EQ(child.GetRootSceneHandle(), s_Scene);
    EXPECT_TRUE(child.SetParent(nullptr));
    EXPECT_TRUE(child.IsLinkedAsSceneRoot());

    // A root taken out of any scene gets the change reported when it joins one again.
    child.UnlinkSceneRoot();
    EXPECT_TRUE(child.SetParent(&parent));
    // The first two entries come from creation and the third from joining after UnlinkSceneRoot.
    // The earlier parenting and unparenting stayed within one scene and add nothing.
    EXPECT_EQ(s_Changes, (Strings{ "Parent from none to scene", "Child from none to scene", "Child from none to scene" }));
    std::vector<Transform*> roots;
    for (ListNode<Transform>* node = s_Scene->GetRoots().first(); node != s_Scene->GetRoots().end(); node = node->GetNext())
        roots.push_back(node->GetOwner());
    EXPECT_EQ(roots, (std::vector<Transform*>{ &parent }));

    // The hooks go before the scene is released, so that no later root is linked to it.
    SetSceneRootHooks(SceneRootHooks());
    // The roots forget a released scene.
    TrelmScene::Release(s_Scene);
    EXPECT_FALSE(parent.IsLinkedAsSceneRoot());
    EXPECT_EQ(nullptr, parent.GetRootSceneHandle());
}

// --- Access registry ------------------------------------------------------------------------------

TEST_F(TransformTests, AccessArrayHandlesFollowMovesAndDestruction)
{
    MakeFive();
    Transform& other = Make("Other");
    // The order here is C, B, while the handles are registered as 0 for B and 1 for C. indexMap
    // translates: handle 0 leads to accesses[1] and handle 1 to accesses[0].
    TransformAccess accesses[2] = { c->GetTransformAccessUnsynced(), b->GetTransformAccessUnsynced() };
    const int32_t indexMap[2] = { 1, 0 };
    TransformAccessArrayHandles array{ accesses, indexMap, 0 };
    TransformAccessRegistry& registry = GetTransformAccessRegistry();
    registry.Add(b->GetInstanceID(), &array, 0);
    registry.Add(c->GetInstanceID(), &array, 1);

    EXPECT_TRUE(a->SetParent(&other)); // C moves into another hierarchy
    // Moving C must both refresh its entry in place and mark the array, while B's entry keeps
    // pointing at Root's hierarchy.
    EXPECT_EQ(array.dirty, 1);
    EXPECT_EQ(accesses[0].hierarchy, other.GetHierarchy());
    EXPECT_EQ(accesses[0].index, c->GetTransformAccessUnsynced().index);
    EXPECT_EQ(accesses[1].hierarchy, root->GetHierarchy());

    // Taken before the destruction, because the ID is needed afterwards to ask the registry.
    const int32_t destroyedID = b->GetInstanceID();
    GameObjectUtility::DestroyObjectFully(&b->GetGameObject());
    EXPECT_EQ(accesses[1].hierarchy, nullptr);
    EXPECT_EQ(registry.Count(destroyedID), 0u);
    // B's registration went with the transform, but C is still registered with a pointer to this
    // local array, so it is removed before the array goes out of scope.
    registry.Remove(c->GetInstanceID(), &array, 1);
}

TEST_F(TransformTests, ComponentTypesDriveTheSlotInterest)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // The interest is tied to the recorder type, so a transform's slot counts only while its game
    // object has such a component.
    int32_t system = dispatch.RegisterSystemForTypes("TestRecorderMoves", *TransformMessageRecorder::GetTypeStatic(), TransformChangeDispatch::kChangeTranslation);
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    m_Made.push_back(gameObject->GetInstanceID());
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    Transform& transform = *gameObject->GetTransformPtr();
    // The object stays a lone root throughout, so this hierarchy and index remain valid for all
    // the checks below.
    const TransformAccess slot = transform.GetTransformAccess();
    EXPECT_FALSE(dispatch.IsSystemInterested(*slot.hierarchy, slot.index, system));

    Component* recorder = GameObjectUtility::AddComponent(*gameObject, TransformMessageRecorder::GetTypeStatic());
    EXPECT_TRUE(dispatch.IsSystemInterested(*slot.hierarchy, slot.index, system));
    transform.SetLocalPosition(Vector3f(1, 0, 0));
    // The system index is a bit position in the slot's change mask.
    EXPECT_NE(slot.hierarchy->m_Changed[slot.index] & (uint64_t(1) << system), 0u);

    GameObjectUtility::DestroyObjectFully(recorder);
    EXPECT_FALSE(dispatch.IsSystemInterested(*slot.hierarchy, slot.index, system));
    EXPECT_EQ(slot.hierarchy->m_Changed[slot.index] & (uint64_t(1) << system), 0u); // dropped with the interest
    // The flag read by GetHasChanged is separate from the system's bit, so dropping the interest
    // does not clear it.
    EXPECT_TRUE(transform.GetHasChanged());
    dispatch.UnregisterSystem(&system);
}
